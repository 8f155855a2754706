#pragma once
// Act 2: the K9T logo drawn on a small raster, copied into text cells and
// rippled by palette cycling until a key is pressed.

#include <optional>

#include "raster_logo/raster_canvas.h"
#include "screen/console.h"

namespace zizivi {

// Returns once a key has been pressed; the key is left waiting.
void ShowRasterLogo(Console& console);
// The same on a given canvas, one that may fail to start graphics: the
// program then ends with the graphics library's error. With
// `most_ripple_cycles`, it also returns after that many ripple cycles when
// no key has come.
void ShowRasterLogo(Console& console, RasterCanvas& canvas,
                    std::optional<int> most_ripple_cycles = std::nullopt);

}  // namespace zizivi
