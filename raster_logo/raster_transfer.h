#pragma once
// Copies the raster into the text screen, one full block per pixel in the
// pixel's colour: pixel (x, y) becomes the cell at column x, row y.

#include <array>
#include <cstdint>

#include "raster_logo/raster_canvas.h"
#include "screen/console.h"

namespace zizivi {

inline constexpr int kCaptureColumns = 80;
inline constexpr int kCaptureRows = 24;

// The colours read from pixels x = 1-80, y = 1-24, row by row.
struct CaptureGrid {
  std::array<uint16_t, kCaptureRows * kCaptureColumns> words{};

  uint16_t& At(int column, int row) { return words[(row - 1) * kCaptureColumns + (column - 1)]; }
  uint16_t At(int column, int row) const {
    return words[(row - 1) * kCaptureColumns + (column - 1)];
  }
};

void CaptureRaster(RasterCanvas& canvas, CaptureGrid& grid);
// Rows 1-24 from column 1; the last block leaves the cursor at (1, 25)
// without scrolling, and row 25 stays as it was.
void PaintCapture(Console& console, const CaptureGrid& grid);
// Capture, back to text mode, cursor hidden, paint.
void TransferRaster(Console& console, RasterCanvas& canvas);

}  // namespace zizivi
