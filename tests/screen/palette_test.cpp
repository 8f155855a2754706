// The VGA DAC: default intensities, the colour-to-entry mapping, 6-bit storage.

#include "screen/palette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zizivi {
namespace {

// Checks the palette from a text colour to the level a display shows. A colour number first
// selects a DAC entry, the entry holds three six-bit levels, and a separate function widens a
// level to eight bits. Each step has its own test, so a wrong colour can be traced to one of them.
TEST(Palette, TheSixteenTextColoursShowTheStandardVgaIntensities) {
  const std::array<Dac6, 16> expected = {{{0, 0, 0},
                                          {0, 0, 42},
                                          {0, 42, 0},
                                          {0, 42, 42},
                                          {42, 0, 0},
                                          {42, 0, 42},
                                          {42, 21, 0},
                                          {42, 42, 42},
                                          {21, 21, 21},
                                          {21, 21, 63},
                                          {21, 63, 21},
                                          {21, 63, 63},
                                          {63, 21, 21},
                                          {63, 21, 63},
                                          {63, 63, 21},
                                          {63, 63, 63}}};
  const Palette palette = Palette::VgaDefault();
  for (uint8_t colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(palette.ColourShown(colour), expected[colour]) << "colour " << int{colour};
  }
}

TEST(Palette, ColoursMapToTheirDacEntries) {
  // The entry is not the colour number throughout: colour 6 uses entry 20, and 8 to 15 use 56 to
  // 63. Code that changes an entry by colour number therefore has to know which of the two it
  // means.
  const std::array<uint8_t, 16> entries = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (uint8_t colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(DacEntryForColour(colour), entries[colour]);
  }
}

TEST(Palette, OnlyTheLowSixBitsOfEachByteAreKept) {
  Palette palette;
  palette.SetEntry(2, 0, 193, 0);
  EXPECT_EQ(palette.Entry(2), (Dac6{0, 1, 0}));
  // 255 keeps its low six bits, 63, while 64 has none of them set and becomes 0. Levels wrap and
  // are not clamped.
  palette.SetEntry(2, 255, 64, 63);
  EXPECT_EQ(palette.Entry(2), (Dac6{63, 0, 63}));
}

TEST(Palette, EverySixBitLevelRoundsToItsEightBitLevel) {
  for (int level = 0; level < 64; ++level) {
    // Level 42 gives exactly 170, and level 1 gives 4.05, so 4. No level falls halfway between two
    // results, so the way ties are rounded does not matter.
    EXPECT_EQ(Level6To8(static_cast<uint8_t>(level)), std::lround(level * 255.0 / 63.0));
  }
}

}  // namespace
}  // namespace zizivi
