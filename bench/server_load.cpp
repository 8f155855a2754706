// The packaged telnet service under load, on 127.0.0.1: the service unit's
// own command line under systemd-socket-activate with the real telnetd (as
// tests/support/telnet_service.h starts it), and N telnet viewers connected
// at once, each saying its TERM and size and answering the show's queries
// as a terminal does. Each viewer presses a key mid-way through the sixth
// ripple cycle after its title shows, so its credits are due exactly six
// cycles after the logo; their lateness is what the load costs a viewer.
//
// The service's cost is read from /proc while the viewers watch: the CPU
// time and the peak resident set of every process below the activator (a
// telnetd and a show for each viewer), and the proportional set size,
// which shares the libraries' pages out among the processes using them.
// Processes are sampled a few times a second, so the CPU of one that ends
// between samples is lost; the viewers stay connected until the last one
// has its credits, so none ends before the last sample.

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "raster_logo/ripple.h"
#include "show/show.h"
#include "tests/support/telnet_service.h"
#include "tests/support/telnet_viewer.h"

namespace zizivi::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TelnetService;
using testing::TelnetViewer;
using testing::ViewerTerminal;

// Both texts are looked for in what a viewer's terminal shows; the credits are searched for only
// once that viewer's key has been typed.
const std::u32string kTitle = U"PROUDLY PRESENTS";
const std::u32string kCredits = U"Main Coding";
// With six cycles the key falls (2 * 6 - 1) / 2 = 5.5 cycles after the first act, and the credits
// are expected at 6. Both delays below follow from this number, so changing it moves them
// together.
constexpr int kCyclesBeforeCredits = 6;
// The key mid-cycle: a key is looked at when a cycle ends, so half a cycle
// of its way through telnet and the pty makes no difference.
constexpr auto kKeyAfterTitle =
    std::chrono::milliseconds(kAct1Ms + (2 * kCyclesBeforeCredits - 1) * kRippleCycleMs / 2);
// The zero point for lateness. It is counted from when the viewer saw its title, so a title that
// was itself held up can make the lateness negative.
constexpr auto kCreditsAfterTitle =
    std::chrono::milliseconds(kAct1Ms + kCyclesBeforeCredits * kRippleCycleMs);
constexpr auto kWatchLimit = 60s;
constexpr auto kSampleEvery = 250ms;
// The newline belongs here: the kernel ends the comm file with one, and the sampler compares the
// whole text it read for equality.
constexpr char kShowName[] = "zizivi97\n";  // its /proc/PID/comm

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The terminals viewers bring, taken in turn.
const ViewerTerminal kTerminals[] = {
    {.term = "xterm-256color", .columns = 80, .rows = 25},
    {.term = "xterm", .columns = 80, .rows = 24},
    {.term = "screen-256color", .columns = 100, .rows = 30},
    {.term = "linux", .columns = 80, .rows = 25},
};

// One viewer and the moments it reached. They are set once each and in order: key only after
// title, credits only after key. So credits having a value means title has one too, which the
// lateness sums rely on. A viewer can be done without credits when its connection closed.
struct Watched {
  std::unique_ptr<TelnetViewer> viewer;
  std::optional<Clock::time_point> title, key, credits;
  long long bytes_at_credits = 0;
  bool done = false;
};

// Runs the viewers' side on a few threads until every viewer is done (its
// credits seen, or its connection closed) or the limit passes.
class Audience {
 public:
  // Keeps a reference, and the workers keep pointers to the elements, so the vector must outlive
  // the call to Watch and not be resized during it. The thread count is also the stride through
  // the vector and must be at least 1.
  Audience(std::vector<Watched>& watched, int threads) : watched_(watched), threads_(threads) {}

