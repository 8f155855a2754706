// zizivi97 in a web page: the show on the page's canvas, then the credits
// left on it with the cursor blinking. A page has no exit code, so the page
// says how the show ended.

#include <emscripten/emscripten.h>

#include "screen/console.h"
#include "screen/outcome.h"
#include "show/show.h"
#include "web/browser_canvas.h"
#include "web/browser_input.h"
#include "web/web_machine.h"

namespace {

// clang-format off
EM_JS(void, ReportEnd, (int exit_code, const char* ending_utf8), {
  const page = window["zizivi97"];
  const ending = UTF8ToString(ending_utf8);
  page["exitCode"] = exit_code;
  document.title = "zizivi97 (" + ending + ", exit code " + exit_code + ")";
  document.getElementById("status").textContent =
      "The show has " + ending + ": exit code " + exit_code + ".";
});
// clang-format on

const char* Ending(int exit_code) {
  switch (exit_code) {
    case zizivi::exit_code::kSuccess:
      return "ended";
    case zizivi::exit_code::kBreak:
      return "stopped by Ctrl-Break";
    case zizivi::exit_code::kGraphicsFailed:
      return "stopped: the graphics could not start";
    default:
      return "stopped";
  }
}

}  // namespace

int main() {
  const double started_at_ms = emscripten_get_now();
  // The page lives on after main returns: what draws and reads keys stays.
  static zizivi::BrowserCanvas canvas(started_at_ms);
  static zizivi::BrowserInput input;
  zizivi::WebClock clock(started_at_ms);
  zizivi::Console console(clock, input, canvas);
  const int exit_code = zizivi::RunShow(console);
  console.PresentNow();
  input.Stop();
  ReportEnd(exit_code, Ending(exit_code));
  return exit_code;
}
