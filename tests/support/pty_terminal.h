#pragma once
// The terminal's side of a pseudo-terminal that a test or a benchmark runs
// the real program on: opened at a size, what the program writes read as it
// comes, bytes typed at it, and the terminal's answers to its questions
// typed late or not at all, as a slow or a silent terminal gives them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zizivi::testing {

// The environment changes (as ChildLaunch takes them) for a program told it
// runs in a terminal of type `term`, with COLORTERM `colorterm` (empty:
// unset): nothing is left that names the terminal this process itself runs
// in (its emulator, tmux, screen), which the program reads when it chooses
// its colours.
std::vector<std::string> TerminalEnvironment(std::string_view term, std::string_view colorterm);

// Both sides are held here, close-on-exec, until a child has taken the slave
// side as its terminal.
class PtyTerminal {
 public:
  // 0 x 0: a terminal whose size its tty does not know. Throws when no
  // pseudo-terminal can be opened.
  PtyTerminal(int columns, int rows);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  int master_fd() const { return master_fd_; }
  int slave_fd() const { return slave_fd_; }
  // Once only the child holds the slave side, its end is the output's end.
  void CloseSlave();
  // The terminal window is closed.
  void CloseMaster();
  // The window changes size: the kernel tells the terminal's foreground job.
  void Resize(int columns, int rows);

  // Waits at most `wait` for output and reads at most `into.size()` bytes
  // of it (with no room, only waits): how many came, 0 when none came in
  // time, nothing once the program's side is closed.
  std::optional<std::size_t> Read(std::span<char> into, std::chrono::milliseconds wait);
  // Typed at the terminal, all of it.
  void Type(std::string_view bytes);

 private:
  int master_fd_ = -1;
  int slave_fd_ = -1;
};

// Times on the program's own clock (zizivi::MonotonicNs).
class DelayedAnswers {
 public:
  // `most`: answers given before the terminal falls silent, -1 all;
  // `split_gap_ms`: each answer typed in two writes this far apart, -1 whole.
  DelayedAnswers(int64_t delay_ms, int most, int64_t split_gap_ms = -1)
      : delay_ns_(delay_ms * kNsPerMs), most_(most), split_gap_ns_(split_gap_ms * kNsPerMs) {}

  // An answer to a question read at `now_ns`, typed once due (unless the
  // terminal has fallen silent).
  void Give(std::string_view answer, int64_t now_ns);
  // Types what is due by `now_ns`; when the next answer is due, if one waits.
  std::optional<int64_t> TypeDue(PtyTerminal& terminal, int64_t now_ns);

  int given() const { return given_; }
  bool all_typed() const { return due_.empty(); }

 private:
  static constexpr int64_t kNsPerMs = 1'000'000;

  int64_t delay_ns_;
  int most_;
  int64_t split_gap_ns_;
  int given_ = 0;
  std::deque<std::pair<int64_t, std::string>> due_;
};

}  // namespace zizivi::testing
