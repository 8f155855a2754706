/*
 * Holds both ends of a pseudo-terminal and acts as the terminal on the master end: Read polls for
 * output, Type writes input and Resize sets the window size. DelayedAnswers is a queue of answers
 * stamped with due times, filled by Give and emptied into a PtyTerminal by TypeDue. The caller
 * passes the time into both, so neither waits for an answer to fall due.
 */
#include "tests/support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace zizivi::testing {

std::vector<std::string> TerminalEnvironment(std::string_view term, std::string_view colorterm) {
  std::vector<std::string> changes = {
      "TERM=" + std::string(term),
      colorterm.empty() ? std::string("COLORTERM") : "COLORTERM=" + std::string(colorterm),
      "TERM_PROGRAM", "STY"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    // TMUX_PANE=%3 becomes the bare name TMUX_PANE, the same form COLORTERM takes above when it is
    // to be unset.
    if (variable.starts_with("TMUX")) changes.emplace_back(variable.substr(0, variable.find('=')));
  }
  return changes;
}

namespace {

winsize Size(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  return size;
}

}  // namespace

PtyTerminal::PtyTerminal(int columns, int rows) {
  winsize size = Size(columns, rows);
  if (openpty(&master_fd_, &slave_fd_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_fd_, F_SETFD, FD_CLOEXEC);
}

PtyTerminal::~PtyTerminal() {
  CloseSlave();
  CloseMaster();
}

void PtyTerminal::CloseSlave() {
  if (slave_fd_ >= 0) close(slave_fd_);
  slave_fd_ = -1;
}

void PtyTerminal::CloseMaster() {
  if (master_fd_ >= 0) close(master_fd_);
  master_fd_ = -1;
}

void PtyTerminal::Resize(int columns, int rows) {
  const winsize size = Size(columns, rows);
  ioctl(master_fd_, TIOCSWINSZ, &size);
}

std::optional<std::size_t> PtyTerminal::Read(std::span<char> into, std::chrono::milliseconds wait) {
  pollfd readable{into.empty() ? -1 : master_fd_, POLLIN, 0};  // -1: only the wait
  // A hang-up also makes poll return 1, so it is the read below that finds the other side closed.
  if (poll(&readable, 1, static_cast<int>(wait.count())) != 1 || into.empty()) return 0;
  const ssize_t got = read(master_fd_, into.data(), into.size());
  if (got < 0 && errno == EINTR) return 0;
  // Linux gives EIO once every slave side is closed.
  if (got <= 0) return std::nullopt;
  return static_cast<std::size_t>(got);
}

void PtyTerminal::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void DelayedAnswers::Give(std::string_view answer, int64_t now_ns) {
  if (most_ >= 0 && given_ >= most_) return;
  ++given_;
  const int64_t at_ns = now_ns + delay_ns_;
  if (split_gap_ns_ < 0) {
    due_.emplace_back(at_ns, answer);
    return;
  }
  // A 7-byte answer is cut into 3 and 4 bytes; with a delay of 50 ms and a gap of 20 ms they fall
  // due 50 and 70 ms after now_ns.
  const std::size_t half = answer.size() / 2;
  due_.emplace_back(at_ns, answer.substr(0, half));
  due_.emplace_back(at_ns + split_gap_ns_, answer.substr(half));
}

std::optional<int64_t> DelayedAnswers::TypeDue(PtyTerminal& terminal, int64_t now_ns) {
  // Only the front is looked at, so answers stay in the order given: a later answer due at 60 ms
  // waits behind an earlier second half due at 70 ms, and their bytes never mix.
  while (!due_.empty() && due_.front().first <= now_ns) {
    terminal.Type(due_.front().second);
    due_.pop_front();
  }
  if (due_.empty()) return std::nullopt;
  return due_.front().first;
}

}  // namespace zizivi::testing
