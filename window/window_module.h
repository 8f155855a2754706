#pragma once
// The window lives in a module of its own, loaded only when a window is
// asked for: SDL2 brings some fifty libraries, and a show in the terminal
// would otherwise load them all at every start, in time and memory.

#include "window/window_settings.h"

namespace zizivi {

// The module's file, beside the program, and the function it exports.
inline constexpr char kWindowModuleFile[] = "zizivi97-window.so";
inline constexpr char kWindowEntryName[] = "zizivi97_run_in_window";
using WindowEntry = int (*)(const WindowSettings* settings);

// Loads the module from the running program's folder and runs the show in a
// window; returns the exit code. A module that cannot be loaded gets a
// one-line error and the exit code for a missing display.
int RunInWindowModule(const WindowSettings& settings);

}  // namespace zizivi
