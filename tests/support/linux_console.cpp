#include "tests/support/linux_console.h"

#include <cctype>
#include <cstdio>

#include "terminal/frame_encoder.h"

namespace zizivi::testing {

namespace {

constexpr std::size_t kPaletteSequenceBytes = 3 + 7;  // ESC ] P nrrggbb

int HexValue(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
}

bool IsHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

void LinuxConsole::Feed(std::string_view bytes) {
  std::size_t passed_from = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (pending_.empty()) {
      // Only ESC ] is held back; ESC at the end of the bytes may begin one.
      const bool at_end = i + 1 == bytes.size();
      if (c == '\x1b' && (at_end || bytes[i + 1] == ']')) {
        screen_.Feed(bytes.substr(passed_from, i - passed_from));
        pending_ = c;
        passed_from = i + 1;
      }
      continue;
    }
    TakeSequence(c);
    passed_from = i + 1;
  }
  if (pending_.empty()) screen_.Feed(bytes.substr(passed_from));
}

void LinuxConsole::TakeSequence(char c) {
  const bool osc = pending_.size() >= 3 && std::isdigit(static_cast<unsigned char>(pending_[2]));
  // An ESC ends a palette sequence cut short, as on the console, and begins
  // what follows; in an OSC string it may begin the string terminator.
  if (c == '\x1b' && pending_.size() >= 2 && !osc) {
    pending_ = c;
    return;
  }
  pending_ += c;
  if (pending_.size() == 2 && c != ']') {  // an ESC that began no ESC ]
    screen_.Feed(pending_);
    pending_.clear();
    return;
  }
  if (pending_.size() < 3) return;
  if (osc) {
    // Another program's OSC string (not the show's): passed on whole.
    if (c == '\a' || (c == '\\' && pending_[pending_.size() - 2] == '\x1b')) {
      if (!TakeTerminalPaletteString()) {
        screen_.Feed(pending_);
        ++other_strings_;
      }
      pending_.clear();
    }
    return;
  }
  if (pending_.size() == 3 && std::isdigit(static_cast<unsigned char>(c))) return;
  if (pending_[2] == 'R') {
    screen_.ResetPalette();
    ++palette_resets_;
    palette_as_reset_ = true;
    pending_.clear();
    return;
  }
  if (pending_[2] != 'P' || (pending_.size() > 3 && !IsHex(c))) {
    unexpected_ += pending_;
    pending_.clear();
    return;
  }
  if (pending_.size() < kPaletteSequenceBytes) return;
  auto channel = [this](int at) {
    return static_cast<uint8_t>(HexValue(pending_[at]) * 16 + HexValue(pending_[at + 1]));
  };
  screen_.SetPaletteColour(HexValue(pending_[3]), {channel(4), channel(6), channel(8)});
  ++palette_writes_;
  palette_as_reset_ = false;
  pending_.clear();
}

// A terminal's palette strings: OSC 4 ; n ; rgb:rr/gg/bb sets entry n, OSC
// 104 ; n resets it, as xterm and PuTTY take them.
bool LinuxConsole::TakeTerminalPaletteString() {
  unsigned index = 0, red = 0, green = 0, blue = 0;
  char end = 0;
  if (std::sscanf(pending_.c_str(), "\x1b]4;%u;rgb:%2x/%2x/%2x%c", &index, &red, &green, &blue,
                  &end) == 5 &&
      index < 16) {
    screen_.SetPaletteColour(
        static_cast<int>(index),
        {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)});
    ++palette_writes_;
    palette_as_reset_ = false;
    return true;
  }
  if (std::sscanf(pending_.c_str(), "\x1b]104;%u%c", &index, &end) == 2 && index < 16) {
    const uint8_t number = AnsiIndexOfColour(static_cast<uint8_t>(index));
    screen_.SetPaletteColour(static_cast<int>(index),
                             ToRgb8(Palette::VgaDefault().ColourShown(number)));
    ++palette_resets_;
    return true;
  }
  return false;
}

}  // namespace zizivi::testing
