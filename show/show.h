#pragma once
// The show: its three acts in their fixed order with the holds between them.

#include "screen/console.h"
#include "screen/machine.h"
#include "title/title.h"

namespace zizivi {

// The holds on the show's clock. Act 1 is the title picture (drawn without
// delays) held, half a second of black, and the switch-off; act 2 lasts
// whole ripple cycles; the credits hold before the cursor is shown.
inline constexpr ShowTimeMs kTitleHoldMs = 5500;
inline constexpr ShowTimeMs kBlackPauseMs = 500;
inline constexpr ShowTimeMs kAct1Ms = kTitleHoldMs + kBlackPauseMs + kSwitchOffMs;
inline constexpr ShowTimeMs kCreditsHoldMs = 1000;

class RasterCanvas;

// Act 1: the title picture, its hold, the black pause and the switch-off.
void RunTitleSequence(Console& console);

// The whole show, from the title to the credits with the cursor left at
// (1, 23). Returns the exit code; ends early (with its own code) when the
// console or the graphics library ends the program.
int RunShow(Console& console);
// The same with act 2 drawn on the given canvas.
int RunShow(Console& console, RasterCanvas& canvas);

}  // namespace zizivi
