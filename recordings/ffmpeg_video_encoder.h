#pragma once
// The video encoder built on FFmpeg's libraries, writing the file as it
// encodes: memory stays the same however long the video runs.

#include <memory>
#include <string>

#include "recordings/video_encoder.h"

namespace zizivi {

class FfmpegVideoEncoder final : public VideoEncoder {
 public:
  // Throws std::runtime_error when the encoder cannot be set up.
  FfmpegVideoEncoder(const VideoSettings& settings, VideoFile& file);
  ~FfmpegVideoEncoder() override;
  FfmpegVideoEncoder(const FfmpegVideoEncoder&) = delete;
  FfmpegVideoEncoder& operator=(const FfmpegVideoEncoder&) = delete;

  void AddFrame(const RgbImage& picture) override;
  void RepeatFrame() override;
  void Finish() override;
  int frames() const override { return frames_; }

 private:
  struct Ffmpeg;  // the library's contexts, kept out of this header
  void SendFrame(bool end_of_stream);

  std::unique_ptr<Ffmpeg> ffmpeg_;
  int frames_ = 0;
};

// An OpenVideoEncoder that encodes in this process.
std::unique_ptr<VideoEncoder> OpenFfmpegVideoEncoder(const VideoSettings& settings,
                                                     VideoFile& file);

}  // namespace zizivi
