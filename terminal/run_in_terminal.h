#pragma once

#include "show/options.h"

namespace zizivi {

// Runs the show in the terminal on standard input and output; returns the
// process exit code.
int RunInTerminal(const ShowOptions& options);

}  // namespace zizivi
