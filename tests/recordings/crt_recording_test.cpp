// Recordings with --crt against the glass's properties, read back by the
// real decoders: every cell's mean colour near the exact picture's, scan
// lines two pixels apart, and the phosphor's glow after a ripple step that
// is gone once the picture holds still.

#include <png.h>

#include <array>
#include <cmath>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "raster_logo/ripple.h"
#include "recordings/record_show.h"
#include "tests/recordings/recording_fixture.h"
#include "tests/recordings/video_decoder.h"
#include "vga/crt_look_settings.h"
#include "vga/vga_renderer.h"

namespace zizivi::testing {
namespace {

CrtLookSettings Look(const char* text) {
  std::string error;
  const auto settings = ParseCrtLook(text, error);
  EXPECT_TRUE(settings) << error;
  return settings.value_or(CrtLookSettings{});
}

using CellMean = std::array<double, 3>;

// A block of cells, counted from 0.
struct Cells {
  int column = 0, row = 0, columns = 1, rows = 1;
};

// The mean colour of the cells in a picture `scale` pixels a dot.
CellMean MeanOf(const RgbImage& image, Cells cells, int scale) {
  CellMean sum{};
  const int width = kCellWidthPx * scale * cells.columns;
  const int height = kCellHeightPx * scale * cells.rows;
  const int left = kCellWidthPx * scale * cells.column, top = kCellHeightPx * scale * cells.row;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const uint8_t* pixel = &image.rgb[3 * (static_cast<std::size_t>(y) * image.width_px + x)];
      for (int channel = 0; channel < 3; ++channel) sum[channel] += pixel[channel];
    }
  }
  for (double& channel : sum) channel /= width * height;
  return sum;
}

// The largest difference of a block's mean channel from the exact
// picture's, over the blocks of `columns` x `rows` cells from `margin`
// blocks in from the edges.
double LargestCellDifference(const RgbImage& glass, const RgbImage& exact, int margin,
                             int columns = 1, int rows = 1) {
  double largest = 0;
  for (int row = margin * rows; row + rows <= kRows - margin * rows; row += rows) {
    for (int column = margin * columns; column + columns <= kColumns - margin * columns;
         column += columns) {
      const Cells cells{column, row, columns, rows};
      const CellMean seen = MeanOf(glass, cells, 2);
      const CellMean wanted = MeanOf(exact, cells, 1);
      for (int channel = 0; channel < 3; ++channel) {
        largest = std::max(largest, std::abs(seen[channel] - wanted[channel]));
      }
    }
  }
  return largest;
}

struct CellsCase {
  const char* name;
  ShowTimeMs at_ms;
  bool from_act2_start;
};

class CrtCells : public RecordingTest, public ::testing::WithParamInterface<CellsCase> {
 protected:
  ShowTimeMs AtMs() const { return GetParam().at_ms + (GetParam().from_act2_start ? Act1Ms() : 0); }
  RgbImage Exact() const {
    RgbImage exact;
    RenderScreen(RunShowFrames(DefaultKeyAtMs()).ShownAt(AtMs()), true, exact);
    return exact;
  }
  RgbImage Glass(const char* look) const {
    RecordingSettings options;
    options.still_at_ms = AtMs();
    options.crt = Look(look);
    EXPECT_EQ(Record("glass.png", options), 0);
    return ReadPng(PathIn("glass.png"));
  }
};

// Flat, the grille and scan lines alone keep every cell's colour to a few
// levels; the corners' shade and a bloom's spill add at most a sixth of
// full light at the very corners, a twentieth inside. Curved, the bulge
// moves cells by up to half a cell: blocks of 10 x 5 cells keep theirs.
TEST_P(CrtCells, KeepTheirMeanColours) {
  const RgbImage exact = Exact();
  const RgbImage flat = Glass("flat,afterglow=0");
  ASSERT_EQ(flat.width_px, 1440);
  ASSERT_EQ(flat.height_px, 800);
  EXPECT_LE(LargestCellDifference(flat, exact, 0), 42.0);
  EXPECT_LE(LargestCellDifference(flat, exact, 3), 13.0);
  const RgbImage flat_plain = Glass("flat,corners=0,bloom=0,afterglow=0");
  EXPECT_LE(LargestCellDifference(flat_plain, exact, 0), 4.0);
  EXPECT_LE(LargestCellDifference(Glass("vga,afterglow=0"), exact, 0, 10, 5), 16.0);
}

