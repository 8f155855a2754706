// Act 1 as the show runs it: the complete title picture, how its layers
// cover each other, and the timing of the act.

#include <gtest/gtest.h>

#include <string>

#include "show/show.h"
#include "tests/support/screen_picture.h"
#include "tests/support/virtual_console.h"
#include "title/title.h"

namespace zizivi {
namespace {

using testing::PictureRow;
using testing::ShowsPicture;
using testing::VirtualConsole;

// The full block "█" in code page 437. Cells hold character codes of this kind, while the picture
// above spells its glyphs as Unicode text.
constexpr uint8_t kFullBlock = 219;
// The 1-based rows that hold the logo's block runs in kTitlePicture, both ends included: row 8 is
// the one with "I" in the left frame, row 15 the one just above "F". The loops below look for runs
// on these rows only.
constexpr int kLogoFirstRow = 8;
constexpr int kLogoLastRow = 15;

// The picture as it holds, with colours 1 to 4 the drip's reds.
constexpr PictureRow kTitlePicture[] = {
    {"                                         █        ░░░░░░░░░░░░░░░░",  //
     ".........................................E........1111111111111111"},
    {"┌─■─┐                                   █          ░▒▒▒▒▒▒▒▒▒▒▒░          ┌─■─┐",  //
     "CC7CC...................................E..........1222222222221..........CC7CC"},
    {"│   │                                   █           ░▒▓▓▓▓▓▓▓▒░           │   │",  //
     "C...C...................................E...........12333333321...........8...C"},
    {"│   │                                ▄▄█▀▄           ░░▒▓█▓▒░░            │ D │",  //
     "C...8................................EEEEE...........112343211............8.9.C"},
    {"│   │                          ▄▄▄▀▀▀  █  █            ░▒▓▒░              │ O │",  //
     "C...8..........................EEEEEE..E..E............12321..............8.9.8"},
    {"│ T │                        ▄▀       █    █           ░▒▓▒░              │ U │",  //
     "8.9.8........................EE.......E....E...........12321..............8.9.8"},
    {"│ W │                        █        █     █           ░▒░               │ B │",  //
     "C.9.8........................E........E.....E...........121...............8.9.C"},
    {"│ I │            █████   ████████████████    ████    ████▒░               │ L │",  //
     "C.9.8............87777...87777E8777777777....8777....877721...............8.9.C"},
    {"│ C │            ██████ ███████████  █████  █████    ████▒░               │ E │",  //
     "8.9.8............877777.877777E8777..E8777..E8777....877721...............8.9.C"},
    {"│ E │            ████ ███ ████ ████ █ ████   ████    ████▒░               │   │",  //
     "8.9.8............8777.877.8777.8777.E.8777...8777....877721...............8...8"},
    {"│   │            ████     ████ ██████████    ████    ████▒░               │ T │",  //
     "C...8............8777.....8777.8777777777....8777....877721...............8.9.8"},
    {"│ T │            ████     ████ ████▀ ████     ████  ████░▒░               │ H │",  //
     "C.9.8............8777.....8777.8777E.8777.....8777..8777121...............8.9.8"},
    {"│ H │            ████     ████ ████   ████     ████████░▒▓▒░              │ E │",  //
     "8.9.8............8777.....8777.8777...8777.....8777777712321..............8.9.C"},
    {"│ E │            ████     ████ ████    ████     ██████ ░▒▓▒░              │   │",  //
     "8.9.8............8777.....8777.8777....8777.....877777.12321..............8...C"},
    {"│   │            ████     ████ ████     ████     ████ ░▒▓█▓▒░             │ T │",  //
     "8...8............8777.....8777.8777.....8777.....8777.1234321.............8.9.8"},
    {"│ F │                                                ░▒▓███▓▒░            │ R │",  //
     "C.9.8................................................123444321............8.9.8"},
    {"│ U │         ·──────── PROUDLY PRESENTS ────────·  ░▒▓▓▓█▓▓▓▒░           │ O │",  //
     "8.9.8.........111223344.FFFFFFF.FFFFFFFF.443322111..12333433321...........8.9.8"},
    {"│ N │                                                ░▒▒▒▒▒▒▒░            │ U │",  //
     "8.9.8................................................122222221............8.9.C"},
    {"│   │        ·────────   K9T ZIZIVI 97 :) ────────·   ░░░░░░░             │ B │",  //
     "8...8........111223344...FFF.FFFFFF.FF.FF.443322111...1111111.............8.9.8"},
    {"│   │                                                                     │ L │",  //
     "8...8.....................................................................8.9.8"},
    {"│   │                                                    ░                │ E │",  //
     "C...8....................................................1................8.9.8"},
    {"│   │                                                   ░▒░               │   │",  //
     "8...8...................................................121...............8...8"},
    {"└─■─┘                                                  ░▒▓▒░              └─■─┘",  //
     "88788..................................................12321..............88788"},
    {"                                                       ░▒▒▒░",  //
     ".......................................................12221"},
    {"                                                        ░░░",  //
     "........................................................111"},
};

// The screen as first presented by act 1: the finished picture.
TextScreen TitlePictureAsShown() {
  VirtualConsole vc;
  RunTitleSequence(vc.console);
  // It has to be the first frame, not the console's screen: by the time RunTitleSequence returns,
  // the black pause and the switch-off have replaced the picture. The screen is returned by value
  // because vc ends with this function.
  return vc.display.frames.at(0).screen;
}

// Draws one layer on a fresh console and reads the console's own screen, so the layer need not
// present a frame. The tests take a cell that is still ' ' as one the layer left alone, which
// holds only because nothing else is drawn here. It is a template so that it takes plain functions
// and lambdas alike.
template <typename Draw>
TextScreen DrawnAlone(Draw draw) {
  VirtualConsole vc;
  draw(vc.console);
  return vc.console.screen();
}

// Names a cell in failure messages, column first and 1-based, in the same order as TextScreen::At.
std::string At(int column, int row) {
  return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

TEST(TitleSequence, ShowsTheWholePictureThroughTheHoldThenBlackThenTheSwitchOff) {
  VirtualConsole vc;
  RunTitleSequence(vc.console);
  const auto& frames = vc.display.frames;
  // An assertion rather than an expectation, since frames[0] and frames[1] are read below.
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].at_ms, 0);
  EXPECT_TRUE(ShowsPicture(frames[0].screen, 1, kTitlePicture));
  // The picture's colour strings give only colour numbers, so the shade behind the drip's
  // strongest red is checked separately, in 6-bit DAC levels (0 to 63).
  EXPECT_EQ(frames[0].screen.palette().Entry(4), (Dac6{60, 0, 0}));
  // Any frame presented during the hold would take index 1 with an earlier time, so this one
  // comparison covers the whole 5500 ms.
  EXPECT_EQ(frames[1].at_ms, 5500) << "the picture changed during the hold";
  // Hold, black and switch-off add up to 6278 ms. The last part is 86 ms for the line and the dot,
  // then 64 fade steps of 3 ms.
  EXPECT_EQ(vc.clock.NowMs(), 5500 + 500 + 278);
}

TEST(TitlePicture, FigureStrokesBetweenTheBlockRunsStayYellow) {
  const TextScreen picture = TitlePictureAsShown();
  const TextScreen figure = DrawnAlone(DrawFigure);
  const TextScreen logo = DrawnAlone(DrawTitleLogo);
  // Counts the cells that reach the second check; without it the test would pass even if no stroke
  // lay between the runs.
  int strokes_between_runs = 0;
  for (int row = kLogoFirstRow; row <= kLogoLastRow; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (figure.At(column, row).code == ' ') continue;
      if (logo.At(column, row).code == kFullBlock) {
        // Where both layers draw, the logo lies on top. An example of the other case is row 8,
        // where the yellow cell at column 31 sits between the runs 26-30 and 32-41.
        EXPECT_EQ(picture.At(column, row), logo.At(column, row)) << At(column, row);
        continue;
      }
      ++strokes_between_runs;
      EXPECT_EQ(picture.At(column, row), figure.At(column, row)) << At(column, row);
    }
  }
  EXPECT_GT(strokes_between_runs, 0);
}

