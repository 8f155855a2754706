/*
 * Measures show time from the page clock and sleeps until deadlines on it.
 */
#include "web/web_machine.h"

#include <emscripten/emscripten.h>

#include <cmath>

namespace zizivi {

ShowTimeMs WebClock::NowMs() {
  return static_cast<ShowTimeMs>(std::floor(emscripten_get_now() - started_at_ms_));
}

void WebClock::WaitUntil(ShowTimeMs deadline_ms) {
  const double remaining_ms =
      started_at_ms_ + static_cast<double>(deadline_ms) - emscripten_get_now();
  if (remaining_ms <= 0) return;
  // Rounded up, so 0.3 ms left sleeps 1 ms, not 0.
  emscripten_sleep(static_cast<unsigned>(std::ceil(remaining_ms)));
}

}  // namespace zizivi
