/*
 * Chooses the window over a display connection opened and closed here; a later probe goes over
 * SDL's own connection. A window named by argument or variable is looked up under a temporary
 * error handler. The probe installs none, so a missing window goes to the handler already in
 * place.
 */
#include "window/screensaver_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/utf8.h"
#include "window/window_id.h"

namespace zizivi {

namespace {

constexpr char kWindowVariable[] = "XSCREENSAVER_WINDOW";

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
  // Brings in any error still pending while OnLookupError is installed; the handler is
  // process-wide and the previous one goes back right after.
  XSync(display, False);
  XSetErrorHandler(previous);
  return got && !lookup_failed;
}

}  // namespace

std::optional<uint64_t> ScreensaverWindow(uint64_t given, std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = "cannot open the X display for the screensaver's window";
    return std::nullopt;
  }
  std::optional<uint64_t> id;
  const char* named = std::getenv(kWindowVariable);
  std::string named_by;
  if (given != 0) {
    id = given;
    char hexadecimal[24];
    std::snprintf(hexadecimal, sizeof hexadecimal, "0x%llx",
                  static_cast<unsigned long long>(given));
    named_by = std::string("--window-id ") + hexadecimal;
  } else if (named == nullptr || *named == '\0') {
    id = DefaultRootWindow(display);
  } else if (id = WindowIdFrom(named); !id) {
    error = std::string(kWindowVariable) + " \"" + PrintableText(named) + "\" is not a window id";
  } else {
    named_by = std::string(kWindowVariable) + " " + named;
  }
  // A variable that did not parse leaves id empty and keeps its own error; the root window has no
  // named_by and is not looked up.
  if (id && !named_by.empty() && !WindowExists(display, *id)) {
    error = named_by + ": there is no such window";
    id.reset();
  }
  XCloseDisplay(display);
  return id;
}

void CheckWindowIsThere(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version first and fails the call when it is not filled in.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes attributes;
  XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
}

}  // namespace zizivi
