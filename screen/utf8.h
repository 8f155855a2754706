#pragma once
// Unicode characters as the UTF-8 bytes terminals and text files take, and
// back: the one decoder, for texts in the source and bytes from outside.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zizivi {

struct Utf8Character {
  char32_t value = 0;
  std::size_t length = 0;  // bytes; 0 when they are not UTF-8
};

// The character at the start of `text` (not empty). Only the shortest form
// of a Unicode scalar value is valid: a stray or missing continuation byte,
// an overlong form, a surrogate or anything beyond 10FFFF hex gives length 0.
constexpr Utf8Character DecodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<uint8_t>(text[at]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  Utf8Character character;
  uint8_t second_low = 0x80, second_high = 0xBF;  // excludes overlong forms and surrogates
  if (lead >= 0xC2 && lead <= 0xDF) character = {lead & 0x1Fu, 2};
  if (lead >= 0xE0 && lead <= 0xEF) character = {lead & 0x0Fu, 3};
  if (lead >= 0xF0 && lead <= 0xF4) character = {lead & 0x07u, 4};
  if (lead == 0xE0) second_low = 0xA0;
  if (lead == 0xED) second_high = 0x9F;
  if (lead == 0xF0) second_low = 0x90;
  if (lead == 0xF4) second_high = 0x8F;
  if (character.length == 0 || text.size() < character.length) return {};
  if (byte(1) < second_low || byte(1) > second_high) return {};
  for (std::size_t at = 1; at < character.length; ++at) {
    if (byte(at) < 0x80 || byte(at) > 0xBF) return {};
    character.value = (character.value << 6) | (byte(at) & 0x3Fu);
  }
  return character;
}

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

// Text from outside as it may be printed on a terminal: control characters
// (C0 and C1) and bytes that are not UTF-8 each become "?", so the text
// cannot send escape sequences.
std::string PrintableText(std::string_view text);

}  // namespace zizivi
