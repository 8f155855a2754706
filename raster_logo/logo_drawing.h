#pragma once
// The K9T logo as drawn on the raster: concentric rings, a grid of stripes
// and the three tag glyphs on top.

#include "raster_logo/raster_canvas.h"

namespace zizivi {

// Draws on a canvas in graphics mode; later layers cover earlier ones.
void DrawRasterLogo(RasterCanvas& canvas);

}  // namespace zizivi
