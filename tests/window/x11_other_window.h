#pragma once
// A window of another program's on an X display, as XScreenSaver makes one
// for its hack: mapped, on its own connection, and destroyed when the
// test says, as its owner may destroy it under the hack.

#include <cstdint>
#include <string>

// Xlib's display, declared here so that its macros stay out of the tests.
struct _XDisplay;

namespace zizivi::testing {

class OtherProgramsWindow {
 public:
  // A window of `width_px` x `height_px` at the top left of the screen;
  // id() is 0 when the display cannot be opened.
  OtherProgramsWindow(const std::string& display_name, int width_px, int height_px);
  ~OtherProgramsWindow();
  OtherProgramsWindow(const OtherProgramsWindow&) = delete;
  OtherProgramsWindow& operator=(const OtherProgramsWindow&) = delete;

  uint64_t id() const { return window_; }
  // Destroys it now; returns once the X server has done it.
  void Destroy();

 private:
  _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;  // Xlib's Window
};

}  // namespace zizivi::testing
