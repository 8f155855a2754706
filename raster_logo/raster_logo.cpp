/*
 * The order is fixed: drawing needs the graphics mode that StartGraphics enters, and the ripple's
 * palette changes act on cells that the transfer has already painted.
 */
#include "raster_logo/raster_logo.h"

#include "raster_logo/logo_drawing.h"
#include "raster_logo/raster_transfer.h"
#include "raster_logo/ripple.h"

namespace zizivi {

void ShowRasterLogo(Console& console) {
  MemoryRasterCanvas canvas(console);
  ShowRasterLogo(console, canvas);
}

void ShowRasterLogo(Console& console, RasterCanvas& canvas, std::optional<int> most_ripple_cycles) {
  console.ClearScreen();
  canvas.StartGraphics();
  DrawRasterLogo(canvas);
  TransferRaster(console, canvas);
  RippleUntilKey(console, most_ripple_cycles);
}

}  // namespace zizivi
