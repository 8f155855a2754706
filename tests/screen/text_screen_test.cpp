// The console's writing rules: wrap, scroll, control codes, cursor moves.

#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

using testing::RowText;

// Writes codes straight into a TextScreen, with no console, clock or display, and checks cells,
// cursor and attributes afterwards. The scrolling tests start from this screen, which has a letter
// in column 1 of each row, A on row 1 to Y on row 25, so a scroll shows as letters moved up by one
// row. Positions count from 1, column first. One letter per row leaves the cursor at column 2, so
// filling the screen does not itself scroll it.
TextScreen ScreenWithRowsNumbered() {
  TextScreen screen;
  for (int row = 1; row <= kRows; ++row) {
    screen.MoveCursor(1, row);
    screen.PutCode(static_cast<uint8_t>('A' + row - 1));
  }
  return screen;
}

// The cell at column 80 wraps to the next row as soon as it is written. Row 25 exists below, so A
// and Y stay where they were.
TEST(TextScreenWriting, EightyCodesFromRow24EndOnRow25WithoutScrolling) {
  TextScreen screen = ScreenWithRowsNumbered();
  screen.MoveCursor(1, 24);
  for (int i = 0; i < 80; ++i) screen.PutCode('x');
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 25}));
  EXPECT_EQ(screen.At(1, 1).code, 'A');
  EXPECT_EQ(screen.At(80, 24).code, 'x');
  EXPECT_EQ(screen.At(1, 25).code, 'Y');
}

// The scroll is not put off until the next code: the 80th x causes it, leaving the cursor on a
// blank row 25. That row takes the current write attribute, not the colours of the row that moved
// up.
TEST(TextScreenWriting, WritingCell80Row25ScrollsAtOnceAndFillsTheNewRowInTheWriteAttribute) {
  TextScreen screen = ScreenWithRowsNumbered();
  screen.SetWriteAttribute(0x1E);
  screen.MoveCursor(1, 25);
  for (int i = 0; i < 80; ++i) screen.PutCode('x');
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 25}));
  EXPECT_EQ(screen.At(1, 1).code, 'B');    // row 1 scrolled away
  EXPECT_EQ(screen.At(80, 24).code, 'x');  // the written row moved up
  EXPECT_EQ(RowText(screen, 25), std::string(80, ' '));
  EXPECT_EQ(screen.At(40, 25).attribute, 0x1E);
}

// After abc the cursor is at column 4; two backspaces bring it to 2, where d replaces b and c
// survives. At column 1 a backspace stays put and does not climb to the row above.
TEST(TextScreenWriting, BackspaceMovesLeftWithoutErasing) {
  TextScreen screen;
  for (uint8_t code : std::array<uint8_t, 6>{'a', 'b', 'c', 8, 8, 'd'}) screen.PutCode(code);
  EXPECT_EQ(RowText(screen, 1).substr(0, 4), "adc ");
  screen.MoveCursor(1, 2);
  screen.PutCode(8);
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 2}));
}

// Line feed keeps the column and carriage return keeps the row, so a new line needs both. Code 7
// is counted as a bell and takes no cell. Tab, form feed and escape have no effect of their own
// here: each fills one cell, as 0, 127 and 255 do.
TEST(TextScreenWriting, ControlCodesMoveTheCursorAndEveryOtherCodeIsDrawn) {
  TextScreen screen;
  screen.MoveCursor(5, 3);
  screen.PutCode(10);
  EXPECT_EQ(screen.cursor(), (CursorPosition{5, 4}));
  screen.PutCode(13);
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 4}));
  screen.PutCode(7);
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 4}));
  EXPECT_EQ(screen.bells_rung(), 1);
  for (uint8_t code : std::array<uint8_t, 6>{0, 9, 12, 27, 127, 255}) screen.PutCode(code);
  for (int column = 1; column <= 6; ++column) {
    EXPECT_EQ(screen.At(column, 4).code, (std::array{0, 9, 12, 27, 127, 255}[column - 1]));
  }
  EXPECT_EQ(screen.cursor(), (CursorPosition{7, 4}));
}

// LineEnd returns to column 1 as well as moving down, and on the last row the moving down becomes
// a scroll that lifts Y to row 24.
TEST(TextScreenWriting, LineFeedOnRow25Scrolls) {
  TextScreen screen = ScreenWithRowsNumbered();
  screen.MoveCursor(9, 25);
  screen.LineEnd();
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 25}));
  EXPECT_EQ(screen.At(1, 24).code, 'Y');
}

struct CursorMoveCase {
  int column = 0;
  int row = 0;
  bool moves = false;
  friend void PrintTo(const CursorMoveCase& c, std::ostream* out) {
    *out << "(" << c.column << ", " << c.row << ")";
  }
};

class TextScreenCursorMove : public ::testing::TestWithParam<CursorMoveCase> {};

// A move is taken whole or not at all. For column 5, row 26 the cursor stays at (7, 7); the valid
// column is not used by itself.
TEST_P(TextScreenCursorMove, OnlyPositionsOnTheScreenAreTaken) {
  TextScreen screen;
  screen.MoveCursor(7, 7);
  screen.MoveCursor(GetParam().column, GetParam().row);
  const CursorPosition expected =
      GetParam().moves ? CursorPosition{GetParam().column, GetParam().row} : CursorPosition{7, 7};
  EXPECT_EQ(screen.cursor(), expected);
}

// The cases stand on both sides of each edge: 0 and 1, 80 and 81 for columns, 0 and 1, 25 and 26
// for rows.
INSTANTIATE_TEST_SUITE_P(Table, TextScreenCursorMove,
                         ::testing::Values(CursorMoveCase{.column = 0, .row = 5, .moves = false},
                                           CursorMoveCase{.column = 81, .row = 5, .moves = false},
                                           CursorMoveCase{.column = 5, .row = 0, .moves = false},
                                           CursorMoveCase{.column = 5, .row = 26, .moves = false},
                                           CursorMoveCase{
                                               .column = 255, .row = 255, .moves = false},
                                           CursorMoveCase{.column = 1, .row = 1, .moves = true},
                                           CursorMoveCase{.column = 80, .row = 25, .moves = true},
                                           CursorMoveCase{.column = 80, .row = 1, .moves = true},
                                           CursorMoveCase{.column = 1, .row = 25, .moves = true}));

// The reset restores cells, cursor position and shape, and palette, each changed beforehand so
// that there is something to undo. The write attribute survives it: the screen is blank in 0x07,
// yet the next code would be written in 0x4F.
TEST(TextScreenModes, ClearUsesTheWriteAttributeAndResetUsesGreyOnBlack) {
  TextScreen screen;
  screen.SetWriteAttribute(0x4F);
  screen.PutCode('x');
  screen.Clear();
  EXPECT_EQ(screen.At(1, 1), (Cell{' ', 0x4F}));
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 1}));
  screen.SetCursorShape(CursorShape::kHidden);
  screen.SetDacEntry(7, 1, 2, 3);
  screen.MoveCursor(10, 10);
  screen.ResetMode();
  EXPECT_EQ(screen.At(80, 25), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 1}));
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.palette(), Palette::VgaDefault());
  EXPECT_EQ(screen.write_attribute(), 0x4F);
}

}  // namespace
}  // namespace zizivi
