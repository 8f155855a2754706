#pragma once
// Whether the desktop makes a window full screen when SDL asks it to. On an
// X server with no window manager (a kiosk) nobody does: SDL then takes the
// window for the screen's size while it stays as it was, and draws the
// picture cut off.

struct SDL_Window;

namespace zizivi {

// True where a window manager says it does (EWMH's
// _NET_WM_STATE_FULLSCREEN), and on any desktop that is not X11's.
bool DesktopDoesFullScreen(SDL_Window* window);

}  // namespace zizivi
