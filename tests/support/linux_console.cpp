#include "tests/support/linux_console.h"

#include <cctype>

namespace zizivi::testing {

namespace {

constexpr std::size_t kPaletteSequenceBytes = 3 + 7;  // ESC ] P nrrggbb

int HexValue(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
}

}  // namespace

void LinuxConsole::Feed(std::string_view bytes) {
  std::size_t passed_from = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // An ESC ends a palette sequence cut short, as on the console, and
    // begins what follows.
    if (pending_.size() >= 2 && c == '\x1b') pending_.clear();
    if (pending_.empty()) {
      const bool at_end = i + 1 == bytes.size();
      if (c == '\x1b' && (at_end || bytes[i + 1] == ']')) {
        screen_.Feed(bytes.substr(passed_from, i - passed_from));
        pending_ = c;  // at the end: may begin a palette sequence in the next bytes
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
  pending_ += c;
  if (pending_.size() == 2 && c != ']') {  // a lone ESC at the end of a feed
    screen_.Feed(pending_);
    pending_.clear();
    return;
  }
  if (pending_.size() < 3) return;
  if (pending_[2] == 'R') {
    screen_.ResetPalette();
    ++palette_resets_;
    palette_as_reset_ = true;
    pending_.clear();
    return;
  }
  if (pending_[2] != 'P' ||
      (pending_.size() > 3 && !std::isxdigit(static_cast<unsigned char>(c)))) {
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

}  // namespace zizivi::testing
