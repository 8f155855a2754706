#pragma once
// What the window needs from the command line. The program hands it to the
// window module through a C function, so it stays a plain record of numbers
// that both sides lay out alike, whatever compiler built each.

#include <cstdint>
#include <type_traits>

#include "vga/crt_look.h"

namespace zizivi {

struct WindowSettings {
  int frames_per_second = 60;
  int scale = 0;  // 0: as large as fits the desktop; else N x 720 x 400 pixels
  bool loop = false;
  bool screensaver = false;  // in the screensaver's window, taking no keys
  uint64_t window_id = 0;    // that window, when the command line names it
  bool crt = false;          // the monitor's glass, as crt_look says
  CrtLookSettings crt_look{};
};

static_assert(std::is_standard_layout_v<WindowSettings> &&
              std::is_trivially_copyable_v<WindowSettings>);

}  // namespace zizivi
