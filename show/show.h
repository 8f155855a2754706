#pragma once
// The show: its three acts in their fixed order with the holds between them.

#include "screen/console.h"

namespace zizivi {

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
