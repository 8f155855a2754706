/*
 * Reads all the pixels into a grid first and paints them as text afterwards, because graphics mode
 * is closed between the two steps.
 */
#include "raster_logo/raster_transfer.h"

namespace zizivi {

namespace {

constexpr uint8_t kFullBlock = 219;  // "█"

}  // namespace

void CaptureRaster(RasterCanvas& canvas, CaptureGrid& grid) {
  for (int y = 1; y <= kCaptureRows; ++y) {
    for (int x = 1; x <= kCaptureColumns; ++x) grid.At(x, y) = canvas.GetPixel(x, y);
  }
}

void PaintCapture(Console& console, const CaptureGrid& grid) {
  for (int y = 1; y <= kCaptureRows; ++y) {
    console.MoveCursor(1, static_cast<uint8_t>(y));
    for (int x = 1; x <= kCaptureColumns; ++x) {
      console.SetInk(static_cast<uint8_t>(grid.At(x, y) & 0xFF));
      console.WriteChar(kFullBlock);
    }
  }
}

void TransferRaster(Console& console, RasterCanvas& canvas) {
  CaptureGrid grid;
  CaptureRaster(canvas, grid);
  // The pixels must be read before this call; from here on the grid holds the picture.
  canvas.CloseGraphics();
  console.HideCursor();
  PaintCapture(console, grid);
}

}  // namespace zizivi
