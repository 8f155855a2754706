/*
 * Checks that standard output is a terminal, finds descriptors for reading its keys and for
 * writing without blocking, and saves its termios before anything changes them. Open hands over a
 * complete object or nothing; EnterShowMode builds the show's settings from the saved copy, and
 * Restore writes that copy back. The destructor closes descriptors but leaves the termios alone,
 * so Restore has to be called before it runs.
 */
#include "terminal/tty_state.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zizivi {

namespace {

bool SameTerminal(int a, int b) {
  struct stat first = {};
  struct stat second = {};
  // st_rdev is the number of the device itself, so two descriptors opened separately on one
  // terminal still match.
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

// A descriptor opened for writing only cannot give keys, however much it is
// the terminal.
bool Readable(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

}  // namespace

std::optional<TtyState> TtyState::Open(std::string& error) {
  if (!isatty(STDOUT_FILENO)) {
    error = "standard output is not a terminal (try --window or --record FILE)";
    return std::nullopt;
  }
  TtyState tty;
  tty.output_fd_ = STDOUT_FILENO;
  const char* name = ttyname(STDOUT_FILENO);
  if (isatty(STDIN_FILENO) && SameTerminal(STDIN_FILENO, STDOUT_FILENO) && Readable(STDIN_FILENO)) {
    tty.input_fd_ = STDIN_FILENO;
  } else if (name != nullptr) {
    tty.input_fd_ = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    tty.owns_input_fd_ = tty.input_fd_ >= 0;
  }
  if (tty.input_fd_ < 0) {
    error = "cannot read keys from the terminal on standard output";
    return std::nullopt;
  }
  if (name != nullptr) {
    // O_NONBLOCK belongs to the open file description, which standard output may share with the
    // shell, so the terminal is opened anew instead of setting the flag there.
    tty.nonblocking_output_fd_ = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    // Frames go through it: it must be the very terminal on standard output.
    if (tty.nonblocking_output_fd_ >= 0 &&
        !SameTerminal(tty.nonblocking_output_fd_, STDOUT_FILENO)) {
      close(tty.nonblocking_output_fd_);
      tty.nonblocking_output_fd_ = -1;
    }
  }
  if (tcgetattr(tty.input_fd_, &tty.saved_) != 0) {
    error = "cannot read the terminal's settings";
    return std::nullopt;
  }
  return tty;
}

TtyState::TtyState(TtyState&& other) noexcept
    : input_fd_(other.input_fd_),
      output_fd_(other.output_fd_),
      nonblocking_output_fd_(other.nonblocking_output_fd_),
      owns_input_fd_(other.owns_input_fd_),
      saved_(other.saved_) {
  // Without these two lines the moved-from object's destructor would close descriptors the new
  // object still uses.
  other.owns_input_fd_ = false;
  other.nonblocking_output_fd_ = -1;
}

TtyState::~TtyState() {
  if (owns_input_fd_) close(input_fd_);
  if (nonblocking_output_fd_ >= 0) close(nonblocking_output_fd_);
}

std::optional<TerminalSize> TtyState::Size() const {
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

bool TtyState::EnterShowMode() {
  termios show = saved_;
  show.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // With VMIN and VTIME both 0, a read with no key waiting returns 0 bytes at once.
  show.c_cc[VMIN] = 0;
  show.c_cc[VTIME] = 0;
  return tcsetattr(input_fd_, TCSANOW, &show) == 0;
}

void TtyState::Restore() {
  tcsetattr(input_fd_, TCSAFLUSH, &saved_);
}

}  // namespace zizivi
