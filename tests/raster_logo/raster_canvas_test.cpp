// The graphics layer's pixel rules, state and failure, on the in-memory
// canvas.

#include "raster_logo/raster_canvas.h"

#include <gtest/gtest.h>

#include "screen/program_exit.h"
#include "tests/raster_logo/raster_picture.h"
#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

using testing::Lines;
using testing::Picture;
using testing::RowText;
using testing::VirtualConsole;

// Comes up already in graphics mode. The canvas is built from vc's console, so vc has to be
// declared first. Each fixture has a screen of its own, which lets one test hold several drawings
// side by side.
struct CanvasFixture {
  CanvasFixture() { canvas.StartGraphics(); }
  VirtualConsole vc;
  MemoryRasterCanvas canvas{vc.console};
};

// The picture also sets how much of the canvas is compared, so a rim of dots, as in the "point"
// case, checks that the neighbouring pixels stay dark.
struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  std::vector<std::string> picture;  // from (0, 0)
};

class LinePixels : public ::testing::TestWithParam<LineCase> {};

// Each line is drawn as given, reversed, and with move-to and line-to: all
// three walk from the end with the smaller y, so they set the same pixels.
TEST_P(LinePixels, AreTheWalkFromTheUpperEndWhicheverWayRoundTheyAreGiven) {
  const LineCase& line = GetParam();
  const std::string expected = Lines(line.picture);
  // The width is taken from the first row, so a picture needs at least one row and all its rows
  // must be equally long.
  const int width = static_cast<int>(line.picture[0].size());
  const int height = static_cast<int>(line.picture.size());
  // Three canvases, not one: on a shared canvas a pixel missing from one drawing would be filled
  // in by another.
  CanvasFixture as_given, reversed, by_pen;
  as_given.canvas.Line(line.x1, line.y1, line.x2, line.y2);
  reversed.canvas.Line(line.x2, line.y2, line.x1, line.y1);
  // The pen starts at the far end, so this is the reversed line again, by way of the pen. For (0,
  // 0) to (4, 1) the true line passes x = 2 at y = 0.5, and all three ways must put that pixel in
  // row 1.
  by_pen.canvas.MoveTo(line.x2, line.y2);
  by_pen.canvas.LineTo(line.x1, line.y1);
  EXPECT_EQ(Picture(as_given.canvas, 0, 0, width, height), expected);
  EXPECT_EQ(Picture(reversed.canvas, 0, 0, width, height), expected);
  EXPECT_EQ(Picture(by_pen.canvas, 0, 0, width, height), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinePixels,
    ::testing::Values(LineCase{"point", 1, 1, 1, 1, {"...", ".#.", "..."}},
                      LineCase{"horizontal", 0, 1, 5, 1, {"......", "######"}},
                      LineCase{"vertical", 1, 0, 1, 3, {".#", ".#", ".#", ".#"}},
                      LineCase{"diagonal_down_right", 0, 0, 3, 3, {"#...", ".#..", "..#.", "...#"}},
                      LineCase{"diagonal_down_left", 3, 0, 0, 3, {"...#", "..#.", ".#..", "#..."}},
                      // Halfway ties: walked from the lower end these would step up a
                      // pixel early.
                      LineCase{"shallow_tie_down_right", 0, 0, 4, 1, {"##...", "..###"}},
                      LineCase{"shallow_tie_down_left", 4, 0, 0, 1, {"...##", "###.."}},
                      LineCase{"shallow_up_right", 0, 2, 4, 0, {"....#", "..##.", "##..."}},
                      LineCase{"shallow", 0, 0, 6, 2, {"##.....", "..###..", ".....##"}},
                      LineCase{"steep", 0, 0, 1, 4, {"#.", "#.", ".#", ".#", ".#"}},
                      LineCase{"steep_down_left", 1, 0, 0, 4, {".#", ".#", "#.", "#.", "#."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture must be exactly 2 * radius_x + 1 wide and 2 * radius_y + 1 high: radii 6 and 3 need
// 13 by 7.
struct EllipseCase {
  const char* name;
  uint16_t radius_x, radius_y;
  std::vector<std::string> picture;  // the bounding box
};

class EllipsePixels : public ::testing::TestWithParam<EllipseCase> {};

TEST_P(EllipsePixels, AreTheMidpointOutlineInFourQuadrants) {
  const EllipseCase& ellipse = GetParam();
  CanvasFixture f;
  // Far enough from the edges for every row of the table: the widest ellipse starts at column 14
  // and the tallest at row 7, so no quadrant is cut off.
  const int centre_x = 20, centre_y = 12;
  f.canvas.Ellipse(centre_x, centre_y, ellipse.radius_x, ellipse.radius_y);
  EXPECT_EQ(Picture(f.canvas, centre_x - ellipse.radius_x, centre_y - ellipse.radius_y,
                    2 * ellipse.radius_x + 1, 2 * ellipse.radius_y + 1),
            Lines(ellipse.picture));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EllipsePixels,
    ::testing::Values(
        EllipseCase{"circle_1", 1, 1, {".#.", "#.#", ".#."}},
        EllipseCase{"circle_2", 2, 2, {".###.", "#...#", "#...#", "#...#", ".###."}},
        EllipseCase{"circle_3",
                    3,
                    3,
                    {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."}},
        EllipseCase{"circle_4",
                    4,
                    4,
                    {"...###...", ".##...##.", ".#.....#.", "#.......#", "#.......#", "#.......#",
                     ".#.....#.", ".##...##.", "...###..."}},
        EllipseCase{"circle_5",
                    5,
                    5,
                    {"...#####...", "..#.....#..", ".#.......#.", "#.........#", "#.........#",
                     "#.........#", "#.........#", "#.........#", ".#.......#.", "..#.....#..",
                     "...#####..."}},
        EllipseCase{"wide",
                    6,
                    3,
                    {"...#######...", ".##.......##.", "#...........#", "#...........#",
                     "#...........#", ".##.......##.", "...#######..."}},
        EllipseCase{"tall",
                    2,
                    5,
                    {"..#..", ".#.#.", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#",
                     "#...#", ".#.#.", "..#.."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RasterCanvas, DrawsOnlyOnTheSurfaceAndReadsZeroOffIt) {
  CanvasFixture f;
  // Coordinates count from 0, so the last column and row are one less than the size.
  const int right = MemoryRasterCanvas::kWidthPx - 1;
  const int bottom = MemoryRasterCanvas::kHeightPx - 1;
  f.canvas.Line(-5, 2, right + 5, 2);               // across, both ends off
  f.canvas.Line(right + 1, 0, right + 1, bottom);   // just past the right edge
  f.canvas.Line(0, bottom + 1, right, bottom + 1);  // just below the bottom
  f.canvas.Ellipse(0, 0, 2, 2);                     // three quarters off
  // The picture starts one pixel outside the corner, so its first row and column are off the
  // surface and must read as dots. The fourth row, y = 2, holds the line that runs across. The two
  // pixels above its right end come from the quarter of the ellipse that is on the surface.
  EXPECT_EQ(Picture(f.canvas, -1, -1, 4, 5), Lines({"....", "...#", "...#", ".###", "...."}));
  // The line is cut at the edge and not dropped: its last column on the surface is lit, and the
  // next one reads 0.
  EXPECT_EQ(f.canvas.GetPixel(right, 2), 15);
  EXPECT_EQ(f.canvas.GetPixel(right + 1, 2), 0);
  EXPECT_EQ(f.canvas.GetPixel(-1, 2), 0);
  // Nothing past an edge wraps round onto the next row or column.
  EXPECT_EQ(Picture(f.canvas, 0, 3, 1, bottom - 2),
            Lines(std::vector<std::string>(bottom - 2, ".")));
}

// Colour, pen and pixels are all disturbed before the second start, so that each has to be reset
// by it and not merely be right from the beginning.
TEST(RasterCanvas, StartsClearInWhiteAtTheOriginAndKeepsOnlyFourColourBits) {
  CanvasFixture f;
  f.canvas.SetColor(0x1C);  // light red, with a high bit the surface ignores
  f.canvas.Line(0, 0, 3, 0);
  // Wipes the four light red pixels just drawn. The dot at the end of the expected first row is
  // where the fourth of them was.
  f.canvas.StartGraphics();
  f.canvas.LineTo(2, 0);  // from (0, 0) in white
  // 0x1C keeps its low four bits, 0x0C or 12, and so shows as C in the picture.
  f.canvas.SetColor(0x1C);
  f.canvas.Ellipse(2, 2, 1, 1);
  // From the centre (2, 2) this fills the middle of the small circle. A pen still at (2, 0) would
  // have recoloured that white pixel instead.
  f.canvas.LineTo(3, 2);  // the ellipse left the pen at its centre
  EXPECT_EQ(Picture(f.canvas, 0, 0, 4, 4), Lines({"###.", "..C.", ".CCC", "..C."}));
}

TEST(RasterCanvas, ClosingReturnsToABlankTextModeWithTheDefaultPalette) {
  VirtualConsole vc;
  // Text, one palette entry and the cursor are all changed first, so a close that forgot to
  // restore any of them would be noticed.
  vc.console.WriteAt(5, 5, 14, "left over");
  vc.console.SetDacColor(2, 63, 0, 63);
  vc.console.HideCursor();
  MemoryRasterCanvas canvas(vc.console);
  canvas.StartGraphics();
  canvas.CloseGraphics();
  // The rows are compared with a screen blanked by ResetMode itself, given the console's own write
  // attribute first, so what blank looks like is not spelled out again here.
  TextScreen blank;
  blank.SetWriteAttribute(vc.console.screen().write_attribute());
  blank.ResetMode();
  const TextScreen& screen = vc.console.screen();
  for (int row = 1; row <= kRows; ++row) EXPECT_EQ(RowText(screen, row), RowText(blank, row));
  // This cell held the left-over text in attribute 14, so the close has to clear its colour as
  // well as its character.
  EXPECT_EQ(screen.At(5, 5).attribute, kDefaultAttribute);
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 1}));
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.palette(), Palette::VgaDefault());
}

TEST(RasterCanvas, DrawingOutsideGraphicsWritesTheLibraryErrorAndEndsWithCode1) {
  VirtualConsole vc;
  // CanvasFixture is no use here, because it starts graphics in its constructor.
  MemoryRasterCanvas canvas(vc.console);
  try {
    canvas.SetColor(2);
    // Reached only if SetColor returns. The error arrives as a thrown ProgramExit, which lets the
    // test read the exit code without the test program itself ending.
    FAIL() << "drawing went on without graphics";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 1);
  }
  // The message is 51 characters long, and the rest of the row is cut off before comparing.
  EXPECT_EQ(RowText(vc.console.screen(), 1).substr(0, 51),
            "BGI Error: Graphics not initialized (use InitGraph)");
  // Column 1 of row 2: the message has ended its line, so whatever is written next starts below
  // it.
  EXPECT_EQ(vc.console.screen().cursor(), (CursorPosition{1, 2}));
}

}  // namespace
}  // namespace zizivi
