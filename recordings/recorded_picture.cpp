/*
 * Turns a text screen into the pixels a recording stores, either directly or through a CrtLook
 * that carries light from one picture to the next. Take, Note and TakeAgain all advance the shared
 * last_at_ms_, so they must be called in show order.
 */
#include "recordings/recorded_picture.h"

#include <utility>

#include "vga/sharp_scaling.h"

namespace zizivi {

PictureSize RecordedPictureSize(PictureShape shape) {
  if (shape == PictureShape::kDots) return {kVgaWidthPx, kVgaHeightPx};
  return {kVgaWidthPx, kMonitorShapeHeightPx};
}

void RecordedPicture(const TextScreen& screen, PictureShape shape, RgbImage& dots,
                     RgbImage& picture) {
  if (shape == PictureShape::kDots) {
    RenderScreen(screen, /*cursor_blink_on=*/true, picture);
    return;
  }
  RenderScreen(screen, /*cursor_blink_on=*/true, dots);
  ScaleToMonitorShape(dots, picture);
}

RecordedPictures::RecordedPictures(PictureShape shape, const std::optional<CrtLookSettings>& crt)
    : shape_(shape) {
  if (crt) look_.emplace(*crt);
}

PictureSize RecordedPictures::size() const {
  if (look_) return {look_->width_px(), look_->height_px()};
  return RecordedPictureSize(shape_);
}

void RecordedPictures::Take(const TextScreen& screen, ShowTimeMs at_ms, RgbImage& picture) {
  if (!look_) {
    RecordedPicture(screen, shape_, dots_, picture);
    return;
  }
  RenderScreen(screen, /*cursor_blink_on=*/true, dots_);
  // The look is given the time since the previous picture, not the show time: pictures at 100 and
  // 150 ms pass 50. The first one counts from 0.
  look_->Glow(dots_, at_ms - last_at_ms_);
  last_at_ms_ = at_ms;
  look_->Shade(picture);
}

void RecordedPictures::Note(const TextScreen& screen, ShowTimeMs at_ms) {
  if (!look_) return;
  RenderScreen(screen, /*cursor_blink_on=*/true, dots_);
  look_->Glow(dots_, at_ms - last_at_ms_);
  last_at_ms_ = at_ms;
}

void RecordedPictures::TakeAgain(ShowTimeMs at_ms, RgbImage& picture) {
  // Without a look the picture is left untouched; PngWriter asks crt() before relying on it.
  if (!look_) return;
  look_->Decay(at_ms - last_at_ms_);
  last_at_ms_ = at_ms;
  look_->Shade(picture);
}

}  // namespace zizivi
