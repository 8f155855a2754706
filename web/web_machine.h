#pragma once
// The machine of a show in a web page: the page's clock (performance.now),
// whose waits give the browser its event loop back until the deadline; the
// page's key presses; and the page's canvas as display.

#include "screen/machine.h"
#include "web/browser_canvas.h"
#include "web/browser_input.h"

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

class WebKeyboard final : public Keyboard {
 public:
  explicit WebKeyboard(BrowserInput& input) : input_(input) {}
  std::optional<Key> TakeKey() override { return input_.TakeKey(); }
  bool TakeBreak() override { return input_.TakeBreak(); }

 private:
  BrowserInput& input_;
};

class WebDisplay final : public Display {
 public:
  explicit WebDisplay(BrowserCanvas& canvas) : canvas_(canvas) {}
  void Present(const TextScreen& screen, ShowTimeMs at_ms) override { canvas_.Show(screen, at_ms); }

 private:
  BrowserCanvas& canvas_;
};

}  // namespace zizivi
