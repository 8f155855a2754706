#pragma once
// End-to-end flow control for a slow or distant terminal. After each frame
// the terminal is asked for its device attributes (CSI c); it can answer
// only once it has taken everything sent before, so while an answer is
// outstanding the line is still busy, and the next frame waits (the
// frames falling due meanwhile merge into it). Nothing queues in the pty,
// in sshd or in TCP, so what the terminal shows never falls behind the
// show's clock. A terminal that never answers gets every frame as before.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zizivi {

class FlowControl {
 public:
  // Primary Device Attributes: answered by every VT100-compatible terminal.
  static constexpr std::string_view kQuery = "\x1b[c";
  // Until the first answer frames go out as they come; a terminal silent
  // this long after the first query never answers, and is not asked again.
  static constexpr int64_t kFirstAnswerWithinNs = 3'000'000'000;
  // A terminal that answered before but has gone silent this long is sent
  // to as if it never answered, so the picture cannot freeze for good.
  static constexpr int64_t kAnswerWithinNs = 5'000'000'000;

  // Whether a frame may be sent now; after a timeout that is always so.
  bool MaySend(int64_t now_ns);
  // A frame is being sent: true when the query should follow it.
  bool Sending(int64_t now_ns);
  void Answered(int answers, int64_t now_ns);
  // Queries still unanswered may have been lost (output discarded by
  // Ctrl-C, answers read by the shell while the program was stopped).
  void ForgetOutstanding() { outstanding_ = 0; }

  // When a held frame must go out anyway, if one would be held.
  std::optional<int64_t> GiveUpAtNs() const;
  int outstanding() const { return outstanding_; }
  // Frames wait for answers (the terminal has answered at least once).
  bool pacing() const { return state_ == State::kPacing; }
  bool asking() const { return state_ != State::kOff; }

 private:
  enum class State { kProbing, kPacing, kOff };

  State state_ = State::kProbing;
  int outstanding_ = 0;
  int64_t first_query_ns_ = -1;
  int64_t last_progress_ns_ = 0;  // the last answer, or the query after it
};

}  // namespace zizivi
