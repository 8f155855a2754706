#pragma once
// Raster pixels as text, so expected pictures read as what they show:
// '.' unlit, '#' white (the start colour), other colours as a hex digit.

#include <string>
#include <vector>

#include "raster_logo/raster_canvas.h"

namespace zizivi::testing {

inline char PixelChar(uint8_t colour) {
  if (colour == 0) return '.';
  if (colour == 15) return '#';
  return "0123456789ABCDEF"[colour];
}

// The pixels of the area, one line of text per row.
inline std::string Picture(RasterCanvas& canvas, int left, int top, int width, int height) {
  std::string picture;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) picture += PixelChar(canvas.GetPixel(x, y));
    picture += '\n';
  }
  return picture;
}

inline std::string Lines(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + '\n';
  return text;
}

}  // namespace zizivi::testing
