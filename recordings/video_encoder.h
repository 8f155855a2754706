#pragma once
// Pictures of the screen encoded as a video at a constant frame rate, with
// FFmpeg's libraries: H.264 in MP4 or VP9 in WebM. The whole file is built in
// memory, because both containers go back to their start when they close
// (the MP4 index is moved in front of the pictures, so browsers can start
// playing before the rest has arrived).

#include <cstdint>
#include <memory>
#include <string>

#include "vga/vga_renderer.h"

namespace zizivi {

enum class VideoFormat {
  // H.264 in MP4, 4:2:0, every pixel doubled both ways so each colour
  // sample covers exactly one and coloured text keeps sharp edges.
  kMp4,
  // VP9 in WebM, 4:4:4 at the picture's own size: a colour sample a pixel.
  kWebm,
};

struct VideoSize {
  int width_px = 0, height_px = 0;
};

// The encoded size of pictures of `picture` size.
VideoSize EncodedSize(VideoFormat format, VideoSize picture);

class VideoEncoder {
 public:
  // Pictures of `picture` size, even on both sides. Throws
  // std::runtime_error when the encoder cannot be set up.
  VideoEncoder(VideoFormat format, int frames_per_second, VideoSize picture);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // The next frame shows `picture`, of the size given at the start.
  void AddFrame(const RgbImage& picture);
  // The next frame shows the same picture as the one before, without
  // converting it again; the encoder turns it into a frame of almost no bytes.
  void RepeatFrame();
  // Ends the stream and returns the complete file.
  std::string Finish();

  int frames() const { return frames_; }

 private:
  struct Ffmpeg;  // the library's contexts, kept out of this header
  void SendFrame(bool end_of_stream);

  std::unique_ptr<Ffmpeg> ffmpeg_;
  int frames_ = 0;
};

}  // namespace zizivi
