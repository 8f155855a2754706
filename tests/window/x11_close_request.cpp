/*
 * Opens its own X connection for one call, sends the window a WM_PROTOCOLS client message carrying
 * WM_DELETE_WINDOW, and closes the connection again.
 */
#include "tests/window/x11_close_request.h"

#include <X11/Xlib.h>

namespace zizivi::testing {

bool AskWindowToClose(const std::string& display_name, const std::string& window_id) {
  ::Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return false;
  const ::Window window = std::stoul(window_id);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  // Format 32 marks the payload as longs, hence data.l: the protocol atom, then a timestamp.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  XCloseDisplay(display);  // flushes the request
  return sent;
}

}  // namespace zizivi::testing
