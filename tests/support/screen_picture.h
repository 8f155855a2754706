#pragma once
// Expected screens written down as they look: each row as its text from
// column 1 (trailing blanks left out) and, under it, one character per cell
// for the colour: a hexadecimal digit is the foreground colour, '.' a blank
// cell (a space, in whatever colour), '!' a cell on a background other than
// black.

#include <gtest/gtest.h>

#include <span>
#include <string_view>

#include "screen/text_screen.h"

namespace zizivi::testing {

struct PictureRow {
  std::string_view text;
  std::string_view colours;
};

// Rows first_row onwards of the screen read as `rows`, and every row above
// and below them is blank. On a mismatch, lists each differing row as
// expected and as found.
::testing::AssertionResult ShowsPicture(const TextScreen& screen, int first_row,
                                        std::span<const PictureRow> rows);

}  // namespace zizivi::testing
