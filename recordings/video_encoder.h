#pragma once
// Pictures of the screen encoded as a video on the ticks of a frame rate:
// H.264 in MP4, or AV1 or VP9 in WebM, written into a file as they are
// encoded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recordings/picture_size.h"
#include "screen/machine.h"
#include "vga/vga_renderer.h"

namespace zizivi {

enum class VideoFormat {
  // H.264 in MP4, 4:2:0, every pixel doubled both ways so each colour
  // sample covers exactly one and coloured text keeps sharp edges.
  kMp4,
  // VP9 in WebM, 4:4:4 at the picture's own size: a colour sample a pixel.
  kWebmVp9,
  // AV1 in WebM, 4:4:4 at the picture's own size, a frame only when the
  // picture changes: under half of VP9's size and two thirds of the GIF's.
  kWebmAv1,
};

// The encoded size of pictures of `picture` size. MP4: each dot becomes
// 2 x 2 pixels; a picture wider than the dots (the glass's) has them already.
constexpr PictureSize EncodedSize(VideoFormat format, PictureSize picture) {
  constexpr int kDotsWidthPx = 720;
  const int repeat = format == VideoFormat::kMp4 && picture.width_px <= kDotsWidthPx ? 2 : 1;
  return {picture.width_px * repeat, picture.height_px * repeat};
}

// How a format's frames fall on the ticks of its frame rate.
enum class FrameTiming {
  kEveryTick,  // a frame on every tick, repeated pictures too: for editors
  // A frame on the ticks the picture changes, on the last tick a picture
  // is held, and at least every kHeldFrameEveryS of a held picture: a
  // player or a tool that seeks finds a frame near any time, showing the
  // picture of that time.
  kOnChange,
};

constexpr int kHeldFrameEveryS = 2;

constexpr FrameTiming FrameTimingOf(VideoFormat format) {
  switch (format) {
    case VideoFormat::kMp4:
    case VideoFormat::kWebmVp9:
      return FrameTiming::kEveryTick;
    case VideoFormat::kWebmAv1:
      // libaom spends 3 ms on a repeated picture, a quarter of what a
      // ripple step costs; most of the show's ticks repeat, so they would
      // take as long as the ripple. VP9's repeats are cheap and sharpen the
      // picture they hold.
      return FrameTiming::kOnChange;
  }
  return FrameTiming::kEveryTick;
}

// A stretch of the video a player lets the viewer jump to.
struct VideoChapter {
  std::string title;
  ShowTimeMs start_ms = 0;
  ShowTimeMs end_ms = 0;
};

struct VideoSettings {
  VideoFormat format = VideoFormat::kMp4;
  int frames_per_second = 60;
  // The encoder's threads: 0 for as many as help. Any number makes the
  // same file.
  int threads = 0;
  PictureSize picture;  // even on both sides
  // The shape a player gives each pixel, width to height: 1:1 for square
  // pixels, 20:27 to show 720 x 400 as 4:3.
  int pixel_width = 1, pixel_height = 1;
  std::vector<VideoChapter> chapters;
};

// Where an encoder writes its file. Containers go back to fill in sizes,
// and the MP4 index is moved in front of the pictures once they are all
// written (so browsers can start playing before the rest has arrived): the
// file is written anywhere and read back.
class VideoFile {
 public:
  virtual ~VideoFile() = default;
  // False when the bytes could not be written; the file keeps why.
  virtual bool WriteAt(int64_t offset, const uint8_t* data, std::size_t size) = 0;
  // How many bytes were read (fewer at the end, 0 past it), or -1.
  virtual int64_t ReadAt(int64_t offset, uint8_t* data, std::size_t size) = 0;
};

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  // The next tick shows `picture`, of the size given at the start.
  virtual void AddFrame(const RgbImage& picture) = 0;
  // The next tick shows the same picture as the one before, without
  // converting it again: a frame of almost no bytes, or, where frames come
  // only on a change, none.
  virtual void RepeatFrame() = 0;
  // Ends the stream and completes the file.
  virtual void Finish() = 0;
  // The frames in the file so far.
  virtual int frames() const = 0;
};

// Sets up an encoder writing into `file`, which must outlive it. Throws
// std::runtime_error when it cannot.
using OpenVideoEncoder = std::unique_ptr<VideoEncoder> (*)(const VideoSettings& settings,
                                                           VideoFile& file);

// The encoder of the video module, loaded on first use (video_module.h says
// why the encoder is a module).
std::unique_ptr<VideoEncoder> OpenVideoEncoderModule(const VideoSettings& settings,
                                                     VideoFile& file);

}  // namespace zizivi
