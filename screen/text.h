#pragma once
// A text as the console writes it: at most 255 single-byte CP437 codes that
// carry their own length, like the strings the show was written with.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "screen/cp437.h"
#include "screen/utf8.h"

namespace zizivi {

class Text {
 public:
  static constexpr int kMaxLength = 255;

  constexpr Text() = default;

  // From UTF-8 source text, each character mapped to its CP437 code, so
  // pictures can be written in the source as they look ("█", "─", "·").
  // Made while the program is built: a character CP437 cannot show, or a
  // text that is not UTF-8, fails the build.
  consteval Text(std::string_view utf8) {  // NOLINT: implicit by design
    for (std::size_t at = 0; at < utf8.size();) {
      const Utf8Character character = DecodeUtf8(utf8.substr(at));
      if (character.length == 0) throw std::invalid_argument("text is not valid UTF-8");
      const auto code = Cp437FromUnicode(character.value);
      if (!code) throw std::invalid_argument("text has a character CP437 cannot show");
      if (length_ < kMaxLength) codes_[length_++] = *code;
      at += character.length;
    }
  }
  consteval Text(const char* utf8) : Text(std::string_view(utf8)) {}  // NOLINT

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
  std::array<uint8_t, kMaxLength> codes_{};
  std::size_t length_ = 0;
};

}  // namespace zizivi
