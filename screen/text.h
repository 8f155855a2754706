#pragma once
// A text as the console writes it: at most 255 single-byte CP437 codes that
// carry their own length, like the strings the show was written with.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "screen/cp437.h"

namespace zizivi {

class Text {
 public:
  static constexpr int kMaxLength = 255;

  constexpr Text() = default;

  // From UTF-8 source text, each character mapped to its CP437 code, so
  // pictures can be written in the source as they look ("█", "─", "·").
  // A character CP437 cannot show is a programming error; in a constant
  // expression it fails the build.
  constexpr Text(std::string_view utf8) {  // NOLINT: implicit by design
    std::size_t at = 0;
    while (at < utf8.size()) {
      const char32_t character = DecodeUtf8(utf8, at);
      const auto code = Cp437FromUnicode(character);
      if (!code) throw std::invalid_argument("text has a character CP437 cannot show");
      if (length_ < kMaxLength) codes_[length_++] = *code;
    }
  }
  constexpr Text(const char* utf8) : Text(std::string_view(utf8)) {}  // NOLINT

  // From raw codes; anything past 255 codes is cut off.
  static constexpr Text FromCodes(std::span<const uint8_t> codes) {
    Text text;
    for (uint8_t code : codes) {
      if (text.length_ == kMaxLength) break;
      text.codes_[text.length_++] = code;
    }
    return text;
  }

  constexpr int length() const { return static_cast<int>(length_); }
  constexpr uint8_t operator[](int index) const { return codes_[index]; }
  constexpr std::span<const uint8_t> codes() const { return {codes_.data(), length_}; }

 private:
  static constexpr char32_t DecodeUtf8(std::string_view utf8, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    int extra = 0;
    char32_t value = lead;
    if (lead >= 0xF0) {
      extra = 3;
      value = lead & 0x07;
    } else if (lead >= 0xE0) {
      extra = 2;
      value = lead & 0x0F;
    } else if (lead >= 0xC0) {
      extra = 1;
      value = lead & 0x1F;
    } else if (lead >= 0x80) {
      throw std::invalid_argument("text is not valid UTF-8");
    }
    for (int i = 0; i < extra; ++i) {
      if (at >= utf8.size()) throw std::invalid_argument("text is not valid UTF-8");
      value = (value << 6) | (static_cast<unsigned char>(utf8[at++]) & 0x3F);
    }
    return value;
  }

  std::array<uint8_t, kMaxLength> codes_{};
  std::size_t length_ = 0;
};

}  // namespace zizivi
