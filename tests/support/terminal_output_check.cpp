#include "tests/support/terminal_output_check.h"

#include <cctype>
#include <cstdint>
#include <sstream>

namespace zizivi::testing {

namespace {

std::string Offending(std::size_t at, std::string_view why, std::string_view output) {
  std::ostringstream out;
  out << "byte " << at << " (0x" << std::hex << int{static_cast<uint8_t>(output[at])}
      << "): " << why;
  return out.str();
}

// The length of the escape sequence starting at `at`, or 0 when it is not
// one the encoder sends: ESC [ then an optional '?', digits and ';', and a
// final byte of H A B C D (cursor), m (colour), K J (erase); or h l for the
// private modes 25 (cursor), 7 (line wrap) and 2026 (synchronized output).
std::size_t KnownSequenceLength(std::string_view out, std::size_t at) {
  std::size_t i = at + 1;
  if (i >= out.size() || out[i] != '[') return 0;
  ++i;
  const bool private_mode = i < out.size() && out[i] == '?';
  if (private_mode) ++i;
  while (i < out.size() && ((out[i] >= '0' && out[i] <= '9') || out[i] == ';')) ++i;
  if (i >= out.size()) return 0;
  if (private_mode) {
    const std::string_view mode = out.substr(at + 3, i - at - 3);
    const bool known = mode == "25" || mode == "7" || mode == "2026";
    return known && (out[i] == 'h' || out[i] == 'l') ? i + 1 - at : 0;
  }
  return std::string_view("HABCDmKJ").find(out[i]) == std::string_view::npos ? 0 : i + 1 - at;
}

// The length of the Linux console's palette sequence at `at`: ESC ] R, or
// ESC ] P and seven hex digits; 0 for anything else.
std::size_t ConsolePaletteSequenceLength(std::string_view out, std::size_t at) {
  if (out.substr(at, 3) == "\x1b]R") return 3;
  if (out.substr(at, 3) != "\x1b]P" || at + 10 > out.size()) return 0;
  for (std::size_t i = at + 3; i < at + 10; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(out[i]))) return 0;
  }
  return 10;
}

// The length of one of a terminal's 16 colours set or reset at `at`:
// ESC ] 4 ; n ; rgb:hh/hh/hh ESC \ or ESC ] 104 ; n ESC \; 0 for anything else.
std::size_t TerminalPaletteSequenceLength(std::string_view out, std::size_t at) {
  std::size_t i = at;
  const auto take = [&](std::string_view text) {
    if (out.substr(i, text.size()) != text) return false;
    i += text.size();
    return true;
  };
  const auto take_index = [&] {
    const std::size_t from = i;
    while (i < out.size() && i - from < 2 && std::isdigit(static_cast<unsigned char>(out[i]))) ++i;
    if (i == from) return false;
    return std::stoi(std::string(out.substr(from, i - from))) < 16;
  };
  const auto take_hex_pair = [&] {
    if (i + 2 > out.size() || !std::isxdigit(static_cast<unsigned char>(out[i])) ||
        !std::isxdigit(static_cast<unsigned char>(out[i + 1]))) {
      return false;
    }
    i += 2;
    return true;
  };
  if (take("\x1b]104;")) return take_index() && take("\x1b\\") ? i - at : 0;
  if (!take("\x1b]4;") || !take_index() || !take(";rgb:") || !take_hex_pair() || !take("/") ||
      !take_hex_pair() || !take("/") || !take_hex_pair() || !take("\x1b\\")) {
    return 0;
  }
  return i - at;
}

// The length of the UTF-8 character at `at`, or 0 when it is malformed,
// overlong, a surrogate, beyond U+10FFFF, or a C1 control (U+0080-U+009F).
std::size_t PrintableUtf8Length(std::string_view out, std::size_t at) {
  const auto lead = static_cast<uint8_t>(out[at]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > out.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(out[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF) return 0;
  if ((value >= 0xD800 && value <= 0xDFFF) || value < 0xA0) return 0;
  return length;
}

}  // namespace

PaletteWrites PaletteWritesOf(ColourMode mode) {
  const ColourModeTraits traits = TraitsOf(mode);
  if (traits.sets_console_palette) return PaletteWrites::kLinuxConsole;
  if (traits.sets_terminal_palette) return PaletteWrites::kTerminal;
  return PaletteWrites::kNone;
}

std::string FirstUnsafeByte(std::string_view out, PaletteWrites palette) {
  std::size_t at = 0;
  while (at < out.size()) {
    const auto byte = static_cast<uint8_t>(out[at]);
    if ((byte >= 0x20 && byte < 0x7F) || byte == '\r' || byte == '\n' || byte == '\a') {
      ++at;
    } else if (byte == 0x1B) {
      std::size_t length = KnownSequenceLength(out, at);
      if (length == 0 && palette == PaletteWrites::kLinuxConsole) {
        length = ConsolePaletteSequenceLength(out, at);
      }
      if (length == 0 && palette == PaletteWrites::kTerminal) {
        length = TerminalPaletteSequenceLength(out, at);
      }
      if (length == 0) return Offending(at, "an escape sequence the display never sends", out);
      at += length;
    } else if (byte >= 0x80) {
      const std::size_t length = PrintableUtf8Length(out, at);
      if (length == 0) return Offending(at, "not a printable UTF-8 character", out);
      at += length;
    } else {
      return Offending(at, "a control code", out);
    }
  }
  return "";
}

}  // namespace zizivi::testing
