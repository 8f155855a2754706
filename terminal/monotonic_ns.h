#pragma once
// The one clock the terminal display keeps time by: the show's clock, the
// signal handlers' note of when the program was stopped, and the deadline
// timer must agree. Async-signal-safe.

#include <time.h>

#include <cstdint>

namespace zizivi {

inline int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace zizivi
