/*
 * Runs the show to its end on a scripted console, then returns a copy of its screen with an
 * underline cursor.
 */
#include "tests/support/final_screen.h"

#include <utility>

#include "show/show.h"
#include "tests/support/virtual_console.h"

namespace zizivi::testing {

TextScreen FinalScreen(std::vector<ScriptedKey> script) {
  VirtualConsole vc(std::move(script));
  RunShow(vc.console);
  TextScreen screen = vc.console.screen();
  screen.SetCursorShape(CursorShape::kUnderline);
  return screen;
}

}  // namespace zizivi::testing
