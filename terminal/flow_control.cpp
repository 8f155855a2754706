#include "terminal/flow_control.h"

#include <algorithm>

namespace zizivi {

bool FlowControl::MaySend(int64_t now_ns) {
  if (state_ == State::kProbing && first_query_ns_ >= 0 &&
      now_ns - first_query_ns_ >= kFirstAnswerWithinNs) {
    state_ = State::kOff;
  }
  if (const auto give_up_ns = GiveUpAtNs(); give_up_ns && now_ns >= *give_up_ns) {
    state_ = State::kOff;
  }
  return state_ != State::kPacing || outstanding_ == 0;
}

bool FlowControl::Sending(int64_t now_ns, std::size_t bytes) {
  if (state_ == State::kOff) return false;
  if (first_query_ns_ < 0) {
    first_query_ns_ = now_ns;
    first_query_bytes_ = bytes;
  }
  if (outstanding_ == 0) {
    last_progress_ns_ = now_ns;
    query_bytes_ = bytes;
  }
  if (outstanding_ >= 0) ++outstanding_;
  return true;
}

void FlowControl::Answered(int answers, int64_t now_ns) {
  if (answers <= 0) return;
  // The clock rules: an answer after the first one's time is up does not
  // make frames wait.
  MaySend(now_ns);
  if (!answered_ever_) {
    Measure(now_ns - first_query_ns_, first_query_bytes_);  // it answers the first query
  } else if (state_ == State::kPacing && outstanding_ == 1) {
    Measure(now_ns - last_progress_ns_, query_bytes_);
  }
  answered_ever_ = true;
  if (state_ == State::kProbing) state_ = State::kPacing;
  if (outstanding_ > 0) outstanding_ = std::max(outstanding_ - answers, 0);
  last_progress_ns_ = now_ns;
}

void FlowControl::AnswersLost() {
  if (asking() || answered_ever_) outstanding_ = -1;
}

void FlowControl::Measure(int64_t delay_ns, std::size_t bytes) {
  delay_ns = std::max<int64_t>(delay_ns, 0);
  slowest_answer_ns_ = std::max(slowest_answer_ns_, delay_ns);
  if (quickest_answer_ns_ < 0 || delay_ns < quickest_answer_ns_) quickest_answer_ns_ = delay_ns;
  if (bytes > largest_frame_.bytes ||
      (bytes == largest_frame_.bytes && delay_ns > largest_frame_.answer_ns)) {
    largest_frame_ = {bytes, delay_ns};
  }
}

// When the answer for a frame of `bytes` is due on the line as measured:
// its latency, and the frame carried at the rate the largest frame was.
// (A small frame says little of the rate: it fits in what the pty and the
// line take at once.)
int64_t FlowControl::DueNs(std::size_t bytes) const {
  if (quickest_answer_ns_ < 0) return kMostGiveUpNs;
  if (largest_frame_.bytes == 0) return quickest_answer_ns_;
  const double carried_ns = static_cast<double>(largest_frame_.answer_ns) *
                            static_cast<double>(bytes) / static_cast<double>(largest_frame_.bytes);
  return quickest_answer_ns_ + static_cast<int64_t>(carried_ns);
}

std::optional<int64_t> FlowControl::GiveUpAtNs() const {
  if (state_ != State::kPacing || outstanding_ == 0) return std::nullopt;
  const int64_t wait_ns =
      std::clamp(kGiveUpFactor * DueNs(query_bytes_), kLeastGiveUpNs, kMostGiveUpNs);
  return last_progress_ns_ + wait_ns;
}

AnswersOwed FlowControl::Owed() const {
  // A terminal that has not answered yet may never answer: nothing is
  // waited for.
  if (outstanding_ == 0 || !answered_ever_) return {};
  return {outstanding_,
          std::clamp(kGiveUpFactor * slowest_answer_ns_, kLeastEndWaitNs, kMostEndWaitNs)};
}

}  // namespace zizivi
