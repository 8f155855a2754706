#pragma once
// Unicode characters as the UTF-8 bytes terminals and text files take, and
// the check that bytes from outside are such.

#include <cstddef>
#include <string>
#include <string_view>

namespace zizivi {

// Appends the UTF-8 form of `character`, which must be a Unicode scalar
// value (at most 10FFFF hex, no surrogate).
inline void AppendUtf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

// The length of the valid UTF-8 sequence at the start of `text` (not
// empty), or 0.
std::size_t Utf8SequenceLength(std::string_view text);

// Text from outside as it may be printed on a terminal: control characters
// (C0 and C1) and bytes that are not UTF-8 each become "?", so the text
// cannot send escape sequences.
std::string PrintableText(std::string_view text);

}  // namespace zizivi
