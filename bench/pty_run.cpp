/*
 * Runs a program in a pseudo-terminal and plays the terminal's side of a line with limited speed
 * and delayed answers. Output is read no faster than the line's rate and handed to the caller's
 * handler; what the handler returns goes back as typing, escape-sequence answers through the delay
 * queue and other bytes directly. One loop drives it all, sleeping until output arrives or the
 * next event is due. The result carries start and exit times, exit status, usage and whether a
 * time limit was passed.
 */
#include "bench/pty_run.h"

#include <signal.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "terminal/monotonic_ns.h"
#include "tests/support/child_process.h"
#include "tests/support/line_rate.h"
#include "tests/support/pty_terminal.h"

namespace zizivi::bench {

namespace {

using testing::ChildLaunch;
using testing::ChildProcess;

constexpr int64_t kNsPerMs = 1'000'000;
// Once its terminal is closed a program is as good as gone.
constexpr std::chrono::milliseconds kExitLimit{60'000};

// ESC [ ... final byte at the front of `typed`, or 0.
std::size_t AnswerLength(std::string_view typed) {
  if (typed.size() < 3 || typed[0] != '\x1b' || typed[1] != '[') return 0;
  for (std::size_t at = 2; at < typed.size(); ++at) {
    // Parameter bytes such as digits and ';' lie below 0x40, so the scan passes over them: ESC [ 0
    // n ends at index 3 and gives 4.
    if (typed[at] >= 0x40 && typed[at] <= 0x7E) return at + 1;
  }
  // An unfinished sequence counts as no answer, so its bytes are typed without delay.
  return 0;
}

// The terminal's answers (ESC [ ... final byte) among what the handler
// returns, held back and cut off as the line says; the rest is typed at once.
void TakeTyped(std::string_view typed, int64_t now_ns, testing::PtyTerminal& terminal,
               testing::DelayedAnswers& answers) {
  std::string at_once;
  while (!typed.empty()) {
    const std::size_t length = AnswerLength(typed);
    if (length == 0) {
      at_once += typed.front();
      typed.remove_prefix(1);
      continue;
    }
    answers.Give(typed.substr(0, length), now_ns);
    typed.remove_prefix(length);
  }
  terminal.Type(at_once);
}

// Reads until the child closes its side (EIO on Linux) or the limit passes,
// no faster than the line carries, typing what is due on the way.
bool PumpOutput(testing::PtyTerminal& terminal, const OutputHandler& on_output, int64_t deadline_ns,
                const PtyLine& line) {
  char buffer[65536];
  testing::LineRate rate(line.read_bytes_per_s, MonotonicNs());
  std::optional<int64_t> first_output_ns;
  std::size_t next_typed = 0;
  testing::DelayedAnswers answers(line.answer_delay_ms, line.answers_most);
  for (;;) {
    const int64_t now_ns = MonotonicNs();
    if (now_ns >= deadline_ns) return false;
    int64_t wake_ns = deadline_ns;
    if (const auto answer_due_ns = answers.TypeDue(terminal, now_ns)) {
      wake_ns = std::min(wake_ns, *answer_due_ns);
    }
    // Scheduled typing counts from the first output, not from launch. The loop stops at the first
    // entry not yet due, so the entries must be in ascending time order.
    for (; first_output_ns && next_typed < line.typed_at_ms.size(); ++next_typed) {
      const int64_t due_ns = *first_output_ns + line.typed_at_ms[next_typed].first * kNsPerMs;
      if (due_ns > now_ns) {
        wake_ns = std::min(wake_ns, due_ns);
        break;
      }
      terminal.Type(line.typed_at_ms[next_typed].second);
    }
    const std::size_t room = static_cast<std::size_t>(
        std::min<int64_t>(rate.Room(now_ns), static_cast<int64_t>(sizeof buffer)));
    if (room == 0) wake_ns = std::min(wake_ns, rate.RoomAtNs());
    // Rounded up to whole milliseconds: 1,500,000 ns waits 2 ms. Rounding down would turn the last
    // fraction into zero waits and a busy loop.
    const std::chrono::milliseconds wait(
        std::max<int64_t>((wake_ns - now_ns + kNsPerMs - 1) / kNsPerMs, 0));
    const std::optional<std::size_t> got = terminal.Read({buffer, room}, wait);
    const int64_t arrived_ns = MonotonicNs();
    if (!got) return true;
    if (*got == 0) continue;
    if (!first_output_ns) first_output_ns = arrived_ns;
    rate.Took(static_cast<int64_t>(*got));
    TakeTyped(on_output(std::string_view(buffer, *got), arrived_ns), arrived_ns, terminal, answers);
  }
}

}  // namespace

PtyRunResult RunInPty(const std::vector<std::string>& argv, const OutputHandler& on_output,
                      int64_t limit_ms, const PtyLine& line) {
  PtyRunResult result;
  std::optional<testing::PtyTerminal> terminal;
  try {
    terminal.emplace(line.columns, line.rows);
  } catch (const std::runtime_error&) {
    return result;
  }
  result.started_ns = MonotonicNs();
  ChildProcess child(ChildLaunch{
      .argv = argv,
      .environment_changes = testing::TerminalEnvironment("xterm-256color", "truecolor"),
      .terminal_fd = terminal->slave_fd()});
  // The parent's copy must go, or the terminal would stay open after the child exits and reading
  // would not end.
  terminal->CloseSlave();
  if (child.started()) {
    const bool finished =
        PumpOutput(*terminal, on_output, result.started_ns + limit_ms * kNsPerMs, line);
    if (!finished) {
      result.timed_out = true;
      child.Signal(SIGKILL);
    }
    // Closing the terminal need not end the process, so a child that lingers is killed and waited
    // for again before its status is read.
    if (!child.Wait(kExitLimit)) {
      result.timed_out = true;
      child.Signal(SIGKILL);
      child.Wait(kExitLimit);
    }
    result.exit_status = child.wait_status();
    result.usage = child.usage();
  }
  result.exited_ns = MonotonicNs();
  return result;
}

}  // namespace zizivi::bench
