#pragma once
// The page's picture: the text screen drawn by the VGA renderer into a
// 720 x 400 canvas at most once per animation frame, the cursor blinking as
// the VGA blinks it. The page scales it to the screen, so what the program
// holds for a frame is the same at any screen size.

#include <cstdint>
#include <vector>

#include "screen/machine.h"
#include "screen/text_screen.h"
#include "vga/vga_renderer.h"

namespace zizivi {

class BrowserCanvas final : public Display {
 public:
  // Starts drawing on the page's animation frames.
  BrowserCanvas();
  BrowserCanvas(const BrowserCanvas&) = delete;
  BrowserCanvas& operator=(const BrowserCanvas&) = delete;

  // Shows the screen from the next animation frame on, until the next call.
  void Present(const TextScreen& screen, ShowTimeMs at_ms) override;
  // The browser draws at the display's rate, 60 a second on most screens.
  int frames_per_second() const override { return 60; }

 private:
  static int OnAnimationFrame(double page_time_ms, void* self);
  bool CursorBlinkOn(double page_time_ms) const;
  void Draw(double page_time_ms);
  // The image as the canvas takes it, 4 bytes a pixel; valid until the next call.
  const uint8_t* Rgba(const RgbImage& image);

  double started_at_ms_;
  TextScreen screen_;
  ShowTimeMs shown_at_ms_ = 0;
  bool pending_ = false;
  bool cursor_drawn_on_ = false;
  RgbImage image_;
  std::vector<uint8_t> rgba_;
};

}  // namespace zizivi
