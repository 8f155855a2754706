// What the window module exports for zizivi97 to call.

#include "window/window_module.h"

#include <string_view>

#include "window/run_in_window.h"

extern "C" int zizivi97_run_in_window(const zizivi::WindowSettings* settings) {
  return zizivi::RunInWindow(*settings);
}

// The loader finds the entry by name; this fails to build if the two differ.
static_assert(std::string_view(zizivi::kWindowEntryName) == "zizivi97_run_in_window");
