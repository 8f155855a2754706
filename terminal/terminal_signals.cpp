#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "posix/ending_signals.h"
#include "posix/poll_with_mask.h"
#include "screen/outcome.h"
#include "terminal/key_parser.h"
#include "terminal/monotonic_ns.h"

namespace zizivi::terminal_signals {

namespace {

// The signals the show looks at between frames; every other signal that
// would end the program puts the terminal back first.
constexpr std::array kNotingSignals = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP};
constexpr std::size_t kMostHandledSignals = 128;
constexpr std::size_t kRestoreBytesMax = 128;

// Everything the handlers touch. Written by the program only with the
// handlers' signals blocked.
struct HandlerState {
  RestoreTarget target;
  char restore_bytes[kRestoreBytesMax] = {};
  std::size_t restore_length = 0;
  int wake_read_fd = -1;
  int wake_write_fd = -1;
  std::atomic<int> break_pressed{0};
  std::atomic<int> breaks_seen{0};  // never taken back: a second one ends at once
  std::atomic<int> resized{0};
  std::atomic<int> resumed{0};
  std::atomic<int64_t> stopped_at_ns{0};
  std::atomic<int> answers_owed{0};  // -1: some, how many not known
  std::atomic<int> cursor_reports_owed{0};
  std::atomic<int64_t> answers_wait_ns{0};
  KeyParser answer_reader;  // only ever used by DrainAnswers
  std::array<int, kMostHandledSignals> signals{};
  std::array<struct sigaction, kMostHandledSignals> previous{};
  std::size_t handled_count = 0;
  bool installed = false;
};
HandlerState state;

alignas(16) char alternate_stack[64 * 1024];

void Wake() {
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = write(state.wake_write_fd, &byte, 1);
}

// A terminal that takes no output (stalled, or scrolled back and paused)
// gets this long to take the restore bytes; then the program ends anyway.
constexpr int64_t kRestoreWaitNs = 2'000'000'000;

// Async-signal-safe. Writes through the description that never blocks and
// waits for room only until `give_up_ns`; with no such description, a
// plain blocking write.
bool WriteWithin(std::string_view bytes, int64_t give_up_ns);

void WriteRestoreBytes(int64_t give_up_ns) {
  WriteWithin({state.restore_bytes, state.restore_length}, give_up_ns);
}

// Async-signal-safe. On a hang-up the terminal may be gone: nothing may
// wait to write (reading what it owes ends as soon as it is gone). The
// settings are put back at once rather than after the output has drained
// (TCSAFLUSH), which a stalled terminal would never let happen; the keys
// typed during the show are thrown away all the same.
void RestoreTerminal(bool hung_up) {
  WriteRestoreBytes(hung_up ? 0 : MonotonicNs() + kRestoreWaitNs);
  DrainAnswers(kRestoreWaitNs);
  tcsetattr(state.target.tty_fd, TCSANOW, &state.target.saved);
  tcflush(state.target.tty_fd, TCIFLUSH);
}

// Async-signal-safe: all of `bytes`, or false once `give_up_ns` has passed.
bool WriteWithin(std::string_view bytes, int64_t give_up_ns) {
  const int fd = state.target.nonblocking_output_fd >= 0 ? state.target.nonblocking_output_fd
                                                         : state.target.output_fd;
  while (fd >= 0 && !bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      const int64_t left_ms = (give_up_ns - MonotonicNs()) / 1'000'000;
      pollfd room{fd, POLLOUT, 0};
      if (left_ms <= 0 || poll(&room, 1, static_cast<int>(left_ms)) <= 0) return false;
      continue;
    }
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return fd >= 0;
}

void InstallHandler(int signal_number, void (*handler)(int), int flags);

void OnTerminatingSignal(int signal_number) {
  RestoreTerminal(signal_number == SIGHUP);
  posix::EndBySignal(signal_number);
}

// A second Ctrl-C before the show has acted on the first: the user wants out
// now, whatever the show is waiting for (a long hold, a terminal that takes
// no output). Ends as Ctrl-Break does, with "^C" below the show.
constexpr int64_t kSecondBreakWaitNs = 100'000'000;

[[noreturn]] void EndAtSecondBreak() {
  WriteRestoreBytes(MonotonicNs() + kSecondBreakWaitNs);
  DrainAnswers(kSecondBreakWaitNs);
  static constexpr char kCaretC[] = "^C\r\n";
  const int fd = state.target.nonblocking_output_fd >= 0 ? state.target.nonblocking_output_fd
                                                         : state.target.output_fd;
  [[maybe_unused]] ssize_t ignored = write(fd, kCaretC, sizeof kCaretC - 1);
  tcsetattr(state.target.tty_fd, TCSANOW, &state.target.saved);
  tcflush(state.target.tty_fd, TCIFLUSH);
  _exit(exit_code::kBreak);
}

void OnStop(int signal_number);

void OnNotingSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGINT) {
    if (state.breaks_seen.fetch_add(1) > 0) EndAtSecondBreak();
    state.break_pressed = 1;
  }
  if (signal_number == SIGWINCH) state.resized = 1;
  if (signal_number == SIGCONT) state.resumed = 1;
  Wake();
  errno = saved_errno;
}

// Ctrl-Z: the terminal as it was while stopped; back in the show's state on
// resume (the show repaints when it sees `resumed`).
void OnStop(int signal_number) {
  const int saved_errno = errno;
  state.stopped_at_ns.store(MonotonicNs());
  RestoreTerminal(false);
  posix::EndBySignal(signal_number);  // stops here, unless the process group is orphaned
  InstallHandler(SIGTSTP, &OnStop, SA_RESTART);
  state.resumed = 1;
  Wake();
  errno = saved_errno;
}

