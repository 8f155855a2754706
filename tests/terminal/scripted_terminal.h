#pragma once
// The terminal session's machine for tests: a monotonic clock that moves only
// when waited on, a terminal (libvterm) that takes what the session writes,
// and a script of what happens at given times: keys typed, the program
// stopped and resumed, the window resized.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "terminal/session_ports.h"
#include "terminal/terminal_size.h"
#include "tests/support/vterm_screen.h"

namespace zizivi::testing {

class ScriptedTerminal final : public MonotonicClock, public TerminalLine, public SignalEvents {
 public:
  // Monotonic time when the script begins; the session starts there.
  static constexpr int64_t kStartMs = 100'000;

  // A terminal whose tty reports `size`. Its screen is the size the show
  // draws for: a terminal whose size is not known yet still has one, and
  // one claimed to be absurdly large is modelled only as far as it is drawn.
  explicit ScriptedTerminal(TerminalSize size = {kColumns, kRows});

  // Times are in ms since kStartMs. While stopped the terminal's screen is
  // wiped, as a shell draws over it.
  void StopAt(int64_t at_ms, int64_t stopped_ms, bool stopped_by_itself = true);
  void TypeAt(int64_t at_ms, std::string bytes);
  // The screen is wiped too, as a terminal that reflows leaves it; its
  // size is the one drawn for, as above.
  void ResizeAt(int64_t at_ms, TerminalSize size);

  // How the terminal answers the device attributes query: not at all (as
  // set up), or once the line has carried what came before it at
  // `line_bytes_per_s` and `latency_ms` more have passed. A split answer
  // comes in two reads. The line then also holds up writes that do not
  // fit in the pty.
  void Answers(int64_t latency_ms, int64_t line_bytes_per_s, bool split = false);
  // Typed in the same read as the first answer at or after `at_ms`.
  void TypeWithAnswer(int64_t at_ms, std::string bytes);
  // Whether the terminal answers a cursor position question (ESC [ 6 n), as
  // libvterm does, `latency_ms` after it; it does not as set up.
  void ReportsCursor(int64_t latency_ms) { cursor_report_latency_ms_ = latency_ms; }

  int64_t NowNs() override { return now_ns_; }
  // Ends at the deadline, or at the first scripted event before it (after a
  // stop: once resumed, as a wait that a signal interrupts).
  bool WaitUntilNs(int64_t deadline_ns, bool until_writable) override;

  std::optional<std::size_t> Read(std::span<char> into) override;
  bool Write(std::string_view bytes) override;
  std::optional<std::size_t> WriteSome(std::string_view bytes) override;
  std::optional<TerminalSize> Size() override { return size_; }
  void EnterShowMode() override {}
  void SetRestoreBytes(std::string_view) override {}
  void SetAnswersOwed(const AnswersOwed& owed) override { answers_owed_ = owed; }
  // What the session last said the terminal owes.
  const AnswersOwed& answers_owed() const { return answers_owed_; }

  bool TakeBreak() override { return false; }
  bool TakeResized() override { return std::exchange(resized_, false); }
  std::optional<int64_t> TakeResumed() override { return std::exchange(resumed_, std::nullopt); }

  int64_t NowMs() const { return now_ns_ / 1'000'000 - kStartMs; }

  struct Written {
    int64_t at_ms;  // since kStartMs
    std::size_t bytes;
    int64_t shown_at_ms;  // once the line has carried them
    int queries_ended;    // flow-control queries, one after each whole frame
  };
  const std::vector<Written>& writes() const { return writes_; }
  const std::string& output() const { return output_; }
  // Called after each write has reached the screen; writes().back() says
  // when the line has carried it there.
  void WatchWrites(std::function<void()> watch) { watch_ = std::move(watch); }
  VtermScreen& screen() { return screen_; }

 private:
  struct Event {
    enum class Kind { kStop, kType, kResize } kind;
    int64_t stopped_ms = 0;
    bool stopped_by_itself = true;
    std::string bytes;
    TerminalSize size{};
  };
  void Happen(int64_t at_ms, const Event& event);
  void Carry(std::size_t bytes, bool query_at_end);
  void Take(std::string_view bytes);
  double QueuedBytes() const;
  // What the pty holds before a write waits, as Linux's does for a
  // terminal in the show's mode.
  static constexpr double kPtyBytes = 4096;

  int64_t now_ns_ = kStartMs * 1'000'000;
  std::multimap<int64_t, Event> script_;  // by ms since kStartMs
  std::string typed_;
  TerminalSize size_{kColumns, kRows};
  bool resized_ = false;
  std::optional<int64_t> resumed_;
  std::vector<Written> writes_;
  std::string output_;
  std::optional<int64_t> answer_latency_ms_;
  std::optional<int64_t> cursor_report_latency_ms_;
  int64_t line_bytes_per_s_ = 0;
  bool split_answers_ = false;
  double line_free_at_ms_ = 0;
  std::optional<std::pair<int64_t, std::string>> typed_with_answer_;
  std::function<void()> watch_;
  AnswersOwed answers_owed_;
  VtermScreen screen_;
};

}  // namespace zizivi::testing
