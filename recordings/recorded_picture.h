#pragma once
// How the GIF and PNG recordings picture a frame: the VGA's 720 x 400 dots
// one pixel each (exact and smallest), or in the 4:3 shape the monitor showed
// them in, 720 x 540, scaled as the window scales them.

#include "recordings/picture_size.h"
#include "screen/text_screen.h"
#include "vga/vga_renderer.h"

namespace zizivi {

enum class PictureShape { kDots, kMonitor };

PictureSize RecordedPictureSize(PictureShape shape);

// Draws the screen, its cursor shown, in the shape; `dots` is scratch space.
void RecordedPicture(const TextScreen& screen, PictureShape shape, RgbImage& dots,
                     RgbImage& picture);

}  // namespace zizivi
