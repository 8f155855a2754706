#pragma once
// How the GIF, PNG and video recordings picture a frame: the VGA's 720 x 400
// dots one pixel each (exact and smallest), or in the 4:3 shape the monitor
// showed them in, 720 x 540, scaled as the window scales them; or, with
// --crt, the monitor's glass (vga/crt_look.h), 2 x 2 pixels a dot.

#include <optional>

#include "recordings/picture_size.h"
#include "screen/machine.h"
#include "screen/text_screen.h"
#include "vga/crt_look.h"
#include "vga/vga_renderer.h"

namespace zizivi {

enum class PictureShape { kDots, kMonitor };

PictureSize RecordedPictureSize(PictureShape shape);

// Draws the screen, its cursor shown, in the shape; `dots` is scratch space.
void RecordedPicture(const TextScreen& screen, PictureShape shape, RgbImage& dots,
                     RgbImage& picture);

// The pictures of one recording, in show order: the glass's phosphor keeps
// the light of the pictures before. Without a look, the exact pictures.
class RecordedPictures {
 public:
  RecordedPictures(PictureShape shape, const std::optional<CrtLookSettings>& crt);

  PictureSize size() const;
  // The screen, first shown at `at_ms`, as a picture.
  void Take(const TextScreen& screen, ShowTimeMs at_ms, RgbImage& picture);
  // The same, where only the glow it leaves is wanted (a still picture
  // further on): cheaper.
  void Note(const TextScreen& screen, ShowTimeMs at_ms);
  // The screen last taken, as it looks at `at_ms`: still glowing from the
  // picture before it, until settled().
  void TakeAgain(ShowTimeMs at_ms, RgbImage& picture);
  // Whether a picture taken again now is the one taken last.
  bool settled() const { return !look_ || look_->settled(); }
  bool crt() const { return look_.has_value(); }

 private:
  PictureShape shape_;
  std::optional<CrtLook> look_;
  ShowTimeMs last_at_ms_ = 0;
  RgbImage dots_;
};

}  // namespace zizivi
