#pragma once

#include "show/options.h"

namespace zizivi {

// Records the show to options.record_path on the virtual clock; returns the
// process exit code.
int RecordShow(const ShowOptions& options);

}  // namespace zizivi
