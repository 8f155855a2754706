// The video recordings read back with FFmpeg's own demuxers and decoders:
// the codec and picture size chosen for crisp cells, a frame on every tick
// of the frame rate for the whole show, and the pictures of the title, a
// ripple step and the credits against the renderer's image of the screen
// the show had up at those frames' times.

#include <algorithm>
#include <cstdlib>
#include <set>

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

class VideoRecording : public RecordingTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoRecording, HasAFrameForEveryTickShowingTheScreenOfThatTime) {
  const VideoCase& c = GetParam();
  RecordingSettings options;
  options.frames_per_second = c.frames_per_second;
  options.shape = c.shape;
  options.codec = c.codec_chosen;
  ASSERT_EQ(Record(c.file, options), 0);
  const ShowFrames show = RunShowFrames(DefaultKeyAtMs(), /*frames_per_second=*/0);
  const int fps = c.frames_per_second;
  const int frame_count = static_cast<int>(show.end_ms * fps / 1000 + 1);
  // The first frame at or after a show time.
  auto frame_at = [&](ShowTimeMs at_ms) { return static_cast<int>((at_ms * fps + 999) / 1000); };
  const int title = frame_at(2000);
  const int ripple = frame_at(Act1Ms() + 630 + 315);
  const int credits = frame_count - 1;

  const PictureSize picture = RecordedPictureSize(c.shape);
  const DecodedVideo video =
      DecodeVideo(PathIn(c.file), {title, ripple, credits}, picture.width_px, picture.height_px);
  ASSERT_EQ(video.error, "");
  EXPECT_EQ(video.codec, c.codec);
  EXPECT_EQ(video.pixel_format, c.pixel_format);
  EXPECT_EQ(video.width_px, c.width_px);
  EXPECT_EQ(video.height_px, c.height_px);
  EXPECT_EQ(video.display_aspect, c.display_aspect);
  EXPECT_NEAR(video.frames_per_second, fps, 0.01);
  const double frame_s = 1.0 / fps;
  EXPECT_NEAR(video.duration_s, show.end_ms / 1000.0, frame_s);
  ASSERT_EQ(static_cast<int>(video.frame_times_s.size()), frame_count);
  for (int k = 0; k < frame_count; ++k) {
    ASSERT_NEAR(video.frame_times_s[k], k * frame_s, frame_s / 2) << "frame " << k;
  }

  for (const int k : {title, ripple, credits}) {
    // Frame k shows the last screen presented at or before k / fps seconds;
    // the last frame shows the screen the show ended on.
    const TextScreen* shown = &show.frames.back().screen;
    if (k != credits) {
      for (const PresentedFrame& frame : show.frames) {
        if (frame.at_ms * fps <= int64_t{k} * 1000) shown = &frame.screen;
      }
    }
    RgbImage dots, expected;
    RecordedPicture(*shown, c.shape, dots, expected);
    ASSERT_EQ(video.pictures.count(k), 1u) << "frame " << k;
    EXPECT_LE(WorstCellCentre(video.pictures.at(k), expected), c.tolerance_levels * kVgaLevel)
        << "frame " << k;
  }
  if (std::string(c.codec) == "h264") {
    // The index in front of the pictures: a browser plays while it loads.
    const auto& boxes = video.top_boxes;
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    EXPECT_LT(moov, std::find(boxes.begin(), boxes.end(), "mdat"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, VideoRecording,
    ::testing::Values(VideoCase{"Mp4At60", "show.mp4", 60, "h264", "yuv420p", 1440, 800, 2},
                      VideoCase{"WebmAt70", "show.webm", 70, "vp9", "yuv444p", 720, 400, 3},
                      VideoCase{"WebmInAv1", "show.webm", 60, "av1", "yuv444p", 720, 400, 3,
                                PictureShape::kDots, "4:3", "av1"},
                      VideoCase{"Mp4InTheMonitorsShape", "show.mp4", 60, "h264", "yuv420p", 1440,
                                1080, 2, PictureShape::kMonitor}),
    [](const auto& info) { return std::string(info.param.name); });

// A viewer jumps from act to act: a chapter each, named, from the act's
// first picture to the next act's.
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
    }
  }
}

// Every frame of the AV1 WebM, not a few: each cell's centre within three of
// the VGA's 64 levels of the screen shown at that frame's time.
TEST_F(RecordingTest, EveryFrameOfTheAv1WebmKeepsEveryCell) {
  RecordingSettings options;
  options.frames_per_second = 30;
  options.codec = "av1";
  ASSERT_EQ(Record("show.webm", options), 0);
  const ShowFrames show = RunShowFrames(DefaultKeyAtMs(), /*frames_per_second=*/0);
  const int frame_count = static_cast<int>(show.end_ms * 30 / 1000 + 1);
  int worst = 0, worst_frame = -1, frames_seen = 0;
  const TextScreen* rendered_screen = nullptr;
  RgbImage dots, expected;
  const DecodedVideo video = DecodeVideo(
      PathIn("show.webm"),
      [&](int k, const RgbImage& picture) {
        ++frames_seen;
        // Frame k shows the screen presented last at or before k / 30 s; the
        // last one the screen the show ended on.
        const TextScreen& shown =
            k + 1 == frame_count ? show.frames.back().screen : show.ShownAt(k * 1000 / 30);
        if (&shown != rendered_screen) {
          RecordedPicture(shown, PictureShape::kDots, dots, expected);
          rendered_screen = &shown;
        }
        const int difference = WorstCellCentre(picture, expected);
        if (difference > worst) {
          worst = difference;
          worst_frame = k;
        }
      },
      720, 400);
  ASSERT_EQ(video.error, "");
  EXPECT_EQ(frames_seen, frame_count);
  EXPECT_LE(worst, 3 * kVgaLevel) << "frame " << worst_frame;
}

}  // namespace
}  // namespace zizivi::testing
