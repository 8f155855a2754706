/*
 * Walks the text one decoded character at a time, copying printable ones byte for byte and
 * replacing the others.
 */
#include "screen/utf8.h"

#include <algorithm>
#include <cstdint>

namespace zizivi {

std::string PrintableText(std::string_view text) {
  std::string printable;
  while (!text.empty()) {
    const auto [character, length] = DecodeUtf8(text);
    const bool c0_control = character < 0x20 || character == 0x7F;
    const bool c1_control = character >= 0x80 && character < 0xA0;
    if (length == 0 || c0_control || c1_control) {
      printable += '?';
      // A failed decode has length 0, so one byte is skipped to keep the loop advancing.
      text.remove_prefix(std::max<std::size_t>(length, 1));
      continue;
    }
    printable += text.substr(0, length);
    text.remove_prefix(length);
  }
  return printable;
}

}  // namespace zizivi
