#pragma once
// The clock of a show in the window: real monotonic time whose waits keep
// the window alive, less the time the program was stopped (Ctrl-Z in the
// terminal it was started from, SIGSTOP). The window itself is the keyboard
// and the display.

#include <chrono>

#include "screen/machine.h"
#include "window/vga_window.h"

namespace zizivi {

class WindowClock final : public Clock {
 public:
  explicit WindowClock(VgaWindow& window)
      : window_(window), started_at_(std::chrono::steady_clock::now()) {}

  ShowTimeMs NowMs() override;
  // Handles the window's events while it waits. Closing the window ends the
  // program at once.
  void WaitUntil(ShowTimeMs deadline_ms) override;

  // No handler sees a stop begin: a wait that lasts at most kLongestWait and
  // ends later than kStoppedWhenLate after it was due was stopped, and the
  // time past its end is not show time. The show goes on at most
  // kLongestWait from where it stopped.
  static constexpr std::chrono::milliseconds kLongestWait{20};
  static constexpr std::chrono::milliseconds kStoppedWhenLate{100};

 private:
  VgaWindow& window_;
  SteadyTime started_at_;  // moved on by the time stopped
};

}  // namespace zizivi
