/*
 * Counts queries against answers to decide when a frame may go out: callers ask MaySend first,
 * then report through Sending and Answered. The first answer starts pacing; a timeout switches it
 * off for good.
 */
#include "terminal/flow_control.h"

#include <algorithm>

namespace zizivi {

bool FlowControl::MaySend(int64_t now_ns) {
  if (state_ == State::kProbing && first_query_ns_ >= 0 &&
      now_ns - first_query_ns_ >= kFirstAnswerWithinNs) {
    state_ = State::kOff;
  }
  if (state_ == State::kPacing && outstanding_ > 0 &&
      now_ns - last_progress_ns_ >= kAnswerWithinNs) {
    state_ = State::kOff;
  }
  return state_ != State::kPacing || outstanding_ == 0;
}

bool FlowControl::Sending(int64_t now_ns) {
  if (state_ == State::kOff) return false;
  if (first_query_ns_ < 0) first_query_ns_ = now_ns;
  // Silence is timed from the first unanswered query, so an idle spell before it does not count.
  if (outstanding_ == 0) last_progress_ns_ = now_ns;
  ++outstanding_;
  return true;
}

void FlowControl::Answered(int answers, int64_t now_ns) {
  if (answers <= 0 || state_ == State::kOff) return;
  state_ = State::kPacing;
  outstanding_ = std::max(outstanding_ - answers, 0);
  last_progress_ns_ = now_ns;
}

std::optional<int64_t> FlowControl::GiveUpAtNs() const {
  if (state_ != State::kPacing || outstanding_ == 0) return std::nullopt;
  return last_progress_ns_ + kAnswerWithinNs;
}

}  // namespace zizivi
