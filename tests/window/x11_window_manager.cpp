/*
 * Polls the root window's _NET_SUPPORTING_WM_CHECK property on a connection of its own until it
 * holds a window id or time is up.
 */
#include "tests/window/x11_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>

namespace zizivi::testing {

namespace {

bool AnnouncesAManager(::Display* display) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, bytes_after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(
      display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
      0, 1, False, XA_WINDOW, &type, &format, &count, &bytes_after, &data);
  if (data != nullptr) XFree(data);
  // A missing property also returns Success, with type None and no items, so the status alone
  // proves nothing.
  return status == Success && type == XA_WINDOW && count == 1;
}

}  // namespace

bool WaitForWindowManager(const std::string& display_name, std::chrono::milliseconds limit) {
  ::Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  const auto give_up = std::chrono::steady_clock::now() + limit;
  bool runs = false;
  // The property is read before the clock, so even a zero limit gets one look.
  while (!(runs = AnnouncesAManager(display)) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(display);
  return runs;
}

}  // namespace zizivi::testing
