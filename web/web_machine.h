#pragma once
// The clock of a show in a web page (performance.now), whose waits give the
// browser its event loop back until the deadline. The page's input is the
// keyboard and its canvas the display.

#include "screen/machine.h"

namespace zizivi {

class WebClock final : public Clock {
 public:
  explicit WebClock(double started_at_ms) : started_at_ms_(started_at_ms) {}
  ShowTimeMs NowMs() override;
  // Sleeps in the browser's event loop (key presses and animation frames are
  // handled meanwhile) until the absolute deadline on the page's clock.
  void WaitUntil(ShowTimeMs deadline_ms) override;

 private:
  double started_at_ms_;
};

}  // namespace zizivi
