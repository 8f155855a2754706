#include "terminal/key_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include "screen/pc_scan_codes.h"

namespace zizivi {

namespace {

constexpr char kEscape = '\x1b';

// The key a sequence ending in a letter names (CSI or SS3 with that final).
std::optional<uint8_t> ScanCodeForFinalLetter(char final_byte) {
  switch (final_byte) {
    case 'A':
      return scan_code::kUp;
    case 'B':
      return scan_code::kDown;
    case 'C':
      return scan_code::kRight;
    case 'D':
      return scan_code::kLeft;
    case 'E':
      return scan_code::kCentre;
    case 'H':
      return scan_code::kHome;
    case 'F':
      return scan_code::kEnd;
    case 'P':
      return scan_code::FunctionKey(1);
    case 'Q':
      return scan_code::FunctionKey(2);
    case 'R':
      return scan_code::FunctionKey(3);
    case 'S':
      return scan_code::FunctionKey(4);
    case 'Z':
      return scan_code::kShiftTab;
    default:
      return std::nullopt;
  }
}

// The key of a "CSI number ~" sequence (VT220 editing and function keys).
std::optional<uint8_t> ScanCodeForTildeNumber(int number) {
  switch (number) {
    case 1:
    case 7:
      return scan_code::kHome;
    case 2:
      return scan_code::kInsert;
    case 3:
      return scan_code::kDelete;
    case 4:
    case 8:
      return scan_code::kEnd;
    case 5:
      return scan_code::kPageUp;
    case 6:
      return scan_code::kPageDown;
    case 23:
      return scan_code::FunctionKey(11);
    case 24:
      return scan_code::FunctionKey(12);
    default:
      break;
  }
  // F1 to F5 are 11 to 15, F6 to F10 are 17 to 21.
  if (number >= 11 && number <= 15) return scan_code::FunctionKey(number - 10);
  if (number >= 17 && number <= 21) return scan_code::FunctionKey(number - 11);
  return std::nullopt;
}

// ECMA-48's control sequence grammar.
bool IsParameterByte(char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediateByte(char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinalByte(char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsPrivateMarker(char byte) {
  return byte >= 0x3C && byte <= 0x3F;  // < = > ?
}

}  // namespace

void KeyParser::Feed(std::string_view bytes, int64_t now_ms) {
  for (char byte : bytes) FeedByte(byte, now_ms);
}

std::optional<Key> KeyParser::TakeKey(int64_t now_ms) {
  if (pending_length_ > 0 && now_ms >= pending_since_ms_ + EscapeTimeoutMs()) FlushPending();
  return keys_.Take();
}

std::optional<int64_t> KeyParser::PendingDeadlineMs() const {
  if (pending_length_ == 0) return std::nullopt;
  return pending_since_ms_ + EscapeTimeoutMs();
}

int64_t KeyParser::EscapeTimeoutMs() const {
  return awaiting_answer_ ? kEscapeTimeoutAwaitingAnswerMs : kEscapeTimeoutMs;
}

void KeyParser::FeedByte(char byte, int64_t now_ms) {
  switch (pending_length_) {
    case 0:
      if (byte == kEscape) {
        pending_since_ms_ = now_ms;
        Append(byte);
      } else {
        PushOrdinary(static_cast<uint8_t>(byte));
      }
      return;
    case 1:
      if (byte == '[' || byte == 'O') {
        Append(byte);
      } else if (byte == kEscape) {
        PushOrdinary(27);  // Escape pressed twice: the first is complete
        pending_since_ms_ = now_ms;
      } else {
        // Alt with a key: the Escape key, then the key.
        PushOrdinary(27);
        PushOrdinary(static_cast<uint8_t>(byte));
        ClearPending();
      }
      return;
    default:
      break;
  }
  if (pending_[1] == '[') {
    FeedControlSequenceByte(byte, now_ms);
    return;
  }
  // SS3 and one character.
  if (byte < 0x20 || byte > 0x7E) {
    Break(byte, now_ms);
    return;
  }
  if (const auto scan_code = ScanCodeForFinalLetter(byte)) PushExtended(*scan_code);
  ClearPending();
}

void KeyParser::FeedControlSequenceByte(char byte, int64_t now_ms) {
  // The Linux console's function keys: ESC [ [ letter.
  if (pending_length_ == 2 && byte == '[') {
    Append(byte);
    return;
  }
  if (pending_length_ == 3 && pending_[2] == '[') {
    if (byte >= 'A' && byte <= 'E') PushExtended(scan_code::FunctionKey(byte - 'A' + 1));
    if (IsFinalByte(byte)) {
      ClearPending();
    } else {
      Break(byte, now_ms);
    }
    return;
  }
  if (IsParameterByte(byte) && !intermediate_seen_) {
    Append(byte);
  } else if (IsIntermediateByte(byte)) {
    intermediate_seen_ = true;
    Append(byte);
  } else if (IsFinalByte(byte)) {
    Append(byte);
    CompleteControlSequence(byte);
  } else {
    Break(byte, now_ms);
  }
}

void KeyParser::Append(char byte) {
  if (pending_length_ < kSequenceBytesKept) pending_[pending_length_] = byte;
  ++pending_length_;
}

// A whole control sequence: a key, an answer, or something else, which is
// dropped whole, never typed as text.
void KeyParser::CompleteControlSequence(char final_byte) {
  const bool kept_whole = pending_length_ <= kSequenceBytesKept;
  const char first = pending_[2];
  std::optional<uint8_t> scan_code;
  if (final_byte == 'c' && first == '?') {
    ++device_attributes_replies_;
  } else if (!kept_whole || IsPrivateMarker(first) || intermediate_seen_) {
    // No key is sent this way.
  } else if (final_byte == 'R' && TakeCursorReportSequence()) {
    // An answer.
  } else if (final_byte == '~') {
    int number = 0;
    std::from_chars(pending_.data() + 2, pending_.data() + pending_length_, number);
    scan_code = ScanCodeForTildeNumber(number);
  } else {
    scan_code = ScanCodeForFinalLetter(final_byte);  // modifiers (";5") are ignored
  }
  if (scan_code) PushExtended(*scan_code);
  ClearPending();
}

// ESC [ row ; column R, when a report is awaited.
bool KeyParser::TakeCursorReportSequence() {
  if (cursor_reports_awaited_ == 0) return false;
  const char* const end = pending_.data() + pending_length_ - 1;  // at the final byte
  CursorReport report;
  const auto row = std::from_chars(pending_.data() + 2, end, report.row);
  if (row.ec != std::errc() || row.ptr == end || *row.ptr != ';') return false;
  const auto column = std::from_chars(row.ptr + 1, end, report.column);
  if (column.ec != std::errc() || column.ptr != end) return false;
  --cursor_reports_awaited_;
  cursor_report_ = report;
  return true;
}

// A byte that cannot belong to the sequence begun: ESC [ or ESC O alone was
// Alt with that key (an answer coming right after it breaks it so); a
// longer broken sequence means nothing. The byte then starts afresh.
void KeyParser::Break(char byte, int64_t now_ms) {
  if (pending_length_ == 2) {
    PushOrdinary(27);
    PushOrdinary(static_cast<uint8_t>(pending_[1]));
  }
  ClearPending();
  FeedByte(byte, now_ms);
}

void KeyParser::FlushPending() {
  // Escape alone, or Alt-[ / Alt-O; a longer unfinished sequence is noise.
  if (pending_length_ <= 2) {
    PushOrdinary(27);
    if (pending_length_ == 2) PushOrdinary(static_cast<uint8_t>(pending_[1]));
  }
  ClearPending();
}

void KeyParser::ClearPending() {
  pending_length_ = 0;
  intermediate_seen_ = false;
}

void KeyParser::PushOrdinary(uint8_t byte) {
  switch (byte) {
    case 0:  // Ctrl-Space: extended on the PC
      PushExtended(scan_code::kCtrlSpace);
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
  keys_.Add(key);
}

}  // namespace zizivi
