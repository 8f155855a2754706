#pragma once
// The VGA picture of the text screen: 80 x 25 character cells of 9 x 16 dots,
// drawn into a plain RGB pixel buffer that windows, recordings and tests share.

#include <chrono>
#include <cstdint>
#include <vector>

#include "screen/text_screen.h"

namespace zizivi {

inline constexpr int kCellWidthPx = 9, kCellHeightPx = 16;
inline constexpr int kVgaWidthPx = kColumns * kCellWidthPx;  // 720
inline constexpr int kVgaHeightPx = kRows * kCellHeightPx;   // 400

struct RgbImage {  // 3 bytes a pixel (R, G, B), rows top to bottom
  int width_px = kVgaWidthPx, height_px = kVgaHeightPx;
  std::vector<uint8_t> rgb = std::vector<uint8_t>(kVgaWidthPx * kVgaHeightPx * 3);
};

// The VGA blinks the cursor from its 70 Hz refresh: 8 frames on, 8 off.
inline constexpr std::chrono::microseconds kCursorBlinkHalfPeriod{8'000'000 / 70};

// Whether the blinking cursor is on, `since_start` after a blink began.
constexpr bool CursorBlinkOnAt(std::chrono::microseconds since_start) {
  return since_start / kCursorBlinkHalfPeriod % 2 == 0;
}

// Draws the screen with its live palette; the cursor (when the screen shows it and
// cursor_blink_on) as the VGA underline.
void RenderScreen(const TextScreen& screen, bool cursor_blink_on, RgbImage& image);

}  // namespace zizivi
