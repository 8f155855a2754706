#pragma once
// The video encoder built on FFmpeg's libraries. The whole file is built in
// memory, because both containers go back to their start when they close
// (the MP4 index is moved in front of the pictures, so browsers can start
// playing before the rest has arrived).

#include <memory>
#include <string>

#include "recordings/video_encoder.h"

namespace zizivi {

class FfmpegVideoEncoder final : public VideoEncoder {
 public:
  // Throws std::runtime_error when the encoder cannot be set up.
  FfmpegVideoEncoder(VideoFormat format, int frames_per_second, PictureSize picture);
  ~FfmpegVideoEncoder() override;
  FfmpegVideoEncoder(const FfmpegVideoEncoder&) = delete;
  FfmpegVideoEncoder& operator=(const FfmpegVideoEncoder&) = delete;

  void AddFrame(const RgbImage& picture) override;
  void RepeatFrame() override;
  std::string Finish() override;
  int frames() const override { return frames_; }

 private:
  struct Ffmpeg;  // the library's contexts, kept out of this header
  void SendFrame(bool end_of_stream);

  std::unique_ptr<Ffmpeg> ffmpeg_;
  int frames_ = 0;
};

// An OpenVideoEncoder that encodes in this process.
std::unique_ptr<VideoEncoder> OpenFfmpegVideoEncoder(VideoFormat format, int frames_per_second,
                                                     PictureSize picture);

}  // namespace zizivi
