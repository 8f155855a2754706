/*
 * Compares a text screen with a picture written down in a test. ReadRow turns a screen row into a
 * text and a colour string, both cut after the last cell that is not blank. ShowsPicture does this
 * for every row and gathers all differences into one message, so a failure shows the whole
 * mismatch at once.
 */
#include "tests/support/screen_picture.h"

#include <sstream>
#include <string>

#include "tests/support/virtual_console.h"

namespace zizivi::testing {

namespace {

// A space on a coloured background is visible, so it counts towards the row's length.
bool IsBlank(const Cell& cell) {
  return cell.code == ' ' && BackgroundColour(cell.attribute) == 0;
}

// The background is tested first: a space on blue is '!', not '.'.
char ColourMark(const Cell& cell) {
  if (BackgroundColour(cell.attribute) != 0) return '!';
  if (cell.code == ' ') return '.';
  return "0123456789ABCDEF"[ForegroundColour(cell.attribute)];
}

struct FoundRow {
  std::string text;
  std::string colours;
};

FoundRow ReadRow(const TextScreen& screen, int row) {
  int length = kColumns;
  while (length > 0 && IsBlank(screen.At(length, row))) --length;
  FoundRow found;
  const std::string full_text = RowText(screen, row);
  // RowText is UTF-8: cut it after the length-th character.
  std::size_t bytes = 0;
  // Each pass steps over one lead byte and the continuation bytes (10xxxxxx) after it. For "█A"
  // and a length of 1, bytes stops at 3.
  for (int column = 0; column < length; ++column) {
    do ++bytes;
    while (bytes < full_text.size() && (full_text[bytes] & 0xC0) == 0x80);
  }
  found.text = full_text.substr(0, bytes);
  for (int column = 1; column <= length; ++column)
    found.colours += ColourMark(screen.At(column, row));
  return found;
}

}  // namespace

::testing::AssertionResult ShowsPicture(const TextScreen& screen, int first_row,
                                        std::span<const PictureRow> rows) {
  std::ostringstream differences;
  for (int row = 1; row <= kRows; ++row) {
    const int index = row - first_row;
    const bool in_picture = index >= 0 && index < static_cast<int>(rows.size());
    // Outside the picture two empty strings are expected, which is what ReadRow gives for a blank
    // row. With first_row 3 and two entries, rows 3 and 4 are in the picture.
    const PictureRow expected = in_picture ? rows[index] : PictureRow{};
    const FoundRow found = ReadRow(screen, row);
    if (found.text == expected.text && found.colours == expected.colours) continue;
    differences << "\nrow " << row << ":\n  expected \"" << expected.text << "\"\n           \""
                << expected.colours << "\"\n  found    \"" << found.text << "\"\n           \""
                << found.colours << "\"";
  }
  const std::string text = differences.str();
  if (text.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen differs from the picture:" << text;
}

}  // namespace zizivi::testing
