// The show as a viewer's terminal sees it: the real program (and, beside it,
// `asciinema play` of the show's own recording) run in a pseudo-terminal,
// its output read by a terminal emulator as it arrives, each moment of the
// show timed against the figure the show is written with. Prints medians
// over several runs.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/pty_run.h"
#include "bench/show_watch.h"
#include "raster_logo/ripple.h"
#include "show/show.h"
#include "tests/support/temp_folder.h"

namespace zizivi::bench {
namespace {

namespace fs = std::filesystem;

// Runs the show several times in a pseudo-terminal, plays a recording of it in asciinema as well
// unless told not to, and prints the median of each figure beside its nominal value. RunTimes
// gives each run its own ShowWatcher, which turns the arriving bytes into moments. The resulting
// Run is all that a Figure's measure function receives, so PrintTable can apply one list of
// figures to both programs. A moment that was not seen stays empty and travels through measure,
// Median and Ratio to end as a dash in the table.
constexpr int64_t kNsPerMs = 1'000'000;
// Hides the constant of the same name in the enclosing namespace, which is why the right-hand side
// is qualified.
constexpr auto kAct1Ms = static_cast<double>(zizivi::kAct1Ms);
constexpr auto kCycleMs = static_cast<double>(kRippleCycleMs);
constexpr int64_t kRunLimitMs = 120'000;

struct Run {
  ShowMoments moments;
  PtyRunResult result;
  // Copied from the model into each run, so that a measure function needs nothing but the Run.
  double repaint_bytes = 0;
};

struct Figure {
  std::string label;
  std::optional<double> nominal;  // the ratio is taken against it
  std::string target;             // shown where there is no nominal figure
  // Returns nothing when the run lacks a moment the figure depends on; Median then leaves that run
  // out.
  std::function<std::optional<double>(const Run&)> measure;
};

std::optional<double> BetweenMs(const std::optional<int64_t>& from,
                                const std::optional<int64_t>& to) {
  if (!from || !to) return std::nullopt;
  return static_cast<double>(*to - *from) / kNsPerMs;
}

std::optional<double> RippleSeconds(const Run& run) {
  const auto ms = BetweenMs(run.moments.logo, run.moments.credits);
  // Callers divide by this result, so a span of zero or less counts as no value at all.
  if (!ms || *ms <= 0) return std::nullopt;
  return *ms / 1000;
}

std::optional<double> FramesPerSecond(const Run& run) {
  const auto seconds = RippleSeconds(run);
  if (!seconds) return std::nullopt;
  return static_cast<double>(run.moments.ripple_frames) / *seconds;
}

// How far the last falling half seen lags its nominal moment, less how far
// the first one does: zero when cycles keep their length.
std::optional<double> FallingHalfDriftMs(const Run& run) {
  const auto& starts = run.moments.falling_starts;
  if (starts.size() < 2) return std::nullopt;
  const double span_ms = static_cast<double>(starts.back() - starts.front()) / kNsPerMs;
  // N starts enclose N - 1 cycles. With a 630 ms cycle, five starts spanning 2530 ms give 2530 - 4
  // x 630 = 10 ms of drift.
  return span_ms - static_cast<double>(starts.size() - 1) * kCycleMs;
}

std::optional<double> MeanCycleMs(const Run& run) {
  const auto& starts = run.moments.falling_starts;
  if (starts.size() < 2) return std::nullopt;
  // The same span as in the drift, shared out over the cycles: 2530 ms over five starts is 2530 /
  // 4 = 632.5 ms a cycle.
  return static_cast<double>(starts.back() - starts.front()) / kNsPerMs /
         static_cast<double>(starts.size() - 1);
}

double CpuSeconds(const rusage& usage) {
  auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The list order is the row order of the table. `cycles` must be the count the runs were made
// with, since the act 2 nominal and the labels are built from it, not from what was seen.
std::vector<Figure> Figures(int cycles) {
  const double act2_ms = cycles * kCycleMs;
  const std::string n = std::to_string(cycles);
  return {
      {"start to first frame (ms)", std::nullopt, "< 20",
       [](const Run& r) { return BetweenMs(r.result.started_ns, r.moments.title); }},
      {"title hold (ms)", 5500, "",
       [](const Run& r) { return BetweenMs(r.moments.title, r.moments.black); }},
      {"black screen (ms)", 500, "",
       [](const Run& r) { return BetweenMs(r.moments.black, r.moments.switch_off_first); }},
      {"switch-off, line to logo (ms)", 278, "",
       [](const Run& r) { return BetweenMs(r.moments.switch_off_first, r.moments.logo); }},
      {"switch-off, first to last frame (ms)", std::nullopt, "",
       [](const Run& r) {
         // Stays empty if the logo came in the very next chunk after the line, because
         // switch_off_last is set only by later chunks that still lack the logo.
         return BetweenMs(r.moments.switch_off_first, r.moments.switch_off_last);
       }},
      {"act 1 in all, title to logo (ms)", kAct1Ms, "",
       [](const Run& r) { return BetweenMs(r.moments.title, r.moments.logo); }},
      {"ripple cycle, mean of " + n + " (ms)", kCycleMs, "", MeanCycleMs},
      {"act 2, " + n + " cycles, logo to credits (ms)", act2_ms, "",
       [](const Run& r) { return BetweenMs(r.moments.logo, r.moments.credits); }},
      {"drift of falling halves over " + n + " cycles (ms)", std::nullopt, "0 +- 1 frame",
       FallingHalfDriftMs},
      {"credits hold, to cursor shown (ms)", 1000, "",
       [](const Run& r) { return BetweenMs(r.moments.credits, r.moments.end); }},
      {"ripple frames per second", std::nullopt, "<= 60", FramesPerSecond},
      {"ripple bytes per frame", std::nullopt, "",
       [](const Run& r) -> std::optional<double> {
         // A run may reach the ripple and yet count no frame, so the divisor is checked here.
         if (r.moments.ripple_frames == 0) return std::nullopt;
         return static_cast<double>(r.moments.ripple_bytes) /
                static_cast<double>(r.moments.ripple_frames);
       }},
      {"ripple output (kB/s)", std::nullopt, "< 1000",
       [](const Run& r) -> std::optional<double> {
         const auto seconds = RippleSeconds(r);
         if (!seconds) return std::nullopt;
         return static_cast<double>(r.moments.ripple_bytes) / *seconds / 1000;
       }},
      {"  full repaint every frame (kB/s)", std::nullopt, "",
       [](const Run& r) -> std::optional<double> {
         const auto fps = FramesPerSecond(r);
         if (!fps) return std::nullopt;
         // What the ripple would send at the frame rate actually seen if each frame were the whole
         // logo: 10,000 bytes at 60 frames a second is 600 kB/s. It is the yardstick for the row
         // above.
         return r.repaint_bytes * *fps / 1000;
       }},
      {"CPU, whole run (% of one core)", std::nullopt, "< 2",
       [](const Run& r) -> std::optional<double> {
         // Wall time covers the holds and waits too, so 0.2 s of CPU in a 20 s run comes to 1
         // percent.
         const double wall_s = static_cast<double>(r.result.exited_ns - r.result.started_ns) / 1e9;
         return 100 * CpuSeconds(r.result.usage) / wall_s;
       }},
      {"  of which in the kernel (% of one core)", std::nullopt, "",
       [](const Run& r) -> std::optional<double> {
         const double wall_s = static_cast<double>(r.result.exited_ns - r.result.started_ns) / 1e9;
         const timeval kernel = r.result.usage.ru_stime;
         return 100 * (static_cast<double>(kernel.tv_sec) + kernel.tv_usec / 1e6) / wall_s;
       }},
      {"max resident set (MB)", std::nullopt, "< 10",
       [](const Run& r) -> std::optional<double> {
         // Linux reports ru_maxrss in kilobytes, hence a single division to reach megabytes.
         return static_cast<double>(r.result.usage.ru_maxrss) / 1024;
       }},
      {"exit status", 0, "",
       [](const Run& r) -> std::optional<double> {
         // A timeout or death by signal has no exit status to read, so -1 stands for both and
         // cannot be mistaken for a real status, which lies between 0 and 255.
         if (r.result.timed_out || !WIFEXITED(r.result.exit_status)) return -1;
         return WEXITSTATUS(r.result.exit_status);
       }},
  };
}

// Runs without a value are skipped rather than counted as zero, so the median of one figure may
// rest on fewer runs than that of another.
std::optional<double> Median(const std::vector<Run>& runs, const Figure& figure) {
  std::vector<double> values;
  for (const Run& run : runs) {
    if (const auto value = figure.measure(run)) values.push_back(*value);
  }
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // An even count takes the mean of the two middle values: 1, 2, 4, 9 gives middle = 2 and (2 + 4)
  // / 2 = 3.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each moment in ms after the fork, for looking into a figure.
void PrintMoments(const Run& run) {
  const ShowMoments& m = run.moments;
  auto at = [&](const std::optional<int64_t>& t) {
    // A moment never seen prints as -1.00, which no moment after the fork can have.
    return t ? static_cast<double>(*t - run.result.started_ns) / kNsPerMs : -1.0;
  };
  std::fprintf(stderr,
               "    title %.2f black %.2f line %.2f last %.2f logo %.2f key %.2f credits %.2f end "
               "%.2f\n    falling:",
               at(m.title), at(m.black), at(m.switch_off_first), at(m.switch_off_last), at(m.logo),
               at(m.key_sent), at(m.credits), at(m.end));
  for (int64_t t : m.falling_starts) std::fprintf(stderr, " %.2f", at(t));
  std::fprintf(stderr, "\n");
}

// `key_after_cycles`: as for ShowWatcher.
std::vector<Run> RunTimes(const std::vector<std::string>& argv, const ShowModel& model, int runs,
                          std::optional<int> key_after_cycles, bool print_moments) {
  std::vector<Run> done;
  for (int i = 0; i < runs; ++i) {
    // A watcher only moves forward through its phases and keeps its emulated screen, so a second
    // run needs a new one.
    ShowWatcher watcher(model, key_after_cycles);
    Run run;
    // The strings Feed returns are what gets typed at the program: the terminal's answers and, if
    // asked for, the key.
    run.result = RunInPty(
        argv, [&](std::string_view bytes, int64_t at_ns) { return watcher.Feed(bytes, at_ns); },
        kRunLimitMs);
    run.moments = watcher.moments();
    run.repaint_bytes = static_cast<double>(model.logo_repaint_bytes);
    std::fprintf(stderr, "  run %d of %d: %s\n", i + 1, runs,
                 run.result.timed_out ? "timed out" : "done");
    if (print_moments) PrintMoments(run);
    done.push_back(std::move(run));
  }
  return done;
}

bool ExitedCleanly(const PtyRunResult& result) {
  // The order matters: WEXITSTATUS has a meaning only once WIFEXITED has held.
  return !result.timed_out && WIFEXITED(result.exit_status) && WEXITSTATUS(result.exit_status) == 0;
}

// The peer's cast: the show's own recording, with the key placed mid-cycle
// so it holds as many cycles as the live runs. Where this zizivi97 cannot
// record, asciinema's recorder takes a live run instead, the key typed as in
// the timed runs. "" when neither works.
std::string RecordCast(const std::string& binary, const std::string& asciinema,
                       const ShowModel& model, const fs::path& dir, int cycles, std::string& how) {
  const std::string cast = (dir / "show.cast").string();
  // Half a cycle before the end of the last one wanted, well away from either boundary. With a
  // first act of 6278 ms and a 630 ms cycle, 20 cycles put the key at 6278 + 19.5 x 630 = 18563
  // ms.
  const auto key_at_ms = static_cast<int64_t>(kAct1Ms + (cycles - 0.5) * kCycleMs);
  // Types nothing back, neither answers nor a key; the recording gets its key from --key-at.
  const auto ignore_output = [](std::string_view, int64_t) { return std::string(); };
  const PtyRunResult recorded =
      RunInPty({binary, "--record", cast, "--key-at", std::to_string(key_at_ms)}, ignore_output,
               kRunLimitMs);
  if (ExitedCleanly(recorded) && fs::exists(cast)) {
    how = "zizivi97 --record";
    return cast;
  }
  // Here the key depends on what is seen, not on a set time: the watcher types it at the falling
  // half numbered `cycles`, and answers the terminal queries as well.
  ShowWatcher watcher(model, cycles);
  // asciinema hands --command to a shell, so the quotes keep a path with spaces in one piece.
  // --overwrite is needed because the failed attempt above may have left a file at the same path.
  const PtyRunResult live = RunInPty(
      {asciinema, "rec", "--quiet", "--overwrite", "--command", "'" + binary + "'", cast},
      [&](std::string_view bytes, int64_t at_ns) { return watcher.Feed(bytes, at_ns); },
      kRunLimitMs);
  if (ExitedCleanly(live) && fs::exists(cast)) {
    how = "asciinema rec of a live run (zizivi97 --record failed)";
    return cast;
  }
  // `how` is set on each way out and ends up in the last line of the report, so a reader can tell
  // which recording the peer played.
  how = "no cast: zizivi97 --record and asciinema rec both failed";
  return "";
}

std::string Cell(const std::optional<double>& value, int width, int precision = -1) {
  char text[64];
  if (!value) {
    std::snprintf(text, sizeof text, "%*s", width, "-");
  } else {
    // A negative precision means choose by size: 9.5 prints as 9.50 and 12.34 as 12.3. Ratios ask
    // for four places instead.
    if (precision < 0) precision = std::abs(*value) < 10 ? 2 : 1;
    std::snprintf(text, sizeof text, "%*.*f", width, precision, *value);
  }
  return text;
}

std::optional<double> Ratio(const std::optional<double>& value, const Figure& figure) {
  // The exit status has a nominal of 0, so its ratio is left empty instead of dividing by zero.
  if (!value || !figure.nominal || *figure.nominal == 0) return std::nullopt;
  return *value / *figure.nominal;
}

void PrintTable(const std::vector<Figure>& figures, const std::vector<Run>& ours,
                const std::vector<Run>& peer) {
  std::printf("%-46s %10s %10s %8s %10s %8s\n", "figure (median)", "nominal", "zizivi97", "ratio",
              "asciinema", "ratio");
  for (const Figure& figure : figures) {
    const auto mine = Median(ours, figure);
    std::optional<double> theirs;
    if (!peer.empty()) theirs = Median(peer, figure);
    // Figures without a nominal show their target text here, which may be empty and then leaves
    // the column blank.
    std::string nominal = figure.nominal ? Cell(figure.nominal, 10) : figure.target;
    std::printf("%-46s %10s %s %s %s %s\n", figure.label.c_str(), nominal.c_str(),
                Cell(mine, 10).c_str(), Cell(Ratio(mine, figure), 8, 4).c_str(),
                Cell(theirs, 10).c_str(), Cell(Ratio(theirs, figure), 8, 4).c_str());
  }
}

}  // namespace
}  // namespace zizivi::bench

int main(int argc, char** argv) {
  using namespace zizivi::bench;
  int runs = 5;
  int cycles = 20;
  std::optional<int> fps;
  bool with_peer = true;
  bool print_moments = false;
  std::string binary = ZIZIVI97_PATH;
  std::string asciinema = "asciinema";
  CLI::App app{"Times the show as a terminal sees it", "show_timing"};
  app.add_option("--runs", runs, "Runs of each program; medians are shown")
      ->check(CLI::Range(1, 99));
  // Two is the least that yields two falling halves, without which the drift and the mean cycle
  // have no value.
  app.add_option("--cycles", cycles, "Ripple cycles before the key")->check(CLI::Range(2, 1000));
  app.add_option("--fps", fps, "Passed on to zizivi97")->check(CLI::Range(1, 1000));
  // The leading exclamation mark makes this a negated flag: giving --no-peer sets with_peer to
  // false.
  app.add_flag("!--no-peer", with_peer, "Skip asciinema play of the show's recording");
  app.add_option("--binary", binary, "The zizivi97 to time");
  app.add_flag("--moments", print_moments, "Print each run's moments (ms after the fork)");
  // Returns from main at this point on a bad option or on --help, before any run starts.
  CLI11_PARSE(app, argc, argv);

  // Must outlive the watchers, which keep a reference to it.
  const ShowModel model = ModelShow();
  std::vector<std::string> show = {binary};
  if (fps) show.insert(show.end(), {"--fps", std::to_string(*fps)});
  std::fprintf(stderr, "zizivi97 in an 80 x 25 pty, %d runs of %d cycles:\n", runs, cycles);
  const std::vector<Run> ours = RunTimes(show, model, runs, cycles, print_moments);

  std::vector<Run> peer;
  // Printed at the end as it stands when the peer is skipped; otherwise RecordCast replaces it.
  std::string peer_cast = "--no-peer";
  // Declared outside the block below because the cast lives in this folder and has to be there for
  // all the peer runs.
  const zizivi::testing::TempFolder dir("timing");
  if (with_peer) {
    const std::string cast = RecordCast(binary, asciinema, model, dir.path(), cycles, peer_cast);
    if (!cast.empty()) {
      std::fprintf(stderr, "asciinema play of the show's recording, %d runs:\n", runs);
      // No key is passed, since the player would take it as a command; the recording already holds
      // the one that ended act 2.
      peer = RunTimes({asciinema, "play", cast}, model, runs, std::nullopt, print_moments);
    }
  }

  // An empty `peer` leaves dashes in the asciinema columns.
  PrintTable(Figures(cycles), ours, peer);
  std::printf(
      "logo sent whole: %zu bytes; a 60 fps ripple frame on the virtual machine: %zu bytes\n",
      model.logo_repaint_bytes, model.ripple_frame_bytes);
  std::printf("asciinema peer's cast: %s\n", peer_cast.c_str());
  return 0;
}
