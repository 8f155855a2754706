/*
 * Applies console writes to the cell array while keeping the cursor on the screen. Glyphs and line
 * feeds share NextRow, which moves down or scrolls at the bottom. The revision also rises for
 * writes that change nothing visible, such as a bell or a backspace in column 1, but not for an
 * ignored move.
 */
#include "screen/text_screen.h"

#include <algorithm>

namespace zizivi {

void TextScreen::MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  cursor_ = {column, row};
  ++revision_;
}

void TextScreen::PutCode(uint8_t code) {
  ++revision_;
  switch (code) {
    case 7:
      ++bells_rung_;
      return;
    case 8:
      if (cursor_.column > 1) --cursor_.column;
      return;
    case 10:
      NextRow();
      return;
    case 13:
      cursor_.column = 1;
      return;
    default:
      cells_[Index(cursor_.column, cursor_.row)] = {code, write_attribute_};
      // The wrap happens at once, so the cursor never rests in column 81: a glyph at (80, 25)
      // scrolls and leaves it at (1, 25).
      if (++cursor_.column > kColumns) {
        cursor_.column = 1;
        NextRow();
      }
  }
}

void TextScreen::LineEnd() {
  PutCode(13);
  PutCode(10);
}

void TextScreen::NextRow() {
  if (cursor_.row == kRows) {
    ScrollUp();
  } else {
    ++cursor_.row;
  }
}

void TextScreen::ScrollUp() {
  // The destination starts before the source, so this overlapping forward copy is well defined.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', write_attribute_});
}

void TextScreen::Clear() {
  cells_.fill(Cell{' ', write_attribute_});
  cursor_ = {1, 1};
  ++revision_;
}

void TextScreen::ResetMode() {
  cells_.fill(Cell{' ', kDefaultAttribute});
  cursor_ = {1, 1};
  cursor_shape_ = CursorShape::kUnderline;
  palette_ = Palette::VgaDefault();
  ++revision_;
}

void TextScreen::SetCursorShape(CursorShape shape) {
  cursor_shape_ = shape;
  ++revision_;
}

void TextScreen::SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  palette_.SetEntry(index, red, green, blue);
  ++revision_;
}

}  // namespace zizivi
