// Without a timer descriptor (POSIX has none; kqueue's EVFILT_TIMER would
// serve on the BSDs and macOS), waits end by their own timeout.

#include "posix/deadline_timer.h"

namespace zizivi::posix {

DeadlineTimer::DeadlineTimer() = default;

DeadlineTimer::~DeadlineTimer() = default;

void DeadlineTimer::Arm(int64_t) {}

}  // namespace zizivi::posix
