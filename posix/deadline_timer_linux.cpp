// Linux's timerfd, and a timer slack smaller than the kernel's default.

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

#include "posix/deadline_timer.h"

namespace zizivi::posix {

namespace {

// Waits end within this of their deadline; the kernel's default allows 50 us.
constexpr unsigned long kTimerSlackNs = 10'000;

}  // namespace

DeadlineTimer::DeadlineTimer() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
  prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
}

DeadlineTimer::~DeadlineTimer() {
  if (fd_ >= 0) close(fd_);
}

void DeadlineTimer::Arm(int64_t deadline_ns) {
  if (fd_ < 0) return;
  uint64_t expiries = 0;
  while (read(fd_, &expiries, sizeof expiries) > 0) {
  }
  itimerspec at{};
  at.it_value = {static_cast<time_t>(deadline_ns / 1'000'000'000),
                 static_cast<long>(deadline_ns % 1'000'000'000)};
  timerfd_settime(fd_, TFD_TIMER_ABSTIME, &at, nullptr);
}

}  // namespace zizivi::posix
