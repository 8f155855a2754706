/*
 * Plays the three acts in order on a Console, once or round after round. Both RunShow overloads
 * end up in one loop, which tells the listener of each act before anything of it is drawn. A
 * ProgramExit thrown anywhere in a round unwinds to the catch around that loop and becomes the
 * return value.
 */
#include "show/show.h"

#include <optional>

#include "credits/credits.h"
#include "raster_logo/raster_logo.h"
#include "screen/outcome.h"
#include "screen/program_exit.h"
#include "title/title.h"

namespace zizivi {

namespace {

constexpr uint8_t kFinalCursorRow = 23;

}  // namespace

const char* ActName(Act act) {
  switch (act) {
    case Act::kTitle:
      return "Title";
    case Act::kLogo:
      return "Logo";
    case Act::kCredits:
      return "Credits";
  }
  return "";
}

// The two holds and the switch-off make up kAct1Ms, on which kLoopRoundMs is built, so a delay
// added here has to be carried into those constants too.
void RunTitleSequence(Console& console) {
  console.ResetTextMode();
  console.HideCursor();
  console.ClearScreen();
  console.SetPaper(0);
  DrawFigure(console);
  DrawDrip(console, 50, 0);
  DrawDrop(console, 55, 20);
  DrawTitleLogo(console);
  DrawPresentsBanner(console);
  console.Delay(kTitleHoldMs);
  console.ResetTextMode();
  console.HideCursor();
  console.Delay(kBlackPauseMs);
  SwitchOffEffect(console);
  console.ResetTextMode();
}

int RunShow(Console& console, ShowSettings settings) {
  MemoryRasterCanvas canvas(console);
  return RunShow(console, canvas, settings);
}

int RunShow(Console& console, RasterCanvas& canvas, ShowSettings settings) {
  const auto begin = [acts = settings.acts](Act act) {
    if (acts != nullptr) acts->ActBegins(act);
  };
  if (settings.loop) console.EndAtBreakAtOnce();
  // Empty outside a loop, where the logo gets no cycle limit.
  const std::optional<int> most_ripple_cycles =
      settings.loop ? std::optional<int>(kLoopRippleCycles) : std::nullopt;
  try {
    for (;;) {
      begin(Act::kTitle);
      RunTitleSequence(console);
      begin(Act::kLogo);
      ShowRasterLogo(console, canvas, most_ripple_cycles);
      // The key that ended the logo; in a loop the logo may have ended with none.
      if (console.KeyPressed()) console.ReadKey();
      begin(Act::kCredits);
      console.ResetTextMode();
      console.HideCursor();
      DrawCreditsScreen(console);
      console.Delay(kCreditsHoldMs);
      console.ShowCursor();
      console.MoveCursor(1, kFinalCursorRow);
      if (!settings.loop) break;
      // The credits have already stood for kCreditsHoldMs, so only the remaining 5000 - 1000 =
      // 4000 ms are waited here.
      console.Delay(kLoopCreditsMs - kCreditsHoldMs);
      // The next round starts as the program does, with the start-up
      // attribute, so that its cleared screen is the first round's.
      console.SetInk(kDefaultAttribute & 0x0F);
      console.SetPaper(kDefaultAttribute >> 4);
    }
  } catch (const ProgramExit& exit) {
    return exit.exit_code;
  }
  return exit_code::kSuccess;
}

}  // namespace zizivi
