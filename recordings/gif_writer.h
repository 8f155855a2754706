#pragma once
// The show as an animated GIF: 720 x 400 VGA pictures, each frame only the
// rectangle that changed with the unchanged pixels transparent, exact colours
// from a small colour table of its own, and delays in whole centiseconds.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recordings/recorded_picture.h"
#include "recordings/recorder.h"
#include "recordings/safe_file.h"
#include "vga/vga_renderer.h"

struct GifFileType;

namespace zizivi {

class GifWriter final : public Recorder {
 public:
  // `loop`: play forever instead of once, stopping on the last picture.
  // At most `frames_per_second` frames a second are given to it.
  GifWriter(SafeFile& file, int frames_per_second, bool loop,
            PictureShape shape = PictureShape::kDots,
            const std::optional<CrtLookSettings>& crt = std::nullopt);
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

  // Takes incoming_, shown from `at_ms`, into the frames.
  void AddPicture(ShowTimeMs at_ms);
  // The glass still glowing after the last picture: one more each tick
  // until it settles, or until `at_ms`.
  void AddGlowBefore(ShowTimeMs at_ms);
  // Writes the picture as one frame, or more when the delay overflows.
  void WriteFrame(const RgbImage& picture, int64_t delay_cs);
  void WriteOneFrame(const RgbImage& picture, int delay_cs);
  PixelRect ChangedRect(const RgbImage& picture) const;
  // Fills indices_ and colours_ for the rectangle; true when some pixel is
  // left transparent because it did not change.
  bool IndexPixels(const RgbImage& picture, PixelRect rect);
  // The same, or nothing when the colours do not fit the table.
  std::optional<bool> IndexPixelsExactly(const RgbImage& picture, PixelRect rect);
  bool Unchanged(const uint8_t* now, const uint8_t* before) const;
  static uint32_t RgbOf(const uint8_t* pixel);       // 0xRRGGBB
  std::optional<uint8_t> ColourIndex(uint32_t rgb);  // nothing: the table is full
  void ChooseCommonestColours(const RgbImage& picture, PixelRect rect);
  uint8_t NearestColourIndex(uint32_t rgb) const;
  void PutFrame(PixelRect rect, int delay_cs, bool transparent);
  void KeepShown(PixelRect rect);
  void Check(int gif_result, const char* step);
  void FlushToFile();
  static int AppendEncoded(GifFileType* gif, const uint8_t* bytes, int count);

  SafeFile& file_;
  RecordedPictures pictures_;
  PictureSize size_;
  GifFileType* gif_ = nullptr;
  std::string encoded_;  // giflib's output, moved to the file frame by frame

  // A picture becomes a frame only once the next one's start gives its
  // delay, and the last complete frame is held back too: the end of the
  // show can still take time from it if the final picture comes too late to
  // last the shortest delay.
  ShowTimeMs taken_at_ms_ = 0;  // when the last picture was taken
  RgbImage incoming_;           // the picture just presented
  RgbImage pending_;            // the newest picture; its delay is not known yet
  RgbImage ready_;              // the picture before it, delay known
  RgbImage shown_;              // what a decoder shows after the frames written so far
  bool have_pending_ = false;
  bool have_ready_ = false;
  bool canvas_blank_ = true;  // nothing written yet: the first frame is whole
  int64_t pending_start_cs_ = 0;
  int64_t ready_delay_cs_ = 0;

  std::vector<uint8_t> indices_;
  std::array<uint32_t, 256> colours_{};  // 0xRRGGBB; entry 0 is the transparent one
  int colour_count_ = 1;
  bool approximate_ = false;  // the table is full: other colours take the nearest
  int last_colour_index_ = 0;
  int frames_written_ = 0;
};

}  // namespace zizivi
