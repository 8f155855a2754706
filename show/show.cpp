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
  MemoryRasterCanvas canvas(console);
  return RunShow(console, canvas);
}

int RunShow(Console& console, ActListener& acts) {
  MemoryRasterCanvas canvas(console);
  return RunShow(console, canvas, &acts);
}

int RunShow(Console& console, RasterCanvas& canvas, ActListener* acts) {
  const auto begin = [acts](Act act) {
    if (acts != nullptr) acts->ActBegins(act);
  };
  try {
    begin(Act::kTitle);
    RunTitleSequence(console);
    begin(Act::kLogo);
    ShowRasterLogo(console, canvas);
    console.ReadKey();
    begin(Act::kCredits);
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
