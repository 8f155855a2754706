// Build tool: the page's icon and link-preview picture, drawn from the show's
// own frames by the VGA renderer. It plays the show on the virtual machine
// and writes each picture as a binary PPM (P6); the page's build turns them
// into PNG files.
//
//   zizivi_page_pictures ICON.ppm PREVIEW.ppm

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "raster_logo/ripple.h"
#include "screen/console.h"
#include "screen/virtual_machine.h"
#include "show/show.h"
#include "vga/sharp_scaling.h"
#include "vga/vga_renderer.h"

namespace zizivi {
namespace {

// The title picture complete, long before its hold ends.
constexpr ShowTimeMs kTitleAtMs = 2000;
// A quarter into a ripple cycle: both ring colours half lit, green.
constexpr ShowTimeMs kLogoAtMs = kAct1Ms + kRippleCycleMs / 4;
constexpr ShowTimeMs kKeyAtMs = kAct1Ms + kRippleCycleMs;

// The preview: the title in the monitor's 4:3 shape on the 1200 x 630 that
// link previews show.
constexpr int kPreviewWidthPx = 1200, kPreviewHeightPx = 630;
constexpr int kPreviewPictureWidthPx =
    kPreviewHeightPx * kMonitorAspectWidth / kMonitorAspectHeight;

// The icon: 64 of the logo's 80 raster pixels across (one cell each, taken
// at the cell's centre) and its 24 rows, a cell two icon pixels tall, on a
// black square.
constexpr int kIconSizePx = 64;
constexpr int kIconFirstColumn = 6;
constexpr int kIconLogoRows = 24;
constexpr int kIconRowHeightPx = 2;

// Keeps the screens shown at the wanted show times.
class FrameKeeper final : public Display {
 public:
  explicit FrameKeeper(std::vector<ShowTimeMs> at_ms)
      : at_ms_(std::move(at_ms)), kept_(at_ms_.size()) {}
  int frames_per_second() const override { return 0; }  // every change
  void Present(const TextScreen& screen, ShowTimeMs at_ms) override {
    for (std::size_t index = 0; index < at_ms_.size(); ++index) {
      if (at_ms <= at_ms_[index]) kept_[index] = screen;
    }
  }
  const TextScreen& Kept(std::size_t index) const { return *kept_.at(index); }

 private:
  std::vector<ShowTimeMs> at_ms_;
  std::vector<std::optional<TextScreen>> kept_;
};

RgbImage Rendered(const TextScreen& screen) {
  RgbImage image;
  RenderScreen(screen, /*cursor_blink_on=*/false, image);
  return image;
}

RgbImage Black(int width_px, int height_px) {
  RgbImage image;
  image.width_px = width_px;
  image.height_px = height_px;
  image.rgb.assign(static_cast<std::size_t>(width_px) * height_px * 3, 0);
  return image;
}

void CopyPixel(const RgbImage& from, int from_x, int from_y, RgbImage& to, int to_x, int to_y) {
  for (int channel = 0; channel < 3; ++channel) {
    to.rgb[(static_cast<std::size_t>(to_y) * to.width_px + to_x) * 3 + channel] =
        from.rgb[(static_cast<std::size_t>(from_y) * from.width_px + from_x) * 3 + channel];
  }
}

RgbImage Preview(const TextScreen& title) {
  RgbImage picture;
  ScaleSharpBilinear(Rendered(title), kPreviewPictureWidthPx, kPreviewHeightPx, picture);
  RgbImage preview = Black(kPreviewWidthPx, kPreviewHeightPx);
  const int left_px = (kPreviewWidthPx - kPreviewPictureWidthPx) / 2;
  for (int y = 0; y < kPreviewHeightPx; ++y) {
    for (int x = 0; x < kPreviewPictureWidthPx; ++x)
      CopyPixel(picture, x, y, preview, left_px + x, y);
  }
  return preview;
}

RgbImage Icon(const TextScreen& logo) {
  const RgbImage dots = Rendered(logo);
  RgbImage icon = Black(kIconSizePx, kIconSizePx);
  const int top_px = (kIconSizePx - kIconLogoRows * kIconRowHeightPx) / 2;
  for (int row = 0; row < kIconLogoRows; ++row) {
    for (int column = 0; column < kIconSizePx; ++column) {
      const int centre_x = (kIconFirstColumn - 1 + column) * kCellWidthPx + kCellWidthPx / 2;
      const int centre_y = row * kCellHeightPx + kCellHeightPx / 2;
      for (int line = 0; line < kIconRowHeightPx; ++line) {
        CopyPixel(dots, centre_x, centre_y, icon, column, top_px + row * kIconRowHeightPx + line);
      }
    }
  }
  return icon;
}

bool WritePpm(const RgbImage& image, const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", image.width_px, image.height_px);
  const bool written = std::fwrite(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace
}  // namespace zizivi

int main(int argc, char** argv) {
  using namespace zizivi;
  if (argc != 3) {
    std::fprintf(stderr, "usage: zizivi_page_pictures ICON.ppm PREVIEW.ppm\n");
    return 2;
  }
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {{kKeyAtMs, Key{' ', 0}, false}});
  FrameKeeper frames({kTitleAtMs, kLogoAtMs});
  Console console(clock, keyboard, frames);
  if (RunShow(console) != 0) {
    std::fprintf(stderr, "zizivi_page_pictures: the show did not end normally\n");
    return 1;
  }
  const char* icon_path = argv[1];
  const char* preview_path = argv[2];
  if (!WritePpm(Icon(frames.Kept(1)), icon_path) ||
      !WritePpm(Preview(frames.Kept(0)), preview_path)) {
    std::perror("zizivi_page_pictures");
    return 1;
  }
  return 0;
}
