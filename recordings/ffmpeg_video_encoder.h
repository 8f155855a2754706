#pragma once
// The video encoder built on FFmpeg's libraries, writing the file as it
// encodes: memory stays the same however long the video runs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "recordings/video_encoder.h"

namespace zizivi {

// Which frames are key frames, by their ticks: the first at or after each
// of `act_ticks`, and the first at least `every_ticks` after the key frame
// before, up to `timed_end_tick`.
class KeyFrameTicks {
 public:
  KeyFrameTicks() = default;
  KeyFrameTicks(int64_t every_ticks, std::vector<int64_t> act_ticks, int64_t timed_end_tick)
      : every_ticks_(every_ticks),
        act_ticks_(std::move(act_ticks)),
        timed_end_tick_(timed_end_tick) {}
  // Whether the next frame, on `tick`, is a key frame (the first is anyway).
  bool IsKeyFrame(int64_t tick);

 private:
  int64_t every_ticks_ = 0;
  std::vector<int64_t> act_ticks_;
  std::size_t next_act_ = 0;
  int64_t timed_end_tick_ = 0;
  int64_t last_key_tick_ = 0;
};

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
  KeyFrameTicks key_frames_;
  bool display_size_written_over_ = false;  // see FormatChoice
};

// An OpenVideoEncoder that encodes in this process.
std::unique_ptr<VideoEncoder> OpenFfmpegVideoEncoder(const VideoSettings& settings,
                                                     VideoFile& file);

}  // namespace zizivi
