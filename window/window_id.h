#pragma once
// An X window id as XScreenSaver hands it to a hack, in XSCREENSAVER_WINDOW
// or after --window-id: a whole number, in decimal or (as XScreenSaver
// writes it) in hexadecimal after "0x". A decimal with a leading zero is
// refused: C's strtoul and the shell would read 017 as octal, and a guess
// either way may draw in someone else's window. Read by the command line
// and by the window alike, so it needs no X library.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zizivi {

inline constexpr uint64_t kLargestWindowId = 0x1FFFFFFF;  // X ids have 29 bits

// The id, or none for any other text, a zero, a decimal with a leading
// zero, or a number too large.
inline std::optional<uint64_t> WindowIdFrom(std::string_view text) {
  const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string_view digits = hexadecimal ? text.substr(2) : text;
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  if (!hexadecimal && digits.size() > 1 && digits[0] == '0') return std::nullopt;
  uint64_t id = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hexadecimal && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hexadecimal && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    id = id * (hexadecimal ? 16 : 10) + static_cast<uint64_t>(digit);
  }
  if (id == 0 || id > kLargestWindowId) return std::nullopt;
  return id;
}

}  // namespace zizivi
