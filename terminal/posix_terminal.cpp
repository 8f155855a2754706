#include "terminal/posix_terminal.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "posix/poll_with_mask.h"
#include "terminal/monotonic_ns.h"
#include "terminal/terminal_signals.h"

namespace zizivi {

namespace {

timespec ToTimespec(int64_t ns) {
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

PosixTerminal::PosixTerminal(TtyState& tty) : tty_(tty) {}

int64_t PosixTerminal::NowNs() {
  return MonotonicNs();
}

bool PosixTerminal::WaitUntilNs(int64_t deadline_ns, bool until_writable) {
  const int64_t wait_ns = deadline_ns - MonotonicNs();
  if (wait_ns <= 0) return true;
  ArmDeadlineTimer(deadline_ns);
  const timespec timeout = ToTimespec(wait_ns);
  const int output_fd = until_writable && !gone_ ? tty_.nonblocking_output_fd() : -1;
  pollfd watched[4] = {{terminal_signals::WakeFd(), POLLIN, 0},
                       {gone_ ? -1 : tty_.input_fd(), POLLIN, 0},
                       {deadline_timer_.fd(), POLLIN, 0},
                       {output_fd, POLLOUT, 0}};
  const int ready = posix::PollWithMask(watched, 4, &timeout, nullptr);
  if (ready == 0) return false;
  if (ready < 0) return true;  // a signal: a resume may have left keys waiting
  if (watched[0].revents & POLLIN) terminal_signals::DrainWake();
  if (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) Gone();
  return (watched[1].revents & POLLIN) != 0;
}

std::optional<std::size_t> PosixTerminal::Read(std::span<char> into) {
  while (!gone_) {
    const ssize_t got = read(tty_.input_fd(), into.data(), into.size());
    if (got >= 0) return static_cast<std::size_t>(got);  // 0: nothing typed (VMIN is 0)
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    Gone();
  }
  return std::nullopt;
}

// One write() a frame, never cut by a signal handler's restore bytes, except
// when the terminal stops taking output and a terminating signal comes:
// then ending matters more (the restore bytes begin with ESC, which ends any
// escape sequence the frame was cut in).
bool PosixTerminal::Write(std::string_view bytes) {
  terminal_signals::TerminalWriteGuard guard;
  const int fd =
      tty_.nonblocking_output_fd() >= 0 ? tty_.nonblocking_output_fd() : tty_.output_fd();
  std::size_t sent = 0;
  while (!gone_ && sent < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      terminal_signals::WaitUntilWritable(fd);
      continue;
    }
    if (written <= 0) {
      Gone();
      break;
    }
    sent += static_cast<std::size_t>(written);
  }
  return !gone_;
}

std::optional<std::size_t> PosixTerminal::WriteSome(std::string_view bytes) {
  const int fd = tty_.nonblocking_output_fd();
  if (fd < 0) return Write(bytes) ? std::optional(bytes.size()) : std::nullopt;
  terminal_signals::TerminalWriteGuard guard;
  while (!gone_) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written >= 0) return static_cast<std::size_t>(written);
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    Gone();
  }
  return std::nullopt;
}

void PosixTerminal::SetRestoreBytes(std::string_view bytes) {
  terminal_signals::SetRestoreBytes(bytes);
}

void PosixTerminal::SetAnswersOwed(const AnswersOwed& owed) {
  terminal_signals::SetAnswersOwed(owed.count, owed.wait_ns, owed.cursor_reports);
}

bool PosixTerminal::TakeBreak() {
  return terminal_signals::TakeBreak();
}

bool PosixTerminal::TakeResized() {
  return terminal_signals::TakeResized();
}

std::optional<int64_t> PosixTerminal::TakeResumed() {
  return terminal_signals::TakeResumed();
}

// The terminal hung up. A SIGHUP normally follows and ends the show, but not
// when the shell ignores it; then no key could ever end the logo and the
// program would wait for ever, unseen. So it ends here as on a hang-up
// (the signal is blocked while a frame is written, and acts once it is out).
void PosixTerminal::Gone() {
  if (gone_) return;
  gone_ = true;
  raise(SIGHUP);
}

// The kernel lets a poll's timeout end late by a thousandth of the wait
// (5.5 ms on the title's hold); a timer on the absolute deadline keeps to its
// slack. The poll's own timeout stays as the fallback. An expiry not yet read
// would wake the next wait at once, so it is cleared by arming again for a
// new deadline.
void PosixTerminal::ArmDeadlineTimer(int64_t deadline_ns) {
  // A wait that ended early (an answer, a key) is taken up again for the
  // same deadline: the timer still runs for it.
  if (deadline_ns == armed_deadline_ns_) return;
  armed_deadline_ns_ = deadline_ns;
  deadline_timer_.Arm(deadline_ns);
}

}  // namespace zizivi
