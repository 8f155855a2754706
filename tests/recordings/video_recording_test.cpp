// The video recordings read back with FFmpeg's own demuxers and decoders:
// the codec and picture size chosen for crisp cells, frames on the ticks of
// the frame rate for the whole show (on every tick, or where the picture
// changes), and the pictures of the title, a ripple step and the credits
// against the renderer's image of the screen the show had up at those ticks.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "recordings/ffmpeg_video_encoder.h"
#include "recordings/record_show.h"
#include "recordings/recorded_picture.h"
#include "tests/recordings/recording_fixture.h"
#include "tests/recordings/video_decoder.h"
#include "vga/vga_renderer.h"

namespace zizivi::testing {
namespace {

struct VideoCase {
  const char* name;
  const char* file;
  int frames_per_second;
  const char* codec;
  const char* pixel_format;
  int width_px, height_px;
  int tolerance_levels;  // at cell centres, in the VGA's 64 levels a channel
  PictureShape shape = PictureShape::kDots;
  const char* display_aspect = "4:3";  // as players shape it, whatever the pixels
  const char* codec_chosen = "";       // --codec
  bool every_tick = true;              // false: a frame only where the picture changes
  int key_frame_every_s = 2;           // the longest gap between key frames
  friend void PrintTo(const VideoCase& c, std::ostream* out) { *out << c.name; }
};

// One of the VGA's 64 levels of a channel, in 8-bit colour. Lossy coding
// moves a flat colour by a few levels; a wrong cell is off by tens.
constexpr int kVgaLevel = 4;

// The largest difference of any colour channel at the centre of any cell
// (pictures in the monitor's shape are taller than the VGA's dots).
int WorstCellCentre(const RgbImage& decoded, const RgbImage& expected) {
  int worst = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int x = column * kCellWidthPx + kCellWidthPx / 2;
      const int y = (row * kCellHeightPx + kCellHeightPx / 2) * expected.height_px / kVgaHeightPx;
      for (int channel = 0; channel < 3; ++channel) {
        const std::size_t at = (static_cast<std::size_t>(y) * expected.width_px + x) * 3 + channel;
        worst = std::max(worst, std::abs(decoded.rgb[at] - expected.rgb[at]));
      }
    }
  }
  return worst;
}

class VideoRecording : public RecordingTest, public ::testing::WithParamInterface<VideoCase> {
 protected:
  // Records the row's video of the default show; returns the exit code.
  int RecordTheCase() const {
    const VideoCase& c = GetParam();
    RecordingSettings options;
    options.frames_per_second = c.frames_per_second;
    options.shape = c.shape;
    options.codec = c.codec_chosen;
    return Record(c.file, options);
  }
};

// The frame a player shows at `tick`: the last one at or before it.
int FrameShownAt(const std::vector<double>& frame_times_s, int tick, int fps) {
  const double at_s = (tick + 0.5) / fps;
  const auto after = std::upper_bound(frame_times_s.begin(), frame_times_s.end(), at_s);
  return static_cast<int>(after - frame_times_s.begin()) - 1;
}

