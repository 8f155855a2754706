#pragma once
// Whether the terminal will show the show's glyphs, which go out as UTF-8:
// first what the locale says, and where it says nothing useful (a C or POSIX
// locale, common over ssh while the terminal itself is UTF-8), what the
// terminal does with one glyph.

#include <optional>
#include <string>
#include <string_view>

#include "terminal/key_parser.h"

namespace zizivi {

// The locale's character set, and the variable that chose it.
struct LocaleCharacterSet {
  std::string variable;  // "LC_ALL", "LC_CTYPE" or "LANG"; "" when none is set
  std::string value;     // what that variable says
  std::string codeset;   // as the name gives it ("UTF-8", "ISO-8859-1"); "" when it gives none
};

// The first of LC_ALL, LC_CTYPE and LANG that is set, as the C library
// takes them. Only the name is read: what the terminal is sent does not
// depend on the locale being installed, and the C library's locales stay
// unloaded.
LocaleCharacterSet LocaleOfThisProcess();

// The codeset of a locale name: language[_territory][.codeset][@modifier].
std::string CodesetOfLocaleName(std::string_view name);

enum class Utf8Verdict { kYes, kNo, kUnclear };

// UTF-8 for a UTF-8 codeset however spelt ("UTF-8", "utf8"); unclear for
// none, as in the C and POSIX locales and names like "en_US" (they say
// nothing of the terminal); no for any other.
Utf8Verdict Utf8FromCodeset(std::string_view codeset);

// The one-line refusal for a locale of another character set.
std::string LocaleRefusal(const LocaleCharacterSet& locale);
// The one-line refusal for a terminal that showed the glyph in `cells` cells.
std::string TerminalRefusal(int cells);

// The glyph written to see whether the terminal decodes UTF-8: "é", whose
// two bytes are printable Latin-1 (Ã©) too, never a C1 control, so a
// terminal that does not decode UTF-8 shows it in two cells and does
// nothing else.
inline constexpr std::string_view kUtf8ProbeGlyph = "\xc3\xa9";
inline constexpr std::string_view kAskCursorPosition = "\x1b[6n";

struct Utf8Probe {
  Utf8Verdict verdict = Utf8Verdict::kUnclear;
  int cells = 0;  // the glyph took, as far as the terminal said
};

// What the cursor's move over the glyph says: one cell is UTF-8, more is
// not; anything else (a wrap at the right edge, a move back) is unclear.
Utf8Probe Utf8FromCursorMove(CursorReport before, CursorReport after);

// Bytes that take the glyph away again: the cursor back where it was, and
// the rest of that line erased.
std::string EraseUtf8Probe(CursorReport at);

}  // namespace zizivi
