// The PNG still read back by libpng: its size and every pixel equal to the
// renderer's image of the screen shown at the chosen time.

#include <png.h>

#include <optional>

#include "raster_logo/ripple.h"
#include "recordings/record_show.h"
#include "show/show.h"
#include "tests/recordings/recording_fixture.h"
#include "vga/vga_renderer.h"

namespace zizivi::testing {
namespace {

struct StillCase {
  const char* name;
  std::optional<ShowTimeMs> at_ms;  // none: the final screen
  bool from_act2_start = false;     // at_ms counts from the start of act 2
  friend void PrintTo(const StillCase& c, std::ostream* out) { *out << c.name; }
};

class PngRecording : public RecordingTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(PngRecording, HoldsTheRenderedScreenShownAtThatTime) {
  RecordingSettings options;
  options.still_at_ms = GetParam().at_ms;
  if (GetParam().from_act2_start) *options.still_at_ms += Act1Ms();
  ASSERT_EQ(Record("still.png", options), 0);

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, PathIn("still.png").c_str())) << png.message;
  EXPECT_EQ(png.width, static_cast<png_uint_32>(kVgaWidthPx));
  EXPECT_EQ(png.height, static_cast<png_uint_32>(kVgaHeightPx));
  EXPECT_EQ(png.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "an RGB image needs no alpha";
  png.format = PNG_FORMAT_RGB;
  RgbImage decoded;
  decoded.rgb.resize(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, decoded.rgb.data(), 0, nullptr)) << png.message;

  const ShowFrames show = RunShowFrames(DefaultKeyAtMs());
  RgbImage expected;
  RenderScreen(show.ShownAt(options.still_at_ms.value_or(show.end_ms)), true, expected);
  EXPECT_TRUE(decoded.rgb == expected.rgb);
}

// In the monitor's 4:3 shape the title picture is 720 x 540, each cell 9 x
// 21.6 pixels: the big M's dark grey shade at column 18 of row 9 and its light
// grey stroke beside it keep their colours and their edge, a whole pixel.
TEST_F(RecordingTest, PngInTheMonitorShapeIs720x540WithTheCellsInPlace) {
  RecordingSettings options;
  options.still_at_ms = 100;
  options.shape = PictureShape::kMonitor;
  ASSERT_EQ(Record("title.png", options), 0);
  const RgbImage picture = ReadPng(PathIn("title.png"));
  ASSERT_EQ(picture.width_px, 720);
  ASSERT_EQ(picture.height_px, 540);
  auto pixel = [&](int x_px, int y_px) {
    const uint8_t* at = &picture.rgb[3 * (static_cast<std::size_t>(y_px) * 720 + x_px)];
    return Rgb8{at[0], at[1], at[2]};
  };
  const int row_9_middle_px = static_cast<int>(8.5 * 16 * 540 / 400);
  const Rgb8 dark_grey{85, 85, 85}, light_grey{170, 170, 170};
  EXPECT_EQ(pixel(17 * 9 + 4, row_9_middle_px), dark_grey);
  EXPECT_EQ(pixel(18 * 9 - 1, row_9_middle_px), dark_grey);
  EXPECT_EQ(pixel(18 * 9, row_9_middle_px), light_grey);
  EXPECT_EQ(pixel(18 * 9 + 4, row_9_middle_px), light_grey);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PngRecording,
    ::testing::Values(StillCase{"FinalScreen", std::nullopt}, StillCase{"TitlePicture", 100},
                      StillCase{"BlackPause", 5800},
                      StillCase{"MidRipple", kRippleCycleMs + kRippleCycleMs / 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zizivi::testing