  // The deadline is fixed once, so the workers share it however late each starts. Results are read
  // only after the joins, which is why Watched needs no lock.
  void Watch(Clock::duration limit) {
    const auto until = Clock::now() + limit;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads_; ++t) {
      workers.emplace_back([this, t, until] { RunShare(t, until); });
    }
    for (auto& worker : workers) worker.join();
  }

 private:
  // Deals the viewers out by stride, so that each belongs to one thread: with 6 threads and 64
  // viewers, share 0 takes 0, 6, ... 60 (11 viewers) and share 5 takes 5, 11, ... 59 (10). Each
  // pass serves the whole share, then sleeps in poll until bytes arrive or something falls due.
  void RunShare(int share, Clock::time_point until) {
    std::vector<Watched*> mine;
    for (std::size_t i = static_cast<std::size_t>(share); i < watched_.size();
         i += static_cast<std::size_t>(threads_)) {
      mine.push_back(&watched_[i]);
    }
    while (Clock::now() < until) {
      std::vector<pollfd> fds;
      // The longest sleep is 50 ms; a key that is due, a viewer's own wake time or the deadline
      // can only shorten it.
      Clock::time_point wake = std::min(until, Clock::now() + 50ms);
      bool all_done = true;
      for (Watched* w : mine) {
        if (w->done) continue;
        // The byte count before and after shows whether anything new came. The screen is searched
        // only then, which keeps the viewers' side from spending CPU on screens that cannot have
        // changed.
        const long long before = w->viewer->bytes_received();
        w->viewer->TakeArrived();
        // Taken after the bytes are, so title and credits are stamped when this side has processed
        // them, not when they reached the socket.
        const auto now = Clock::now();
        const bool arrived = w->viewer->bytes_received() != before;
        if (!w->title && arrived && w->viewer->Shows(kTitle)) w->title = now;
        if (w->title && !w->key) {
          if (now >= *w->title + kKeyAfterTitle) {
            w->viewer->Type("x");
            w->key = now;
          } else {
            // Without this the key could go out as much as 50 ms late, whenever no output happened
            // to end the poll sooner.
            wake = std::min(wake, *w->title + kKeyAfterTitle);
          }
        }
        if (w->key && arrived && w->viewer->Shows(kCredits)) {
          w->credits = now;
          w->bytes_at_credits = w->viewer->bytes_received();
        }
        // A negative descriptor marks a closed connection. Such a viewer is given up without
        // credits, so that it does not hold the audience until the limit.
        w->done = w->credits || w->viewer->fd() < 0;
        if (w->done) continue;
        all_done = false;
        // A viewer that may not read yet is left out of the poll: its waiting bytes would make
        // poll return at once, again and again. Its wake time brings the loop back instead.
        if (w->viewer->MayRead()) fds.push_back({w->viewer->fd(), POLLIN, 0});
        if (const auto at = w->viewer->WakeAt()) wake = std::min(wake, *at);
      }
      if (all_done) return;
      // Rounded up, because 0.4 ms cut down to 0 would make poll return at once and the loop spin
      // until the moment came. The floor of 0 matters too: a negative timeout makes poll wait
      // without end.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
      poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait.count(), 0)));
    }
  }

  std::vector<Watched>& watched_;
  int threads_;
};

// What the processes below the activator use, sampled from /proc.
class ProcessSampler {
 public:
  // Sampling starts with construction and runs on a thread of its own. The results are shared
  // without a lock, so they may be read only after Stop() has joined that thread.
  explicit ProcessSampler(pid_t root) : root_(root), thread_([this] { Run(); }) {}
  ~ProcessSampler() { Stop(); }

  // Can be called twice, as it is when the destructor follows an explicit call: the second finds
  // nothing to join. It may wait out one sampling pause, and the thread takes a last sample before
  // it ends.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // The times are running totals, so the CPU used in a stretch is the difference between the
  // samples at its two ends.
  struct Sample {
    Clock::time_point at;
    double cpu_s = 0;       // every process's CPU time so far, ended ones included
    double show_cpu_s = 0;  // of which the shows'
  };
  // After Stop().
  const std::vector<Sample>& samples() const { return samples_; }
  // Adds up each process's own peak, even if they were reached at different times, and counts
  // shared pages once for every process that has them resident. The proportional figure below is
  // instead a sum taken within one sample.
  double peak_rss_sum_mib() const {
    double sum = 0;
    for (const auto& [pid, seen] : seen_) sum += static_cast<double>(seen.peak_rss_kib) / 1024;
    return sum;
  }
  double peak_pss_mib() const { return static_cast<double>(peak_pss_kib_) / 1024; }
  int most_processes() const { return most_processes_; }
  int most_fds() const { return most_fds_; }
  // The largest peak resident set of one connection's processes together.
  double peak_rss_per_connection_mib() const {
    std::map<pid_t, long> by_connection;
    for (const auto& [pid, seen] : seen_) by_connection[seen.connection] += seen.peak_rss_kib;
    long most = 0;
    for (const auto& [connection, kib] : by_connection) most = std::max(most, kib);
    return static_cast<double>(most) / 1024;
  }
  int most_processes_per_connection() const { return most_per_connection_; }

