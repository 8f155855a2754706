// What the locale's codeset and the cursor's move over one glyph say about
// whether the terminal decodes UTF-8.

#include "terminal/character_set.h"

#include <gtest/gtest.h>

namespace zizivi {
namespace {

TEST(CharacterSet, FromTheLocalesName) {
  const struct {
    const char* name;
    const char* codeset;
    Utf8Verdict expected;
  } cases[] = {
      {"C.UTF-8", "UTF-8", Utf8Verdict::kYes},
      {"en_US.UTF-8", "UTF-8", Utf8Verdict::kYes},
      {"C.utf8", "utf8", Utf8Verdict::kYes},
      {"de_DE.utf-8@euro", "utf-8", Utf8Verdict::kYes},
      // The C and POSIX locales, and a name without a codeset, say nothing
      // of the terminal.
      {"C", "", Utf8Verdict::kUnclear},
      {"POSIX", "", Utf8Verdict::kUnclear},
      {"", "", Utf8Verdict::kUnclear},
      {"en_US", "", Utf8Verdict::kUnclear},
      {"de_DE@euro", "", Utf8Verdict::kUnclear},
      {"en_US.ISO-8859-1", "ISO-8859-1", Utf8Verdict::kNo},
      {"fr_FR.ISO-8859-15@euro", "ISO-8859-15", Utf8Verdict::kNo},
      {"ru_RU.KOI8-R", "KOI8-R", Utf8Verdict::kNo},
      {"ja_JP.eucJP", "eucJP", Utf8Verdict::kNo},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodesetOfLocaleName(c.name), c.codeset) << c.name;
    EXPECT_EQ(Utf8FromCodeset(CodesetOfLocaleName(c.name)), c.expected) << c.name;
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
