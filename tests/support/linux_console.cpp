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
    if (pending_.empty()) {
      if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == ']') {
        screen_.Feed(bytes.substr(passed_from, i - passed_from));
        pending_ = c;
      } else if (c == '\x1b' && i + 1 == bytes.size()) {
        screen_.Feed(bytes.substr(passed_from, i - passed_from));
        pending_ = c;  // may begin a palette sequence in the next bytes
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
  pending_.clear();
}

}  // namespace zizivi::testing
