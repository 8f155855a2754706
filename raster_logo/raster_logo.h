#pragma once
// Act 2: the K9T logo drawn on a small raster, copied into text cells and
// rippled by palette cycling until a key is pressed.

#include "raster_logo/raster_canvas.h"
#include "screen/console.h"

namespace zizivi {

// Returns once a key has been pressed; the key is left waiting.
void ShowRasterLogo(Console& console);
// The same on a given canvas, one that may fail to start graphics: the
// program then ends with the graphics library's error.
void ShowRasterLogo(Console& console, RasterCanvas& canvas);

}  // namespace zizivi
