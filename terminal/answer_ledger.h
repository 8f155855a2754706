#pragma once
// The answers the terminal owes, by kind: what the key parser takes as an
// answer (one not owed is dropped, never typed), what frames wait for, and
// what every way out reads before the terminal is given back. Plain data,
// so a signal handler may copy it and read with it.

#include <array>
#include <cstddef>

#include "terminal/answer_kind.h"

namespace zizivi {

class AnswerLedger {
 public:
  void Ask(AnswerKind kind, int count = 1);
  // An answer of `kind` came: whether it was owed (it is then no longer).
  // A fence's answer also settles every question asked before it.
  bool Accept(AnswerKind kind);
  // Stops waiting for answers of `kind` (a question given up on).
  void Forget(AnswerKind kind) { owed_[Index(kind)] = 0; }
  int Owed(AnswerKind kind) const { return owed_[Index(kind)]; }
  bool AnyOwed() const;
  // The tty threw away input not yet read: how many answers still come is
  // no longer known, though no more than are owed.
  void Lose() { lost_ = true; }
  bool lost() const { return lost_; }

 private:
  static constexpr std::size_t Index(AnswerKind kind) { return static_cast<std::size_t>(kind); }

  std::array<int, kAnswerKinds> owed_{};
  // For each kind, the fence asked next after it was (counted from 1), 0
  // while none has been.
  std::array<int, kAnswerKinds> settled_by_fence_{};
  int fences_asked_ = 0;
  int fences_answered_ = 0;
  bool lost_ = false;
};

}  // namespace zizivi
