#include "web/browser_canvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <chrono>

namespace zizivi {

namespace {

// The picture is drawn at 720 x 400 into the canvas "picture", which the
// page does not show; the page scales it to the device pixels of the canvas
// "view" (zizivi97.drawView). The program's memory holds the 720 x 400
// picture only, whatever the size of the screen.
// clang-format off
EM_JS(void, DrawPicture, (const uint8_t* rgba, int width_px, int height_px), {
  const canvas = document.getElementById("picture");
  const pixels = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width_px * height_px * 4),
                               width_px, height_px);
  canvas.getContext("2d", {alpha: false}).putImageData(pixels, 0, 0);
  window["zizivi97"]["drawView"]();
});

// Lays the view out again if the page's size or pixel density changed in a
// way no event told, redrawing it at once.
EM_JS(void, FitViewToPage, (), { window["zizivi97"]["fitView"](false); });

// Each drawn frame, for whoever watches the page: the show time of the
// screen drawn and the page time it was drawn at.
EM_JS(void, ReportFrame, (double show_time_ms, double page_time_ms), {
  const frame = {show_ms: show_time_ms, page_ms: page_time_ms};
  const page = window["zizivi97"];
  page["keepFrame"](frame);
  if (page["onframe"]) page["onframe"](frame);
});
// clang-format on

}  // namespace

BrowserCanvas::BrowserCanvas() : started_at_ms_(emscripten_get_now()) {
  screen_.SetCursorShape(CursorShape::kHidden);
  emscripten_request_animation_frame_loop(&BrowserCanvas::OnAnimationFrame, this);
}

void BrowserCanvas::Present(const TextScreen& screen, ShowTimeMs at_ms) {
  screen_ = screen;
  shown_at_ms_ = at_ms;
  pending_ = true;
}

int BrowserCanvas::OnAnimationFrame(double page_time_ms, void* self) {
  auto& canvas = *static_cast<BrowserCanvas*>(self);
  FitViewToPage();
  const bool blink_flipped = canvas.screen_.cursor_visible() &&
                             canvas.CursorBlinkOn(page_time_ms) != canvas.cursor_drawn_on_;
  if (canvas.pending_ || blink_flipped) canvas.Draw(page_time_ms);
  return EM_TRUE;  // the page is drawn as long as it is open
}

bool BrowserCanvas::CursorBlinkOn(double page_time_ms) const {
  const auto since_start_us = static_cast<int64_t>((page_time_ms - started_at_ms_) * 1000);
  return CursorBlinkOnAt(std::chrono::microseconds(since_start_us));
}

void BrowserCanvas::Draw(double page_time_ms) {
  cursor_drawn_on_ = CursorBlinkOn(page_time_ms);
  RenderScreen(screen_, cursor_drawn_on_, image_);
  DrawPicture(Rgba(image_), image_.width_px, image_.height_px);
  ReportFrame(static_cast<double>(shown_at_ms_), page_time_ms);
  pending_ = false;
}

const uint8_t* BrowserCanvas::Rgba(const RgbImage& image) {
  const std::size_t pixels = image.rgb.size() / 3;
  rgba_.resize(pixels * 4, 0xFF);  // 720 x 400: the same size every frame
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    rgba_[pixel * 4 + 0] = image.rgb[pixel * 3 + 0];
    rgba_[pixel * 4 + 1] = image.rgb[pixel * 3 + 1];
    rgba_[pixel * 4 + 2] = image.rgb[pixel * 3 + 2];
  }
  return rgba_.data();
}

}  // namespace zizivi
