#pragma once
// End-to-end flow control for a slow or distant terminal. After each frame
// the terminal is asked for its device attributes (CSI c); it can answer
// only once it has taken everything sent before, so while an answer is
// outstanding the line is still busy, and the next frame waits (the
// frames falling due meanwhile merge into it). Nothing queues in the pty,
// in sshd or in TCP, so what the terminal shows never falls behind the
// show's clock. A terminal that never answers gets every frame at once.
//
// The show's clock rules: an answer is given up on once it is later than
// the line as measured so far makes it due (a local terminal answers in a
// millisecond, a 30 kB/s line in the time it carries the frame), and the
// terminal then gets every frame unasked. Answers are counted to the end,
// so those still owed can be read before the terminal is given back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zizivi {

// What the terminal still owes when the program ends: `count` answers, or
// some but how many is not known (-1: the tty threw output or input away),
// to be waited for at most `wait_ns`.
struct AnswersOwed {
  int count = 0;
  int64_t wait_ns = 0;
  int cursor_reports = 0;  // asked before the show, to see how the terminal decodes UTF-8
  friend bool operator==(const AnswersOwed&, const AnswersOwed&) = default;
};

class FlowControl {
 public:
  // Primary Device Attributes: answered by every VT100-compatible terminal.
  static constexpr std::string_view kQuery = "\x1b[c";
  // Until the first answer frames go out as they come; a terminal silent
  // this long after the first query never answers, and is not asked again.
  // An answer coming later still does not make frames wait.
  static constexpr int64_t kFirstAnswerWithinNs = 3'000'000'000;
  // An answer is given up on once it is this many times as late as the
  // line as measured makes it due, but never sooner than kLeastGiveUpNs
  // nor later than kMostGiveUpNs after its query.
  static constexpr int kGiveUpFactor = 3;
  static constexpr int64_t kLeastGiveUpNs = 250'000'000;
  static constexpr int64_t kMostGiveUpNs = 5'000'000'000;
  // The wait for the answers owed at the end, once the terminal has
  // answered at all: three times the slowest answer it gave, at least
  // 200 ms and at most 2 s (as long as a stalled terminal gets to take the
  // restore bytes). The answers usually come long before.
  static constexpr int64_t kLeastEndWaitNs = 200'000'000;
  static constexpr int64_t kMostEndWaitNs = 2'000'000'000;

  // Whether a frame may be sent now; after a timeout that is always so.
  bool MaySend(int64_t now_ns);
  // A frame of `bytes` is being sent: true when the query should follow it.
  bool Sending(int64_t now_ns, std::size_t bytes);
  void Answered(int answers, int64_t now_ns);
  // The tty threw away output not yet sent and input not yet read (Ctrl-C):
  // how many answers are still to come is no longer known.
  void AnswersLost();
  // Every answer owed has been read (before the program stopped).
  void AnswersDrained() { outstanding_ = 0; }

  // When a held frame must go out anyway, if one would be held.
  std::optional<int64_t> GiveUpAtNs() const;
  AnswersOwed Owed() const;
  int outstanding() const { return outstanding_; }
  // An answer may still come: an ESC read may be its beginning.
  bool awaiting_answer() const { return outstanding_ != 0 && (asking() || answered_ever_); }
  // Frames wait for answers (the terminal has answered at least once).
  bool pacing() const { return state_ == State::kPacing; }
  bool asking() const { return state_ != State::kOff; }

 private:
  enum class State { kProbing, kPacing, kOff };
  void Measure(int64_t delay_ns, std::size_t bytes);
  int64_t DueNs(std::size_t bytes) const;

  State state_ = State::kProbing;
  int outstanding_ = 0;  // -1: some, how many not known
  bool answered_ever_ = false;
  int64_t first_query_ns_ = -1;
  std::size_t first_query_bytes_ = 0;
  int64_t last_progress_ns_ = 0;  // the last answer, or the query after it
  std::size_t query_bytes_ = 0;   // the frame before the one query outstanding
  // The line as measured: the quickest answer (its latency at most), the
  // slowest, and the answer for the largest frame.
  struct Sample {
    std::size_t bytes = 0;
    int64_t answer_ns = 0;
  };
  int64_t quickest_answer_ns_ = -1;
  int64_t slowest_answer_ns_ = 0;
  Sample largest_frame_;
};

}  // namespace zizivi
