#include "web/browser_canvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <chrono>

#include "vga/sharp_scaling.h"

namespace zizivi {

namespace {

// The picture is drawn at 720 x 400 into the canvas "picture", which the
// page does not show; the canvas "view" shows it scaled to fit the page.
// clang-format off
EM_JS(void, DrawRgbaOnPicture, (const uint8_t* rgba, int width_px, int height_px), {
  const picture = document.getElementById("picture");
  const pixels = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width_px * height_px * 4),
                               width_px, height_px);
  picture.getContext("2d").putImageData(pixels, 0, 0);
});

// Gives the view as many canvas pixels as it has screen pixels; true when
// that changed its size.
EM_JS(bool, FitViewToPage, (), {
  const view = document.getElementById("view");
  const ratio = window.devicePixelRatio || 1;
  const width_px = Math.max(1, Math.round(view.clientWidth * ratio));
  const height_px = Math.max(1, Math.round(view.clientHeight * ratio));
  if (view.width === width_px && view.height === height_px) return false;
  view.width = width_px;
  view.height = height_px;
  return true;
});
EM_JS(int, ViewWidthPx, (), { return document.getElementById("view").width; });
EM_JS(int, ViewHeightPx, (), { return document.getElementById("view").height; });

// Sharp bilinear: nearest neighbour up by whole factors, then linear
// filtering for the remaining fraction, so every dot comes out equally wide.
EM_JS(void, ShowPictureOnView, (int horizontal_scale, int vertical_scale), {
  const picture = document.getElementById("picture");
  const view = document.getElementById("view");
  const page = window["zizivi97"];
  const prescaled = page["prescaled"] || (page["prescaled"] = document.createElement("canvas"));
  if (prescaled.width !== picture.width * horizontal_scale) {
    prescaled.width = picture.width * horizontal_scale;
  }
  if (prescaled.height !== picture.height * vertical_scale) {
    prescaled.height = picture.height * vertical_scale;
  }
  const whole = prescaled.getContext("2d");
  whole.imageSmoothingEnabled = false;
  whole.drawImage(picture, 0, 0, prescaled.width, prescaled.height);
  const shown = view.getContext("2d", {alpha: false});
  shown.imageSmoothingEnabled = true;
  shown.imageSmoothingQuality = "low";
  shown.drawImage(prescaled, 0, 0, view.width, view.height);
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

void BrowserCanvas::Present(const TextScreen& screen, ShowTimeMs at_ms) {
  screen_ = screen;
  shown_at_ms_ = at_ms;
  pending_ = true;
}

int BrowserCanvas::OnAnimationFrame(double page_time_ms, void* self) {
  auto& canvas = *static_cast<BrowserCanvas*>(self);
  const bool resized = FitViewToPage();
  const bool blink_flipped = canvas.screen_.cursor_visible() &&
                             canvas.CursorBlinkOn(page_time_ms) != canvas.cursor_drawn_on_;
  if (canvas.pending_ || blink_flipped) {
    canvas.Draw(page_time_ms);
  } else if (resized) {
    canvas.ShowOnView();
  }
  return EM_TRUE;  // the page is drawn as long as it is open
}

bool BrowserCanvas::CursorBlinkOn(double page_time_ms) const {
  const auto since_start_us = static_cast<int64_t>((page_time_ms - started_at_ms_) * 1000);
  return CursorBlinkOnAt(std::chrono::microseconds(since_start_us));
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
  DrawRgbaOnPicture(rgba_.data(), image_.width_px, image_.height_px);
  ShowOnView();
  ReportFrame(static_cast<double>(shown_at_ms_), page_time_ms);
  pending_ = false;
}

void BrowserCanvas::ShowOnView() {
  const WholeScale scale = SharpPrescale(kVgaWidthPx, kVgaHeightPx, ViewWidthPx(), ViewHeightPx());
  ShowPictureOnView(scale.horizontal, scale.vertical);
}

}  // namespace zizivi
