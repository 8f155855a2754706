// The window built without Xlib, for a desktop that is not X11's: nothing
// of Xlib's to take over, no X window to draw a screensaver in, and a
// desktop that makes windows full screen itself.

#include "window/screensaver_window.h"
#include "window/x11_errors.h"
#include "window/x11_full_screen.h"

namespace zizivi {

void CatchX11Errors() {}

std::optional<uint64_t> ScreensaverWindow(uint64_t, std::string& error) {
  error = "a screensaver's window needs X11, which this build is without";
  return std::nullopt;
}

void CheckWindowIsThere(SDL_Window*) {}

bool DesktopDoesFullScreen(SDL_Window*) {
  return true;
}

}  // namespace zizivi
