#include "screen/utf8.h"

#include <algorithm>
#include <cstdint>

namespace zizivi {

std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<uint8_t>(text[at]); };
  const uint8_t lead = byte(0);
  std::size_t length = 0;
  uint8_t second_low = 0x80, second_high = 0xBF;  // excludes overlong forms and surrogates
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (lead == 0xE0) second_low = 0xA0;
  if (lead == 0xED) second_high = 0x9F;
  if (lead == 0xF0) second_low = 0x90;
  if (lead == 0xF4) second_high = 0x8F;
  if (length == 0 || text.size() < length) return 0;
  if (byte(1) < second_low || byte(1) > second_high) return 0;
  for (std::size_t at = 2; at < length; ++at) {
    if (byte(at) < 0x80 || byte(at) > 0xBF) return 0;
  }
  return length;
}

std::string PrintableText(std::string_view text) {
  std::string printable;
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    const auto lead = static_cast<uint8_t>(text[0]);
    const bool c0_control = lead < 0x20 || lead == 0x7F;
    const bool c1_control = length == 2 && lead == 0xC2 && static_cast<uint8_t>(text[1]) < 0xA0;
    if (length == 0 || c0_control || c1_control) {
      printable += '?';
      text.remove_prefix(std::max<std::size_t>(length, 1));
      continue;
    }
    printable += text.substr(0, length);
    text.remove_prefix(length);
  }
  return printable;
}

}  // namespace zizivi