 private:
  // What is remembered of a process. Entries are never removed, so one that has ended still counts
  // in the CPU totals and the memory peaks.
  struct Seen {
    bool is_show = false;
    double cpu_s = 0;
    long peak_rss_kib = 0;
    pid_t connection = 0;  // the activator's child it runs under
  };

  static std::string Read(const fs::path& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  // Reads the number behind the first occurrence of the key: atol skips the blanks and stops at
  // the unit, so "VmHWM:  5120 kB" gives 5120. A missing key gives 0, as does the empty text of a
  // process that has gone, and a 0 cannot raise a maximum.
  static long Field(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return 0;
    return std::atol(text.c_str() + at + key.size());
  }
  // The parent's pid and the CPU seconds used so far, or zeros when the process has gone;
  // TakeSample takes parent 0 as that sign. At 100 ticks a second, 120 user and 30 system ticks
  // make 1.5 s.
  static std::pair<pid_t, double> ParentAndCpu(pid_t pid) {
    const std::string stat = Read(fs::path("/proc") / std::to_string(pid) / "stat");
    // The name stands in parentheses and may itself hold blanks or a ')', so fields are counted
    // from the last ')'. Counting from the start of the line would shift them for such a name.
    const std::size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) return {0, 0};
    std::istringstream fields(stat.substr(after_name + 2));
    std::string field;
    std::vector<std::string> values;
    while (fields >> field && values.size() < 13) values.push_back(field);
    if (values.size() < 13) return {0, 0};
    // After the name: state, ppid, ... utime and stime are the 12th and 13th.
    const double ticks = std::stod(values[11]) + std::stod(values[12]);
    return {static_cast<pid_t>(std::stoi(values[1])),
            ticks / static_cast<double>(sysconf(_SC_CLK_TCK))};
  }

  // Proportional memory and open files are read every fourth round, about once a second, as they
  // take more work per process than the rest. The sample after the loop always has them, so the
  // state at Stop() is caught in full.
  void Run() {
    int round = 0;
    while (!stop_) {
      TakeSample(round++ % 4 == 0);
      std::this_thread::sleep_for(kSampleEvery);
    }
    TakeSample(true);
  }