TEST_P(VideoRecording, HasItsFramesOnTicksShowingTheScreenOfThatTime) {
  const VideoCase& c = GetParam();
  ASSERT_EQ(RecordTheCase(), 0);
  const ShowFrames show = RunShowFrames(DefaultKeyAtMs(), /*frames_per_second=*/0);
  const int fps = c.frames_per_second;
  const int tick_count = static_cast<int>(show.end_ms * fps / 1000 + 1);
  // The first tick at or after a show time.
  auto tick_at = [&](ShowTimeMs at_ms) { return static_cast<int>((at_ms * fps + 999) / 1000); };
  const int title = tick_at(2000);
  const int ripple = tick_at(Act1Ms() + 630 + 315);
  const int credits = tick_count - 1;

  const PictureSize picture = RecordedPictureSize(c.shape);
  const DecodedVideo timing =
      DecodeVideo(PathIn(c.file), std::set<int>{}, picture.width_px, picture.height_px);
  ASSERT_EQ(timing.error, "");
  EXPECT_EQ(timing.codec, c.codec);
  EXPECT_EQ(timing.pixel_format, c.pixel_format);
  EXPECT_EQ(timing.width_px, c.width_px);
  EXPECT_EQ(timing.height_px, c.height_px);
  EXPECT_EQ(timing.display_aspect, c.display_aspect);
  EXPECT_NEAR(timing.frames_per_second, fps, 0.01);
  const double frame_s = 1.0 / fps;
  EXPECT_NEAR(timing.duration_s, show.end_ms / 1000.0, frame_s);
  const std::vector<double>& times = timing.frame_times_s;
  if (c.every_tick) {
    ASSERT_EQ(static_cast<int>(times.size()), tick_count);
  } else {
    // The default show's title and credits mostly hold still.
    EXPECT_LT(times.size() * 3, static_cast<std::size_t>(tick_count));
  }
  // Each frame on a tick of its own, from the first tick to the last.
  ASSERT_FALSE(times.empty());
  EXPECT_NEAR(times.front(), 0, frame_s / 2);
  EXPECT_NEAR(times.back(), credits * frame_s, frame_s / 2);
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double ticks = times[k] * fps;
    ASSERT_NEAR(ticks, std::round(ticks), 0.5 / 1000 * fps) << "frame " << k;
    if (k > 0) {
      ASSERT_GT(times[k], times[k - 1] + frame_s / 2) << "frame " << k;
      // A held picture is repeated, so a player seeking into it finds a frame.
      ASSERT_LE(times[k], times[k - 1] + kHeldFrameEveryS + frame_s / 2) << "frame " << k;
    }
  }

  std::map<int, int> frame_of_tick;
  for (const int tick : {title, ripple, credits}) {
    frame_of_tick[tick] = FrameShownAt(times, tick, fps);
  }
  std::set<int> keep;
  for (const auto& [tick, frame] : frame_of_tick) keep.insert(frame);
  const DecodedVideo video = DecodeVideo(PathIn(c.file), keep, picture.width_px, picture.height_px);
  ASSERT_EQ(video.error, "");
  for (const auto& [tick, frame] : frame_of_tick) {
    // Tick k shows the last screen presented at or before k / fps seconds;
    // the last tick shows the screen the show ended on.
    const TextScreen& shown =
        tick == credits ? show.frames.back().screen : show.ShownAt(int64_t{tick} * 1000 / fps);
    RgbImage dots, expected;
    RecordedPicture(shown, c.shape, dots, expected);
    ASSERT_EQ(video.pictures.count(frame), 1u) << "tick " << tick;
    EXPECT_LE(WorstCellCentre(video.pictures.at(frame), expected), c.tolerance_levels * kVgaLevel)
        << "tick " << tick;
  }
  if (std::string(c.codec) == "h264") {
    // The index in front of the pictures: a browser plays while it loads.
    const auto& boxes = video.top_boxes;
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    EXPECT_LT(moov, std::find(boxes.begin(), boxes.end(), "mdat"));
  }
}

