#pragma once
// The clock of a show in a web page: page time that stops while the page is
// hidden, whose waits give the browser its event loop back until the
// deadline. The page's input is the keyboard and its canvas the display.

#include "screen/machine.h"

namespace zizivi {

class WebClock final : public Clock {
 public:
  // Show time 0 is now.
  WebClock();
  ShowTimeMs NowMs() override;
  // Sleeps in the browser's event loop (key presses and animation frames are
  // handled meanwhile) until the deadline; early when the page is hidden or
  // seen again.
  void WaitUntil(ShowTimeMs deadline_ms) override;

 private:
  double started_at_ms_;  // on the page's clock of seen time
};

}  // namespace zizivi