void InstallHandler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);  // no handler interrupts another
  sigaction(signal_number, &action, nullptr);
}

bool IsNoting(int signal_number) {
  for (int s : kNotingSignals) {
    if (s == signal_number) return true;
  }
  return false;
}

// The signals whose handlers write to the terminal and that can wait until
// a frame is out: all but the program's own faults, which cannot wait.
sigset_t WritingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : posix::EndingSignals()) {
    if (!posix::IsFault(s)) sigaddset(&set, s);
  }
  for (int s : kNotingSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

bool Install(const RestoreTarget& target) {
  int wake[2];
  if (pipe(wake) != 0) return false;
  for (int fd : wake) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, O_NONBLOCK);
  }
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  if (sigaltstack(&stack, nullptr) != 0) {
    close(wake[0]);
    close(wake[1]);
    return false;
  }
  state.target = target;
  state.wake_read_fd = wake[0];
  state.wake_write_fd = wake[1];
  state.handled_count = 0;
  auto install = [](int signal_number, void (*handler)(int), int flags) {
    std::size_t& slot = state.handled_count;
    if (slot == state.signals.size()) return;
    state.signals[slot] = signal_number;
    sigaction(signal_number, nullptr, &state.previous[slot++]);
    InstallHandler(signal_number, handler, flags);
  };
  // The alternate stack lets a handler run even when the stack overflowed.
  for (int s : posix::EndingSignals()) {
    if (!IsNoting(s)) install(s, &OnTerminatingSignal, SA_ONSTACK);
  }
  for (int s : kNotingSignals) install(s, s == SIGTSTP ? &OnStop : &OnNotingSignal, SA_RESTART);
  state.breaks_seen = 0;
  state.installed = true;
  return true;
}

void Uninstall() {
  if (!state.installed) return;
  for (std::size_t slot = 0; slot < state.handled_count; ++slot) {
    sigaction(state.signals[slot], &state.previous[slot], nullptr);
  }
  stack_t no_stack{};
  no_stack.ss_flags = SS_DISABLE;
  sigaltstack(&no_stack, nullptr);
  close(state.wake_read_fd);
  close(state.wake_write_fd);
  state.wake_read_fd = state.wake_write_fd = -1;
  state.installed = false;
}

void SetRestoreBytes(std::string_view bytes) {
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  state.restore_length = std::min(bytes.size(), kRestoreBytesMax);
  std::memcpy(state.restore_bytes, bytes.data(), state.restore_length);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void SetAnswersOwed(int count, int64_t wait_ns, int cursor_reports) {
  state.answers_wait_ns = wait_ns;
  state.answers_owed = count;
  state.cursor_reports_owed = cursor_reports;
}

void DrainAnswers(int64_t most_wait_ns) {
  static constexpr std::string_view kCursorQuery = "\x1b[6n";
  const int owed = state.answers_owed.exchange(0);
  // A cursor report still owed comes before the one asked here, if any.
  const int cursor_reports = state.cursor_reports_owed.exchange(0) + (owed < 0 ? 1 : 0);
  const int fd = state.target.tty_fd;
  if ((owed == 0 && cursor_reports == 0) || fd < 0) return;
  const int64_t until_ns = MonotonicNs() + std::min(state.answers_wait_ns.load(), most_wait_ns);
  KeyParser& reader = state.answer_reader;
  reader = KeyParser();
  if (owed > 0) reader.ledger().Ask(AnswerKind::kDeviceAttributes, owed);
  if (cursor_reports > 0) reader.ledger().Ask(AnswerKind::kCursorReport, cursor_reports);
  if (owed < 0 && !WriteWithin(kCursorQuery, until_ns)) return;
  char bytes[512];
  while (reader.ledger().Owed(AnswerKind::kDeviceAttributes) > 0 ||
         reader.ledger().Owed(AnswerKind::kCursorReport) > 0) {
    const int64_t left_ns = until_ns - MonotonicNs();
    if (left_ns <= 0) return;
    pollfd input{fd, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>((left_ns + 999'999) / 1'000'000));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (input.revents & POLLIN) == 0) return;  // the time is up, or it is gone
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return;
    reader.Feed({bytes, static_cast<std::size_t>(got)}, 0);
  }
}

int WakeFd() {
  return state.wake_read_fd;
}

void DrainWake() {
  char bytes[64];
  while (read(state.wake_read_fd, bytes, sizeof bytes) > 0) {
  }
}

bool TakeBreak() {
  return state.break_pressed.exchange(0) != 0;
}

bool TakeResized() {
  return state.resized.exchange(0) != 0;
}

std::optional<int64_t> TakeResumed() {
  if (state.resumed.exchange(0) == 0) return std::nullopt;
  return state.stopped_at_ns.exchange(0);
}

void WaitUntilWritable(int fd) {
  sigset_t waiting;
  sigprocmask(SIG_BLOCK, nullptr, &waiting);
  for (int s : posix::EndingSignals()) sigdelset(&waiting, s);
  pollfd room{fd, POLLOUT, 0};
  posix::PollWithMask(&room, 1, nullptr, &waiting);
}

TerminalWriteGuard::TerminalWriteGuard() {
  const sigset_t writing = WritingSignals();
  sigprocmask(SIG_BLOCK, &writing, &previous_);
}

TerminalWriteGuard::~TerminalWriteGuard() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace zizivi::terminal_signals
