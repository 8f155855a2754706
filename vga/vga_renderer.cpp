#include "vga/vga_renderer.h"

#include <array>

#include "vga/cp437_font.h"

namespace zizivi {

namespace {

// In 9-dot mode the VGA fills the ninth dot column from the eighth only for
// the line-graphics codes, so box lines and blocks join across cells while
// letters keep a blank gap.
constexpr bool RepeatsEighthColumn(uint8_t code) {
  return code >= 0xC0 && code <= 0xDF;
}

// The cursor underline covers the last two scan lines of its cell.
constexpr int kCursorFirstScanLine = kCellHeightPx - 2;

void PutPixel(uint8_t* pixel, Rgb8 colour) {
  pixel[0] = colour.red;
  pixel[1] = colour.green;
  pixel[2] = colour.blue;
}

// The nine dots of one scan line of a cell, bit 8 the leftmost.
uint16_t CellScanLineDots(uint8_t code, int scan_line) {
  const uint8_t glyph_dots = kCp437Font[code][scan_line];
  uint16_t dots = static_cast<uint16_t>(glyph_dots << 1);
  if (RepeatsEighthColumn(code)) dots |= glyph_dots & 1;
  return dots;
}

void RenderCell(const TextScreen& screen, int column, int row, const std::array<Rgb8, 16>& colours,
                bool underline, RgbImage& image) {
  const Cell cell = screen.At(column, row);
  const Rgb8 foreground = colours[ForegroundColour(cell.attribute)];
  const Rgb8 background = colours[BackgroundColour(cell.attribute)];
  const int left_px = (column - 1) * kCellWidthPx;
  const int top_px = (row - 1) * kCellHeightPx;
  for (int scan_line = 0; scan_line < kCellHeightPx; ++scan_line) {
    uint16_t dots = CellScanLineDots(cell.code, scan_line);
    if (underline && scan_line >= kCursorFirstScanLine) dots = 0x1FF;
    uint8_t* pixel = &image.rgb[3 * ((top_px + scan_line) * image.width_px + left_px)];
    for (int dot = 0; dot < kCellWidthPx; ++dot, pixel += 3) {
      const bool lit = (dots >> (kCellWidthPx - 1 - dot)) & 1;
      PutPixel(pixel, lit ? foreground : background);
    }
  }
}

}  // namespace

void RenderScreen(const TextScreen& screen, bool cursor_blink_on, RgbImage& image) {
  image.width_px = kVgaWidthPx;
  image.height_px = kVgaHeightPx;
  image.rgb.resize(static_cast<std::size_t>(kVgaWidthPx) * kVgaHeightPx * 3);
  std::array<Rgb8, 16> colours;
  for (int colour = 0; colour < 16; ++colour) {
    colours[colour] = ToRgb8(screen.palette().ColourShown(static_cast<uint8_t>(colour)));
  }
  const bool cursor_shown = screen.cursor_visible() && cursor_blink_on;
  const CursorPosition cursor = screen.cursor();
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const bool underline = cursor_shown && cursor.column == column && cursor.row == row;
      RenderCell(screen, column, row, colours, underline, image);
    }
  }
}

}  // namespace zizivi
