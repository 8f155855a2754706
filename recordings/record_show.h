#pragma once
// Recording the show to a file instead of showing it: an asciicast (.cast),
// an animated GIF (.gif) or a still (.png), made on the virtual clock as fast
// as the machine allows.

#include "screen/machine.h"
#include "show/options.h"

namespace zizivi {

// Records the show to options.record_path; prints what was written, or one
// line saying why not. Returns the process exit code: 0, 1 when the file
// could not be written, 2 for a usage error.
int RecordShow(const ShowOptions& options);

// When the key ending act 2 comes by default: in the middle of its third
// ripple cycle, so exactly three cycles run.
ShowTimeMs DefaultKeyAtMs();

}  // namespace zizivi