// A tool that takes the picture of a set time (ffmpeg -ss, a thumbnailer)
// seeks in the index to the key frame before it and decodes forward to the
// first frame at or after it: that frame, never far off, shows the screen
// of that time, in the held title as in the logo's ripple.
TEST_P(VideoRecording, ShowsAToolThatSeeksTheScreenOfAnyTime) {
  const VideoCase& c = GetParam();
  ASSERT_EQ(RecordTheCase(), 0);
  const ShowFrames show = RunShowFrames(DefaultKeyAtMs(), /*frames_per_second=*/0);
  const std::string path = PathIn(c.file);
  const PictureSize picture = RecordedPictureSize(c.shape);
  const DecodedVideo video =
      DecodeVideo(path, std::set<int>{}, picture.width_px, picture.height_px);
  ASSERT_EQ(video.error, "");

  // Every key frame is in the index, and a seek finds one close before
  // any time. mpv throws away a WebM's index of three entries or fewer.
  const std::vector<double> indexed = IndexedKeyFrameTimes(path);
  const std::vector<double>& keys = video.key_frame_times_s;
  ASSERT_EQ(indexed.size(), keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // MP4's index keeps decoding times, a few frames before showing times.
    EXPECT_NEAR(indexed[k], keys[k], 3.0 / c.frames_per_second) << "key frame " << k;
  }
  if (std::string_view(c.file).ends_with(".webm")) {
    EXPECT_GT(indexed.size(), 3u);
  }
  std::vector<double> key_gaps_from = keys;
  key_gaps_from.push_back(show.end_ms / 1000.0);
  for (std::size_t k = 1; k < key_gaps_from.size(); ++k) {
    EXPECT_LE(key_gaps_from[k] - key_gaps_from[k - 1], c.key_frame_every_s + 1e-3)
        << "after the key frame at " << key_gaps_from[k - 1] << " s";
  }

  const int fps = c.frames_per_second;
  const ShowTimeMs ripple_ms = Act1Ms() + 630 + 315;
  // In the held title, at its end (5.5 s), in the blank before the logo,
  // in the ripple and in the credits.
  for (const ShowTimeMs at_ms :
       {ShowTimeMs{1000}, ShowTimeMs{2000}, ShowTimeMs{4000}, ShowTimeMs{5400}, ShowTimeMs{5900},
        ripple_ms, show.end_ms - 500}) {
    const SeekedFrame seeked =
        SeekLikeFfmpeg(path, at_ms / 1000.0, picture.width_px, picture.height_px);
    ASSERT_EQ(seeked.error, "") << at_ms << " ms";
    EXPECT_GE(seeked.time_s, at_ms / 1000.0 - 1e-3) << at_ms << " ms";
    EXPECT_LE(seeked.time_s, at_ms / 1000.0 + kHeldFrameEveryS) << at_ms << " ms";
    // The tick at or after the time, as a video with a frame on every tick
    // would show.
    const int64_t tick = (at_ms * fps + 999) / 1000;
    RgbImage dots, expected;
    RecordedPicture(show.ShownAt(tick * 1000 / fps), c.shape, dots, expected);
    EXPECT_LE(WorstCellCentre(seeked.picture, expected), c.tolerance_levels * kVgaLevel)
        << at_ms << " ms, the frame at " << seeked.time_s << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, VideoRecording,
                         ::testing::Values(VideoCase{.name = "Mp4At60",
                                                     .file = "show.mp4",
                                                     .frames_per_second = 60,
                                                     .codec = "h264",
                                                     .pixel_format = "yuv420p",
                                                     .width_px = 1440,
                                                     .height_px = 800,
                                                     .tolerance_levels = 2,
                                                     .key_frame_every_s = 10},
                                           VideoCase{.name = "WebmAt70",
                                                     .file = "show.webm",
                                                     .frames_per_second = 70,
                                                     .codec = "av1",
                                                     .pixel_format = "yuv444p",
                                                     .width_px = 720,
                                                     .height_px = 400,
                                                     .tolerance_levels = 3,
                                                     .every_tick = false},
                                           VideoCase{.name = "WebmInVp9",
                                                     .file = "show.webm",
                                                     .frames_per_second = 60,
                                                     .codec = "vp9",
                                                     .pixel_format = "yuv444p",
                                                     .width_px = 720,
                                                     .height_px = 400,
                                                     .tolerance_levels = 3,
                                                     .codec_chosen = "vp9"},
                                           VideoCase{.name = "Mp4InTheMonitorsShape",
                                                     .file = "show.mp4",
                                                     .frames_per_second = 60,
                                                     .codec = "h264",
                                                     .pixel_format = "yuv420p",
                                                     .width_px = 1440,
                                                     .height_px = 1080,
                                                     .tolerance_levels = 2,
                                                     .shape = PictureShape::kMonitor,
                                                     .key_frame_every_s = 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// A viewer jumps from act to act: a chapter each, named, from the act's
// first picture to the next act's, each beginning on a key frame.
TEST_F(RecordingTest, VideosHaveAChapterForEachActAtItsTimes) {
  const ShowFrames show = RunShowFrames(DefaultKeyAtMs(), /*frames_per_second=*/0);
  // Act 3 begins when the ripple cycle the key came in has ended; the
  // credits then hold a second.
  const double credits_s = (show.end_ms - 1000) / 1000.0;
  const std::vector<DecodedChapter> expected = {{"Title", 0, Act1Ms() / 1000.0},
                                                {"Logo", Act1Ms() / 1000.0, credits_s},
                                                {"Credits", credits_s, show.end_ms / 1000.0}};
  RecordingSettings options;
  options.frames_per_second = 10;  // few frames: only the container is looked at
  for (const char* file : {"show.mp4", "show.webm"}) {
    ASSERT_EQ(Record(file, options), 0);
    const DecodedVideo video = DecodeVideo(PathIn(file), std::set<int>{}, 720, 400);
    ASSERT_EQ(video.error, "");
    ASSERT_EQ(video.chapters.size(), expected.size()) << file;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(video.chapters[i].title, expected[i].title) << file;
      EXPECT_NEAR(video.chapters[i].start_s, expected[i].start_s, 0.0005) << file << " " << i;
      EXPECT_NEAR(video.chapters[i].end_s, expected[i].end_s, 0.0005) << file << " " << i;
      // The first tick at or after the chapter's start.
      const double tick_s = std::ceil(expected[i].start_s * 10 - 1e-9) / 10;
      const auto& keys = video.key_frame_times_s;
      EXPECT_TRUE(std::any_of(keys.begin(), keys.end(),
                              [&](double key_s) { return std::abs(key_s - tick_s) < 0.01; }))
          << file << " has no key frame at " << tick_s << " s";
    }
  }
}

// The in-process encoder on `kThreads` threads.
template <int kThreads>
std::unique_ptr<VideoEncoder> OpenOnThreads(const VideoSettings& settings, VideoFile& file) {
  VideoSettings on_threads = settings;
  on_threads.threads = kThreads;
  return OpenFfmpegVideoEncoder(on_threads, file);
}

// An archive's copy checks against another's: the same show is the same
// file, byte for byte, whatever the machine's count of cores.
TEST_F(RecordingTest, TheSameShowIsTheSameFileOnAnyNumberOfThreads) {
  struct Video {
    std::string extension, codec;
  };
  for (const Video& video : {Video{".webm", "av1"}, Video{".webm", "vp9"}, Video{".mp4", ""}}) {
    RecordingSettings settings;
    settings.frames_per_second = 10;
    settings.codec = video.codec;
    settings.path = PathIn("one" + video.extension);
    ASSERT_EQ(RecordShow(settings, OpenOnThreads<1>).exit_code, 0);
    settings.path = PathIn("four" + video.extension);
    ASSERT_EQ(RecordShow(settings, OpenOnThreads<4>).exit_code, 0);
    EXPECT_TRUE(ReadFile(PathIn("one" + video.extension)) ==
                ReadFile(PathIn("four" + video.extension)))
        << video.extension << " " << video.codec;
  }
}

// Every tick of the WebM, not a few: whether a frame falls on it or the one
// before is held, each cell's centre within three of the VGA's 64 levels of
// the screen shown at that tick's time.
TEST_F(RecordingTest, EveryTickOfTheWebmKeepsEveryCell) {
  constexpr int kFps = 30;
  RecordingSettings options;
  options.frames_per_second = kFps;
  ASSERT_EQ(Record("show.webm", options), 0);
  const ShowFrames show = RunShowFrames(DefaultKeyAtMs(), /*frames_per_second=*/0);
  const int tick_count = static_cast<int>(show.end_ms * kFps / 1000 + 1);
  const DecodedVideo timing = DecodeVideo(PathIn("show.webm"), std::set<int>{}, 720, 400);
  ASSERT_EQ(timing.error, "");
  const std::vector<double>& times = timing.frame_times_s;
  int worst = 0, worst_tick = -1, ticks_seen = 0;
  const TextScreen* rendered_screen = nullptr;
  RgbImage dots, expected;
  const DecodedVideo video = DecodeVideo(
      PathIn("show.webm"),
      [&](int k, const RgbImage& picture) {
        // The ticks from this frame's up to the next one's.
        const int first = static_cast<int>(std::lround(times[k] * kFps));
        const int end = k + 1 < static_cast<int>(times.size())
                            ? static_cast<int>(std::lround(times[k + 1] * kFps))
                            : tick_count;
        for (int tick = first; tick < end; ++tick, ++ticks_seen) {
          const TextScreen& shown =
              tick + 1 == tick_count ? show.frames.back().screen : show.ShownAt(tick * 1000 / kFps);
          if (&shown != rendered_screen) {
            RecordedPicture(shown, PictureShape::kDots, dots, expected);
            rendered_screen = &shown;
          }
          const int difference = WorstCellCentre(picture, expected);
          if (difference > worst) {
            worst = difference;
            worst_tick = tick;
          }
        }
      },
      720, 400);
  ASSERT_EQ(video.error, "");
  EXPECT_EQ(ticks_seen, tick_count);
  EXPECT_LE(worst, 3 * kVgaLevel) << "tick " << worst_tick;
}

}  // namespace
}  // namespace zizivi::testing
