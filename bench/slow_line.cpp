// The show on a slow line, as a terminal behind it sees it: the program's
// pseudo-terminal read at a fixed byte rate by a terminal emulator
// (libvterm, which answers the program's queries as a terminal does), once
// directly and once through a real sshd on 127.0.0.1 with the slow reader
// on the ssh client's side. For each rate: how late each moment of the show
// comes against its nominal time, how many ripple cycles and pictures are
// seen, and the bytes the line carried.

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/pty_run.h"
#include "bench/show_watch.h"
#include "tests/support/local_sshd.h"
#include "tests/support/temp_folder.h"

namespace zizivi::bench {
namespace {

namespace fs = std::filesystem;
using testing::LocalSshd;

constexpr int64_t kNsPerMs = 1'000'000;
// The show's moments in ms after its start.
constexpr double kBlackMs = 5500;
constexpr double kLogoMs = 6278;
constexpr double kCycleMs = 630;
constexpr double kFallingHalfMs = kCycleMs / 2;  // into each cycle
constexpr double kCreditsHoldMs = 1000;
constexpr int64_t kRunLimitMs = 180'000;

struct LineRun {
  std::string path;  // "direct" or "sshd"
  int64_t bytes_per_s = 0;
  int cycles = 0;
  ShowMoments moments;
  PtyRunResult result;
  int64_t first_output_ns = 0;  // the show's start, as seen on the line
};

std::optional<double> LateMs(const LineRun& run, const std::optional<int64_t>& seen_ns,
                             double nominal_ms) {
  if (!seen_ns) return std::nullopt;
  return static_cast<double>(*seen_ns - run.first_output_ns) / kNsPerMs - nominal_ms;
}

// The latest falling half, against the cycle it belongs to.
std::optional<double> WorstCycleLateMs(const LineRun& run) {
  std::optional<double> worst;
  for (const int64_t seen_ns : run.moments.falling_starts) {
    const double at_ms = static_cast<double>(seen_ns - run.first_output_ns) / kNsPerMs;
    const double cycle = std::max(0.0, std::floor((at_ms - kLogoMs - kFallingHalfMs) / kCycleMs));
    const double late = at_ms - (kLogoMs + cycle * kCycleMs + kFallingHalfMs);
    if (!worst || late > *worst) worst = late;
  }
  return worst;
}

// How the terminal answers: late by this much, and only so many times.
struct Answering {
  int64_t delay_ms = 0;
  int most = -1;
};

LineRun RunOnLine(const std::vector<std::string>& argv, const std::string& path,
                  int64_t bytes_per_s, int cycles, const ShowModel& model,
                  const Answering& answering) {
  LineRun run{path, bytes_per_s, cycles, {}, {}, 0};
  ShowWatcher watcher(model, std::nullopt);
  // The key mid-cycle, so the ripple runs exactly `cycles` cycles.
  const auto key_at_ms = static_cast<int64_t>(kLogoMs + (cycles - 0.5) * kCycleMs);
  run.result =
      RunInPty(argv,
               [&](std::string_view bytes, int64_t at_ns) {
                 if (run.first_output_ns == 0) run.first_output_ns = at_ns;
                 return watcher.Feed(bytes, at_ns);
               },
               kRunLimitMs, {bytes_per_s, {{key_at_ms, " "}}, answering.delay_ms, answering.most});
  run.moments = watcher.moments();
  return run;
}

std::string Cell(const std::optional<double>& value, const char* format = "%.0f") {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

std::string Rate(int64_t bytes_per_s) {
  if (bytes_per_s == 0) return "full";
  if (bytes_per_s >= 1'000'000) return std::to_string(bytes_per_s / 1'000'000) + " MB/s";
  return std::to_string(bytes_per_s / 1000) + " kB/s";
}

void PrintTable(const std::vector<LineRun>& runs) {
  std::printf(
      "| line | path | title | black | logo | worst cycle | credits | end | wait at the end | "
      "cycles seen | pictures a cycle | bytes | exit |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const LineRun& run : runs) {
    const ShowMoments& m = run.moments;
    const double credits_ms = kLogoMs + run.cycles * kCycleMs;
    const bool exited = !run.result.timed_out && WIFEXITED(run.result.exit_status);
    // From the last picture (the cursor shown) to the program's exit: the
    // answers still owed are read meanwhile.
    std::optional<double> end_wait_ms;
    if (m.end) end_wait_ms = static_cast<double>(run.result.exited_ns - *m.end) / kNsPerMs;
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %zu of %d | %s | %lld | %s |\n",
                Rate(run.bytes_per_s).c_str(), run.path.c_str(),
                Cell(LateMs(run, m.title, 0)).c_str(), Cell(LateMs(run, m.black, kBlackMs)).c_str(),
                Cell(LateMs(run, m.logo, kLogoMs)).c_str(), Cell(WorstCycleLateMs(run)).c_str(),
                Cell(LateMs(run, m.credits, credits_ms)).c_str(),
                Cell(LateMs(run, m.end, credits_ms + kCreditsHoldMs)).c_str(),
                Cell(end_wait_ms, "%.1f").c_str(), m.falling_starts.size(), run.cycles,
                Cell(static_cast<double>(m.ripple_pictures) / run.cycles, "%.1f").c_str(),
                static_cast<long long>(m.bytes),
                exited ? std::to_string(WEXITSTATUS(run.result.exit_status)).c_str() : "killed");
  }
  std::printf(
      "(lateness in ms after each moment's nominal time, counted from the program's first "
      "output)\n");
}

}  // namespace
}  // namespace zizivi::bench

