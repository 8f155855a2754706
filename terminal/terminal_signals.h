#pragma once
// Signals while the show owns the terminal. Every way out puts the terminal
// back: the handlers restore it with async-signal-safe calls only, then let
// the signal do what it would have done; that holds for every signal whose
// default is to end the program. Ctrl-C is Ctrl-Break, and a second Ctrl-C
// before the show has acted on the first ends it at once; resizes and
// resumes are noted for the show to repaint. Its state is process-wide,
// because signal handlers need it; the recorder's removal_on_signal is the
// other such place for the same reason, and the Xlib and browser callbacks
// of window/ and web/ keep theirs in their own files.

#include <signal.h>
#include <termios.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace zizivi::terminal_signals {

struct RestoreTarget {
  int tty_fd = -1;                 // termios are restored on this
  int output_fd = -1;              // restore bytes are written here
  int nonblocking_output_fd = -1;  // and here on a hang-up, or not at all when -1
  termios saved{};
};

// Installs the handlers. Returns false (and installs nothing) when the
// self-pipe or the alternate signal stack cannot be made.
bool Install(const RestoreTarget& target);
// Puts the previous handlers back.
void Uninstall();

// The bytes a handler writes before restoring termios: colours reset,
// cursor shown and placed, line wrap on. Copied with signals blocked.
void SetRestoreBytes(std::string_view bytes);

// The answers the terminal still owes (see AnswersOwed): every way out,
// a stop too, reads them first, so none is left typed at the shell.
void SetAnswersOwed(int count, int64_t wait_ns, int cursor_reports = 0);
// Async-signal-safe. Reads and drops the answers owed, waiting at most the
// time they were given and at most `most_wait_ns`; when how many is not
// known, asks for the cursor position and waits for that answer, which
// comes after every other. Nothing is owed afterwards.
void DrainAnswers(int64_t most_wait_ns);

// Readable whenever a signal has arrived that the show should look at.
int WakeFd();
void DrainWake();

// Each true once per event since the last call.
bool TakeBreak();
bool TakeResized();
// A resume after a stop; gives the monotonic time in ns when the stop began
// when this program stopped itself (Ctrl-Z), 0 when it was stopped from
// outside.
std::optional<int64_t> TakeResumed();

// Waits until `fd` takes output again. Meanwhile the signals that end the
// program (SIGTERM, SIGHUP, SIGQUIT and the like, and Ctrl-C) get through
// even inside a TerminalWriteGuard, so a terminal that stops reading cannot
// keep the program from ending.
void WaitUntilWritable(int fd);

// Blocks the signals whose handlers write to the terminal, for as long as it
// lives, so a frame is never cut by restore bytes.
class TerminalWriteGuard {
 public:
  TerminalWriteGuard();
  ~TerminalWriteGuard();
  TerminalWriteGuard(const TerminalWriteGuard&) = delete;
  TerminalWriteGuard& operator=(const TerminalWriteGuard&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace zizivi::terminal_signals
