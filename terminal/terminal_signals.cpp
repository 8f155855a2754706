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

#include "screen/signal_exit.h"
#include "terminal/monotonic_clock.h"

namespace zizivi::terminal_signals {

namespace {

// Every signal whose default is to end the program, the unexpected ones
// (a stray kill -USR1, an alarm, a CPU or file size limit) included: any of
// them would otherwise leave the terminal without echo and the cursor hidden.
constexpr std::array kTerminatingSignals = {
    SIGTERM, SIGHUP,  SIGQUIT,                      // asked to end
    SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,  // nobody expects
    SIGXCPU, SIGXFSZ,                               // limits reached
};
constexpr std::array kCrashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr std::array kNotingSignals = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP};
constexpr std::size_t kHandledSignalCount =
    kTerminatingSignals.size() + kCrashSignals.size() + kNotingSignals.size();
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
  std::atomic<int> resized{0};
  std::atomic<int> resumed{0};
  std::atomic<int64_t> stopped_at_ns{0};
  std::array<int, kHandledSignalCount> signals{};
  std::array<struct sigaction, kHandledSignalCount> previous{};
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
void WriteRestoreBytes(int64_t give_up_ns) {
  const char* bytes = state.restore_bytes;
  std::size_t length = state.restore_length;
  const int fd = state.target.nonblocking_output_fd >= 0 ? state.target.nonblocking_output_fd
                                                         : state.target.output_fd;
  while (fd >= 0 && length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      const int64_t left_ms = (give_up_ns - MonotonicNs()) / 1'000'000;
      pollfd room{fd, POLLOUT, 0};
      if (left_ms <= 0 || poll(&room, 1, static_cast<int>(left_ms)) <= 0) return;
      continue;
    }
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe. On a hang-up the terminal may be gone: nothing may
// wait. The settings are put back at once rather than after the output has
// drained (TCSAFLUSH), which a stalled terminal would never let happen; the
// keys typed during the show are thrown away all the same.
void RestoreTerminal(bool hung_up) {
  WriteRestoreBytes(hung_up ? 0 : MonotonicNs() + kRestoreWaitNs);
  tcsetattr(state.target.tty_fd, TCSANOW, &state.target.saved);
  tcflush(state.target.tty_fd, TCIFLUSH);
}

void InstallHandler(int signal_number, void (*handler)(int), int flags);

void OnTerminatingSignal(int signal_number) {
  RestoreTerminal(signal_number == SIGHUP);
  EndBySignal(signal_number);
}

void OnCrashSignal(int signal_number) {
  RestoreTerminal(false);
  EndBySignal(signal_number);
}

void OnStop(int signal_number);

void OnNotingSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGINT) state.break_pressed = 1;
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
  EndBySignal(signal_number);  // stops here, unless the process group is orphaned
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

sigset_t WritingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kTerminatingSignals) sigaddset(&set, s);
  for (int s : kNotingSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

bool Install(const RestoreTarget& target) {
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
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
  std::size_t slot = 0;
  auto install = [&slot](int signal_number, void (*handler)(int), int flags) {
    state.signals[slot] = signal_number;
    sigaction(signal_number, nullptr, &state.previous[slot++]);
    InstallHandler(signal_number, handler, flags);
  };
  for (int s : kTerminatingSignals) install(s, &OnTerminatingSignal, 0);
  for (int s : kCrashSignals) install(s, &OnCrashSignal, SA_ONSTACK);
  for (int s : kNotingSignals) install(s, s == SIGTSTP ? &OnStop : &OnNotingSignal, SA_RESTART);
  state.installed = true;
  return true;
}

void Uninstall() {
  if (!state.installed) return;
  for (std::size_t slot = 0; slot < kHandledSignalCount; ++slot) {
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
  for (int s : kTerminatingSignals) sigdelset(&waiting, s);
  pollfd room{fd, POLLOUT, 0};
  ppoll(&room, 1, nullptr, &waiting);
}

TerminalWriteGuard::TerminalWriteGuard() {
  const sigset_t writing = WritingSignals();
  sigprocmask(SIG_BLOCK, &writing, &previous_);
}

TerminalWriteGuard::~TerminalWriteGuard() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace zizivi::terminal_signals
