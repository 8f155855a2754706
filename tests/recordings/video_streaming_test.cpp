// A video is written as it is encoded: recording minutes of the show takes
// no more memory than recording seconds of it. Each recording runs in a
// child process of its own, whose peak memory the kernel reports.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "recordings/ffmpeg_video_encoder.h"
#include "recordings/record_show.h"
#include "tests/recordings/recording_fixture.h"

namespace zizivi::testing {
namespace {

struct ChildRecording {
  bool written = false;
  long peak_kib = 0;  // the child's largest resident set
  long long bytes = 0;
};

ChildRecording RecordInAChild(RecordingSettings settings) {
  const pid_t child = fork();
  if (child == 0) {
    int code = 1;
    try {
      WriteRecording(settings, OpenFfmpegVideoEncoder);
      code = 0;
    } catch (...) {
    }
    _exit(code);
  }
  ChildRecording recording;
  if (child < 0) return recording;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return recording;
  recording.written = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  recording.peak_kib = usage.ru_maxrss;
  recording.bytes = static_cast<long long>(std::filesystem::file_size(settings.path));
  return recording;
}

TEST_F(RecordingTest, MinutesOfVideoTakeNoMoreMemoryThanSeconds) {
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