INSTANTIATE_TEST_SUITE_P(Table, CrtCells,
                         ::testing::Values(CellsCase{"TitlePicture", 100, false},
                                           CellsCase{"MidRipple", kRippleCycleMs / 2, true},
                                           CellsCase{"Credits", 1'000'000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

int ChannelSum(const RgbImage& image, int x_px, int y_px) {
  const uint8_t* pixel = &image.rgb[3 * (static_cast<std::size_t>(y_px) * image.width_px + x_px)];
  return pixel[0] + pixel[1] + pixel[2];
}

// Each dot's two rows: the scan line and its fainter gap, a period of two.
TEST_F(RecordingTest, CrtScanLinesAreTwoPixelsApartAndFaint) {
  RecordingSettings options;
  options.still_at_ms = 100;
  options.crt = Look("flat,bloom=0,corners=0");
  ASSERT_EQ(Record("title.png", options), 0);
  const RgbImage glass = ReadPng(PathIn("title.png"));
  ASSERT_EQ(glass.height_px, 800);
  long long line_light = 0, gap_light = 0;
  int lit = 0, brighter_line = 0;
  for (int y = 0; y < glass.height_px; y += 2) {
    for (int x = 0; x < glass.width_px; ++x) {
      const int line = ChannelSum(glass, x, y), gap = ChannelSum(glass, x, y + 1);
      if (line == 0) continue;
      ++lit;
      brighter_line += line > gap;
      line_light += line;
      gap_light += gap;
    }
  }
  ASSERT_GT(lit, 10'000);
  EXPECT_GT(brighter_line, lit * 9 / 10);
  // Faint: the gap keeps over half the line's light.
  EXPECT_GT(gap_light * 2, line_light);
  EXPECT_LT(gap_light, line_light);
}

// The ripple moves the logo's colours every 5 ms: a frame just after one
// shows the light of the frames before; the title, still for seconds,
// shows none.
TEST_F(RecordingTest, CrtAfterglowFollowsARippleStepAndDiesOnAStillPicture) {
  auto still = [&](ShowTimeMs at_ms, const char* look) {
    RecordingSettings options;
    options.still_at_ms = at_ms;
    options.crt = Look(look);
    EXPECT_EQ(Record("still.png", options), 0);
    return ReadPng(PathIn("still.png"));
  };
  const ShowTimeMs in_ripple_ms = Act1Ms() + kRippleCycleMs + 3 * kRippleStepMs;
  const RgbImage glowing = still(in_ripple_ms, "vga");
  const RgbImage without = still(in_ripple_ms, "vga,afterglow=0");
  int brighter = 0;
  for (std::size_t i = 0; i < glowing.rgb.size(); ++i) {
    ASSERT_GE(glowing.rgb[i], without.rgb[i]) << "the glow only adds light";
    brighter += glowing.rgb[i] > without.rgb[i] + 8;
  }
  EXPECT_GT(brighter, 1000);
  EXPECT_TRUE(still(3000, "vga").rgb == still(3000, "vga,afterglow=0").rgb);
}

// An MP4 with --crt is the glass as it is, 1440 x 800, and its final frame
// keeps the credits' cells in their colours (H.264 halves the colour's
// resolution, so the grille's stripes blend in it).
TEST_F(RecordingTest, CrtMp4IsTheGlassWithTheCellsInTheirColours) {
  RecordingSettings options;
  options.key_at_ms = Act1Ms() + 100;
  options.crt = Look("flat");
  ASSERT_EQ(Record("glass.mp4", options), 0);
  int last_frame = -1;
  RgbImage last;
  const DecodedVideo video = DecodeVideo(
      PathIn("glass.mp4"),
      [&](int frame, const RgbImage& picture) {
        last_frame = frame;
        last = picture;
      },
      1440, 800);
  ASSERT_EQ(video.error, "");
  EXPECT_EQ(video.width_px, 1440);
  EXPECT_EQ(video.height_px, 800);
  EXPECT_EQ(video.display_aspect, "4:3");
  ASSERT_GE(last_frame, 0);
  const ShowFrames show = RunShowFrames(*options.key_at_ms);
  RgbImage exact;
  RenderScreen(show.ShownAt(show.end_ms), true, exact);
  EXPECT_LE(LargestCellDifference(last, exact, 3), 20.0);
}

}  // namespace
}  // namespace zizivi::testing
