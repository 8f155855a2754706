#pragma once
// The program's own small graphics layer: a 16-colour pixel surface with the
// few operations the logo is drawn with (lines, full ellipses, get pixel),
// the drawing colour and current position kept between calls, and the way
// back to text mode. It never shows the surface: the logo is read back pixel
// by pixel and painted into the text screen instead.

#include <array>
#include <cstdint>

#include "screen/console.h"

namespace zizivi {

class RasterCanvas {
 public:
  explicit RasterCanvas(Console& console) : console_(console) {}
  virtual ~RasterCanvas() = default;
  RasterCanvas(const RasterCanvas&) = delete;
  RasterCanvas& operator=(const RasterCanvas&) = delete;

  // Enters graphics: every pixel 0, drawing colour 15, position (0, 0).
  // When the surface cannot be opened the display stays in text mode and the
  // next drawing call ends the program with the library's error.
  void StartGraphics();
  // Only the low four bits count.
  void SetColor(uint8_t colour);
  // Both end points included; the current position does not change.
  void Line(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  // A line from the current position, which then moves to (x, y).
  void LineTo(int x, int y);
  // The full outline around the centre, one pixel thick, radii used as they
  // are (no aspect correction); the centre becomes the current position.
  void Ellipse(int centre_x, int centre_y, uint16_t radius_x, uint16_t radius_y);
  // The colour of a pixel; 0 off the surface.
  uint8_t GetPixel(int x, int y);
  // Back to 80 x 25 colour text: blank cells in 07 hex, cursor at (1, 1)
  // and visible, default palette.
  void CloseGraphics();

 protected:
  // The surface behind the canvas. Open clears it to 0 and says whether
  // there is one; pixels off the surface are not stored and read as 0.
  virtual bool OpenSurface() = 0;
  virtual void StorePixel(int x, int y, uint8_t colour) = 0;
  virtual uint8_t LoadPixel(int x, int y) const = 0;

 private:
  // Any drawing call outside graphics mode ends the program.
  void RequireGraphics();
  void PlotLine(int x1, int y1, int x2, int y2);

  Console& console_;
  bool in_graphics_ = false;
  uint8_t colour_ = 15;
  int current_x_ = 0;
  int current_y_ = 0;
};

// The canvas the show draws on: pixels kept in memory. It covers columns
// 0-80 and rows 0-24, the whole area the logo is read back from plus the
// unread column 0 and row 0, so everything the show reads is exactly what a
// full-size graphics mode would give, without a 640 x 480 buffer to clear.
class MemoryRasterCanvas final : public RasterCanvas {
 public:
  static constexpr int kWidthPx = 81;
  static constexpr int kHeightPx = 25;

  using RasterCanvas::RasterCanvas;

 private:
  bool OpenSurface() override;
  void StorePixel(int x, int y, uint8_t colour) override;
  uint8_t LoadPixel(int x, int y) const override;
  static bool OnSurface(int x, int y) { return x >= 0 && x < kWidthPx && y >= 0 && y < kHeightPx; }

  std::array<uint8_t, kWidthPx * kHeightPx> pixels_{};
};

}  // namespace zizivi
