#pragma once
// The X window a screensaver hack draws in: the one XScreenSaver names in
// XSCREENSAVER_WINDOW, or else the root window of the display.

#include <cstdint>
#include <optional>
#include <string>

namespace zizivi {

// The window's id on the display named by DISPLAY, checked to exist; none,
// and `error` says why, when the variable is not a window id or names no
// window there.
std::optional<uint64_t> ScreensaverWindow(std::string& error);

// XSCREENSAVER_WINDOW's text as a window id: a whole number, in decimal or
// (as XScreenSaver writes it) in hexadecimal after "0x"; none for any
// other text, a zero, or a number too large for an X id.
std::optional<uint64_t> WindowIdFrom(const std::string& text);

}  // namespace zizivi
