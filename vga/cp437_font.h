#pragma once
// The character generator's font: one 8 x 16 bitmap for each of the 256
// CP437 codes, generated at build time from the PC's VGA console font.

#include <array>
#include <cstdint>

namespace zizivi {

inline constexpr int kGlyphHeightPx = 16;

// One byte a scan line, top to bottom; bit 7 is the leftmost dot.
using Glyph = std::array<uint8_t, kGlyphHeightPx>;

extern const std::array<Glyph, 256> kCp437Font;

}  // namespace zizivi
