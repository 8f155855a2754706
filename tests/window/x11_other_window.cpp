/*
 * Opens a connection of its own to an X display, then creates and maps a black window there; a
 * failed connection leaves display_ null, which the other methods check before calling Xlib.
 */
#include "tests/window/x11_other_window.h"

#include <X11/Xlib.h>

namespace zizivi::testing {

OtherProgramsWindow::OtherProgramsWindow(const std::string& display_name, int width_px,
                                         int height_px)
    : display_(XOpenDisplay(display_name.c_str())) {
  if (display_ == nullptr) return;
  const int screen = DefaultScreen(display_);
  window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0,
                                static_cast<unsigned>(width_px), static_cast<unsigned>(height_px),
                                0, BlackPixel(display_, screen), BlackPixel(display_, screen));
  XMapWindow(display_, window_);
  // Xlib buffers requests; this round trip has the server process them before the constructor
  // returns.
  XSync(display_, False);
}

OtherProgramsWindow::~OtherProgramsWindow() {
  // Closing the connection destroys what is left of the window.
  if (display_ != nullptr) XCloseDisplay(display_);
}

void OtherProgramsWindow::Destroy() {
  if (display_ == nullptr || window_ == 0) return;
  XDestroyWindow(display_, window_);
  XSync(display_, False);
}

}  // namespace zizivi::testing
