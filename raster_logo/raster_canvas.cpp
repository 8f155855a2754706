#include "raster_logo/raster_canvas.h"

#include <cstdlib>
#include <utility>

#include "screen/outcome.h"
#include "screen/program_exit.h"

namespace zizivi {

namespace {

constexpr uint8_t kStartColour = 15;

// Visits the pixels of Bresenham's walk from the end point with the smaller
// y, so a line has the same pixels whichever way round it is given.
template <typename Plot>
void WalkLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Plot plot) {
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t dx = std::abs(x2 - x1);
  const int64_t dy = -std::abs(y2 - y1);
  const int64_t step_x = x1 < x2 ? 1 : -1;
  const int64_t step_y = y1 < y2 ? 1 : -1;
  int64_t err = dx + dy;
  for (int64_t x = x1, y = y1;;) {
    plot(x, y);
    if (x == x2 && y == y2) return;
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += step_x;
    }
    if (e2 <= dx) {
      err += dx;
      y += step_y;
    }
  }
}

// Visits the pixels of the midpoint ellipse, one point of the first quadrant
// at a time (the caller mirrors it). The decision values carry quarters, so
// they are kept four times over: exact in integers.
template <typename PlotQuadrants>
void WalkEllipse(int64_t rx, int64_t ry, PlotQuadrants plot) {
  const int64_t rx2 = rx * rx;
  const int64_t ry2 = ry * ry;
  int64_t x = 0;
  int64_t y = ry;
  // Upper region, where the outline is flatter than 45 degrees.
  int64_t p4 = 4 * ry2 - 4 * rx2 * ry + rx2;
  while (2 * ry2 * x < 2 * rx2 * y) {
    plot(x, y);
    ++x;
    if (p4 < 0) {
      p4 += 4 * (ry2 + 2 * ry2 * x);
    } else {
      --y;
      p4 += 4 * (ry2 + 2 * ry2 * x - 2 * rx2 * y);
    }
  }
  // Lower region: ry^2 (x + 1/2)^2 + rx^2 (y - 1)^2 - rx^2 ry^2, times four.
  p4 = ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
  while (y >= 0) {
    plot(x, y);
    --y;
    if (p4 > 0) {
      p4 += 4 * (rx2 - 2 * rx2 * y);
    } else {
      ++x;
      p4 += 4 * (rx2 - 2 * rx2 * y + 2 * ry2 * x);
    }
  }
}

}  // namespace

void RasterCanvas::StartGraphics() {
  in_graphics_ = OpenSurface();
  colour_ = kStartColour;
  current_x_ = 0;
  current_y_ = 0;
}

void RasterCanvas::SetColor(uint8_t colour) {
  RequireGraphics();
  colour_ = colour & 0x0F;
}

void RasterCanvas::Line(int x1, int y1, int x2, int y2) {
  RequireGraphics();
  PlotLine(x1, y1, x2, y2);
}

void RasterCanvas::MoveTo(int x, int y) {
  RequireGraphics();
  current_x_ = x;
  current_y_ = y;
}

void RasterCanvas::LineTo(int x, int y) {
  RequireGraphics();
  PlotLine(current_x_, current_y_, x, y);
  current_x_ = x;
  current_y_ = y;
}

void RasterCanvas::Ellipse(int centre_x, int centre_y, uint16_t radius_x, uint16_t radius_y) {
  RequireGraphics();
  WalkEllipse(radius_x, radius_y, [&](int64_t x, int64_t y) {
    for (const int64_t px : {centre_x - x, centre_x + x}) {
      for (const int64_t py : {centre_y - y, centre_y + y}) {
        // A point beyond the range of int is off every surface.
        if (std::in_range<int>(px) && std::in_range<int>(py)) {
          StorePixel(static_cast<int>(px), static_cast<int>(py), colour_);
        }
      }
    }
  });
  current_x_ = centre_x;
  current_y_ = centre_y;
}

uint8_t RasterCanvas::GetPixel(int x, int y) {
  RequireGraphics();
  return LoadPixel(x, y);
}

void RasterCanvas::CloseGraphics() {
  if (!in_graphics_) return;  // the display never left text mode
  in_graphics_ = false;
  console_.ResetTextMode();
}

void RasterCanvas::RequireGraphics() {
  if (in_graphics_) return;
  console_.WriteText("BGI Error: Graphics not initialized (use InitGraph)");
  console_.LineEnd();
  throw ProgramExit{exit_code::kGraphicsFailed};
}

void RasterCanvas::PlotLine(int x1, int y1, int x2, int y2) {
  WalkLine(x1, y1, x2, y2, [&](int64_t x, int64_t y) {
    StorePixel(static_cast<int>(x), static_cast<int>(y), colour_);
  });
}

bool MemoryRasterCanvas::OpenSurface() {
  pixels_.fill(0);
  return true;
}

void MemoryRasterCanvas::StorePixel(int x, int y, uint8_t colour) {
  if (OnSurface(x, y)) pixels_[y * kWidthPx + x] = colour;
}

uint8_t MemoryRasterCanvas::LoadPixel(int x, int y) const {
  return OnSurface(x, y) ? pixels_[y * kWidthPx + x] : 0;
}

}  // namespace zizivi
