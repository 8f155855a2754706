#pragma once
// The video encoder built on FFmpeg's libraries, writing the file as it
// encodes: memory stays the same however long the video runs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  // Encodes the frame buffer's picture as the frame of `tick`.
  void SendFrameAt(int64_t tick);
  void SendEndOfStream();
  void WritePackets();

  std::unique_ptr<Ffmpeg> ffmpeg_;
  FrameTiming timing_;
  int64_t ticks_ = 0;  // ticks shown so far, frames or not
  int frames_ = 0;
  bool repeat_unsent_ = false;  // the last tick repeats the last frame but has none
  int64_t last_frame_tick_ = 0;
  int64_t held_frame_every_ticks_ = 0;
  int64_t last_key_frame_tick_ = 0;  // the first frame is one
  int64_t key_frame_every_ticks_ = 0;
  int64_t timed_key_frames_end_tick_ = INT64_MAX;
  // Each act begins on a key frame, so a chapter jump shows a whole picture.
  std::vector<int64_t> act_key_frame_ticks_;
  std::size_t next_act_key_frame_ = 0;
};

// An OpenVideoEncoder that encodes in this process.
std::unique_ptr<VideoEncoder> OpenFfmpegVideoEncoder(const VideoSettings& settings,
                                                     VideoFile& file);

}  // namespace zizivi
