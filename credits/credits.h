#pragma once
// Act 3: the credits screen left on the display when the program ends.

#include "screen/console.h"

namespace zizivi {

void DrawCreditsScreen(Console& console);

}  // namespace zizivi
