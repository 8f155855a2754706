#pragma once
// The show as an animated GIF: 720 x 400 VGA pictures, each frame only the
// rectangle that changed with the unchanged pixels transparent, exact colours
// from a small colour table of its own, and delays in whole centiseconds.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "recordings/recorder.h"
#include "recordings/safe_file.h"
#include "vga/vga_renderer.h"

struct GifFileType;

namespace zizivi {

class GifWriter final : public Recorder {
 public:
  // `loop`: play forever instead of once, stopping on the last picture.
  GifWriter(SafeFile& file, bool loop);
  ~GifWriter() override;
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  void Present(const TextScreen& screen, ShowTimeMs at_ms) override;
  void Finish(ShowTimeMs end_ms) override;
  std::string Summary() const override;

 private:
  struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
  };

  // Writes the picture as one frame, or more when the delay overflows.
  void WriteFrame(const RgbImage& picture, int64_t delay_cs);
  void WriteOneFrame(const RgbImage& picture, int delay_cs);
  PixelRect ChangedRect(const RgbImage& picture) const;
  // Fills indices_ and colours_ for the rectangle; true when some pixel is
  // left transparent because it did not change.
  bool IndexPixels(const RgbImage& picture, PixelRect rect);
  uint8_t ColourIndex(uint32_t rgb);  // 0xRRGGBB
  void PutFrame(PixelRect rect, int delay_cs, bool transparent);
  void KeepShown(const RgbImage& picture, PixelRect rect);
  void Check(int gif_result, const char* step);
  void FlushToFile();
  static int AppendEncoded(GifFileType* gif, const uint8_t* bytes, int count);

  SafeFile& file_;
  GifFileType* gif_ = nullptr;
  std::string encoded_;  // giflib's output, moved to the file frame by frame

  // A picture becomes a frame only once the next one's start gives its
  // delay, and the last complete frame is held back too: the end of the
  // show can still take time from it if the final picture comes too late to
  // last the shortest delay.
  RgbImage incoming_;  // the picture just presented
  RgbImage pending_;   // the newest picture; its delay is not known yet
  RgbImage ready_;     // the picture before it, delay known
  RgbImage shown_;     // what a decoder shows after the frames written so far
  bool have_pending_ = false;
  bool have_ready_ = false;
  bool canvas_blank_ = true;  // nothing written yet: the first frame is whole
  int64_t pending_start_cs_ = 0;
  int64_t ready_delay_cs_ = 0;

  std::vector<uint8_t> indices_;
  std::array<uint32_t, 256> colours_{};  // 0xRRGGBB; entry 0 is the transparent one
  int colour_count_ = 1;
  int last_colour_index_ = 0;
  int frames_written_ = 0;
};

}  // namespace zizivi