  // Runs on the sampler's thread alone. It first reads every living process, then assigns each to
  // a connection, and last adds up the totals over all processes ever seen.
  void TakeSample(bool with_memory_detail) {
    const std::vector<pid_t> pids = testing::DescendantsOf(root_);
    std::map<pid_t, pid_t> parents;
    long pss_kib = 0;
    for (const pid_t pid : pids) {
      const auto [parent, cpu_s] = ParentAndCpu(pid);
      if (parent == 0) continue;  // gone meanwhile
      parents[pid] = parent;
      const fs::path proc = fs::path("/proc") / std::to_string(pid);
      Seen& seen = seen_[pid];
      seen.is_show = Read(proc / "comm") == kShowName;
      seen.cpu_s = std::max(seen.cpu_s, cpu_s);
      seen.peak_rss_kib = std::max(seen.peak_rss_kib, Field(Read(proc / "status"), "VmHWM:"));
      if (with_memory_detail) {
        // The newline ties the match to the start of a line, so a longer name that ends in "Pss:"
        // is not taken for it.
        pss_kib += Field(Read(proc / "smaps_rollup"), "\nPss:");
        // The process may end while its descriptors are counted. With an error code the walk just
        // stops; an exception would leave the thread's function and end the whole benchmark.
        std::error_code error;
        int fds = 0;
        for (auto it = fs::directory_iterator(proc / "fd", error);
             !error && it != fs::directory_iterator(); it.increment(error)) {
          ++fds;
        }
        most_fds_ = std::max(most_fds_, fds);
      }
    }
    std::map<pid_t, int> per_connection;
    for (const auto& [pid, parent] : parents) {
      pid_t connection = pid;
      // Climbs to the ancestor directly below the activator. With activator 100, telnetd 200 and
      // show 201, both processes get connection 200. The count check ends the climb at a parent
      // absent from this sample, and keeps the lookup from inserting an entry into the map being
      // walked.
      while (parents.count(connection) && parents[connection] != root_) {
        connection = parents[connection];
      }
      seen_[pid].connection = connection;
      ++per_connection[connection];
    }
    for (const auto& [connection, count] : per_connection) {
      most_per_connection_ = std::max(most_per_connection_, count);
    }
    most_processes_ = std::max(most_processes_, static_cast<int>(parents.size()));
    if (with_memory_detail) peak_pss_kib_ = std::max(peak_pss_kib_, pss_kib);
    Sample sample{.at = Clock::now()};
    // Summed over seen_, not over the living processes, so the totals do not drop when a process
    // ends and a later difference cannot turn negative.
    for (const auto& [pid, seen] : seen_) {
      sample.cpu_s += seen.cpu_s;
      if (seen.is_show) sample.show_cpu_s += seen.cpu_s;
    }
    samples_.push_back(sample);
  }

  pid_t root_;
  std::atomic<bool> stop_ = false;
  std::map<pid_t, Seen> seen_;
  std::vector<Sample> samples_;
  long peak_pss_kib_ = 0;
  int most_processes_ = 0;
  int most_fds_ = 0;
  int most_per_connection_ = 0;
  // Declared last because members are initialised in order of declaration: the thread begins in
  // Run() at once and uses those above.
  std::thread thread_;
};

// The latest sample at or before the moment, relying on the samples being in time order. If there
// is none, the result is all zeros.
ProcessSampler::Sample SampleAt(const std::vector<ProcessSampler::Sample>& samples,
                                Clock::time_point at) {
  ProcessSampler::Sample found{};
  for (const auto& sample : samples) {
    if (sample.at <= at) found = sample;
  }
  return found;
}
// Gives the time at which a sample was really taken, or nothing if none is early enough.
// RunAudience moves the ends of its window to such times, so that the CPU and the seconds it is
// divided by cover the same stretch.
std::optional<Clock::time_point> SampleTimeAt(const std::vector<ProcessSampler::Sample>& samples,
                                              Clock::time_point at) {
  std::optional<Clock::time_point> found;
  for (const auto& sample : samples) {
    if (sample.at <= at) found = sample.at;
  }
  return found;
}

// User and system time of all this process's threads, the sampler's included, but not of child
// processes.
double BenchCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Picks the nearest actual value and does not interpolate. With 64 values, 0.99 gives 0.99 * 63 +
// 0.5 = 62.87, so index 62, the second largest; with 4 values it is already the largest. No values
// give no result, printed as "-".
std::optional<double> Quantile(std::vector<double> values, double q) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

std::string Cell(const std::optional<double>& value, const char* format = "%.0f") {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, *value);
  // A value that rounds to zero is zero, whichever side it lies.
  if (text[0] == '-' && std::string(text).find_first_not_of("-0.") == std::string::npos) {
    return text + 1;
  }
  return text;
}

// One row of the table. The optional times stay empty when no viewer got that far. Times, bytes
// and the credits count leave slow viewers out, while CPU and memory are divided by the whole
// audience.
struct Figures {
  std::string label;
  int viewers = 0;
  int with_credits = 0;
  std::optional<double> late_median_ms = {}, late_p99_ms = {}, late_worst_ms = {};
  std::optional<double> title_median_ms = {}, title_worst_ms = {};  // connection to title
  double cpu_whole_pct = 0, cpu_ripple_pct = 0;                     // of a core, per viewer
  double show_cpu_ripple_pct = 0;                                   // of which the shows'
  double peak_rss_mib = 0, pss_mib = 0;                             // per viewer
  double kb_to_credits = 0;                                         // per viewer, mean
  std::map<std::string, double> kb_by_terminal = {};                // mean
  double bench_cpu_pct = 0;                                         // the viewers' side, per viewer
  double rss_per_connection_mib = 0;
  int processes_per_connection = 0, most_fds = 0;
};

