/*
 * Turns a screen row into UTF-8 through the CP437 table, so one cell may give several bytes.
 */
#include "tests/support/virtual_console.h"

#include "screen/cp437.h"
#include "screen/utf8.h"

namespace zizivi::testing {

std::string RowText(const TextScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    AppendUtf8(text, kCp437ToUnicode[screen.At(column, row).code]);
  }
  return text;
}

}  // namespace zizivi::testing
