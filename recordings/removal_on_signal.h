#pragma once
// A recording's temporary file, removed when a signal ends the program
// before the recording is finished (Ctrl-C, kill, a closed terminal), so no
// half-written file is left behind. This is the recorder's only process-wide
// state, because signal handlers need it.

#include <string>

namespace zizivi::removal_on_signal {

// From now on a signal whose default is to end the program first removes
// `path`, then ends it as it would have. Signals the program was started
// with ignored stay ignored. One path at a time; a path too long to keep is
// not watched.
void Watch(const std::string& path);
// The path is the program's again (renamed into place or removed); the
// handlers from before are put back.
void Forget();

}  // namespace zizivi::removal_on_signal
