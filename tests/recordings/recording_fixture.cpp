/*
 * Replays the show on a virtual console to collect the frames and times that recordings are
 * checked against, and reads recorded files back. Act1Ms times the title sequence alone, so its
 * result can offset times into the full run. Record passes the real encoder opener, so tests
 * exercise the production recording path.
 */
#include "tests/recordings/recording_fixture.h"

#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "recordings/ffmpeg_video_encoder.h"
#include "recordings/record_show.h"
#include "show/show.h"

namespace zizivi::testing {

const TextScreen& ShowFrames::ShownAt(ShowTimeMs at_ms) const {
  // Needs at least one frame; a time before the first still yields the first.
  const PresentedFrame* shown = &frames.front();
  for (const PresentedFrame& frame : frames) {
    // The last match wins, so frames must be in time order: with frames at 0 and 50, time 49 picks
    // 0.
    if (frame.at_ms <= at_ms) shown = &frame;
  }
  return shown->screen;
}

ShowFrames RunShowFrames(ShowTimeMs key_at_ms, int frames_per_second) {
  VirtualConsole vc({KeyAt(key_at_ms)}, frames_per_second);
  EXPECT_EQ(RunShow(vc.console), 0);
  vc.console.PresentNow();
  return {std::move(vc.display.frames), vc.clock.NowMs()};
}

ShowTimeMs Act1Ms() {
  VirtualConsole vc;
  RunTitleSequence(vc.console);
  return vc.clock.NowMs();
}

std::vector<std::string> RecordingTest::FolderEntries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

int RecordingTest::Record(const std::string& name, RecordingSettings options) const {
  options.path = PathIn(name);
  return RecordShow(options, OpenFfmpegVideoEncoder).exit_code;
}

RgbImage ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  RgbImage decoded;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << png.message;
    return decoded;
  }
  // Must precede the size computation, which depends on the format: 720 x 400 in RGB takes 864000
  // bytes.
  png.format = PNG_FORMAT_RGB;
  decoded.width_px = static_cast<int>(png.width);
  decoded.height_px = static_cast<int>(png.height);
  decoded.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, decoded.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << png.message;
  }
  return decoded;
}

}  // namespace zizivi::testing
