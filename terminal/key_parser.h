#pragma once
// Bytes typed at a terminal, turned into keys as the PC keyboard gives them:
// ordinary keys as their code, cursor and function keys as code 0 with the
// key's scan code. Pure: the caller feeds bytes with the time they came.
// It holds the keys of a KeyQueue and drops those that come while it is
// full, so a paste of any size costs no memory.
//
// The terminal's answers to the program's questions come in among the keys.
// A control sequence is read by its grammar (ESC [, parameter bytes 0x30 to
// 0x3F, intermediate bytes 0x20 to 0x2F, a final byte 0x40 to 0x7E) however
// long it is, so no part of an answer ever becomes a key; only a byte that
// cannot belong to a sequence ends one early.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "screen/key_queue.h"
#include "screen/machine.h"

namespace zizivi {

// Where the terminal says its cursor is (CSI row ; column R), 1-based.
struct CursorReport {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorReport&, const CursorReport&) = default;
};

class KeyParser {
 public:
  // A lone ESC is the Escape key once this long has passed without the rest
  // of an escape sequence.
  static constexpr int64_t kEscapeTimeoutMs = 50;
  // While the terminal owes an answer, an ESC may be its first byte, with
  // the rest still on the line (a slow link, a multiplexer that passes the
  // answer on in pieces): it waits this long before it is the Escape key.
  static constexpr int64_t kEscapeTimeoutAwaitingAnswerMs = 400;
  // Keys waiting to be taken, at most.
  static constexpr std::size_t kKeysKept = KeyQueue::kMostKeys;
  // Of a control sequence, this many bytes are looked at; a longer one is
  // still read to its end, and dropped unless it is an answer.
  static constexpr std::size_t kSequenceBytesKept = 256;

  void Feed(std::string_view bytes, int64_t now_ms);
  // The oldest complete key by `now_ms`, if any.
  std::optional<Key> TakeKey(int64_t now_ms);
  // When a waiting partial sequence turns into keys, if one is waiting.
  std::optional<int64_t> PendingDeadlineMs() const;
  // Whether the terminal owes answers to questions asked; see
  // kEscapeTimeoutAwaitingAnswerMs.
  void SetAwaitingAnswer(bool awaiting) { awaiting_answer_ = awaiting; }

  // The terminal's answers to a device attributes query (CSI ? ... c) fed
  // since the last call. They are never keys.
  int TakeDeviceAttributesReplies() { return std::exchange(device_attributes_replies_, 0); }
  // A cursor position report is sent as modified F3 is (CSI 1 ; 2 R), so
  // one is taken as an answer only once asked for, and only one for each
  // question.
  void AwaitCursorReport() { ++cursor_reports_awaited_; }
  std::optional<CursorReport> TakeCursorReport() { return std::exchange(cursor_report_, {}); }

 private:
  void FeedByte(char byte, int64_t now_ms);
  void FeedControlSequenceByte(char byte, int64_t now_ms);
  void Append(char byte);
  void CompleteControlSequence(char final_byte);
  bool TakeCursorReportSequence();
  void Break(char byte, int64_t now_ms);
  void FlushPending();
  void ClearPending();
  int64_t EscapeTimeoutMs() const;
  void PushOrdinary(uint8_t byte);
  void PushExtended(uint8_t scan_code) { Push({0, scan_code}); }
  void Push(Key key);

  KeyQueue keys_;
  // An escape sequence begun but not ended: its first bytes, and how long
  // it is in all.
  std::array<char, kSequenceBytesKept> pending_{};
  std::size_t pending_length_ = 0;
  bool intermediate_seen_ = false;  // parameter bytes may no longer come
  int64_t pending_since_ms_ = 0;
  bool awaiting_answer_ = false;
  int device_attributes_replies_ = 0;
  int cursor_reports_awaited_ = 0;
  std::optional<CursorReport> cursor_report_;
};

}  // namespace zizivi
