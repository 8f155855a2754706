/*
 * Counts show time from started_at_, which a stalled wait moves forward.
 */
#include "window/window_machine.h"

#include <algorithm>

#include "screen/outcome.h"
#include "screen/program_exit.h"

namespace zizivi {

ShowTimeMs WindowClock::NowMs() {
  const auto elapsed = std::chrono::steady_clock::now() - started_at_;
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void WindowClock::WaitUntil(ShowTimeMs deadline_ms) {
  // A far deadline is cut to kLongestWait, so this can return before it.
  const SteadyTime wake = std::min(started_at_ + std::chrono::milliseconds(deadline_ms),
                                   std::chrono::steady_clock::now() + kLongestWait);
  window_.HandleEventsUntil(wake);
  const auto late = std::chrono::steady_clock::now() - wake;
  // Due at 20 ms but back at 5020: started_at_ moves 5000 on and NowMs reads 20.
  if (late > kStoppedWhenLate) started_at_ += late;
  // Closing the window ends the show as Ctrl-Break does.
  if (window_.close_requested()) throw ProgramExit{exit_code::kBreak};
}

}  // namespace zizivi
