#include "bench/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>

#include "terminal/monotonic_ns.h"
#include "tests/support/child_process.h"
#include "tests/support/line_rate.h"

namespace zizivi::bench {

namespace {

using testing::ChildLaunch;
using testing::ChildProcess;

constexpr int64_t kNsPerMs = 1'000'000;
// Once its terminal is closed a program is as good as gone.
constexpr std::chrono::milliseconds kExitLimit{60'000};

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The terminal's answers among what the handler returns, held back and
// cut off as the line says; the rest is typed at once.
class AnswerLine {
 public:
  explicit AnswerLine(const PtyLine& line) : line_(line) {}

  void Take(std::string_view typed, int64_t now_ns, int master_fd) {
    std::string at_once;
    while (!typed.empty()) {
      const std::size_t length = AnswerLength(typed);
      if (length == 0) {
        at_once += typed.front();
        typed.remove_prefix(1);
        continue;
      }
      if (line_.answers_most < 0 || given_ < line_.answers_most) {
        ++given_;
        due_.emplace_back(now_ns + line_.answer_delay_ms * kNsPerMs, typed.substr(0, length));
      }
      typed.remove_prefix(length);
    }
    WriteAll(master_fd, at_once);
  }
  // Types what is due; when the next answer is due, if one is waiting.
  std::optional<int64_t> TypeDue(int64_t now_ns, int master_fd) {
    while (!due_.empty() && due_.front().first <= now_ns) {
      WriteAll(master_fd, due_.front().second);
      due_.pop_front();
    }
    if (due_.empty()) return std::nullopt;
    return due_.front().first;
  }

 private:
  // ESC [ ... final byte at the front of `typed`, or 0.
  static std::size_t AnswerLength(std::string_view typed) {
    if (typed.size() < 3 || typed[0] != '\x1b' || typed[1] != '[') return 0;
    for (std::size_t at = 2; at < typed.size(); ++at) {
      if (typed[at] >= 0x40 && typed[at] <= 0x7E) return at + 1;
    }
    return 0;
  }

  const PtyLine& line_;
  std::deque<std::pair<int64_t, std::string>> due_;
  int given_ = 0;
};

// Reads until the child closes its side (EIO on Linux) or the limit passes,
// no faster than the line carries, typing what is due on the way.
bool PumpOutput(int master_fd, const OutputHandler& on_output, int64_t deadline_ns,
                const PtyLine& line) {
  char buffer[65536];
  testing::LineRate rate(line.read_bytes_per_s, MonotonicNs());
  std::optional<int64_t> first_output_ns;
  std::size_t next_typed = 0;
  AnswerLine answers(line);
  for (;;) {
    const int64_t now_ns = MonotonicNs();
    if (now_ns >= deadline_ns) return false;
    int64_t wake_ns = deadline_ns;
    if (const auto answer_due_ns = answers.TypeDue(now_ns, master_fd)) {
      wake_ns = std::min(wake_ns, *answer_due_ns);
    }
    for (; first_output_ns && next_typed < line.typed_at_ms.size(); ++next_typed) {
      const int64_t due_ns = *first_output_ns + line.typed_at_ms[next_typed].first * kNsPerMs;
      if (due_ns > now_ns) {
        wake_ns = std::min(wake_ns, due_ns);
        break;
      }
      WriteAll(master_fd, line.typed_at_ms[next_typed].second);
    }
    std::size_t room = static_cast<std::size_t>(
        std::min<int64_t>(rate.Room(now_ns), static_cast<int64_t>(sizeof buffer)));
    if (room == 0) wake_ns = std::min(wake_ns, rate.RoomAtNs());
    pollfd readable{room > 0 ? master_fd : -1, POLLIN, 0};  // -1: only the wait
    const int wait_ms =
        static_cast<int>(std::max<int64_t>((wake_ns - now_ns + kNsPerMs - 1) / kNsPerMs, 0));
    const int ready = poll(&readable, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || room == 0) continue;
    const ssize_t got = read(master_fd, buffer, room);
    const int64_t arrived_ns = MonotonicNs();
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    if (!first_output_ns) first_output_ns = arrived_ns;
    rate.Took(got);
    const std::string reply =
        on_output(std::string_view(buffer, static_cast<std::size_t>(got)), arrived_ns);
    answers.Take(reply, arrived_ns, master_fd);
  }
}

}  // namespace

PtyRunResult RunInPty(const std::vector<std::string>& argv, const OutputHandler& on_output,
                      int64_t limit_ms, const PtyLine& line) {
  PtyRunResult result;
  winsize size{line.rows, line.columns, 0, 0};
  int master_fd = -1;
  int slave_fd = -1;
  if (openpty(&master_fd, &slave_fd, nullptr, nullptr, &size) != 0) return result;
  fcntl(master_fd, F_SETFD, FD_CLOEXEC);
  fcntl(slave_fd, F_SETFD, FD_CLOEXEC);
  result.started_ns = MonotonicNs();
  ChildProcess child(
      ChildLaunch{.argv = argv,
                  .environment_changes = {"TERM=xterm-256color", "COLORTERM=truecolor"},
                  .terminal_fd = slave_fd});
  // Only the child holds the terminal now, so its end is seen as the end
  // of the output.
  close(slave_fd);
  if (child.started()) {
    const bool finished =
        PumpOutput(master_fd, on_output, result.started_ns + limit_ms * kNsPerMs, line);
    if (!finished) {
      result.timed_out = true;
      child.Signal(SIGKILL);
    }
    if (!child.Wait(kExitLimit)) {
      result.timed_out = true;
      child.Signal(SIGKILL);
      child.Wait(kExitLimit);
    }
    result.exit_status = child.wait_status();
    result.usage = child.usage();
  }
  result.exited_ns = MonotonicNs();
  close(master_fd);
  return result;
}

}  // namespace zizivi::bench
