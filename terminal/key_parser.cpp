#include "terminal/key_parser.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zizivi {

namespace {

constexpr char kEscape = '\x1b';
constexpr std::size_t kLongestSequence = 32;  // anything longer is noise

// PC scan codes of the extended keys.
namespace scan {
constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kCentre = 76, kRight = 77,
                  kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83, kF1 = 59,
                  kF6 = 64, kF11 = 133, kF12 = 134, kShiftTab = 15, kCtrlSpace = 3;
}

// The key a sequence ending in a letter names (CSI or SS3 with that final).
std::optional<uint8_t> ScanCodeForFinalLetter(char final_byte) {
  switch (final_byte) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'E':
      return scan::kCentre;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
      return scan::kF1;
    case 'Q':
      return scan::kF1 + 1;
    case 'R':
      return scan::kF1 + 2;
    case 'S':
      return scan::kF1 + 3;
    case 'Z':
      return scan::kShiftTab;
    default:
      return std::nullopt;
  }
}

// The key of a "CSI number ~" sequence (VT220 editing and function keys).
std::optional<uint8_t> ScanCodeForTildeNumber(int number) {
  switch (number) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDelete;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPageUp;
    case 6:
      return scan::kPageDown;
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      break;
  }
  if (number >= 11 && number <= 15) return static_cast<uint8_t>(scan::kF1 + number - 11);
  if (number >= 17 && number <= 21) return static_cast<uint8_t>(scan::kF6 + number - 17);
  return std::nullopt;
}

bool IsCsiFinal(char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsCsiParameterOrIntermediate(char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

void KeyParser::Feed(std::string_view bytes, int64_t now_ms) {
  for (char byte : bytes) {
    if (pending_.empty() && byte == kEscape) pending_since_ms_ = now_ms;
    FeedByte(byte);
  }
}

std::optional<Key> KeyParser::TakeKey(int64_t now_ms) {
  if (!pending_.empty() && now_ms >= pending_since_ms_ + kEscapeTimeoutMs) FlushPending();
  if (key_count_ == 0) return std::nullopt;
  const Key key = keys_[first_key_];
  first_key_ = (first_key_ + 1) % kKeysKept;
  --key_count_;
  return key;
}

std::optional<int64_t> KeyParser::PendingDeadlineMs() const {
  if (pending_.empty()) return std::nullopt;
  return pending_since_ms_ + kEscapeTimeoutMs;
}

void KeyParser::FeedByte(char byte) {
  if (pending_.empty()) {
    if (byte == kEscape) {
      pending_ += byte;
    } else {
      PushOrdinary(static_cast<uint8_t>(byte));
    }
    return;
  }
  if (pending_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      pending_ += byte;
    } else if (byte == kEscape) {
      PushOrdinary(27);  // Escape pressed twice: the first is complete
    } else {
      // Alt with a key: the Escape key, then the key.
      PushOrdinary(27);
      PushOrdinary(static_cast<uint8_t>(byte));
      pending_.clear();
    }
    return;
  }
  const bool in_sequence = pending_[1] == '['
                               ? (IsCsiParameterOrIntermediate(byte) || IsCsiFinal(byte))
                               : byte >= 0x20 && byte <= 0x7E;
  if (!in_sequence || pending_.size() >= kLongestSequence) {
    pending_.clear();  // a broken sequence means nothing; start afresh
    Feed(std::string_view(&byte, 1), pending_since_ms_);
    return;
  }
  pending_ += byte;
  TryCompleteSequence();
}

void KeyParser::TryCompleteSequence() {
  const char last = pending_.back();
  std::optional<uint8_t> scan_code;
  if (pending_[1] == 'O') {  // SS3 and one letter
    scan_code = ScanCodeForFinalLetter(last);
  } else if (pending_.size() == 3 && last == '[') {
    return;  // the Linux console's function keys: ESC [ [ letter
  } else if (pending_.size() == 4 && pending_[2] == '[') {
    if (last >= 'A' && last <= 'E') scan_code = static_cast<uint8_t>(scan::kF1 + last - 'A');
  } else if (!IsCsiFinal(last)) {
    return;  // more parameters to come
  } else if (last == 'c' && pending_[2] == '?') {
    ++device_attributes_replies_;
  } else if (last == '~') {
    int number = 0;
    std::from_chars(pending_.data() + 2, pending_.data() + pending_.size(), number);
    scan_code = ScanCodeForTildeNumber(number);
  } else {
    scan_code = ScanCodeForFinalLetter(last);  // modifiers (";5") are ignored
  }
  if (scan_code) PushExtended(*scan_code);
  pending_.clear();  // an unknown sequence is dropped whole, never typed as text
}

void KeyParser::FlushPending() {
  // Escape alone, or Alt-[ / Alt-O; a longer unfinished sequence is noise.
  if (pending_.size() <= 2) {
    PushOrdinary(27);
    if (pending_.size() == 2) PushOrdinary(static_cast<uint8_t>(pending_[1]));
  }
  pending_.clear();
}

void KeyParser::PushOrdinary(uint8_t byte) {
  switch (byte) {
    case 0:  // Ctrl-Space: extended on the PC
      PushExtended(scan::kCtrlSpace);
      return;
    case '\n':  // Enter, after the tty's CR-to-NL translation
      Push({13, 0});
      return;
    case 127:  // the Backspace key of most terminals
      Push({8, 0});
      return;
    default:
      Push({byte, 0});
  }
}

void KeyParser::Push(Key key) {
  if (key_count_ == kKeysKept) return;  // full: the key is lost, as on the PC
  keys_[(first_key_ + key_count_) % kKeysKept] = key;
  ++key_count_;
}

}  // namespace zizivi
