#pragma once

#include "screen/outcome.h"
#include "window/window_settings.h"

namespace zizivi {

// Runs the show in a window that looks like VGA text mode; returns how it
// ended.
Outcome RunInWindow(const WindowSettings& settings);

}  // namespace zizivi
