#include "bench/pty_run.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zizivi::bench {

namespace {

constexpr unsigned short kColumns = 80;
constexpr unsigned short kRows = 25;
constexpr int64_t kNsPerMs = 1'000'000;

[[noreturn]] void ExecChild(const std::vector<std::string>& argv) {
  setenv("TERM", "xterm-256color", 1);
  setenv("COLORTERM", "truecolor", 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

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

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

PtyRunResult RunInPty(const std::vector<std::string>& argv, const OutputHandler& on_output,
                      int64_t limit_ms) {
  PtyRunResult result;
  winsize size{kRows, kColumns, 0, 0};
  int master_fd = -1;
  result.started_ns = MonotonicNs();
  const pid_t child = forkpty(&master_fd, nullptr, nullptr, &size);
  if (child < 0) return result;
  if (child == 0) ExecChild(argv);

  const bool finished = PumpOutput(master_fd, on_output, result.started_ns + limit_ms * kNsPerMs);
  if (!finished) {
    result.timed_out = true;
    kill(child, SIGKILL);
  }
  while (wait4(child, &result.exit_status, 0, &result.usage) < 0 && errno == EINTR) {
  }
  result.exited_ns = MonotonicNs();
  close(master_fd);
  return result;
}

}  // namespace zizivi::bench
