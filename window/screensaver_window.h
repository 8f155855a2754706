#pragma once
// The X window a screensaver hack draws in: the one XScreenSaver names in
// XSCREENSAVER_WINDOW, or else the root window of the display.

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;

namespace zizivi {

// The window's id on the display named by DISPLAY, checked to exist:
// `given` when there is one (0: none), else the one XSCREENSAVER_WINDOW
// names, else the root window. None, and `error` says why, when the
// variable is not a window id or no such window is there.
std::optional<uint64_t> ScreensaverWindow(uint64_t given, std::string& error);

// Asks the X server about the window SDL draws in: one round trip, so that
// a window another program has destroyed ends the program (through the
// handlers of x11_errors.h) at once, not only at the next picture drawn in
// it, which may be seconds away while the show holds a still.
void CheckWindowIsThere(SDL_Window* window);

}  // namespace zizivi
