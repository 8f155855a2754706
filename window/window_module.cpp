// What the window module exports for zizivi97 to call.

#include "window/window_module.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "window/run_in_window.h"

extern "C" __attribute__((visibility("default"))) int zizivi97_run_in_window(
    const zizivi::WindowSettings* settings, char* error, std::size_t error_size) {
  const zizivi::Outcome outcome = zizivi::RunInWindow(*settings);
  if (error_size > 0) {
    const std::size_t length = std::min(outcome.error.size(), error_size - 1);
    std::memcpy(error, outcome.error.data(), length);
    error[length] = '\0';
  }
  return outcome.exit_code;
}

// The loader calls the entry through this type.
static_assert(std::is_same_v<decltype(&zizivi97_run_in_window), zizivi::WindowModuleEntry>);

// The loader finds the entry by name; this fails to build if the two differ.
static_assert(std::string_view(zizivi::kWindowModuleEntryName) == "zizivi97_run_in_window");
