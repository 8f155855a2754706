// The credits screen: first the frames, every frame character in red, as
// whole lines with line ends; then every cell that shows something else (the
// light red and white segments, the words, the marks) is written over in its
// own colour, each run of one colour with one positioned write.

#include "credits/credits.h"

#include <array>
#include <string_view>

namespace zizivi {

namespace {

constexpr uint8_t kFrameColour = 4;  // red

// Rows 1 to 10 as the frames leave them: 79 characters for the header,
// nothing for row 4, 58 for the box (trailing blanks included).
constexpr std::array<Text, 10> kRedFrames = {
    "┌──────────────────────────────────────────────────────────- ───  ──   ───  ·  ",
    "└──────────────────────┤                            ├─────────────────────────┐",
    "· ·  ───   ──  ──  ───────────────────────────────────────────────────────────┘",
    "",
    "                                ┌        ┐                ",
    "                     ┌──────────│────────│────────────── ·",
    "                     │                                :   ",
    "                     │                                │   ",
    "                     :                                │   ",
    "                  · ──────────────────────────────────┘   ",
};

struct ScreenRow {
  Text text;  // from column 1; trailing blanks left out
  // One character per cell of the text: a hexadecimal digit is the cell's
  // colour, '.' a blank cell.
  std::string_view colours;
};

// Rows 1 to 11 of the finished screen; the rest stays blank.
constexpr std::array<ScreenRow, 11> kCreditsScreen = {{
    {"┌──────────────────────────────────────────────────────────- ───  ──   ───  ·",
     "CCCCCCCCCCCCCCCCCCCC4444CCC444CC4444CC444C444444C444444CCC44.444..44...444..4"},
    {"└──────────────────────┤ Coding Dover & Varorazived ├─────────────────────────┐",
     "CCCCCCCCCCCCFFCCFFFFCCFF.F78888.F7888.7.F7888888888.FFCCCCCFFFCCCFFCCCCCCFCCCCC"},
    {"· ·  ───   ──  ──  ───────────────────────────────────────────────────────────┘",
     "4.4..444...44..4C..444444444CC4444444CCC44444CCC4444CCCCCCCCCCCCCCCCCCCCCCCCCCC"},
    {"", ""},
    {"                     |          ┌ Coding ┐",  //
     ".....................F..........C.888888.C"},
    {"                   - ┌──────────│────────│────────────── ·",
     "...................F.FFFFFFFCCCC4CC44CCC4444CC444C444444.4"},
    {"                     │  Main Coding : NY-L    [K9T]   :",
     ".....................F..F788.F78888.7.F778....F7888...4"},
    {"                     │ Ansi Artwork : NY-L    [K9T]   │",
     ".....................C.F788.F788888.7.F778....F7888...C"},
    {"                     :  Greetinx To : DLW, MRV        │",
     ".....................4..F7888888.F7.7.F787.F78........F"},
    {"                  · ──────────────────────────────────┘ -",
     "..................4.444444C44CC4444CCC444CCC444CCCCFFFF.F"},
    {"                                                      |",
     "......................................................F"},
}};

constexpr uint8_t CellColour(char digit) {
  return static_cast<uint8_t>(digit <= '9' ? digit - '0' : digit - 'A' + 10);
}

constexpr uint8_t FrameCode(int row_index, int column_index) {
  if (row_index >= static_cast<int>(kRedFrames.size())) return ' ';
  const Text& frame = kRedFrames[row_index];
  return column_index < frame.length() ? frame[column_index] : ' ';
}

// Whether the cell still has to be written over: the frames put another
// glyph or the frame colour there.
constexpr bool NeedsOverwrite(int row_index, int column_index) {
  const ScreenRow& row = kCreditsScreen[row_index];
  const char colour = row.colours[column_index];
  if (colour == '.') return false;
  return CellColour(colour) != kFrameColour ||
         row.text[column_index] != FrameCode(row_index, column_index);
}

// The tables cannot drift apart: a blank or red cell of the finished
// screen is exactly what the frames wrote there.
consteval bool FramesMatchTheScreen() {
  for (int row_index = 0; row_index < static_cast<int>(kCreditsScreen.size()); ++row_index) {
    const ScreenRow& row = kCreditsScreen[row_index];
    if (row.text.length() != static_cast<int>(row.colours.size())) return false;
    for (int column_index = 0; column_index < kColumns; ++column_index) {
      const bool in_text = column_index < row.text.length();
      const bool blank = !in_text || row.colours[column_index] == '.';
      if (blank && FrameCode(row_index, column_index) != ' ') return false;
      if (blank && in_text && row.text[column_index] != ' ') return false;
      if (in_text && CellColour(row.colours[column_index]) == kFrameColour &&
          NeedsOverwrite(row_index, column_index)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(FramesMatchTheScreen());

void DrawRedFrames(Console& console) {
  console.SetInk(kFrameColour);
  for (const Text& line : kRedFrames) {
    console.WriteText(line);
    console.LineEnd();
  }
}

void WriteOverFrames(Console& console) {
  for (int row_index = 0; row_index < static_cast<int>(kCreditsScreen.size()); ++row_index) {
    const ScreenRow& row = kCreditsScreen[row_index];
    int column_index = 0;
    while (column_index < row.text.length()) {
      if (!NeedsOverwrite(row_index, column_index)) {
        ++column_index;
        continue;
      }
      const char colour = row.colours[column_index];
      const int start = column_index;
      while (column_index < row.text.length() && row.colours[column_index] == colour &&
             NeedsOverwrite(row_index, column_index)) {
        ++column_index;
      }
      const auto piece = row.text.codes().subspan(start, column_index - start);
      console.WriteAt(static_cast<uint8_t>(start + 1), static_cast<uint8_t>(row_index + 1),
                      CellColour(colour), Text::FromCodes(piece));
    }
  }
}

}  // namespace

void DrawCreditsScreen(Console& console) {
  // The frames are written from wherever the cursor is; after a mode reset
  // that is the top-left corner, but the screen should not depend on it.
  console.MoveCursor(1, 1);
  DrawRedFrames(console);
  WriteOverFrames(console);
}

}  // namespace zizivi
