#include "web/browser_canvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace zizivi {

namespace {

// The VGA blinks the cursor every 16 frames at 70 frames a second.
constexpr double kCursorBlinkPhaseMs = 16'000.0 / 70;

// clang-format off
EM_JS(void, DrawRgbaOnCanvas, (const uint8_t* rgba, int width_px, int height_px), {
  const canvas = document.getElementById("screen");
  const pixels = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width_px * height_px * 4),
                               width_px, height_px);
  canvas.getContext("2d").putImageData(pixels, 0, 0);
});

// Each drawn frame, for whoever watches the page: the show time of the
// screen drawn and the page time it was drawn at.
EM_JS(void, ReportFrame, (double show_time_ms, double page_time_ms), {
  const frame = {show_ms: show_time_ms, page_ms: page_time_ms};
  const page = window["zizivi97"];
  page["frames"].push(frame);
  if (page["onframe"]) page["onframe"](frame);
});
// clang-format on

}  // namespace

BrowserCanvas::BrowserCanvas(double started_at_ms)
    : started_at_ms_(started_at_ms), rgba_(kVgaWidthPx * kVgaHeightPx * 4, 0xFF) {
  screen_.SetCursorShape(CursorShape::kHidden);
  emscripten_request_animation_frame_loop(&BrowserCanvas::OnAnimationFrame, this);
}

void BrowserCanvas::Show(const TextScreen& screen, ShowTimeMs at_ms) {
  screen_ = screen;
  shown_at_ms_ = at_ms;
  pending_ = true;
}

int BrowserCanvas::OnAnimationFrame(double page_time_ms, void* self) {
  auto& canvas = *static_cast<BrowserCanvas*>(self);
  const bool blink_flipped = canvas.screen_.cursor_visible() &&
                             canvas.CursorBlinkOn(page_time_ms) != canvas.cursor_drawn_on_;
  if (canvas.pending_ || blink_flipped) canvas.Draw(page_time_ms);
  return EM_TRUE;  // the page is drawn as long as it is open
}

bool BrowserCanvas::CursorBlinkOn(double page_time_ms) const {
  const auto phases = static_cast<int64_t>((page_time_ms - started_at_ms_) / kCursorBlinkPhaseMs);
  return phases % 2 == 0;
}

void BrowserCanvas::Draw(double page_time_ms) {
  cursor_drawn_on_ = CursorBlinkOn(page_time_ms);
  RenderScreen(screen_, cursor_drawn_on_, image_);
  const std::size_t pixels = image_.rgb.size() / 3;
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    rgba_[pixel * 4 + 0] = image_.rgb[pixel * 3 + 0];
    rgba_[pixel * 4 + 1] = image_.rgb[pixel * 3 + 1];
    rgba_[pixel * 4 + 2] = image_.rgb[pixel * 3 + 2];
  }
  DrawRgbaOnCanvas(rgba_.data(), image_.width_px, image_.height_px);
  ReportFrame(static_cast<double>(shown_at_ms_), page_time_ms);
  pending_ = false;
}

}  // namespace zizivi
