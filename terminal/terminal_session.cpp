#include "terminal/terminal_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "terminal/monotonic_clock.h"
#include "terminal/terminal_signals.h"

namespace zizivi {

namespace {

// Delays end within this of their deadline; the kernel's default allows 50 us.
constexpr unsigned long kTimerSlackNs = 10'000;
constexpr int64_t kNsPerMs = 1'000'000;

int64_t MonotonicMs() {
  return MonotonicNs() / kNsPerMs;
}

// Where the cursor is left when a signal ends the show: below the show when
// the terminal has room, else on its last row. A signal may cut a frame
// that began synchronized output, and then ends it too.
std::string SignalRestoreBytes(TerminalSize size, ColourMode mode, bool synchronized_output_open) {
  TerminalFrame frame;
  frame.cursor = {1, std::min(size.rows, kRows + 1)};
  return EncodeSessionEnd(frame, mode, synchronized_output_open);
}

}  // namespace

TerminalSession::TerminalSession(const TtyState& tty, ColourMode colour_mode, TerminalSize size)
    : tty_(tty),
      deadline_timer_fd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)),
      encoder_({colour_mode}),
      size_(size) {
  Resize(size);
  prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
}

TerminalSession::~TerminalSession() {
  if (deadline_timer_fd_ >= 0) close(deadline_timer_fd_);
}

void TerminalSession::Start() {
  Send(EncodeSessionStart(size_.rows));
  show_start_ns_ = MonotonicNs();
}

void TerminalSession::End() {
  const TerminalFrame* last = encoder_.last_sent();
  Send(EncodeSessionEnd(last ? *last : TerminalFrame{}, encoder_.options().colour_mode,
                        synchronized_output_open_));
}

ShowTimeMs TerminalSession::NowMs() {
  latest_now_ms_ = std::max(latest_now_ms_, (MonotonicNs() - show_start_ns_) / kNsPerMs);
  return latest_now_ms_;
}

