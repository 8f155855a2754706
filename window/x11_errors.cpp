#include "window/x11_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "screen/outcome.h"
#include "screen/utf8.h"

namespace zizivi {

namespace {

// Xlib may not be called again once its connection has failed, and the
// program's state is unknown inside an X error: say it and end at once.
[[noreturn]] void EndWith(const std::string& why) {
  const std::string line = "zizivi97: " + PrintableText(why) + "\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  _exit(exit_code::kBadEnvironment);
}

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    EndWith("the window was destroyed by another program");
  }
  char text[128] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  EndWith(std::string("the X server refused a request of the window: ") + text);
}

int OnXConnectionLost(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  EndWith(std::string("lost the connection to the display ") + (name != nullptr ? name : ""));
}

}  // namespace

void CatchX11Errors() {
  XSetErrorHandler(&OnXError);
  XSetIOErrorHandler(&OnXConnectionLost);
}

}  // namespace zizivi
