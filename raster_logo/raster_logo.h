#pragma once
// Act 2: the K9T logo drawn on a small raster, copied into text cells and
// rippled by palette cycling until a key is pressed.

#include "screen/console.h"

namespace zizivi {

// Returns once a key has been pressed; the key is left waiting.
void ShowRasterLogo(Console& console);

}  // namespace zizivi
