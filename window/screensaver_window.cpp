#include "window/screensaver_window.h"

#include <X11/Xlib.h>

#include <cstdlib>

#include "screen/utf8.h"

namespace zizivi {

namespace {

constexpr char kWindowVariable[] = "XSCREENSAVER_WINDOW";
constexpr uint64_t kLargestXId = 0x1FFFFFFF;  // X ids have 29 bits

// Set by the handler while a window is looked up; Xlib reports a missing
// window only through it.
bool lookup_failed = false;
int OnLookupError(Display*, XErrorEvent*) {
  lookup_failed = true;
  return 0;
}

bool WindowExists(Display* display, uint64_t id) {
  lookup_failed = false;
  const auto previous = XSetErrorHandler(&OnLookupError);
  XWindowAttributes attributes;
  const bool got = XGetWindowAttributes(display, static_cast<Window>(id), &attributes) != 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  return got && !lookup_failed;
}

}  // namespace

std::optional<uint64_t> WindowIdFrom(const std::string& text) {
  const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hexadecimal ? text.substr(2) : text;
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  const char* allowed = hexadecimal ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.find_first_not_of(allowed) != std::string::npos) return std::nullopt;
  const uint64_t id = std::strtoull(digits.c_str(), nullptr, hexadecimal ? 16 : 10);
  if (id == 0 || id > kLargestXId) return std::nullopt;
  return id;
}

std::optional<uint64_t> ScreensaverWindow(std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = "cannot open the X display for the screensaver's window";
    return std::nullopt;
  }
  std::optional<uint64_t> id;
  const char* named = std::getenv(kWindowVariable);
  if (named == nullptr || *named == '\0') {
    id = DefaultRootWindow(display);
  } else if (id = WindowIdFrom(named); !id) {
    error = std::string(kWindowVariable) + " \"" + PrintableText(named) + "\" is not a window id";
  } else if (!WindowExists(display, *id)) {
    error = std::string(kWindowVariable) + " " + named + ": there is no such window";
    id.reset();
  }
  XCloseDisplay(display);
  return id;
}

}  // namespace zizivi
