/*
 * Judges whether UTF-8 will be shown, first from the name of the locale and then from how far the
 * cursor moves over a probe glyph, and words the refusal for either case.
 */
#include "terminal/character_set.h"

#include <cctype>
#include <cstdlib>

namespace zizivi {

LocaleCharacterSet LocaleOfThisProcess() {
  LocaleCharacterSet locale;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, but the first non-empty one wins even without a codeset:
    // LC_ALL=C hides LANG=en_US.UTF-8 and leaves the codeset empty.
    if (value == nullptr || *value == '\0') continue;
    locale.variable = variable;
    locale.value = value;
    break;
  }
  locale.codeset = CodesetOfLocaleName(locale.value);
  return locale;
}

std::string CodesetOfLocaleName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "";
  const std::string_view codeset = name.substr(dot + 1);
  // The modifier is cut off: "de_DE.ISO-8859-15@euro" gives "ISO-8859-15".
  return std::string(codeset.substr(0, codeset.find('@')));
}

Utf8Verdict Utf8FromCodeset(std::string_view codeset) {
  if (codeset.empty()) return Utf8Verdict::kUnclear;
  std::string letters;
  for (const char c : codeset) {
    if (c != '-' && c != '_')
      letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return letters == "UTF8" ? Utf8Verdict::kYes : Utf8Verdict::kNo;
}

std::string LocaleRefusal(const LocaleCharacterSet& locale) {
  return "the locale's character set is " + locale.codeset + " (" + locale.variable + "=" +
         locale.value +
         "), but the show draws in UTF-8: set LC_ALL=C.UTF-8 and a terminal that decodes UTF-8";
}

std::string TerminalRefusal(int cells) {
  return "this terminal does not decode UTF-8 (one glyph took " + std::to_string(cells) +
         " cells): set its character set to UTF-8 (for xterm, start it with LC_ALL=C.UTF-8)";
}

Utf8Probe Utf8FromCursorMove(CursorReport before, CursorReport after) {
  // Columns on different rows cannot be compared, so this stays unclear with 0 cells. On one row,
  // a move from column 5 to 7 is 2 cells and gives kNo.
  if (after.row != before.row) return {};
  const int cells = after.column - before.column;
  if (cells == 1) return {Utf8Verdict::kYes, cells};
  return {cells > 1 ? Utf8Verdict::kNo : Utf8Verdict::kUnclear, cells};
}

// `at` has to be the report from before the glyph, since only what lies from there rightwards is
// erased.
std::string EraseUtf8Probe(CursorReport at) {
  return "\x1b[" + std::to_string(at.row) + ";" + std::to_string(at.column) + "H\x1b[K";
}

}  // namespace zizivi
