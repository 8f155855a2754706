// The raster copied into the text screen, one full block per pixel.

#include "raster_logo/raster_transfer.h"

#include <gtest/gtest.h>

#include "raster_logo/logo_drawing.h"
#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

using testing::RowText;
using testing::VirtualConsole;

constexpr uint8_t kFullBlock = 219;

// Every cell of rows 1-24 a block in its pixel's colour; row 25 blank; the
// cursor hidden after the last block, which did not scroll.
void ExpectPainted(const TextScreen& screen, const CaptureGrid& expected) {
  for (int row = 1; row <= kCaptureRows; ++row) {
    for (int column = 1; column <= kCaptureColumns; ++column) {
      EXPECT_EQ(screen.At(column, row),
                (Cell{kFullBlock, static_cast<uint8_t>(expected.At(column, row))}))
          << "at (" << column << ", " << row << ")";
    }
  }
  EXPECT_EQ(RowText(screen, 25), std::string(kColumns, ' '));
  for (int column = 1; column <= kColumns; ++column) {
    EXPECT_EQ(screen.At(column, 25).attribute, kDefaultAttribute);
  }
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 25}));
  EXPECT_FALSE(screen.cursor_visible());
}

TEST(TransferRaster, PaintsEveryPixelOfTheLogoAsABlockInItsColour) {
  VirtualConsole vc;
  vc.console.WriteAt(1, 25, 14, "row 25 had text before graphics");
  MemoryRasterCanvas canvas(vc.console);
  canvas.StartGraphics();
  DrawRasterLogo(canvas);
  CaptureGrid expected;
  CaptureRaster(canvas, expected);
  TransferRaster(vc.console, canvas);
  ExpectPainted(vc.console.screen(), expected);
  EXPECT_EQ(expected.At(64, 1), 7);  // the pixel left to the rings is painted too
  EXPECT_EQ(vc.console.screen().At(64, 1).attribute, 7);
}

TEST(TransferRaster, AnEmptyRasterPaintsBlackBlocks) {
  VirtualConsole vc;
  MemoryRasterCanvas canvas(vc.console);
  canvas.StartGraphics();
  TransferRaster(vc.console, canvas);
  ExpectPainted(vc.console.screen(), CaptureGrid{});
}

TEST(CaptureRaster, ReadsColumns1To80AndRows1To24RowByRow) {
  VirtualConsole vc;
  MemoryRasterCanvas canvas(vc.console);
  canvas.StartGraphics();
  canvas.SetColor(4);
  canvas.Line(0, 0, 80, 0);  // row 0 and column 0 are never read
  canvas.Line(0, 0, 0, 24);
  canvas.SetColor(9);
  canvas.Line(80, 24, 80, 24);
  canvas.SetColor(3);
  canvas.Line(1, 2, 1, 2);
  CaptureGrid grid;
  CaptureRaster(canvas, grid);
  EXPECT_EQ(grid.words[kCaptureColumns * kCaptureRows - 1], 9);  // (80, 24) last
  EXPECT_EQ(grid.words[kCaptureColumns], 3);                     // (1, 2) opens row 2
  int lit = 0;
  for (uint16_t word : grid.words) lit += word != 0;
  EXPECT_EQ(lit, 2);
}

}  // namespace
}  // namespace zizivi
