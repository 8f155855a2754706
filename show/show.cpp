/*
 * Runs the title, the raster logo and the credits in turn on one console, resetting text mode
 * between them. A ProgramExit thrown in any act skips the rest and supplies the return value.
 */
#include "show/show.h"

#include "credits/credits.h"
#include "raster_logo/raster_logo.h"
#include "screen/outcome.h"
#include "screen/program_exit.h"
#include "title/title.h"

namespace zizivi {

namespace {

constexpr uint8_t kFinalCursorRow = 23;

}  // namespace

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

int RunShow(Console& console) {
  // The canvas lives on this stack frame, which lasts until the whole show has returned.
  MemoryRasterCanvas canvas(console);
  return RunShow(console, canvas);
}

int RunShow(Console& console, RasterCanvas& canvas) {
  try {
    RunTitleSequence(console);
    ShowRasterLogo(console, canvas);
    console.ReadKey();
    console.ResetTextMode();
    console.HideCursor();
    DrawCreditsScreen(console);
    console.Delay(kCreditsHoldMs);
    console.ShowCursor();
    console.MoveCursor(1, kFinalCursorRow);
  } catch (const ProgramExit& exit) {
    return exit.exit_code;
  }
  return exit_code::kSuccess;
}

}  // namespace zizivi