struct Options {
  fs::path unit;
  std::string program;
  int threads = 6;
  int answer_delay_ms = 0;
};

// `slow`: the viewers (by index) on a slow line, and its rate; their
// figures are left out of the row and printed on their own.
Figures RunAudience(const Options& options, const std::string& label, int count,
                    const std::vector<int>& slow = {}, int64_t slow_rate = 0) {
  TelnetService service({.unit = options.unit, .program = options.program});
  if (!service.Listening()) throw std::runtime_error("the service does not listen");
  // The start's probe connections end first.
  const auto settled_by = Clock::now() + 10s;
  // The sampler remembers every process it sees, so starting it while these still run would add
  // them to the audience's CPU and memory.
  while (!testing::DescendantsOf(service.pid()).empty() && Clock::now() < settled_by) {
    std::this_thread::sleep_for(20ms);
  }
  std::fprintf(stderr, "%s: %d viewers\n", label.c_str(), count);
  ProcessSampler sampler(service.pid());
  const double bench_cpu_before = BenchCpuSeconds();
  std::vector<Watched> watched(static_cast<std::size_t>(count));
  // One moment for all viewers, before the first connects. A later viewer's time to its title
  // therefore includes the opening of those before it.
  const auto connected = Clock::now();
  for (int i = 0; i < count; ++i) {
    ViewerTerminal terminal = kTerminals[i % std::size(kTerminals)];
    terminal.answer_delay = std::chrono::milliseconds(options.answer_delay_ms);
    if (std::find(slow.begin(), slow.end(), i) != slow.end()) terminal.read_bytes_per_s = slow_rate;
    watched[static_cast<std::size_t>(i)].viewer =
        std::make_unique<TelnetViewer>(service.port(), terminal);
  }
  Audience(watched, options.threads).Watch(kWatchLimit);
  // Taken before Stop(), whose wait for the sampler must not lengthen the wall time.
  const auto watched_until = Clock::now();
  // Comes before the viewers hang up at the end, so the last sample still finds their processes
  // running.
  sampler.Stop();
  const double bench_cpu_s = BenchCpuSeconds() - bench_cpu_before;

  Figures f{.label = label, .viewers = count - static_cast<int>(slow.size())};
  std::vector<double> late, title, kb;
  std::map<std::string, std::vector<double>> kb_by_terminal;
  std::optional<Clock::time_point> last_title, first_key;
  for (int i = 0; i < count; ++i) {
    const Watched& w = watched[static_cast<std::size_t>(i)];
    const bool is_slow = std::find(slow.begin(), slow.end(), i) != slow.end();
    if (is_slow) {
      std::fprintf(stderr,
                   "  the viewer on %lld B/s: title %s ms after connecting, credits %s ms late\n",
                   static_cast<long long>(slow_rate),
                   Cell(w.title ? std::optional(Ms(*w.title - connected)) : std::nullopt).c_str(),
                   Cell(w.credits ? std::optional(Ms(*w.credits - *w.title - kCreditsAfterTitle))
                                  : std::nullopt)
                       .c_str());
      continue;
    }
    if (w.title) {
      title.push_back(Ms(*w.title - connected));
      last_title = std::max(last_title.value_or(*w.title), *w.title);
    }
    if (w.key) first_key = std::min(first_key.value_or(*w.key), *w.key);
    if (w.credits) {
      ++f.with_credits;
      late.push_back(Ms(*w.credits - *w.title - kCreditsAfterTitle));
      kb.push_back(static_cast<double>(w.bytes_at_credits) / 1000);
      const ViewerTerminal& t = kTerminals[static_cast<std::size_t>(i) % std::size(kTerminals)];
      kb_by_terminal[t.term + " " + std::to_string(t.columns) + "x" + std::to_string(t.rows)]
          .push_back(kb.back());
    }
  }
  f.late_median_ms = Quantile(late, 0.5);
  f.late_p99_ms = Quantile(late, 0.99);
  f.late_worst_ms = Quantile(late, 1);
  f.title_median_ms = Quantile(title, 0.5);
  f.title_worst_ms = Quantile(title, 1);
  for (const double k : kb) f.kb_to_credits += k / static_cast<double>(kb.size());
  for (auto& [terminal, kbs] : kb_by_terminal) {
    f.kb_by_terminal[terminal] =
        std::accumulate(kbs.begin(), kbs.end(), 0.0) / static_cast<double>(kbs.size());
  }

  const auto& samples = sampler.samples();
  const double wall_s = std::chrono::duration<double>(watched_until - connected).count();
  // The sampler takes a last sample whenever it stops, so back() exists. For example, 32 s of CPU
  // over 50 s with 64 viewers is 100 * 32 / 50 / 64 = 1 % of a core each.
  f.cpu_whole_pct = 100 * samples.back().cpu_s / wall_s / count;
  // The ripple: from the last viewer's logo to the first viewer's key.
  if (last_title && first_key) {
    const auto from =
        SampleTimeAt(samples, *last_title + std::chrono::milliseconds(kAct1Ms) + 100ms);
    const auto to = SampleTimeAt(samples, *first_key);
    // The window is empty if the last viewer's logo came after the first viewer's key, as when
    // connecting took too long. The ripple figures then stay 0.
    if (from && to && *to > *from) {
      // Viewer-seconds: a window of 2 s with 64 viewers is 128, and 3.2 s of CPU in it make 2.5 %
      // each.
      const double per_viewer_s = std::chrono::duration<double>(*to - *from).count() * count;
      const auto first = SampleAt(samples, *from), last = SampleAt(samples, *to);
      f.cpu_ripple_pct = 100 * (last.cpu_s - first.cpu_s) / per_viewer_s;
      f.show_cpu_ripple_pct = 100 * (last.show_cpu_s - first.show_cpu_s) / per_viewer_s;
    }
  }
  f.peak_rss_mib = sampler.peak_rss_sum_mib() / count;
  f.pss_mib = sampler.peak_pss_mib() / count;
  f.bench_cpu_pct = 100 * bench_cpu_s / wall_s / count;
  f.rss_per_connection_mib = sampler.peak_rss_per_connection_mib();
  f.processes_per_connection = sampler.most_processes_per_connection();
  f.most_fds = sampler.most_fds();
  for (auto& w : watched) w.viewer->HangUp();
  return f;
}

