#pragma once
// The keys a keyboard side has received and the console has not yet taken,
// oldest first, and a Ctrl-Break noted apart. It keeps a generous number and
// drops what comes beyond; how many keys the show itself sees waiting is the
// console's rule (its 15-key buffer, as the BIOS's), not the queue's.
// Allocates nothing.

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "screen/machine.h"

namespace zizivi {

class KeyQueue {
 public:
  static constexpr std::size_t kMostKeys = 64;

  // Dropped when the queue is full.
  void Add(Key key) {
    if (count_ == kMostKeys) return;
    keys_[(first_ + count_) % kMostKeys] = key;
    ++count_;
  }
  std::optional<Key> Take() {
    if (count_ == 0) return std::nullopt;
    const Key key = keys_[first_];
    first_ = (first_ + 1) % kMostKeys;
    --count_;
    return key;
  }
  void NoteBreak() { break_noted_ = true; }
  // Whether a Ctrl-Break was noted since the last call.
  bool TakeBreak() { return std::exchange(break_noted_, false); }
  // Drops every key and Ctrl-Break so far.
  void Clear() {
    count_ = 0;
    break_noted_ = false;
  }

 private:
  std::array<Key, kMostKeys> keys_{};  // a ring: the oldest at first_
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  bool break_noted_ = false;
};

}  // namespace zizivi