TEST(TitlePicture, DripShowsWhereNoBlockCoversItAndAlwaysFromColumn58On) {
  const TextScreen picture = TitlePictureAsShown();
  // The lambda fixes DrawDrip's other arguments, as DrawnAlone passes only the console. They must
  // give the drip at the stage the held picture shows, or the cell-by-cell comparison below fails.
  const TextScreen drip = DrawnAlone([](Console& console) { DrawDrip(console, 50, 0); });
  const TextScreen logo = DrawnAlone(DrawTitleLogo);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (drip.At(column, row).code == ' ') continue;
      const bool covered = logo.At(column, row).code == kFullBlock;
      if (covered) {
        // No logo block may lie over the drip from column 58 on. On row 8 the last run ends at
        // column 57 and the drip goes on at 58 and 59 as "▒░".
        EXPECT_LT(column, 58) << At(column, row);
      }
      EXPECT_EQ(picture.At(column, row), covered ? logo.At(column, row) : drip.At(column, row))
          << At(column, row);
    }
  }
}

// A run is a row of light or dark grey blocks; the figure's yellow and the
// drip's red blocks end it.
TEST(TitlePicture, EveryBlockRunHasExactlyOneDarkCellAtItsLeftEnd) {
  constexpr uint8_t kLight = 7, kDark = 8;
  // The column where each of the three letters begins. A run belongs to the last letter that
  // begins at or before the run's first cell.
  constexpr int kLetterFirstColumns[] = {18, 32, 46};
  const TextScreen picture = TitlePictureAsShown();
  // The colour test matters as much as the glyph: by glyph alone the yellow block at column 31 of
  // row 8 would join its neighbours into one run from 26 to 41, and the dark cell at 32 would then
  // count as an error.
  auto is_logo_block = [&](int column, int row) {
    const Cell cell = picture.At(column, row);
    const uint8_t colour = ForegroundColour(cell.attribute);
    return cell.code == kFullBlock && (colour == kLight || colour == kDark);
  };
  for (int row = kLogoFirstRow; row <= kLogoLastRow; ++row) {
    int runs_in_letter[3] = {};
    for (int column = 1; column <= kColumns; ++column) {
      // Goes on only at a run's first cell. The test for column 1 comes first so that column 0 is
      // never read.
      if (!is_logo_block(column, row) || (column > 1 && is_logo_block(column - 1, row))) continue;
      const int first = column;
      while (column < kColumns && is_logo_block(column + 1, row)) ++column;
      // For the run 26-30 on row 8, column 26 must be dark and 27 to 30 light. The inner loop has
      // already moved column to the run's last cell, so the outer loop carries on after the run.
      EXPECT_EQ(ForegroundColour(picture.At(first, row).attribute), kDark) << At(first, row);
      for (int light = first + 1; light <= column; ++light) {
        EXPECT_EQ(ForegroundColour(picture.At(light, row).attribute), kLight) << At(light, row);
      }
      // Stopping at 2 keeps the index inside the table. Runs starting at 18 and 26 go to letter 0,
      // one at 32 to letter 1, and those at 46 and 54 to letter 2.
      int letter = 0;
      while (letter < 2 && first >= kLetterFirstColumns[letter + 1]) ++letter;
      ++runs_in_letter[letter];
    }
    // The checks above look only at runs that exist, so a letter missing from a row would go
    // unnoticed without this.
    for (int letter = 0; letter < 3; ++letter) {
      EXPECT_GT(runs_in_letter[letter], 0) << "letter " << letter << " on row " << row;
    }
  }
}

}  // namespace
}  // namespace zizivi