// A burst of connections in a short time, each a viewer that reads what
// comes; then all hang up, and one more viewer must still get its title.
void RunBurst(const Options& options, int count, std::chrono::milliseconds over) {
  TelnetService service({.unit = options.unit, .program = options.program});
  std::vector<Watched> watched(static_cast<std::size_t>(count));
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    // Each start is reckoned from the beginning, so a slow connect does not push back the later
    // ones. Multiplying first keeps the spacing: 2000 ms * 299 / 300 puts the last of 300 at 1993
    // ms, where a step cut to 6 ms would end at 1794.
    std::this_thread::sleep_until(start + over * i / count);
    watched[static_cast<std::size_t>(i)].viewer =
        std::make_unique<TelnetViewer>(service.port(), kTerminals[0]);
  }
  // Until each has its title: a viewer that has it is done.
  const auto until = Clock::now() + kWatchLimit;
  int titles = 0, refused = 0;
  for (auto& w : watched) {
    if (!w.viewer->connected()) ++refused;
  }
  while (Clock::now() < until) {
    std::vector<pollfd> fds;
    // Counted afresh on each pass, since a viewer that has its title is met again every time.
    titles = 0;
    for (auto& w : watched) {
      if (!w.title) {
        const long long before = w.viewer->bytes_received();
        w.viewer->TakeArrived();
        if (w.viewer->bytes_received() != before && w.viewer->Shows(kTitle)) {
          w.title = Clock::now();
        }
      }
      if (w.title) {
        ++titles;
      } else if (w.viewer->fd() >= 0) {
        fds.push_back({w.viewer->fd(), POLLIN, 0});
      }
    }
    // Nothing left to poll means every viewer has its title or has lost its connection.
    if (fds.empty()) break;
    poll(fds.data(), fds.size(), 50);
  }
  for (auto& w : watched) w.viewer->HangUp();
  const auto settled_by = Clock::now() + 30s;
  while (!testing::DescendantsOf(service.pid()).empty() && Clock::now() < settled_by) {
    std::this_thread::sleep_for(20ms);
  }
  const bool all_gone = testing::DescendantsOf(service.pid()).empty();
  const auto after = Clock::now();
  std::vector<Watched> one(1);
  one[0].viewer = std::make_unique<TelnetViewer>(service.port(), kTerminals[0]);
  // The time until the key is due, plus 30 s for connecting, for the title to come and for the
  // credits to follow the key.
  Audience(one, 1).Watch(std::chrono::duration_cast<Clock::duration>(kKeyAfterTitle) + 30s);
  std::printf(
      "Burst: %d connections in %.1f s: %d refused at connect, %d saw the title; after all hung "
      "up, %s; the next viewer %s.\n",
      count, std::chrono::duration<double>(over).count(), refused, titles,
      all_gone ? "nothing was left running" : "processes were still running 30 s on",
      one[0].credits ? ("saw the title " + Cell(Ms(*one[0].title - after)) +
                        " ms after connecting and its credits " +
                        Cell(Ms(*one[0].credits - *one[0].title - kCreditsAfterTitle)) + " ms late")
                           .c_str()
                     : "did not see its credits");
}

