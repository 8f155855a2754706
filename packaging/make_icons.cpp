// zizivi_make_icons FOLDER SIZE...: the program's icon at each size, as
// FOLDER/SIZExSIZE.png. The icon is the show's own picture: the rippling K9T
// logo as the VGA renderer draws it, cut square in the shape the monitor
// showed it (its dots a third taller than wide) and scaled down by averaging
// the dots each icon pixel covers.

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "raster_logo/ripple.h"
#include "screen/console.h"
#include "screen/text_screen.h"
#include "screen/virtual_machine.h"
#include "show/show.h"
#include "vga/sharp_scaling.h"
#include "vga/vga_renderer.h"

namespace zizivi {
namespace {

// Halfway into the first ripple cycle, the rings in both colours; the key
// that ends the logo comes a cycle later.
constexpr ShowTimeMs kPictureAtMs = kAct1Ms + kRippleCycleMs / 2;

// The logo's letters with a margin, rows 1 to 24 (the last row is black):
// 518 x 384 dots are square on the monitor.
struct DotArea {
  int left_px, top_px, width_px, height_px;
};
constexpr int kIconAreaHeightPx = 24 * kCellHeightPx;
constexpr int kIconAreaWidthPx =
    (kIconAreaHeightPx * kMonitorAspectHeight * kVgaWidthPx) / (kMonitorAspectWidth * kVgaHeightPx);
constexpr DotArea kIconArea{66, 0, kIconAreaWidthPx, kIconAreaHeightPx};

class ScreenAt final : public Display {
 public:
  int frames_per_second() const override { return 0; }  // every change
  explicit ScreenAt(ShowTimeMs at_ms) : at_ms_(at_ms) {}
  void Present(const TextScreen& screen, ShowTimeMs at_ms) override {
    if (at_ms <= at_ms_) screen_ = screen;
  }
  const std::optional<TextScreen>& screen() const { return screen_; }

 private:
  ShowTimeMs at_ms_;
  std::optional<TextScreen> screen_;
};

RgbImage LogoPicture() {
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {{kPictureAtMs + kRippleCycleMs, Key{' ', 0}}});
  ScreenAt display(kPictureAtMs);
  Console console(clock, keyboard, display);
  RunShow(console);
  RgbImage picture;
  RenderScreen(*display.screen(), /*cursor_blink_on=*/false, picture);
  return picture;
}

// How much of source pixel `source` falls into target pixel `target` when
// `source_count` pixels are spread over `target_count`, in target units.
double Overlap(int source, int target, int source_count, int target_count) {
  const double step = static_cast<double>(target_count) / source_count;
  const double begin = std::max(source * step, static_cast<double>(target));
  const double end = std::min((source + 1) * step, static_cast<double>(target + 1));
  return std::max(0.0, end - begin);
}

RgbImage Icon(const RgbImage& picture, DotArea area, int size_px) {
  RgbImage icon;
  icon.width_px = icon.height_px = size_px;
  icon.rgb.assign(static_cast<std::size_t>(size_px) * size_px * 3, 0);
  std::vector<double> sums(icon.rgb.size(), 0.0);
  for (int y = 0; y < area.height_px; ++y) {
    const int target_y = y * size_px / area.height_px;
    for (int x = 0; x < area.width_px; ++x) {
      const int target_x = x * size_px / area.width_px;
      const uint8_t* dot =
          &picture.rgb[((area.top_px + y) * picture.width_px + area.left_px + x) * 3];
      // A dot may straddle two icon pixels on either axis.
      for (int ty = target_y; ty <= std::min(target_y + 1, size_px - 1); ++ty) {
        const double wy = Overlap(y, ty, area.height_px, size_px);
        for (int tx = target_x; tx <= std::min(target_x + 1, size_px - 1); ++tx) {
          const double weight = wy * Overlap(x, tx, area.width_px, size_px);
          for (int c = 0; c < 3; ++c) sums[(ty * size_px + tx) * 3 + c] += weight * dot[c];
        }
      }
    }
  }
  // The weights of an icon pixel add up to its area, one: the sums are averages.
  for (std::size_t i = 0; i < sums.size(); ++i) {
    icon.rgb[i] = static_cast<uint8_t>(std::min(255.0, sums[i] + 0.5));
  }
  return icon;
}

bool WritePng(const RgbImage& image, const std::string& path) {
  png_image description{};
  description.version = PNG_IMAGE_VERSION;
  description.width = static_cast<png_uint_32>(image.width_px);
  description.height = static_cast<png_uint_32>(image.height_px);
  description.format = PNG_FORMAT_RGB;
  const bool done =
      png_image_write_to_file(&description, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
  if (!done) std::fprintf(stderr, "zizivi_make_icons: %s: %s\n", path.c_str(), description.message);
  png_image_free(&description);
  return done;
}

}  // namespace
}  // namespace zizivi

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: zizivi_make_icons FOLDER SIZE...\n", stderr);
    return 2;
  }
  const zizivi::RgbImage picture = zizivi::LogoPicture();
  for (int i = 2; i < argc; ++i) {
    const int size_px = std::atoi(argv[i]);
    const std::string path = std::string(argv[1]) + "/" + argv[i] + "x" + argv[i] + ".png";
    // Only ever scaled down: each icon pixel averages whole dots and parts.
    if (size_px < 1 || size_px > zizivi::kIconArea.height_px ||
        !zizivi::WritePng(zizivi::Icon(picture, zizivi::kIconArea, size_px), path)) {
      return 1;
    }
  }
  return 0;
}
