#include "web/web_machine.h"

#include <emscripten/emscripten.h>

#include <cmath>

namespace zizivi {

namespace {

// clang-format off
// Page time less the time the page was hidden (zizivi97.visibleNow).
EM_JS(double, VisiblePageTimeMs, (), { return window["zizivi97"]["visibleNow"](); });

// Gives the browser its event loop back for `ms` of page time, or until the
// page is hidden or seen again.
EM_ASYNC_JS(void, SleepInPage, (double ms), { await window["zizivi97"]["sleep"](ms); });

// clang-format on

}  // namespace

WebClock::WebClock() : started_at_ms_(VisiblePageTimeMs()) {}

ShowTimeMs WebClock::NowMs() {
  return static_cast<ShowTimeMs>(std::floor(VisiblePageTimeMs() - started_at_ms_));
}

void WebClock::WaitUntil(ShowTimeMs deadline_ms) {
  const double remaining_ms =
      started_at_ms_ + static_cast<double>(deadline_ms) - VisiblePageTimeMs();
  if (remaining_ms <= 0) return;
  SleepInPage(std::ceil(remaining_ms));
}

}  // namespace zizivi
