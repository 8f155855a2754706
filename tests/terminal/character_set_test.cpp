// What the locale's codeset and the cursor's move over one glyph say about
// whether the terminal decodes UTF-8.

#include "terminal/character_set.h"

#include <gtest/gtest.h>

namespace zizivi {
namespace {

TEST(CharacterSet, FromTheCodesetAsTheCLibraryNamesIt) {
  const struct {
    const char* codeset;
    Utf8Verdict expected;
  } cases[] = {
      {"UTF-8", Utf8Verdict::kYes},
      // The C and POSIX locales (and a locale not installed, which is C)
      // say nothing of the terminal.
      {"ANSI_X3.4-1968", Utf8Verdict::kUnclear},
      {"", Utf8Verdict::kUnclear},
      {"ISO-8859-1", Utf8Verdict::kNo},
      {"ISO-8859-15", Utf8Verdict::kNo},
      {"KOI8-R", Utf8Verdict::kNo},
      {"EUC-JP", Utf8Verdict::kNo},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromCodeset(c.codeset), c.expected) << c.codeset;
  }
}

TEST(CharacterSet, FromTheCursorsMoveOverOneGlyph) {
  const struct {
    CursorReport before, after;
    Utf8Verdict expected;
    int cells;
  } cases[] = {
      {{1, 1}, {1, 2}, Utf8Verdict::kYes, 1},
      {{7, 40}, {7, 41}, Utf8Verdict::kYes, 1},
      {{1, 1}, {1, 3}, Utf8Verdict::kNo, 2},  // Latin-1: two characters
      {{3, 10}, {3, 12}, Utf8Verdict::kNo, 2},
      {{5, 80}, {5, 80}, Utf8Verdict::kUnclear, 0},  // at the right edge
      {{5, 80}, {6, 2}, Utf8Verdict::kUnclear, 0},   // wrapped
      {{5, 10}, {5, 9}, Utf8Verdict::kUnclear, -1},
  };
  for (const auto& c : cases) {
    const Utf8Probe probe = Utf8FromCursorMove(c.before, c.after);
    EXPECT_EQ(probe.verdict, c.expected) << c.before.row << ";" << c.before.column;
    EXPECT_EQ(probe.cells, c.cells) << c.before.row << ";" << c.before.column;
  }
}

}  // namespace
}  // namespace zizivi
