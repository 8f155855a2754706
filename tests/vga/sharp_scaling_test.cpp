// Sharp-bilinear scaling of the VGA picture: strokes keep their width at
// any size, and whole-number scales are nearest-neighbour exactly.

#include "vga/sharp_scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "show/show.h"
#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

constexpr uint8_t kVertical = 0xB3, kHorizontal = 0xC4, kFullBlock = 0xDB;

// White on black, `code` at each of the given cells.
struct Placed {
  int column, row;
  uint8_t code;
};

RgbImage RenderCells(const std::vector<Placed>& cells) {
  TextScreen screen;
  screen.SetCursorShape(CursorShape::kHidden);
  screen.SetWriteAttribute(0x0F);
  for (const Placed& cell : cells) {
    screen.MoveCursor(cell.column, cell.row);
    screen.PutCode(cell.code);
  }
  RgbImage image;
  RenderScreen(screen, false, image);
  return image;
}

// Every stroke met along a line of pixels (a row, or a column when `down`),
// its width the sum of its pixels' ink: 1 for white, 0 for black, a blend
// in between. A stroke is a run of pixels with any ink.
std::vector<double> StrokeWidths(const RgbImage& image, bool down, int at_px) {
  const int length = down ? image.height_px : image.width_px;
  std::vector<double> widths;
  bool in_stroke = false;
  for (int along = 0; along < length; ++along) {
    const int x = down ? at_px : along, y = down ? along : at_px;
    const double ink = image.rgb[3 * (static_cast<std::size_t>(y) * image.width_px + x)] / 255.0;
    if (ink > 0 && !in_stroke) widths.push_back(0);
    if (ink > 0) widths.back() += ink;
    in_stroke = ink > 0;
  }
  return widths;
}

struct StrokeSizeCase {
  const char* name;
  int width_px, height_px;
};

void PrintTo(const StrokeSizeCase& size, std::ostream* out) {
  *out << size.width_px << " x " << size.height_px;
}

class SharpScalingStrokes : public ::testing::TestWithParam<StrokeSizeCase> {};

// Nearest-neighbour sampling at 1.48 x draws the same stroke 2 or 3 pixels
// wide (13 or 14 for a block); sharp bilinear keeps every stroke within a
// fraction of a pixel of its true width.
TEST_P(SharpScalingStrokes, EveryStrokeHasItsTrueWidthInEveryCell) {
  const StrokeSizeCase size = GetParam();
  const double across_scale = size.width_px / double{kVgaWidthPx};
  const double down_scale = size.height_px / double{kVgaHeightPx};
  constexpr double kTolerancePx = 0.4;

  struct Line {
    const char* what;
    bool down;
    std::vector<Placed> cells;
    int at_cell;  // the row (across) or column (down) measured, in cells
    double stroke_dots;
    std::size_t strokes;
  };
  std::vector<Line> lines;
  Line bars{"│ across", false, {}, 2, 2, kColumns};
  Line blocks_across{"█ across", false, {}, 4, kCellWidthPx, kColumns / 2};
  Line rules{"─ down", true, {}, 2, 1, kRows};
  Line blocks_down{"█ down", true, {}, 4, kCellHeightPx, (kRows + 1) / 2};
  for (int column = 1; column <= kColumns; ++column) {
    bars.cells.push_back({column, 2, kVertical});
    if (column % 2) blocks_across.cells.push_back({column, 4, kFullBlock});
  }
  for (int row = 1; row <= kRows; ++row) {
    rules.cells.push_back({2, row, kHorizontal});
    if (row % 2) blocks_down.cells.push_back({4, row, kFullBlock});
  }
  for (const Line& line : {bars, blocks_across, rules, blocks_down}) {
    RgbImage scaled;
    ScaleSharpBilinear(RenderCells(line.cells), size.width_px, size.height_px, scaled);
    const double cell_px = line.down ? kCellWidthPx * across_scale : kCellHeightPx * down_scale;
    const int at_px = static_cast<int>((line.at_cell - 0.5) * cell_px);
    const std::vector<double> widths = StrokeWidths(scaled, line.down, at_px);
    const double true_width = line.stroke_dots * (line.down ? down_scale : across_scale);
    ASSERT_EQ(widths.size(), line.strokes) << line.what;
    for (std::size_t stroke = 0; stroke < widths.size(); ++stroke) {
      EXPECT_NEAR(widths[stroke], true_width, kTolerancePx)
          << line.what << ", stroke " << stroke + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SharpScalingStrokes,
                         ::testing::Values(StrokeSizeCase{"Window1066x800", 1066, 800},
                                           StrokeSizeCase{"Double1440x800", 1440, 800},
                                           StrokeSizeCase{"Monitor720x540", 720, 540},
                                           StrokeSizeCase{"Monitor960x720", 960, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

// The title picture, and the same by nearest-neighbour sampling.
RgbImage TitlePicture() {
  testing::VirtualConsole vc;
  RunTitleSequence(vc.console);
  RgbImage image;
  for (const testing::PresentedFrame& frame : vc.display.frames) {
    if (frame.at_ms <= 2000) RenderScreen(frame.screen, true, image);
  }
  return image;
}

RgbImage NearestNeighbour(const RgbImage& source, WholeScale scale) {
  RgbImage scaled;
  scaled.width_px = source.width_px * scale.horizontal;
  scaled.height_px = source.height_px * scale.vertical;
  scaled.rgb.clear();
  for (int y = 0; y < scaled.height_px; ++y) {
    for (int x = 0; x < scaled.width_px; ++x) {
      const std::size_t from = 3 * (static_cast<std::size_t>(y / scale.vertical) * source.width_px +
                                    x / scale.horizontal);
      scaled.rgb.insert(scaled.rgb.end(), &source.rgb[from], &source.rgb[from] + 3);
    }
  }
  return scaled;
}

TEST(SharpScaling, WholeNumberScalesAreNearestNeighbourExactly) {
  const RgbImage title = TitlePicture();
  for (const WholeScale scale :
       {WholeScale{1, 1}, WholeScale{2, 2}, WholeScale{1, 2}, WholeScale{3, 2}}) {
    const RgbImage expected = NearestNeighbour(title, scale);
    RgbImage whole, sharp;
    ScaleWhole(title, scale, whole);
    ScaleSharpBilinear(title, expected.width_px, expected.height_px, sharp);
    EXPECT_EQ(whole.rgb, expected.rgb) << scale.horizontal << " x " << scale.vertical;
    EXPECT_EQ(sharp.width_px, expected.width_px);
    EXPECT_EQ(sharp.height_px, expected.height_px);
    EXPECT_EQ(sharp.rgb, expected.rgb) << scale.horizontal << " x " << scale.vertical;
  }
}

}  // namespace
}  // namespace zizivi
