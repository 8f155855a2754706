#pragma once
// Scaling the VGA picture to any size with even strokes and crisp edges
// ("sharp bilinear"): each axis is first scaled up by a whole factor with
// nearest-neighbour sampling, then by the remaining fraction with linear
// filtering, so a dot's edge is softened over at most one screen pixel
// instead of dots coming out one or two pixels wide. Whole-number scales
// stay exactly nearest-neighbour. The window does the whole-factor step here
// and the linear step on the graphics card; recordings do both here.

#include "vga/vga_renderer.h"

namespace zizivi {

struct WholeScale {
  int horizontal = 1, vertical = 1;
  bool operator==(const WholeScale&) const = default;
};

// The whole factors for scaling a picture of `source` size to `target`
// size: on each axis the smallest whole factor that reaches the target
// (the exact one for a whole-number scale), at most kMaxWholeScale.
inline constexpr int kMaxWholeScale = 8;
WholeScale SharpPrescale(int source_width_px, int source_height_px, int target_width_px,
                         int target_height_px);

// Nearest-neighbour scaling by whole factors.
void ScaleWhole(const RgbImage& source, WholeScale scale, RgbImage& scaled);

// Sharp-bilinear scaling to exactly width_px x height_px.
void ScaleSharpBilinear(const RgbImage& source, int width_px, int height_px, RgbImage& scaled);

// The monitor showed the 720 x 400 picture in the 4:3 shape of its tube.
inline constexpr int kMonitorAspectWidth = 4, kMonitorAspectHeight = 3;
inline constexpr int kMonitorShapeHeightPx =
    kVgaWidthPx * kMonitorAspectHeight / kMonitorAspectWidth;

// The picture in the monitor's shape, as wide as it is: 720 x 540 for the
// 720 x 400 text screen.
void ScaleToMonitorShape(const RgbImage& source, RgbImage& scaled);

}  // namespace zizivi
