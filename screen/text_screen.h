#pragma once
// The 80 x 25 colour text screen the whole show draws on: cells, cursor,
// write attribute and palette, with the console's writing rules (wrap, scroll,
// the four control codes). It knows nothing of time, keys or displays.

#include <array>
#include <cstdint>

#include "screen/palette.h"

namespace zizivi {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// Attribute bits: 0-3 foreground colour, 4-6 background colour, 7 blink.
inline constexpr uint8_t kDefaultAttribute = 0x07;  // light grey on black

struct Cell {
  uint8_t code = ' ';  // CP437
  uint8_t attribute = kDefaultAttribute;
  friend constexpr bool operator==(Cell, Cell) = default;
};

constexpr uint8_t ForegroundColour(uint8_t attribute) {
  return attribute & 0x0F;
}
constexpr uint8_t BackgroundColour(uint8_t attribute) {
  return (attribute >> 4) & 0x07;
}

// 1-based, column 1-80 from the left, row 1-25 from the top.
struct CursorPosition {
  int column = 1;
  int row = 1;
  friend constexpr bool operator==(CursorPosition, CursorPosition) = default;
};

// The BIOS cursor shape: the normal underline (scan lines 6-7) or hidden
// (start line 20 hex).
enum class CursorShape { kUnderline, kHidden };

class TextScreen {
 public:
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  CursorPosition cursor() const { return cursor_; }
  bool cursor_visible() const { return cursor_shape_ == CursorShape::kUnderline; }
  uint8_t write_attribute() const { return write_attribute_; }
  const Palette& palette() const { return palette_; }
  // How many times the bell (code 7) has been written.
  int bells_rung() const { return bells_rung_; }
  // Grows on every change of anything a display shows, so a display can
  // tell whether there is anything new to present.
  uint64_t revision() const { return revision_; }

  // Cursor to (column, row); a position off the screen is ignored.
  void MoveCursor(int column, int row);
  // One code at the cursor, by the console's rules: 7 rings the bell, 8 moves
  // left (not past column 1), 10 moves down, 13 to column 1; every other code
  // is drawn with the write attribute. Leaving row 25 scrolls at once.
  void PutCode(uint8_t code);
  // Codes 13 and 10.
  void LineEnd();
  // Every cell a space in the write attribute; cursor to (1, 1).
  void Clear();
  // Video mode 3: every cell a space in 07 hex, cursor (1, 1) and visible,
  // default palette. The write attribute is kept.
  void ResetMode();
  void SetCursorShape(CursorShape shape);
  void SetWriteAttribute(uint8_t attribute) { write_attribute_ = attribute; }
  void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

  // A cell as a display shows it: its code and the live colours of its
  // foreground and background.
  Dac6 ForegroundShown(int column, int row) const {
    return palette_.ColourShown(ForegroundColour(At(column, row).attribute));
  }
  Dac6 BackgroundShown(int column, int row) const {
    return palette_.ColourShown(BackgroundColour(At(column, row).attribute));
  }

 private:
  static int Index(int column, int row) { return (row - 1) * kColumns + (column - 1); }
  void NextRow();
  void ScrollUp();

  std::array<Cell, kColumns * kRows> cells_{};
  CursorPosition cursor_{};
  CursorShape cursor_shape_ = CursorShape::kUnderline;
  uint8_t write_attribute_ = kDefaultAttribute;
  Palette palette_ = Palette::VgaDefault();
  int bells_rung_ = 0;
  uint64_t revision_ = 0;
};

}  // namespace zizivi