void TerminalSession::WaitUntil(ShowTimeMs deadline_ms) {
  HandleSignals();
  waiting_until_ms_ = deadline_ms;
  const int64_t deadline_ns = show_start_ns_ + deadline_ms * kNsPerMs;
  const int64_t wait_ns = deadline_ns - MonotonicNs();
  if (wait_ns <= 0) return;
  ArmDeadlineTimer(deadline_ns);
  const timespec timeout{static_cast<time_t>(wait_ns / 1'000'000'000),
                         static_cast<long>(wait_ns % 1'000'000'000)};
  pollfd watched[3] = {{terminal_signals::WakeFd(), POLLIN, 0},
                       {input_open_ ? tty_.input_fd() : -1, POLLIN, 0},
                       {deadline_timer_fd_, POLLIN, 0}};
  if (ppoll(watched, 3, &timeout, nullptr) <= 0) return;
  if (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) TerminalGone();
  if (watched[1].revents & POLLIN) ReadKeys();
  if (watched[0].revents & POLLIN) HandleSignals();
}

std::optional<Key> TerminalSession::TakeKey() {
  ReadKeys();
  HandleSignals();
  return keys_.TakeKey(MonotonicMs());
}

bool TerminalSession::TakeBreak() {
  if (!terminal_signals::TakeBreak()) return false;
  // The tty discards output still queued when Ctrl-C is typed, so the
  // terminal may hold a cut frame: the next one is sent whole, and the
  // synchronized output the cut one began is ended on the way out.
  encoder_.Invalidate();
  if (last_frame_synchronized_) synchronized_output_open_ = true;
  return true;
}

void TerminalSession::Present(const TextScreen& screen, ShowTimeMs) {
  HandleSignals();
  SendFrame(encoder_.Encode(screen));
}

void TerminalSession::HandleSignals() {
  terminal_signals::DrainWake();
  if (const auto stopped_at_ns = terminal_signals::TakeResumed()) {
    tty_.EnterShowMode();
    Rebase(*stopped_at_ns != 0 ? stopped_at_ns : std::nullopt);
    terminal_signals::TakeResized();  // the repaint below covers it
    if (const auto size = tty_.Size()) Resize(*size);
    Repaint();
  } else if (terminal_signals::TakeResized()) {
    if (const auto size = tty_.Size()) Resize(*size);
    Repaint();
  }
}

void TerminalSession::ReadKeys() {
  char bytes[256];
  while (input_open_) {
    const ssize_t got = read(tty_.input_fd(), bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) TerminalGone();
    if (got <= 0) return;
    keys_.Feed({bytes, static_cast<std::size_t>(got)}, MonotonicMs());
  }
}

void TerminalSession::Resize(TerminalSize size) {
  size_ = size;
  encoder_.SetVisibleArea(std::min(size.columns, kColumns), std::min(size.rows, kRows));
  terminal_signals::SetRestoreBytes(RestoreBytes(synchronized_output_open_));
}

std::string TerminalSession::RestoreBytes(bool synchronized_output_open) const {
  return SignalRestoreBytes(size_, encoder_.options().colour_mode, synchronized_output_open);
}

void TerminalSession::Repaint() {
  if (!encoder_.last_sent()) return;
  SendFrame(EncodeEraseBeyondScreen(size_.columns, size_.rows) + encoder_.RepaintAll());
}

// Show time does not pass while the program is stopped: it goes on from
// where it stopped (or, when stopped from outside, from the end of the wait
// in progress), never backwards.
void TerminalSession::Rebase(std::optional<int64_t> stopped_at_ns) {
  const int64_t now_ns = MonotonicNs();
  int64_t resume_show_ns = 0;
  if (stopped_at_ns) {
    resume_show_ns = *stopped_at_ns - show_start_ns_;
  } else {
    resume_show_ns = std::max(latest_now_ms_, waiting_until_ms_) * kNsPerMs;
  }
  resume_show_ns = std::max(resume_show_ns, latest_now_ms_ * kNsPerMs);
  if (now_ns - show_start_ns_ > resume_show_ns) show_start_ns_ = now_ns - resume_show_ns;
}

// The terminal hung up. A SIGHUP normally follows and ends the show, but not
// when the shell ignores it; then no key could ever end the logo and the
// program would wait for ever, unseen. So it ends here as on a hang-up
// (the signal is blocked while a frame is written, and acts once it is out).
void TerminalSession::TerminalGone() {
  input_open_ = false;
  output_open_ = false;
  raise(SIGHUP);
}

// The kernel lets a ppoll timeout end late by a thousandth of the wait
// (5.5 ms on the title's hold), beyond the timer slack set above; a timer on
// the absolute deadline keeps to the slack. ppoll's own timeout stays as the
// fallback. An expiry not yet read would wake the next wait at once, so it is
// cleared by arming again.
void TerminalSession::ArmDeadlineTimer(int64_t deadline_ns) {
  if (deadline_timer_fd_ < 0) return;
  uint64_t expiries = 0;
  while (read(deadline_timer_fd_, &expiries, sizeof expiries) > 0) {
  }
  itimerspec at{};
  at.it_value = {static_cast<time_t>(deadline_ns / 1'000'000'000),
                 static_cast<long>(deadline_ns % 1'000'000'000)};
  timerfd_settime(deadline_timer_fd_, TFD_TIMER_ABSTIME, &at, nullptr);
}

// While a frame that begins synchronized output is written, a signal's
// restore bytes end it; once the frame (with its own end) is out, they don't.
void TerminalSession::SendFrame(const std::string& bytes) {
  last_frame_synchronized_ = HoldsSynchronizedOutput(bytes);
  if (!last_frame_synchronized_) {
    Send(bytes);
    return;
  }
  terminal_signals::SetRestoreBytes(RestoreBytes(true));
  Send(bytes);
  terminal_signals::SetRestoreBytes(RestoreBytes(false));
  synchronized_output_open_ = false;
}

// One write() a frame, never cut by a signal handler's restore bytes, except
// when the terminal stops taking output and a terminating signal comes:
// then ending matters more (the restore bytes begin with ESC, which ends any
// escape sequence the frame was cut in).
void TerminalSession::Send(const std::string& bytes) {
  terminal_signals::TerminalWriteGuard guard;
  const int fd =
      tty_.nonblocking_output_fd() >= 0 ? tty_.nonblocking_output_fd() : tty_.output_fd();
  std::size_t sent = 0;
  while (output_open_ && sent < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      terminal_signals::WaitUntilWritable(fd);
      continue;
    }
    if (written <= 0) {
      TerminalGone();
      return;
    }
    sent += static_cast<std::size_t>(written);
  }
}

}  // namespace zizivi
