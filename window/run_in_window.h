#pragma once

#include "window/window_settings.h"

namespace zizivi {

// Runs the show in a window that looks like VGA text mode; returns the
// process exit code.
int RunInWindow(const WindowSettings& settings);

}  // namespace zizivi
