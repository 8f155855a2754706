#include "window/run_in_window.h"

#include <chrono>
#include <memory>
#include <string>

#include "screen/console.h"
#include "show/show.h"
#include "window/vga_window.h"
#include "window/window_machine.h"

namespace zizivi {

namespace {

// After the show the credits stay in the window, the cursor blinking under
// them, until a key is pressed or the window is closed. Keys typed before
// the credits were complete do not count.
void HoldCredits(VgaWindow& window) {
  window.ForgetInput();
  while (!window.close_requested() && !window.TakeKey() && !window.TakeBreak()) {
    window.HandleEventsUntil(std::chrono::steady_clock::now() + std::chrono::hours(1));
  }
}

}  // namespace

Outcome RunInWindow(const WindowSettings& settings) {
  std::string error;
  const std::unique_ptr<VgaWindow> window =
      settings.screensaver ? VgaWindow::OpenScreensaverWindow(settings.window_id, error)
                           : VgaWindow::Open(settings.scale, error);
  if (!window) return Outcome::Failed(exit_code::kBadEnvironment, error);
  WindowClock clock(*window);
  window->SetFramesPerSecond(settings.frames_per_second);
  if (settings.crt) window->SetCrtLook(settings.crt_look);
  Console console(clock, *window, *window);
  const int show_exit_code = RunShow(console, ShowSettings{settings.loop});
  if (window->close_requested()) return Outcome::Ended(show_exit_code);
  console.PresentNow();
  if (show_exit_code == exit_code::kSuccess) HoldCredits(*window);
  return Outcome::Ended(show_exit_code);
}

}  // namespace zizivi
