#pragma once
// Bytes typed at a terminal, turned into keys as the PC keyboard gives them:
// ordinary keys as their code, cursor and function keys as code 0 with the
// key's scan code. Pure: the caller feeds bytes with the time they came.
// Like the PC's keyboard buffer it holds 15 keys and drops those that come
// while it is full, so a paste of any size costs no memory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "screen/machine.h"

namespace zizivi {

class KeyParser {
 public:
  // A lone ESC is the Escape key once this long has passed without the rest
  // of an escape sequence.
  static constexpr int64_t kEscapeTimeoutMs = 50;
  // Keys waiting to be taken, at most.
  static constexpr std::size_t kKeysKept = 15;

  void Feed(std::string_view bytes, int64_t now_ms);
  // The oldest complete key by `now_ms`, if any.
  std::optional<Key> TakeKey(int64_t now_ms);
  // When a waiting partial sequence turns into keys, if one is waiting.
  std::optional<int64_t> PendingDeadlineMs() const;
  // The terminal's answers to a device attributes query (CSI ? ... c) fed
  // since the last call. They are never keys.
  int TakeDeviceAttributesReplies() { return std::exchange(device_attributes_replies_, 0); }

 private:
  void FeedByte(char byte);
  void TryCompleteSequence();
  void FlushPending();
  void PushOrdinary(uint8_t byte);
  void PushExtended(uint8_t scan_code) { Push({0, scan_code}); }
  void Push(Key key);

  std::array<Key, kKeysKept> keys_{};  // a ring: the oldest at first_key_
  std::size_t first_key_ = 0;
  std::size_t key_count_ = 0;
  std::string pending_;  // an escape sequence begun but not ended
  int64_t pending_since_ms_ = 0;
  int device_attributes_replies_ = 0;
};

}  // namespace zizivi
