// zizivi97 in a web page: the show on the page's canvas (once, or on a loop
// when the URL asks), then the credits left on it with the cursor blinking
// until it is played again. A page has no exit code, so the page says how
// the show ended in a player's words.

#include <emscripten/emscripten.h>

#include "screen/console.h"
#include "screen/outcome.h"
#include "show/show.h"
#include "web/browser_canvas.h"
#include "web/browser_input.h"
#include "web/web_machine.h"

namespace {

// The page lives on between shows: what draws and reads keys stays.
zizivi::BrowserInput& Input() {
  static zizivi::BrowserInput input;
  return input;
}

// clang-format off
EM_JS(void, ReportEnd, (int exit_code, const char* ending_utf8), {
  window["zizivi97"]["showEnd"](exit_code, UTF8ToString(ending_utf8));
});

// Tells the page the act that begins: "Title", "Logo" or "Credits".
EM_JS(void, ReportAct, (const char* act), { window["zizivi97"]["setAct"](UTF8ToString(act)); });

// The page's URL asks for the show on a loop (?loop).
EM_JS(bool, LoopAsked, (), { return window["zizivi97"]["loop"]; });

// Returns when the show is to start: at once the first time, unless the
// page waits for a click; after that when the play button is pressed.
EM_ASYNC_JS(void, WaitForPlay, (bool first), { await window["zizivi97"]["playRequested"](first); });
// clang-format on

const char* Ending(int exit_code) {
  switch (exit_code) {
    case zizivi::exit_code::kSuccess:
      return "The show has ended.";
    case zizivi::exit_code::kBreak:
      return "The show was stopped by Ctrl-Break.";
    case zizivi::exit_code::kGraphicsFailed:
      return "The show stopped: the graphics could not start.";
    default:
      return "The show stopped.";
  }
}

// The page describes its picture by the act on it, and takes a click or tap
// as the key only during the logo.
class PageActs final : public zizivi::ActListener {
 public:
  void ActBegins(zizivi::Act act) override { ReportAct(zizivi::ActName(act)); }
};

int PlayShow(zizivi::BrowserCanvas& canvas) {
  zizivi::BrowserInput& input = Input();
  input.Start();
  zizivi::WebClock clock;
  zizivi::Console console(clock, input, canvas);
  PageActs acts;
  const int exit_code =
      zizivi::RunShow(console, zizivi::ShowSettings{.loop = LoopAsked(), .acts = &acts});
  console.PresentNow();
  input.Stop();
  return exit_code;
}

}  // namespace

// A click or tap the page takes as the show's key.
extern "C" EMSCRIPTEN_KEEPALIVE void zizivi97_press_pointer_key() {
  Input().PressPointerKey();
}

int main() {
  static zizivi::BrowserCanvas canvas;
  Input();
  for (bool first = true;; first = false) {
    WaitForPlay(first);
    const int exit_code = PlayShow(canvas);
    ReportEnd(exit_code, Ending(exit_code));
  }
}
