// A video is written as it is encoded: recording minutes of the show takes
// no more memory than recording seconds of it. Each recording runs in a
// child process of its own, whose peak memory the kernel reports.

#include <filesystem>

#include "recordings/ffmpeg_video_encoder.h"
#include "recordings/record_show.h"
#include "tests/recordings/recording_fixture.h"
#include "tests/support/peak_memory.h"

namespace zizivi::testing {
namespace {

// AddressSanitizer keeps freed memory aside for a while, so a longer run's
// peak grows with its count of allocations: nothing this test can measure.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsKeptAside = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryIsKeptAside = true;
#else
constexpr bool kMemoryIsKeptAside = false;
#endif
#else
constexpr bool kMemoryIsKeptAside = false;
#endif

struct ChildRecording {
  bool written = false;
  long peak_kib = 0;
  long long bytes = 0;
};

ChildRecording RecordInAChild(const RecordingSettings& settings) {
  const ChildPeak child = RunInAChild([&] {
    WriteRecording(settings, OpenFfmpegVideoEncoder);
    return true;
  });
  ChildRecording recording{child.succeeded, child.peak_kib, 0};
  if (recording.written) {
    recording.bytes = static_cast<long long>(std::filesystem::file_size(settings.path));
  }
  return recording;
}

TEST_F(RecordingTest, MinutesOfVideoTakeNoMoreMemoryThanSeconds) {
  if (kMemoryIsKeptAside) GTEST_SKIP() << "peak memory means nothing under AddressSanitizer";
  RecordingSettings settings;
  settings.frames_per_second = 10;  // fewer frames to encode, as large a picture
  settings.path = PathIn("short.mp4");
  const ChildRecording short_one = RecordInAChild(settings);
  settings.path = PathIn("long.mp4");
  settings.key_at_ms = 3 * 60 * 1000;
  const ChildRecording long_one = RecordInAChild(settings);
  ASSERT_TRUE(short_one.written && long_one.written);
  // The three minutes of ripple make a file of megabytes; held in memory
  // even once, it would show in the peak.
  ASSERT_GT(long_one.bytes, 8 * 1024 * 1024);
  EXPECT_LT(long_one.peak_kib - short_one.peak_kib, long_one.bytes / 1024 / 4)
      << "peak " << long_one.peak_kib << " KiB against " << short_one.peak_kib << " KiB";
  EXPECT_LT(long_one.peak_kib, 150 * 1024);
}

}  // namespace
}  // namespace zizivi::testing