// Needs at least one row, because the line on bytes by terminal reads the first.
void PrintTable(const std::vector<Figures>& rows) {
  std::printf(
      "| viewers | credits late: median / p99 / worst (ms) | worst, %% of %.0f ms | connect to "
      "title: median / worst (ms) | CPU per viewer, whole show / ripple (of which the show) "
      "(%% of a core) | peak RSS per viewer (MB) | PSS per viewer (MB) | bytes per viewer to the "
      "credits (kB) | viewers' side's CPU per viewer (%%) "
      "|\n|---|---|---|---|---|---|---|---|---|\n",
      Ms(kCreditsAfterTitle));
  for (const Figures& f : rows) {
    std::printf(
        "| %s (%d with credits) | %s / %s / %s | %s | %s / %s | %s / %s (%s) | %s | %s | %s | %s "
        "|\n",
        f.label.c_str(), f.with_credits, Cell(f.late_median_ms).c_str(),
        Cell(f.late_p99_ms).c_str(), Cell(f.late_worst_ms).c_str(),
        Cell(f.late_worst_ms ? std::optional(100 * *f.late_worst_ms / Ms(kCreditsAfterTitle))
                             : std::nullopt,
             "%.2f")
            .c_str(),
        Cell(f.title_median_ms).c_str(), Cell(f.title_worst_ms).c_str(),
        Cell(f.cpu_whole_pct, "%.2f").c_str(), Cell(f.cpu_ripple_pct, "%.2f").c_str(),
        Cell(f.show_cpu_ripple_pct, "%.2f").c_str(), Cell(f.peak_rss_mib, "%.1f").c_str(),
        Cell(f.pss_mib, "%.1f").c_str(), Cell(f.kb_to_credits, "%.0f").c_str(),
        Cell(f.bench_cpu_pct, "%.2f").c_str());
  }
  std::printf("Bytes to the credits by terminal (kB, in the first row):");
  for (const auto& [terminal, kb] : rows.front().kb_by_terminal) {
    std::printf(" %s %.0f;", terminal.c_str(), kb);
  }
  std::printf("\n");
}

