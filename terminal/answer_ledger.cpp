/*
 * Counts the answers owed per kind, and uses fences, answered in the order asked, to write off
 * earlier questions left unanswered.
 */
#include "terminal/answer_ledger.h"

namespace zizivi {

void AnswerLedger::Ask(AnswerKind kind, int count) {
  if (count <= 0) return;
  owed_[Index(kind)] += count;
  if (TraitsOf(kind).fence) {
    fences_asked_ += count;
    for (AnswerKind other : kEveryAnswerKind) {
      int& fence = settled_by_fence_[Index(other)];
      if (!TraitsOf(other).fence && owed_[Index(other)] > 0 && fence == 0) {
        // The first of the new fences settles it: with 1 asked before and a count of 2, this gives
        // 3 - 2 + 1 = 2.
        fence = fences_asked_ - count + 1;
      }
    }
  } else {
    // The newer question comes after any fence already marked, so only a later one may settle this
    // kind.
    settled_by_fence_[Index(kind)] = 0;
  }
}

bool AnswerLedger::Accept(AnswerKind kind) {
  int& owed = owed_[Index(kind)];
  if (owed == 0) return false;
  --owed;
  if (TraitsOf(kind).fence) {
    ++fences_answered_;
    for (AnswerKind other : kEveryAnswerKind) {
      int& fence = settled_by_fence_[Index(other)];
      if (fence != 0 && fence <= fences_answered_) {
        owed_[Index(other)] = 0;
        fence = 0;
      }
    }
  } else if (owed == 0) {
    settled_by_fence_[Index(kind)] = 0;
  }
  return true;
}

bool AnswerLedger::AnyOwed() const {
  for (int owed : owed_) {
    if (owed > 0) return true;
  }
  return false;
}

}  // namespace zizivi
