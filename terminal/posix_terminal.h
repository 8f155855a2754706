#pragma once
// The session's ports on a real tty: the monotonic clock with waits that end
// on keys and signals, the tty's reads and writes, and the signal handlers'
// notes.

#include "posix/deadline_timer.h"
#include "terminal/session_ports.h"
#include "terminal/tty_state.h"

namespace zizivi {

class PosixTerminal final : public MonotonicClock, public TerminalLine, public SignalEvents {
 public:
  explicit PosixTerminal(TtyState& tty);
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  int64_t NowNs() override;
  bool WaitUntilNs(int64_t deadline_ns, bool until_writable) override;

  std::optional<std::size_t> Read(std::span<char> into) override;
  bool Write(std::string_view bytes) override;
  std::optional<std::size_t> WriteSome(std::string_view bytes) override;
  std::optional<TerminalSize> Size() override { return tty_.Size(); }
  void EnterShowMode() override { tty_.EnterShowMode(); }
  void SetRestoreBytes(std::string_view bytes) override;
  void SetAnswersOwed(const AnswersOwed& owed) override;

  bool TakeBreak() override;
  bool TakeResized() override;
  std::optional<int64_t> TakeResumed() override;

 private:
  void Gone();
  void ArmDeadlineTimer(int64_t deadline_ns);

  TtyState& tty_;
  posix::DeadlineTimer deadline_timer_;
  int64_t armed_deadline_ns_ = -1;
  bool gone_ = false;
};

}  // namespace zizivi
