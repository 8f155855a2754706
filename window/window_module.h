#pragma once
// The window lives in a module of its own, loaded only when a window is
// asked for: SDL2 brings some fifty libraries, and a show in the terminal
// would otherwise load them all at every start, in time and memory.

#include <cstddef>

#include "screen/outcome.h"
#include "window/window_settings.h"

namespace zizivi {

// The module's file and the function it exports.
inline constexpr char kWindowModuleFile[] = "zizivi97-window";
inline constexpr char kWindowModuleEntryName[] = "zizivi97_run_in_window";
// Only plain C types cross between the two: the entry returns the exit code
// and writes why it failed, if it did, into `error` (a terminated string of
// at most `error_size` bytes in all, empty when nothing failed).
using WindowModuleEntry = int (*)(const WindowSettings* settings, char* error,
                                  std::size_t error_size);
inline constexpr std::size_t kWindowModuleErrorSize = 512;

// Loads the module from its folder beside the running program's and runs
// the show in a window. A module that cannot be loaded is an error of its own, with the
// exit code for a missing display.
Outcome RunInWindowModule(const WindowSettings& settings);

}  // namespace zizivi
