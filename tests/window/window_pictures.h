#pragma once
// What a window on Xvfb should show, and reading back what it does show:
// shared by the tests of the window and of the screensaver hack.

#include <chrono>
#include <functional>
#include <string>

#include "vga/vga_renderer.h"

namespace zizivi::testing {

// The title picture as the window shows it during the hold (the cursor is
// hidden).
RgbImage ExpectedTitlePicture();
// The credits as the show leaves them, the cursor's blink on or off.
RgbImage ExpectedFinalScreen(bool cursor_blink_on);

std::string AsBytes(const RgbImage& image);
// The largest difference of any colour channel, or -1 when the sizes differ.
int LargestChannelDifference(const std::string& shot, const std::string& expected);

// ASAN_OPTIONS for a process that runs SDL's X11 session, leak check off
// (the .cpp says why).
std::string AsanOptionsWithoutLeakCheck();

// Takes screenshots of the whole screen of `display` (8-bit RGB) until
// `seen` is satisfied with one or `limit` passes; returns the last.
std::string WatchScreen(const std::string& display,
                        const std::function<bool(const std::string&)>& seen,
                        std::chrono::steady_clock::duration limit);
// The same of one window, `window` an id as import takes it.
std::string WatchWindowOf(const std::string& display, const std::string& window,
                          const std::function<bool(const std::string&)>& seen,
                          std::chrono::steady_clock::duration limit);

}  // namespace zizivi::testing