int main(int argc, char** argv) {
  using namespace zizivi::bench;
  std::vector<int64_t> rates = {1'000'000, 100'000, 30'000};
  int cycles = 10;
  bool through_sshd = true;
  bool direct = true;
  std::string binary = ZIZIVI97_PATH;
  CLI::App app{"Times the show behind a slow line, directly and through sshd", "slow_line"};
  app.add_option("--rates", rates, "Line rates in bytes a second (0: as fast as it comes)");
  app.add_option("--cycles", cycles, "Ripple cycles before the key")->check(CLI::Range(2, 100));
  app.add_flag("!--no-sshd", through_sshd, "Skip the runs through sshd");
  app.add_flag("!--no-direct", direct, "Skip the runs on the program's own pty");
  app.add_option("--binary", binary, "The zizivi97 to time");
  Answering answering;
  app.add_option("--answer-delay-ms", answering.delay_ms,
                 "The terminal answers this long after each question");
  app.add_option("--answers-most", answering.most,
                 "The terminal answers only this many questions, then falls silent");
  bool print_moments = false;
  app.add_flag("--moments", print_moments, "Print each run's falling halves (ms after the start)");
  CLI11_PARSE(app, argc, argv);
  binary = fs::absolute(binary).string();

  const ShowModel model = ModelShow();
  std::vector<LineRun> runs;
  const zizivi::testing::TempFolder dir("slow-line");
  try {
    std::unique_ptr<LocalSshd> sshd;
    if (through_sshd) sshd = std::make_unique<LocalSshd>(dir.path());
    for (const int64_t rate : rates) {
      if (direct) {
        std::fprintf(stderr, "%s, direct\n", Rate(rate).c_str());
        runs.push_back(RunOnLine({binary}, "direct", rate, cycles, model, answering));
      }
      if (sshd) {
        std::fprintf(stderr, "%s, through sshd\n", Rate(rate).c_str());
        runs.push_back(RunOnLine(sshd->CommandFor(binary), "sshd", rate, cycles, model, answering));
      }
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "slow_line: %s\n", failure.what());
    return 1;
  }
  if (print_moments) {
    for (const LineRun& run : runs) {
      std::fprintf(stderr, "%s %s falling halves:", Rate(run.bytes_per_s).c_str(),
                   run.path.c_str());
      for (const int64_t t : run.moments.falling_starts) {
        std::fprintf(stderr, " %.0f", static_cast<double>(t - run.first_output_ns) / kNsPerMs);
      }
      std::fprintf(stderr, "\n");
    }
  }
  PrintTable(runs);
  return 0;
}
