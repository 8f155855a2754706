// The window built without Xlib, for a desktop that is not X11's: nothing
// of Xlib's to take over, and no X window to draw a screensaver in.

#include "window/screensaver_window.h"
#include "window/x11_errors.h"

namespace zizivi {

void CatchX11Errors() {}

std::optional<uint64_t> ScreensaverWindow(uint64_t, std::string& error) {
  error = "a screensaver's window needs X11, which this build is without";
  return std::nullopt;
}

void CheckWindowIsThere(SDL_Window*) {}

}  // namespace zizivi
