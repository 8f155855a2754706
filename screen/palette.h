#pragma once
// The VGA DAC: 256 palette entries of 6-bit red, green and blue, and the
// attribute mapping that decides which entry each of the 16 text colours shows.

#include <array>
#include <cstdint>

namespace zizivi {

// A DAC entry's intensities, 0 to 63 per channel.
struct Dac6 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend constexpr bool operator==(Dac6, Dac6) = default;
};

// A colour as modern displays take it, 0 to 255 per channel.
struct Rgb8 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend constexpr bool operator==(Rgb8, Rgb8) = default;
};

// 6-bit DAC level to 8-bit: round(level * 255 / 63).
constexpr uint8_t Level6To8(uint8_t level6) {
  return static_cast<uint8_t>((level6 * 255 + 31) / 63);
}

constexpr Rgb8 ToRgb8(Dac6 colour) {
  return {Level6To8(colour.red), Level6To8(colour.green), Level6To8(colour.blue)};
}

// The DAC entry a text colour number (0-15) shows after a mode reset: the
// attribute controller's default mapping in 80 x 25 colour text.
constexpr uint8_t DacEntryForColour(uint8_t colour) {
  colour &= 0x0F;
  if (colour == 6) return 20;
  if (colour >= 8) return static_cast<uint8_t>(56 + (colour - 8));
  return colour;
}

class Palette {
 public:
  static constexpr int kEntries = 256;

  // The intensities the video BIOS loads on a mode reset: entries 0-63 hold
  // the 64 EGA colours (bits 0-2 the 2/3 blue, green, red; bits 3-5 the 1/3
  // ones), the rest are black.
  static constexpr Palette VgaDefault() {
    Palette palette;
    for (int entry = 0; entry < 64; ++entry) {
      auto level = [entry](int high_bit, int low_bit) {
        return static_cast<uint8_t>(((entry >> high_bit) & 1) * 42 + ((entry >> low_bit) & 1) * 21);
      };
      palette.entries_[entry] = {level(2, 5), level(1, 4), level(0, 3)};
    }
    return palette;
  }

  constexpr Dac6 Entry(uint8_t index) const { return entries_[index]; }

  // A write through the DAC data port: only the low six bits of each byte stay.
  constexpr void SetEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    entries_[index] = {static_cast<uint8_t>(red & 0x3F), static_cast<uint8_t>(green & 0x3F),
                       static_cast<uint8_t>(blue & 0x3F)};
  }

  // The intensities a text colour number shows.
  constexpr Dac6 ColourShown(uint8_t colour) const { return entries_[DacEntryForColour(colour)]; }

  friend constexpr bool operator==(const Palette&, const Palette&) = default;

 private:
  std::array<Dac6, kEntries> entries_{};
};

}  // namespace zizivi
