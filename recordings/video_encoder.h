#pragma once
// Pictures of the screen encoded as a video at a constant frame rate: H.264
// in MP4 or VP9 in WebM.

#include <memory>
#include <string>

#include "recordings/picture_size.h"
#include "vga/vga_renderer.h"

namespace zizivi {

enum class VideoFormat {
  // H.264 in MP4, 4:2:0, every pixel doubled both ways so each colour
  // sample covers exactly one and coloured text keeps sharp edges.
  kMp4,
  // VP9 in WebM, 4:4:4 at the picture's own size: a colour sample a pixel.
  kWebm,
};

// The encoded size of pictures of `picture` size.
constexpr PictureSize EncodedSize(VideoFormat format, PictureSize picture) {
  const int repeat = format == VideoFormat::kMp4 ? 2 : 1;  // MP4: each pixel becomes 2 x 2
  return {picture.width_px * repeat, picture.height_px * repeat};
}

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  // The next frame shows `picture`, of the size given at the start.
  virtual void AddFrame(const RgbImage& picture) = 0;
  // The next frame shows the same picture as the one before, without
  // converting it again; the encoder turns it into a frame of almost no bytes.
  virtual void RepeatFrame() = 0;
  // Ends the stream and returns the complete file.
  virtual std::string Finish() = 0;
  virtual int frames() const = 0;
};

// Sets up an encoder for pictures of `picture` size, even on both sides.
// Throws std::runtime_error when it cannot.
using OpenVideoEncoder = std::unique_ptr<VideoEncoder> (*)(VideoFormat format,
                                                           int frames_per_second,
                                                           PictureSize picture);

// The encoder of the video module, loaded on first use (video_module.h says
// why the encoder is a module).
std::unique_ptr<VideoEncoder> OpenVideoEncoderModule(VideoFormat format, int frames_per_second,
                                                     PictureSize picture);

}  // namespace zizivi
