// zizivi97 in a web page: the show on the page's canvas, then the credits
// left on it with the cursor blinking. A page has no exit code, so the page
// says how the show ended.

#include <emscripten/emscripten.h>

#include "screen/console.h"
#include "show/show.h"
#include "web/browser_canvas.h"
#include "web/browser_input.h"
#include "web/web_machine.h"

namespace {

// clang-format off
EM_JS(void, ReportEnd, (int exit_code), {
  const page = window["zizivi97"];
  page["exitCode"] = exit_code;
  const ending = exit_code == 0 ? "ended" : "stopped by Ctrl-Break";
  document.title = "zizivi97 (" + ending + ", exit code " + exit_code + ")";
  document.getElementById("status").textContent =
      "The show has " + ending + ": exit code " + exit_code + ".";
});
// clang-format on

}  // namespace

int main() {
  const double started_at_ms = emscripten_get_now();
  // The page lives on after main returns: what draws and reads keys stays.
  static zizivi::BrowserCanvas canvas(started_at_ms);
  static zizivi::BrowserInput input;
  zizivi::WebClock clock(started_at_ms);
  zizivi::WebKeyboard keyboard(input);
  zizivi::WebDisplay display(canvas);
  zizivi::Console console(clock, keyboard, display);
  const int exit_code = zizivi::RunShow(console);
  console.PresentNow();
  input.Stop();
  ReportEnd(exit_code);
  return exit_code;
}
