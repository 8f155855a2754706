#pragma once
// The size of a recorded picture in pixels: a GIF's or PNG's, or the pictures
// a video is encoded from.

namespace zizivi {

struct PictureSize {
  int width_px = 0, height_px = 0;
};

}  // namespace zizivi
