// The monitor's glass: its settings as a user names them, the phosphor's
// decay in whole numbers, and the glow that settles on a still picture.

#include "vga/crt_look.h"

#include <gtest/gtest.h>

#include <string>

#include "vga/crt_look_settings.h"

namespace zizivi {
namespace {

struct LookText {
  const char* text;
  CrtLookSettings expected;
};

const CrtLookSettings kVga = CrtPresets()[0].settings;

CrtLookSettings With(CrtLookSettings settings, int CrtLookSettings::*value, int to) {
  settings.*value = to;
  return settings;
}

class CrtLookNamed : public ::testing::TestWithParam<LookText> {};

TEST_P(CrtLookNamed, GivesThePresetWithItsChanges) {
  std::string error;
  const auto settings = ParseCrtLook(GetParam().text, error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(*settings, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrtLookNamed,
    ::testing::Values(LookText{"", kVga}, LookText{"vga", kVga},
                      LookText{"flat", With(kVga, &CrtLookSettings::curvature_percent, 0)},
                      LookText{"bloom=0", With(kVga, &CrtLookSettings::bloom_percent, 0)},
                      LookText{"flat,afterglow=40",
                               With(With(kVga, &CrtLookSettings::curvature_percent, 0),
                                    &CrtLookSettings::afterglow_ms, 40)},
                      LookText{"vga,mask=0,scanlines=0,corners=0",
                               With(With(With(kVga, &CrtLookSettings::mask_percent, 0),
                                         &CrtLookSettings::scanlines_percent, 0),
                                    &CrtLookSettings::corners_percent, 0)}));

TEST(CrtLook, TheVgaPresetIsCurvedAndTheFlatOneIsNot) {
  ASSERT_EQ(std::string(CrtPresets()[0].name), "vga");
  EXPECT_GT(CrtPresets()[0].settings.curvature_percent, 0);
  ASSERT_EQ(std::string(CrtPresets()[1].name), "flat");
  EXPECT_EQ(CrtPresets()[1].settings.curvature_percent, 0);
}

// Whole halvings are exact; a half-life's fraction comes from square roots,
// which IEEE arithmetic rounds alike everywhere: fixed values, not a range.
TEST(CrtLook, AfterglowLeftIsTheSameNumberEverywhere) {
  EXPECT_EQ(AfterglowLeftQ16(0, 8), 65536u);
  EXPECT_EQ(AfterglowLeftQ16(8, 8), 32768u);
  EXPECT_EQ(AfterglowLeftQ16(16, 8), 16384u);
  EXPECT_EQ(AfterglowLeftQ16(4, 8), 46340u);  // 65536 / sqrt(2), rounded down
  EXPECT_EQ(AfterglowLeftQ16(17, 10), 20171u);
  EXPECT_EQ(AfterglowLeftQ16(1000, 8), 0u);
  EXPECT_EQ(AfterglowLeftQ16(5, 0), 0u);  // no afterglow
}

RgbImage Filled(Rgb8 colour) {
  RgbImage image;
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
    image.rgb[i] = colour.red;
    image.rgb[i + 1] = colour.green;
    image.rgb[i + 2] = colour.blue;
  }
  return image;
}

int ChannelAt(const RgbImage& image, int x_px, int y_px, int channel) {
  return image.rgb[3 * (static_cast<std::size_t>(y_px) * image.width_px + x_px) + channel];
}

TEST(CrtLook, AChangeGlowsUntilThePhosphorSettlesAndThenHoldsStill) {
  CrtLook look(kVga);
  look.Glow(Filled({255, 255, 255}), 0);
  look.Decay(1000);
  ASSERT_TRUE(look.settled());
  look.Glow(Filled({0, 0, 0}), 16);  // a frame later at 60 Hz
  EXPECT_FALSE(look.settled());
  RgbImage glowing, settled;
  look.Shade(glowing);
  int frames = 0;
  while (!look.settled() && frames < 100) {
    look.Decay(16);
    ++frames;
  }
  EXPECT_TRUE(look.settled());
  EXPECT_LE(frames, 10) << "the glow should die away within a few frames";
  look.Shade(settled);
  const int middle_x = look.width_px() / 2, middle_y = look.height_px() / 2;
  EXPECT_GT(ChannelAt(glowing, middle_x, middle_y, 0), 0);
  EXPECT_EQ(ChannelAt(settled, middle_x, middle_y, 0), 0);
  RgbImage again;
  look.Decay(16);
  look.Shade(again);
  EXPECT_TRUE(again.rgb == settled.rgb);
}

// The scan lines' gap is the second row of each, the grille's stripes
// come red, green, blue; both keep the colour's mean over their period
// (in whole numbers, to within one level).
TEST(CrtLook, ScanLinesAndStripesModulateAroundTheColour) {
  CrtLook look(With(With(With(kVga, &CrtLookSettings::curvature_percent, 0),
                         &CrtLookSettings::corners_percent, 0),
                    &CrtLookSettings::bloom_percent, 0));
  const Rgb8 grey{170, 170, 170};
  look.Glow(Filled(grey), 0);
  RgbImage glass;
  look.Shade(glass);
  ASSERT_EQ(glass.width_px, 2 * kVgaWidthPx);
  ASSERT_EQ(glass.height_px, 2 * kVgaHeightPx);
  const int y = 2 * 200, x = 3 * 240;
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_GT(ChannelAt(glass, x + channel, y, channel),
              ChannelAt(glass, x + channel, y + 1, channel));
    EXPECT_GT(ChannelAt(glass, x + channel, y, channel),
              ChannelAt(glass, x + (channel + 1) % 3, y, channel));
    int sum = 0;
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 3; ++dx) sum += ChannelAt(glass, x + dx, y + dy, channel);
    }
    EXPECT_NEAR(sum / 6.0, 170.0, 1.0);
  }
}

}  // namespace
}  // namespace zizivi
