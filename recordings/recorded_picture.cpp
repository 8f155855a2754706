/*
 * Draws a text screen as RGB dots, scaled to the monitor's height if asked; the width is the same
 * in both shapes.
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
  // Drawn straight into the picture, leaving `dots` untouched.
  if (shape == PictureShape::kDots) {
    RenderScreen(screen, /*cursor_blink_on=*/true, picture);
    return;
  }
  RenderScreen(screen, /*cursor_blink_on=*/true, dots);
  ScaleToMonitorShape(dots, picture);
}

}  // namespace zizivi
