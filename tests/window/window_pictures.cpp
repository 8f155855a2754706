/*
 * Runs the show on a virtual console to render the pictures a window should show, and takes the
 * real ones from an X display with the import command. AsBytes turns a rendered image into the
 * form a screenshot is read in, so that LargestChannelDifference can compare the two byte by byte.
 * The watchers take one shot after another until the caller's predicate accepts one or time runs
 * out.
 */
#include "tests/window/window_pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "show/show.h"
#include "tests/support/child_process.h"
#include "tests/support/command.h"
#include "tests/support/virtual_console.h"

namespace zizivi::testing {

RgbImage ExpectedTitlePicture() {
  VirtualConsole vc({KeyAt(0)});
  EXPECT_EQ(RunShow(vc.console), 0);
  const TextScreen* held = nullptr;
  for (const PresentedFrame& frame : vc.display.frames) {
    // No break here: the last frame stamped before kTitleHoldMs wins, and one at exactly that time
    // is left out.
    if (frame.at_ms < kTitleHoldMs) held = &frame.screen;
  }
  RgbImage image;
  if (held != nullptr) RenderScreen(*held, true, image);
  return image;
}

RgbImage ExpectedFinalScreen(bool cursor_blink_on) {
  VirtualConsole vc({KeyAt(0)});
  EXPECT_EQ(RunShow(vc.console), 0);
  RgbImage image;
  RenderScreen(vc.console.screen(), cursor_blink_on, image);
  return image;
}

std::string AsBytes(const RgbImage& image) {
  return {image.rgb.begin(), image.rgb.end()};
}

int LargestChannelDifference(const std::string& shot, const std::string& expected) {
  if (shot.size() != expected.size()) return -1;
  int largest = 0;
  for (std::size_t at = 0; at < shot.size(); ++at) {
    // Plain char may be signed: without the casts, 127 against 128 would count as 255 steps
    // instead of 1.
    largest = std::max(
        largest, std::abs(static_cast<uint8_t>(shot[at]) - static_cast<uint8_t>(expected[at])));
  }
  return largest;
}

// Under AddressSanitizer, the libraries behind SDL's X11 session (libdbus,
// the GL driver it unloads) leave allocations behind that LeakSanitizer
// cannot attribute or suppress (their stacks lack frame pointers), so the
// leak check is off for the window's process; every other check stays on.
std::string AsanOptionsWithoutLeakCheck() {
  const char* options = std::getenv("ASAN_OPTIONS");
  // The caller's options stay in front: halt_on_error=0 becomes
  // ASAN_OPTIONS=halt_on_error=0:detect_leaks=0.
  return std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") +
         "detect_leaks=0";
}

std::string WatchScreen(const std::string& display,
                        const std::function<bool(const std::string&)>& seen,
                        std::chrono::steady_clock::duration limit) {
  return WatchWindowOf(display, "root", seen, limit);
}

std::string WatchWindowOf(const std::string& display, const std::string& window,
                          const std::function<bool(const std::string&)>& seen,
                          std::chrono::steady_clock::duration limit) {
  using Clock = std::chrono::steady_clock;
  // The process id keeps test processes that run side by side from overwriting each other's shots.
  const std::string path =
      ::testing::TempDir() + "zizivi-screen-" + std::to_string(getpid()) + ".rgb";
  const Clock::time_point give_up = Clock::now() + limit;
  std::string shot;
  do {
    // After a failed grab, the predicate gets an empty string and not the previous shot.
    shot.clear();
    ChildProcess import({.argv = {"import", "-window", window, "-depth", "8", "rgb:" + path},
                         .environment_changes = {"DISPLAY=" + display}});
    if (import.Wait(std::chrono::seconds(20)) == 0) shot = ReadFile(path);
    if (seen(shot)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  } while (Clock::now() < give_up);
  unlink(path.c_str());
  return shot;
}

}  // namespace zizivi::testing
