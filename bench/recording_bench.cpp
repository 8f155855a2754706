// How each format records the show at three lengths: the default show
// (9 s), a logo held 3 minutes and one held 10 minutes. For each, how many
// times faster than real time it records (x_real_time: seconds of show a
// second of wall time, on one core when run under taskset), the file's size,
// and the peak memory of the process that recorded it: each recording runs
// in a child of its own, whose largest resident set the kernel reports.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "recordings/ffmpeg_video_encoder.h"
#include "recordings/record_show.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"

namespace zizivi {
namespace {

struct ChildResult {
  bool written = false;
  double seconds = 0;
  long peak_kib = 0;
  long long bytes = 0;
  ShowTimeMs show_ms = 0;
};

ChildResult RecordInAChild(const RecordingSettings& settings) {
  const testing::ChildPeak child = testing::RunInAChild([&] {
    WriteRecording(settings, OpenFfmpegVideoEncoder);
    return true;
  });
  ChildResult result{child.succeeded, child.seconds, child.peak_kib, 0, 0};
  if (!result.written) return result;
  result.bytes = static_cast<long long>(std::filesystem::file_size(settings.path));
  result.show_ms = RecordedShowEndMs(settings.key_at_ms.value_or(DefaultKeyAtMs()));
  return result;
}

// state.range(0): when the key ending the logo comes, in seconds (0: the
// default, three ripple cycles in).
void RecordShow(benchmark::State& state, const char* file_name, const char* codec = "") {
  const testing::TempFolder folder("bench");
  RecordingSettings settings;
  settings.path = (folder / file_name).string();
  settings.codec = codec;
  if (state.range(0) > 0) settings.key_at_ms = state.range(0) * 1000;
  ChildResult result;
  for (auto _ : state) {
    result = RecordInAChild(settings);
    state.SetIterationTime(result.seconds);
  }
  if (!result.written) {
    state.SkipWithError("the recording failed");
    return;
  }
  state.counters["x_real_time"] = static_cast<double>(result.show_ms) / 1000.0 / result.seconds;
  state.counters["file_KiB"] = static_cast<double>(result.bytes) / 1024.0;
  state.counters["peak_MiB"] = static_cast<double>(result.peak_kib) / 1024.0;
  state.counters["show_s"] = static_cast<double>(result.show_ms) / 1000.0;
}

// The lengths: the default show, then the logo held 3 and 10 minutes. One
// run each: the long ones take minutes.
void Lengths(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(0)->Arg(3 * 60)->Arg(10 * 60)->Iterations(1)->UseManualTime()->Unit(
      benchmark::kSecond);
}

BENCHMARK_CAPTURE(RecordShow, Cast, "show.cast")->Apply(Lengths);
BENCHMARK_CAPTURE(RecordShow, Gif, "show.gif")->Apply(Lengths);
BENCHMARK_CAPTURE(RecordShow, Png, "show.png")->Apply(Lengths);
// The video encoders run on one thread, so wall time is one core's time.
BENCHMARK_CAPTURE(RecordShow, Mp4, "show.mp4")->Apply(Lengths);
BENCHMARK_CAPTURE(RecordShow, Webm, "show.webm")->Apply(Lengths);
BENCHMARK_CAPTURE(RecordShow, WebmVp9, "show.webm", "vp9")->Apply(Lengths);

}  // namespace
}  // namespace zizivi
