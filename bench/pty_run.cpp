#include "bench/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "terminal/monotonic_ns.h"
#include "tests/support/child_process.h"

namespace zizivi::bench {

namespace {

using testing::ChildLaunch;
using testing::ChildProcess;

constexpr unsigned short kColumns = 80;
constexpr unsigned short kRows = 25;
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

// Reads until the child closes its side (EIO on Linux) or the limit passes,
// no faster than the line carries, typing what is due on the way.
bool PumpOutput(int master_fd, const OutputHandler& on_output, int64_t deadline_ns,
                const PtyLine& line) {
  // A slow line carries its rate in slices of this many a second, and
  // saves up no more than one slice while there is nothing to carry.
  constexpr int64_t kSlicesPerSecond = 200;
  const int64_t slice = std::max<int64_t>(line.read_bytes_per_s / kSlicesPerSecond, 1);
  char buffer[65536];
  int64_t allowance = slice;
  int64_t allowance_at_ns = MonotonicNs();
  std::optional<int64_t> first_output_ns;
  std::size_t next_typed = 0;
  for (;;) {
    const int64_t now_ns = MonotonicNs();
    if (now_ns >= deadline_ns) return false;
    int64_t wake_ns = deadline_ns;
    for (; first_output_ns && next_typed < line.typed_at_ms.size(); ++next_typed) {
      const int64_t due_ns = *first_output_ns + line.typed_at_ms[next_typed].first * kNsPerMs;
      if (due_ns > now_ns) {
        wake_ns = std::min(wake_ns, due_ns);
        break;
      }
      WriteAll(master_fd, line.typed_at_ms[next_typed].second);
    }
    std::size_t room = sizeof buffer;
    if (line.read_bytes_per_s > 0) {
      allowance = std::min(
          allowance + line.read_bytes_per_s * (now_ns - allowance_at_ns) / 1'000'000'000, slice);
      allowance_at_ns = now_ns;
      if (allowance < slice) {
        wake_ns =
            std::min(wake_ns, now_ns + (slice - allowance) * 1'000'000'000 / line.read_bytes_per_s);
        room = 0;
      } else {
        room = static_cast<std::size_t>(std::min<int64_t>(allowance, sizeof buffer));
      }
    }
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
    allowance -= got;
    const std::string reply =
        on_output(std::string_view(buffer, static_cast<std::size_t>(got)), arrived_ns);
    WriteAll(master_fd, reply);
  }
}

}  // namespace

PtyRunResult RunInPty(const std::vector<std::string>& argv, const OutputHandler& on_output,
                      int64_t limit_ms, const PtyLine& line) {
  PtyRunResult result;
  winsize size{kRows, kColumns, 0, 0};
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