// The unit's per-viewer limits against what one viewer was seen to use.
void PrintLimits(const Options& options, const std::vector<Figures>& rows) {
  const fs::path socket = options.unit.parent_path() / "zizivi97-telnet.socket";
  double cpu = 0, rss = 0;
  int processes = 0, fds = 0;
  for (const Figures& f : rows) {
    // The highest row counts. For CPU that is an audience's mean per viewer; memory and processes
    // are the most of any single connection, and files the most of any single process.
    cpu = std::max(cpu, f.cpu_ripple_pct);
    rss = std::max(rss, f.rss_per_connection_mib);
    processes = std::max(processes, f.processes_per_connection);
    fds = std::max(fds, f.most_fds);
  }
  auto setting = [](const fs::path& unit, const char* key) {
    return testing::UnitSetting(unit, key).value_or("(none)");
  };
  std::printf(
      "Limits: the socket's MaxConnections=%s and MaxConnectionsPerSource=%s are systemd's own; "
      "systemd-socket-activate has no such limits (its options are listen, accept, inetd, "
      "setenv and fdnames), so they are not checked here. Against the service's limits, one "
      "viewer used at most: CPU %.2f %% of a core in the ripple (CPUQuota=%s), %.1f MB of peak "
      "resident set for its telnetd and show together (MemoryMax=%s), %d processes (TasksMax=%s), "
      "%d open files in one process (LimitNOFILE=%s).\n",
      setting(socket, "MaxConnections").c_str(), setting(socket, "MaxConnectionsPerSource").c_str(),
      cpu, setting(options.unit, "CPUQuota").c_str(), rss,
      setting(options.unit, "MemoryMax").c_str(), processes,
      setting(options.unit, "TasksMax").c_str(), fds, setting(options.unit, "LimitNOFILE").c_str());
}

}  // namespace
}  // namespace zizivi::bench

int main(int argc, char** argv) {
  using namespace zizivi::bench;
  Options options{.unit = fs::path(ZIZIVI_SERVER_FILES) / "zizivi97-telnet@.service",
                  .program = ZIZIVI97_PATH};
  std::vector<int> counts = {4, 64};
  // The largest default audience is as many viewers as the socket unit admits; without that
  // setting only the two smaller ones run.
  if (const auto most = zizivi::testing::UnitSetting(
          fs::path(ZIZIVI_SERVER_FILES) / "zizivi97-telnet.socket", "MaxConnections")) {
    counts.push_back(std::stoi(*most));
  }
  int64_t slow_rate = 10'000;
  int burst = 300;
  int burst_ms = 2000;
  CLI::App app{"The telnet service with many viewers at once, on 127.0.0.1", "server_load"};
  app.add_option("--viewers", counts, "Audiences to time, each this many viewers at once");
  app.add_option("--threads", options.threads, "Threads for the viewers' side")
      ->check(CLI::Range(1, 64));
  app.add_option("--answer-delay-ms", options.answer_delay_ms,
                 "Every viewer answers the show's queries this late");
  app.add_option("--slow-rate", slow_rate,
                 "One viewer of 64 on a line this many bytes a second (0: none)");
  app.add_option("--burst", burst, "Connections in the burst (0: none)");
  app.add_option("--burst-ms", burst_ms, "The burst's length");
  app.add_option("--program", options.program, "The zizivi97 to serve");
  CLI11_PARSE(app, argc, argv);
  // Done after parsing, so that a relative path given on the command line is resolved against the
  // current directory before any service starts.
  options.program = fs::absolute(options.program).string();
  if (access("/usr/sbin/telnetd", X_OK) != 0) {
    std::fprintf(stderr, "server_load: inetutils-telnetd is not installed\n");
    return 1;
  }
  std::vector<Figures> rows;
  try {
    for (const int count : counts)
      rows.push_back(RunAudience(options, std::to_string(count), count));
    if (slow_rate > 0) {
      // Viewer 0 is the slow one. It loads the service with the rest, but its times go to stderr
      // and the row's timings describe the other 63.
      rows.push_back(RunAudience(options, "63 fast of 64", 64, {0}, slow_rate));
    }
    PrintTable(rows);
    std::printf(
        "(credits lateness: when each viewer saw them against its title seen plus %.0f ms; CPU "
        "and memory: every process below the activator, a telnetd and a show a viewer, from "
        "/proc; peak RSS sums each process's own peak; PSS is the most seen at once; the "
        "viewers' side is this benchmark's own CPU.)\n",
        Ms(kCreditsAfterTitle));
    PrintLimits(options, rows);
    if (burst > 0) RunBurst(options, burst, std::chrono::milliseconds(burst_ms));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "server_load: %s\n", failure.what());
    return 1;
  }
  return 0;
}
