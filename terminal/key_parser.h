#pragma once
// Bytes typed at a terminal, turned into one queue of events: keys as the
// PC keyboard gives them (ordinary keys as their code, cursor and function
// keys as code 0 with the key's scan code), and the terminal's answers to
// the program's questions, each of its kind. Pure: the caller feeds bytes
// with the time they came.
//
// A control sequence is read by ECMA-48's grammar (ESC [ or CSI, parameter
// bytes 0x30 to 0x3F, intermediate bytes 0x20 to 0x2F, a final byte 0x40 to
// 0x7E), and a control string (OSC, DCS, APC, PM, SOS) to its end (ST as
// ESC \ or 0x9C, or BEL), however long and however split, so no part of an
// answer ever becomes a key. CAN and SUB cancel either; an ESC begins
// afresh. An answer not owed (see AnswerLedger) is dropped, as is every
// string and sequence that is neither a key nor an answer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "screen/key_queue.h"
#include "screen/machine.h"
#include "terminal/answer_ledger.h"

namespace zizivi {

// Where the terminal says its cursor is (CSI row ; column R), 1-based.
struct CursorReport {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorReport&, const CursorReport&) = default;
};

// An answer as it came: the bytes between its introducer and its end (for
// a control sequence, its parameters and final byte).
struct Answer {
  static constexpr std::size_t kBytesKept = 120;
  AnswerKind kind = AnswerKind::kDeviceAttributes;
  std::array<char, kBytesKept> bytes{};
  std::size_t length = 0;
  std::string_view text() const { return {bytes.data(), length}; }
};

// The position in a cursor report, if it is one.
std::optional<CursorReport> CursorReportIn(const Answer& answer);

using InputEvent = std::variant<Key, Answer>;

class KeyParser {
 public:
  // A lone ESC is the Escape key once this long has passed without the rest
  // of an escape sequence.
  static constexpr int64_t kEscapeTimeoutMs = 50;
  // While the terminal owes an answer, an ESC may be its first byte, with
  // the rest still on the line (a slow link, a multiplexer that passes the
  // answer on in pieces): it waits this long before it is the Escape key.
  static constexpr int64_t kEscapeTimeoutAwaitingAnswerMs = 400;
  // Keys waiting to be taken, at most; and answers.
  static constexpr std::size_t kKeysKept = KeyQueue::kMostKeys;
  static constexpr std::size_t kAnswersKept = 16;
  // Of a control sequence or string, this many bytes are looked at; a
  // longer one is still read to its end, and dropped.
  static constexpr std::size_t kSequenceBytesKept = 256;

  void Feed(std::string_view bytes, int64_t now_ms);
  // The oldest complete event by `now_ms`, if any.
  std::optional<InputEvent> TakeEvent(int64_t now_ms);
  // The oldest key, or the oldest answer; events of the other kind stay.
  std::optional<Key> TakeKey(int64_t now_ms);
  std::optional<Answer> TakeAnswer();
  // When a waiting partial sequence turns into keys, if one is waiting and
  // can. A sequence that only an answer begins with (ESC [ ? or ESC [ >,
  // a string with anything in it) waits for its end however long it takes.
  std::optional<int64_t> PendingDeadlineMs() const;
  // Whether the terminal owes answers to questions asked; see
  // kEscapeTimeoutAwaitingAnswerMs.
  void SetAwaitingAnswer(bool awaiting) { awaiting_answer_ = awaiting; }

  // What is taken as an answer: the questions asked go in here.
  AnswerLedger& ledger() { return ledger_; }
  const AnswerLedger& ledger() const { return ledger_; }
  // A cursor position report is sent as modified F3 is (CSI 1 ; 2 R), so
  // one is an answer only once asked for, and only one for each question.
  void AwaitCursorReport() { ledger_.Ask(AnswerKind::kCursorReport); }

 private:
  enum class State { kGround, kEscape, kSs3, kControlSequence, kLinuxFunctionKey, kString };
  void FeedByte(uint8_t byte, int64_t now_ms);
  void FeedGround(uint8_t byte, int64_t now_ms);
  void FeedEscape(uint8_t byte, int64_t now_ms);
  void FeedControlSequence(uint8_t byte, int64_t now_ms);
  void FeedString(uint8_t byte, int64_t now_ms);
  void Begin(State state, char introducer, bool eight_bit, int64_t now_ms);
  void Append(uint8_t byte);
  void CompleteControlSequence(char final_byte);
  void CompleteString();
  std::optional<uint8_t> KeyOfControlSequence() const;
  void Break(uint8_t byte, int64_t now_ms);
  void FlushPending();
  void ToGround();
  bool SurelyAnAnswer() const;
  int64_t EscapeTimeoutMs() const;
  std::string_view pending() const;
  void PushOrdinary(uint8_t byte);
  void PushExtended(uint8_t scan_code) { PushKey({0, scan_code}); }
  void PushKey(Key key);
  void PushAnswer(AnswerKind kind);
  template <typename Wanted>
  std::optional<Wanted> Take();

  State state_ = State::kGround;
  // Of an escape sequence begun but not ended: what began it ('[' for CSI,
  // ']' for OSC, 'P' for DCS...), whether that was one 8-bit byte, its
  // bytes after that (the first kSequenceBytesKept), and how many in all.
  char introducer_ = 0;
  bool eight_bit_ = false;
  std::array<char, kSequenceBytesKept> pending_{};
  std::size_t pending_length_ = 0;
  bool intermediate_seen_ = false;  // parameter bytes may no longer come
  bool string_escape_ = false;      // an ESC inside a string: ST if '\' follows
  int64_t pending_since_ms_ = 0;
  // Continuation bytes still to come of a UTF-8 character: they are keys,
  // never the 8-bit controls that share their values.
  int utf8_continuations_ = 0;
  bool awaiting_answer_ = false;
  AnswerLedger ledger_;
  // One queue, in the order the events came.
  std::array<InputEvent, kKeysKept + kAnswersKept> events_{};
  std::size_t event_count_ = 0;
  std::size_t keys_waiting_ = 0;
};

}  // namespace zizivi
