#pragma once
// The clock of a show in the window: real monotonic time whose waits keep
// the window alive. The window itself is the keyboard and the display.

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

 private:
  VgaWindow& window_;
  SteadyTime started_at_;
};

}  // namespace zizivi
