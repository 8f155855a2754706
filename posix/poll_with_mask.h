#pragma once
// A wait on file descriptors during which the signal mask is `mask` (nullptr:
// as it stands), taken on and off with the wait in one step so that a signal
// cannot slip in between; `timeout` nullptr waits without end. As ppoll:
// the count of descriptors ready, 0 at the timeout, -1 with errno (EINTR: a
// signal came).

#include <poll.h>
#include <signal.h>
#include <time.h>

namespace zizivi::posix {

int PollWithMask(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask);

}  // namespace zizivi::posix
