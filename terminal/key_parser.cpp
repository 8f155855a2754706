#include "terminal/key_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>
#include <type_traits>

#include "screen/pc_scan_codes.h"

namespace zizivi {

namespace {

constexpr uint8_t kEscape = 0x1b;
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kCancel = 0x18;      // CAN
constexpr uint8_t kSubstitute = 0x1a;  // SUB
constexpr uint8_t kStringTerminator = 0x9c;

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
bool IsParameterByte(uint8_t byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediateByte(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinalByte(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsPrivateMarker(char byte) {
  return byte >= 0x3C && byte <= 0x3F;  // < = > ?
}

// How many continuation bytes follow `byte` in UTF-8, if it leads.
int Utf8ContinuationsAfter(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 1;
  if (byte >= 0xE0 && byte <= 0xEF) return 2;
  if (byte >= 0xF0 && byte <= 0xF4) return 3;
  return 0;
}

// The string an 8-bit control introduces (DCS, OSC, SOS, PM, APC), named
// by the byte that follows ESC in its 7-bit form; 0 for none.
char StringIntroducer(uint8_t byte) {
  switch (byte) {
    case 0x90:
      return 'P';
    case 0x9D:
      return ']';
    case 0x98:
      return 'X';
    case 0x9E:
      return '^';
    case 0x9F:
      return '_';
    default:
      return 0;
  }
}
bool BeginsString(uint8_t byte_after_escape) {
  return byte_after_escape == 'P' || byte_after_escape == ']' || byte_after_escape == 'X' ||
         byte_after_escape == '^' || byte_after_escape == '_';
}

// The kind of answer a whole control string is, if it is one.
std::optional<AnswerKind> AnswerInString(char introducer, std::string_view text) {
  if (introducer == 'P') {
    if (text.starts_with("1$r") || text.starts_with("0$r")) return AnswerKind::kStatusString;
    if (text.starts_with(">|")) return AnswerKind::kVersion;
    if (text.starts_with("1+r") || text.starts_with("0+r")) return AnswerKind::kTermcap;
  }
  if (introducer == ']') {
    if (text.starts_with("4;") || text.starts_with("10;") || text.starts_with("11;")) {
      return AnswerKind::kColour;
    }
  }
  return std::nullopt;
}

// "row ; column R", its digits only.
bool LooksLikeCursorReport(std::string_view text) {
  for (char byte : text) {
    if ((byte < '0' || byte > '9') && byte != ';') return false;
  }
  return true;
}

}  // namespace

std::optional<CursorReport> CursorReportIn(const Answer& answer) {
  if (answer.kind != AnswerKind::kCursorReport || answer.length < 2) return std::nullopt;
  const char* const end = answer.bytes.data() + answer.length - 1;  // at the final byte
  CursorReport report;
  const auto row = std::from_chars(answer.bytes.data(), end, report.row);
  if (row.ec != std::errc() || row.ptr == end || *row.ptr != ';') return std::nullopt;
  const auto column = std::from_chars(row.ptr + 1, end, report.column);
  if (column.ec != std::errc() || column.ptr != end) return std::nullopt;
  return report;
}

void KeyParser::Feed(std::string_view bytes, int64_t now_ms) {
  for (char byte : bytes) FeedByte(static_cast<uint8_t>(byte), now_ms);
}

std::optional<InputEvent> KeyParser::TakeEvent(int64_t now_ms) {
  if (const auto deadline_ms = PendingDeadlineMs(); deadline_ms && now_ms >= *deadline_ms) {
    FlushPending();
  }
  if (event_count_ == 0) return std::nullopt;
  if (std::holds_alternative<Key>(events_[0])) return Take<Key>();
  return Take<Answer>();
}

std::optional<Key> KeyParser::TakeKey(int64_t now_ms) {
  if (const auto deadline_ms = PendingDeadlineMs(); deadline_ms && now_ms >= *deadline_ms) {
    FlushPending();
  }
  return Take<Key>();
}

std::optional<Answer> KeyParser::TakeAnswer() {
  return Take<Answer>();
}

template <typename Wanted>
std::optional<Wanted> KeyParser::Take() {
  const auto begin = events_.begin();
  const auto end = begin + static_cast<std::ptrdiff_t>(event_count_);
  const auto found = std::find_if(
      begin, end, [](const InputEvent& e) { return std::holds_alternative<Wanted>(e); });
  if (found == end) return std::nullopt;
  Wanted taken = std::get<Wanted>(*found);
  std::move(found + 1, end, found);
  --event_count_;
  if constexpr (std::is_same_v<Wanted, Key>) --keys_waiting_;
  return taken;
}

std::optional<int64_t> KeyParser::PendingDeadlineMs() const {
  switch (state_) {
    case State::kGround:
      return std::nullopt;
    case State::kEscape:
    case State::kSs3:
    case State::kLinuxFunctionKey:
      break;
    case State::kControlSequence:
      if (SurelyAnAnswer()) return std::nullopt;
      break;
    case State::kString:
      // ESC P alone may be Alt-P; anything more is a string.
      if (pending_length_ > 0 || eight_bit_ || string_escape_) return std::nullopt;
      break;
  }
  return pending_since_ms_ + EscapeTimeoutMs();
}

// No key begins ESC [ ? or ESC [ >, nor as an 8-bit CSI; a cursor report
// owed may come in pieces as any answer may.
bool KeyParser::SurelyAnAnswer() const {
  if (pending_length_ == 0) return false;
  if (eight_bit_ || pending_[0] == '?' || pending_[0] == '>') return true;
  return ledger_.Owed(AnswerKind::kCursorReport) > 0 && !intermediate_seen_ &&
         LooksLikeCursorReport(pending());
}

int64_t KeyParser::EscapeTimeoutMs() const {
  return awaiting_answer_ ? kEscapeTimeoutAwaitingAnswerMs : kEscapeTimeoutMs;
}

std::string_view KeyParser::pending() const {
  return {pending_.data(), std::min(pending_length_, kSequenceBytesKept)};
}

void KeyParser::FeedByte(uint8_t byte, int64_t now_ms) {
  switch (state_) {
    case State::kGround:
      FeedGround(byte, now_ms);
      return;
    case State::kEscape:
      FeedEscape(byte, now_ms);
      return;
    case State::kSs3:
      if (byte < 0x20 || byte > 0x7E) {
        Break(byte, now_ms);
        return;
      }
      if (const auto scan_code = ScanCodeForFinalLetter(static_cast<char>(byte))) {
        PushExtended(*scan_code);
      }
      ToGround();
      return;
    case State::kControlSequence:
      FeedControlSequence(byte, now_ms);
      return;
    case State::kLinuxFunctionKey:  // ESC [ [ letter
      if (byte >= 'A' && byte <= 'E') PushExtended(scan_code::FunctionKey(byte - 'A' + 1));
      if (IsFinalByte(byte)) {
        ToGround();
      } else {
        Break(byte, now_ms);
      }
      return;
    case State::kString:
      FeedString(byte, now_ms);
      return;
  }
}

void KeyParser::FeedGround(uint8_t byte, int64_t now_ms) {
  if (utf8_continuations_ > 0 && byte >= 0x80 && byte <= 0xBF) {
    --utf8_continuations_;
    PushOrdinary(byte);
    return;
  }
  utf8_continuations_ = Utf8ContinuationsAfter(byte);
  if (byte == kEscape) {
    Begin(State::kEscape, 0, false, now_ms);
  } else if (byte == 0x9B) {
    Begin(State::kControlSequence, '[', true, now_ms);
  } else if (const char introducer = StringIntroducer(byte)) {
    Begin(State::kString, introducer, true, now_ms);
  } else if (byte != kStringTerminator) {  // a stray one ends nothing
    PushOrdinary(byte);
  }
}

void KeyParser::FeedEscape(uint8_t byte, int64_t now_ms) {
  if (byte == '[') {
    Begin(State::kControlSequence, '[', false, pending_since_ms_);
  } else if (byte == 'O') {
    Begin(State::kSs3, 'O', false, pending_since_ms_);
  } else if (BeginsString(byte)) {
    Begin(State::kString, static_cast<char>(byte), false, pending_since_ms_);
  } else if (byte == kEscape) {
    PushOrdinary(27);  // Escape pressed twice: the first is complete
    pending_since_ms_ = now_ms;
  } else {
    // Alt with a key: the Escape key, then the key.
    PushOrdinary(27);
    ToGround();
    FeedGround(byte, now_ms);
  }
}

void KeyParser::FeedControlSequence(uint8_t byte, int64_t now_ms) {
  const bool begun = pending_length_ > 0 || eight_bit_;
  if (!begun && byte == '[') {
    state_ = State::kLinuxFunctionKey;
  } else if (IsParameterByte(byte) && !intermediate_seen_) {
    Append(byte);
  } else if (IsIntermediateByte(byte)) {
    intermediate_seen_ = true;
    Append(byte);
  } else if (IsFinalByte(byte)) {
    Append(byte);
    CompleteControlSequence(static_cast<char>(byte));
  } else if (byte == kCancel || byte == kSubstitute) {
    ToGround();
  } else if (begun && byte < 0x20 && byte != kEscape) {
    // A control inside a sequence: noise on the line, never a key.
  } else {
    Break(byte, now_ms);
  }
}

void KeyParser::FeedString(uint8_t byte, int64_t now_ms) {
  const bool begun = pending_length_ > 0 || eight_bit_;
  if (string_escape_) {
    string_escape_ = false;
    if (byte == '\\') {
      CompleteString();
      return;
    }
    // Not ST: the string is cut off, and the ESC begins something new.
    ToGround();
    Begin(State::kEscape, 0, false, now_ms);
    FeedEscape(byte, now_ms);
    return;
  }
  const bool continuation = utf8_continuations_ > 0 && byte >= 0x80 && byte <= 0xBF;
  utf8_continuations_ = continuation ? utf8_continuations_ - 1 : Utf8ContinuationsAfter(byte);
  if (byte == kEscape && !begun) {
    Break(byte, now_ms);
  } else if (byte == kEscape) {
    string_escape_ = true;
  } else if (byte == kBell || (byte == kStringTerminator && !continuation)) {
    CompleteString();
  } else if (byte == kCancel || byte == kSubstitute) {
    ToGround();
  } else if (byte >= 0x20) {
    Append(byte);
  }
}

void KeyParser::Begin(State state, char introducer, bool eight_bit, int64_t since_ms) {
  state_ = state;
  introducer_ = introducer;
  eight_bit_ = eight_bit;
  pending_length_ = 0;
  intermediate_seen_ = false;
  string_escape_ = false;
  utf8_continuations_ = 0;
  pending_since_ms_ = since_ms;
}

void KeyParser::Append(uint8_t byte) {
  if (pending_length_ < kSequenceBytesKept) pending_[pending_length_] = static_cast<char>(byte);
  ++pending_length_;
}

// A whole control sequence: an answer, a key, or something else, which is
// dropped whole, never typed as text.
void KeyParser::CompleteControlSequence(char final_byte) {
  const std::string_view text = pending();
  const char first = text.front();
  const bool kept_whole = pending_length_ <= kSequenceBytesKept;
  if (final_byte == 'c' && first == '?') {
    PushAnswer(AnswerKind::kDeviceAttributes);
  } else if (final_byte == 'c' && first == '>') {
    PushAnswer(AnswerKind::kSecondaryAttributes);
  } else if (final_byte == 'R' && kept_whole && !intermediate_seen_ &&
             ledger_.Owed(AnswerKind::kCursorReport) > 0 &&
             LooksLikeCursorReport(text.substr(0, text.size() - 1)) &&
             text.find(';') != std::string_view::npos) {
    PushAnswer(AnswerKind::kCursorReport);
  } else if (!eight_bit_) {
    if (const auto scan_code = KeyOfControlSequence()) PushExtended(*scan_code);
  }
  ToGround();
}

std::optional<uint8_t> KeyParser::KeyOfControlSequence() const {
  const std::string_view text = pending();
  if (pending_length_ > kSequenceBytesKept || IsPrivateMarker(text.front()) || intermediate_seen_) {
    return std::nullopt;  // no key is sent this way
  }
  if (text.back() == '~') {
    int number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return ScanCodeForTildeNumber(number);
  }
  return ScanCodeForFinalLetter(text.back());  // modifiers (";5") are ignored
}

void KeyParser::CompleteString() {
  if (pending_length_ <= kSequenceBytesKept) {
    if (const auto kind = AnswerInString(introducer_, pending())) PushAnswer(*kind);
  }
  ToGround();
}

// A byte that cannot belong to the sequence begun: ESC [, ESC O or ESC P
// (and the like) alone was Alt with that key (an answer coming right after
// it breaks it so); a longer broken sequence means nothing. The byte then
// starts afresh.
void KeyParser::Break(uint8_t byte, int64_t now_ms) {
  FlushPending();
  FeedByte(byte, now_ms);
}

// Escape alone, or Alt with the key that began a sequence; a longer
// unfinished sequence is noise.
void KeyParser::FlushPending() {
  const bool introducer_alone = pending_length_ == 0 && !eight_bit_ && !string_escape_;
  switch (state_) {
    case State::kEscape:
      PushOrdinary(27);
      break;
    case State::kSs3:
    case State::kControlSequence:
    case State::kString:
      if (introducer_alone) {
        PushOrdinary(27);
        PushOrdinary(static_cast<uint8_t>(introducer_));
      }
      break;
    case State::kGround:
    case State::kLinuxFunctionKey:
      break;
  }
  ToGround();
}

void KeyParser::ToGround() {
  state_ = State::kGround;
  pending_length_ = 0;
  intermediate_seen_ = false;
  string_escape_ = false;
  eight_bit_ = false;
  utf8_continuations_ = 0;
}

void KeyParser::PushOrdinary(uint8_t byte) {
  switch (byte) {
    case 0:  // Ctrl-Space: extended on the PC
      PushExtended(scan_code::kCtrlSpace);
      return;
    case '\n':  // Enter, after the tty's CR-to-NL translation
      PushKey({13, 0});
      return;
    case 127:  // the Backspace key of most terminals
      PushKey({8, 0});
      return;
    default:
      PushKey({byte, 0});
  }
}

void KeyParser::PushKey(Key key) {
  if (keys_waiting_ == kKeysKept) return;  // the keyboard buffer is full
  events_[event_count_++] = key;
  ++keys_waiting_;
}

void KeyParser::PushAnswer(AnswerKind kind) {
  if (!ledger_.Accept(kind)) return;  // not asked for
  if (event_count_ - keys_waiting_ == kAnswersKept) return;
  Answer answer;
  answer.kind = kind;
  const std::string_view text = pending();
  answer.length = std::min(text.size(), Answer::kBytesKept);
  std::copy_n(text.data(), answer.length, answer.bytes.data());
  events_[event_count_++] = answer;
}

}  // namespace zizivi
