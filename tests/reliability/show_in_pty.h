#pragma once
// The built program on a pseudo-terminal that the test owns: the test holds
// the master side (it reads what the program draws into a libvterm screen and
// types at it) and keeps the slave side open, so the terminal's settings and
// input queue can be looked at after the program has gone. Between the test
// and the program stands a tiny job-control shell, so the program runs as a
// foreground job in a session of its own, exactly as under a real shell:
// Ctrl-Z really stops it, SIGCONT resumes it, and a hang-up reaches it.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/linux_console.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/vterm_screen.h"

namespace zizivi::testing {

// How the test's terminal answers the program's questions: as libvterm
// does, but device attributes as Debian 12's xterm gives them (35 bytes).
struct TerminalAnswers {
  bool given = false;
  int delay_ms = 0;       // after the question was read
  int most = -1;          // answers given before the terminal falls silent; -1: all
  int split_gap_ms = -1;  // each answer in two writes this far apart; -1: whole
};

struct PtyLaunch {
  std::string program;
  std::vector<std::string> arguments = {};  // after the program's name
  // The terminal type the program is told, and COLORTERM (empty: unset).
  std::string term = "xterm-256color";
  std::string colorterm = "truecolor";
  int columns = 80;
  int rows = 25;
  bool stdin_from_dev_null = false;
  // Standard input the same terminal, opened for writing only.
  bool stdin_write_only = false;
  bool stdout_to_dev_null = false;
  // As an interactive shell does: pass the hang-up on to the job. When false
  // the shell ignores it, and the program learns only from its terminal.
  bool shell_forwards_hang_up = true;
  // Started as `zizivi97 &`: the terminal stays the shell's until `fg`.
  bool in_background = false;
  TerminalAnswers answers = {};
};

// What the shell reports of its job.
enum class JobEvent { kStopped, kContinued, kEnded };

class ShowInPty {
 public:
  explicit ShowInPty(const PtyLaunch& launch);
  ~ShowInPty();  // whatever still runs is killed
  ShowInPty(const ShowInPty&) = delete;
  ShowInPty& operator=(const ShowInPty&) = delete;

  // The terminal settings the program was started with.
  const termios& settings_before() const { return settings_before_; }

  // Waits until the terminal's screen satisfies `shows`; false on timeout.
  bool WaitForScreen(const std::function<bool(const VtermScreen&)>& shows,
                     std::chrono::milliseconds limit);
  // The same, giving when the bytes arrived that made the screen so (checked
  // as they arrive, so polling adds nothing to the time).
  std::optional<std::chrono::steady_clock::time_point> WaitForScreenAt(
      const std::function<bool(const VtermScreen&)>& shows, std::chrono::milliseconds limit);
  // Runs `look` on the terminal's screen as it stands.
  void LookAtScreen(const std::function<void(VtermScreen&)>& look);
  // Whether the Linux console's palette is as it was: reset, or never set.
  bool ConsolePaletteAsReset();
  // Everything the program wrote to the terminal so far.
  std::string Output();
  // Waits until everything written to the terminal until now has been read
  // (the screen and Output() hold it); false when that takes over `limit`.
  bool WaitUntilReadSoFar(std::chrono::milliseconds limit);

  void Type(std::string_view bytes);
  // A paste of any size: typed as fast as the program takes it; false when
  // it was not all taken within `limit`.
  bool Paste(std::string_view bytes, std::chrono::milliseconds limit);
  // To the job, as the shell's `kill %1` sends it.
  void Signal(int signal_number);
  // The terminal stops taking output (like one that hangs), then goes on.
  void StopReading();
  void ResumeReading();
  // Once the terminal has stopped reading: waits until its buffer is full,
  // so the program's next write cannot go out; false on timeout.
  bool WaitUntilTerminalFull(std::chrono::milliseconds limit);
  // The terminal window changes size: the kernel tells the job (SIGWINCH).
  void Resize(int columns, int rows);
  // The terminal window is closed: the pty's master side goes away.
  void CloseTerminal();
  // The shell's `fg`: the terminal handed to the job, and the job continued.
  void Continue();

  // Waits until the program has asked the terminal something; false on
  // timeout.
  bool WaitUntilAsked(std::chrono::milliseconds limit);
  // Waits until every answer the terminal was to give has been typed;
  // false on timeout. After the program has ended, answers still due are
  // typed at the shell, as a real terminal would.
  bool WaitUntilAnswered(std::chrono::milliseconds limit);
  // Answers typed so far.
  int answers_given();

  // The next report of the shell, if it comes within `limit`.
  std::optional<JobEvent> WaitForJob(std::chrono::milliseconds limit);
  // Once ended: the status as a shell shows it, 128 + N for signal N.
  int status() const { return status_; }

  // The slave side's settings and the bytes waiting in its input queue,
  // which the shell would read next.
  std::optional<termios> SettingsNow() const;
  int QueuedInputBytes() const;
  // What the program wrote to standard error (read once it has ended).
  std::string ErrorOutput();

 private:
  void Spawn(const PtyLaunch& launch);
  void ReadTerminal();
  void StopReader();
  void ReadWhatIsLeft();
  void Received(std::string_view bytes, std::chrono::steady_clock::time_point arrived_at);
  void Answer(std::string_view answers);
  // Types the answers now due; when the next one is due, if any (on the
  // program's clock).
  std::optional<int64_t> TypeDueAnswers();

  PtyTerminal terminal_;
  int events_fd_ = -1;    // the shell's reports
  int commands_fd_ = -1;  // to the shell: continue the job
  int stderr_fd_ = -1;
  pid_t shell_pid_ = -1;
  pid_t job_pid_ = -1;
  int status_ = -1;
  termios settings_before_{};

  std::mutex mutex_;      // guards everything below
  LinuxConsole console_;  // a libvterm screen, knowing the Linux palette sequences
  std::string output_;
  int marks_written_ = 0;
  int marks_read_ = 0;
  bool reading_ = true;
  std::function<bool(const VtermScreen&)> watched_;  // looked at after each read
  std::optional<std::chrono::steady_clock::time_point> watched_seen_at_;
  bool reader_done_ = false;
  bool answering_;
  DelayedAnswers answers_;
  std::thread reader_;
};

}  // namespace zizivi::testing
