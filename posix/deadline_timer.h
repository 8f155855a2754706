#pragma once
// A timer that ends a wait on the dot of an absolute deadline on the
// monotonic clock, as a descriptor that turns readable then: a poll's own
// timeout may end late by a thousandth of the wait. Where the system has no
// such timer, fd() is -1 and waits end by their own timeout.

#include <cstdint>

namespace zizivi::posix {

class DeadlineTimer {
 public:
  DeadlineTimer();
  ~DeadlineTimer();
  DeadlineTimer(const DeadlineTimer&) = delete;
  DeadlineTimer& operator=(const DeadlineTimer&) = delete;

  int fd() const { return fd_; }
  // Readable at `deadline_ns` on the monotonic clock, and not before; an
  // expiry not yet read is cleared.
  void Arm(int64_t deadline_ns);

 private:
  int fd_ = -1;
};

}  // namespace zizivi::posix
