// How many times faster than real time each format records the whole show
// (the x_real_time counter: seconds of show recorded per second of wall
// time), and how large the file is.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "recordings/ffmpeg_video_encoder.h"
#include "recordings/record_show.h"
#include "tests/support/temp_folder.h"

namespace zizivi {
namespace {

void RecordWholeShow(benchmark::State& state, const char* file_name) {
  const testing::TempFolder folder("bench");
  RecordingSettings options;
  options.path = (folder / file_name).string();
  RecordingReport report;
  for (auto _ : state) report = WriteRecording(options, OpenFfmpegVideoEncoder);
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(report.show_ms) / 1000.0 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["file_KiB"] = static_cast<double>(report.bytes) / 1024.0;
  state.SetLabel(report.summary);
}

BENCHMARK_CAPTURE(RecordWholeShow, Cast, "show.cast")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecordWholeShow, Gif, "show.gif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecordWholeShow, Png, "show.png")->Unit(benchmark::kMillisecond);
// The video encoders run on one thread, so wall time is one core's time.
BENCHMARK_CAPTURE(RecordWholeShow, Mp4, "show.mp4")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecordWholeShow, Webm, "show.webm")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zizivi
