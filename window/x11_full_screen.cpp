#include "window/x11_full_screen.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace zizivi {

namespace {

// Set by the handler while a property is read: a window manager that has
// ended leaves the root naming a window that is gone, which Xlib reports
// only through it.
bool read_failed = false;
int OnReadError(Display*, XErrorEvent*) {
  read_failed = true;
  return 0;
}

// The values (window ids or atoms) of a 32-bit property of `window`; none
// when it is not set or the window is gone.
std::vector<unsigned long> Values(Display* display, Window window, const char* property,
                                  Atom type) {
  read_failed = false;
  const auto previous = XSetErrorHandler(&OnReadError);
  Atom actual_type = 0;
  int actual_format = 0;
  unsigned long count = 0, bytes_after = 0;
  unsigned char* data = nullptr;
  const int status =
      XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 4096, False,
                         type, &actual_type, &actual_format, &count, &bytes_after, &data);
  XSync(display, False);
  XSetErrorHandler(previous);
  std::vector<unsigned long> values;
  if (status == Success && !read_failed && data != nullptr && actual_format == 32) {
    // Xlib hands 32-bit values over as longs.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    values.assign(longs, longs + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

}  // namespace

bool DesktopDoesFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Window root = DefaultRootWindow(display);
  // A running window manager names a window of its own, on the root and on
  // that window alike.
  const std::vector<unsigned long> check =
      Values(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.size() != 1 ||
      Values(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) != check) {
    return false;
  }
  const std::vector<unsigned long> supported = Values(display, root, "_NET_SUPPORTED", XA_ATOM);
  const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  return std::find(supported.begin(), supported.end(), full_screen) != supported.end();
}

}  // namespace zizivi
