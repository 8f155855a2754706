#pragma once
// The machine of a show in a web page: the page's clock, which stops while
// the page is hidden and whose waits give the browser its event loop back
// until the deadline; the page's key presses; and the page's canvas as
// display, which tells the page which act it shows.

#include "screen/machine.h"
#include "web/browser_canvas.h"
#include "web/browser_input.h"
#include "web/shown_act.h"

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
  void Present(const TextScreen& screen, ShowTimeMs at_ms) override;

 private:
  BrowserCanvas& canvas_;
  ShownAct act_ = ShownAct::kTitle;
};

}  // namespace zizivi
