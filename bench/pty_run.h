#pragma once
// Runs a program in a pseudo-terminal (of the show's size, or any) and hands every
// chunk of its output to the caller the moment it arrives, as a terminal
// emulator receives it; the caller may answer with bytes typed at the
// terminal. The child's resource use is taken when it exits.

#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zizivi::bench {

// Every timestamp is on the monotonic clock the program itself keeps time
// by (zizivi::MonotonicNs).
struct PtyRunResult {
  int64_t started_ns = 0;  // just before the child was forked
  int64_t exited_ns = 0;   // when its exit was reaped
  int exit_status = -1;    // as wait4 reports it
  rusage usage{};          // of the child alone
  bool timed_out = false;
};

// Called for each chunk read from the terminal's master side; returns the
// bytes to type at the terminal (usually none).
using OutputHandler = std::function<std::string(std::string_view bytes, int64_t arrived_ns)>;

// A slow line between the program and the terminal: the terminal's side
// read at most this many bytes a second (0: as fast as they come), and
// bytes typed at given times, in ms after the program's first output
// arrived (behind ssh, the show starts only once the connection is made),
// in order.
struct PtyLine {
  int64_t read_bytes_per_s = 0;
  std::vector<std::pair<int64_t, std::string>> typed_at_ms = {};
  // The terminal's answers (the control sequences the handler returns)
  // typed this long after the question was read, and only the first
  // `answers_most` of them (-1: all), as a terminal that falls silent.
  int64_t answer_delay_ms = 0;
  int answers_most = -1;
  // The terminal's size as its tty reports it (0 x 0: not known yet).
  unsigned short columns = 80;
  unsigned short rows = 25;
};

// Runs `argv` in a terminal of the line's size with TERM=xterm-256color and
// COLORTERM=truecolor, until it exits or `limit_ms` passes (then it is
// killed and the result says so).
PtyRunResult RunInPty(const std::vector<std::string>& argv, const OutputHandler& on_output,
                      int64_t limit_ms, const PtyLine& line = {});

}  // namespace zizivi::bench
