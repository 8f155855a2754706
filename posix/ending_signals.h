#pragma once
// The signals that end the process unless it handles them, in one list for
// every part that must clean up before the process goes (the terminal
// display puts the terminal back, the recorder removes its unfinished file),
// and the one way to end by such a signal afterwards. POSIX only; nothing
// here knows about the show.

#include <signal.h>

#include <span>

namespace zizivi::posix {

// Every signal whose default action ends the process (with or without a
// core), the real-time signals included; SIGKILL aside, which no handler
// sees. SIGSTOP does not end the process and is not in it.
std::span<const int> EndingSignals();

// Raised by the program's own fault at the faulting instruction (a bad
// address, an illegal instruction, a forbidden system call). Blocking one
// does not hold it back: the kernel ends the process at once.
bool IsFault(int signal_number);

// After a handler has cleaned up: the signal's default action, so the parent
// sees the true status (143 for SIGTERM, say). Async-signal-safe.
void EndBySignal(int signal_number);

}  // namespace zizivi::posix
