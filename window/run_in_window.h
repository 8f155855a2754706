#pragma once

#include "show/options.h"

namespace zizivi {

// Runs the show in a window that looks like VGA text mode; returns the
// process exit code.
int RunInWindow(const ShowOptions& options);

}  // namespace zizivi
