#include "bench/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/monotonic_clock.h"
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

// Reads until the child closes its side (EIO on Linux) or the limit passes.
bool PumpOutput(int master_fd, const OutputHandler& on_output, int64_t deadline_ns) {
  char buffer[65536];
  for (;;) {
    const int64_t left_ms = (deadline_ns - MonotonicNs()) / kNsPerMs;
    if (left_ms <= 0) return false;
    pollfd readable{master_fd, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t got = read(master_fd, buffer, sizeof buffer);
    const int64_t arrived_ns = MonotonicNs();
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    const std::string reply =
        on_output(std::string_view(buffer, static_cast<std::size_t>(got)), arrived_ns);
    WriteAll(master_fd, reply);
  }
}

}  // namespace

PtyRunResult RunInPty(const std::vector<std::string>& argv, const OutputHandler& on_output,
                      int64_t limit_ms) {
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
    const bool finished = PumpOutput(master_fd, on_output, result.started_ns + limit_ms * kNsPerMs);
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
