#include "tests/support/virtual_console.h"

#include "screen/cp437.h"

namespace zizivi::testing {

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string RowText(const TextScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    AppendUtf8(text, kCp437ToUnicode[screen.At(column, row).code]);
  }
  return text;
}

}  // namespace zizivi::testing
