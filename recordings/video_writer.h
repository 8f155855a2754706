#pragma once
// The show as a video: a frame on every tick of a constant frame rate, each
// showing the screen as it stood at that frame's time, and the final screen
// as the last frame. The video lasts the show within one frame.

#include <cstdint>
#include <memory>
#include <string>

#include "recordings/recorded_picture.h"
#include "recordings/recorder.h"
#include "recordings/safe_file.h"
#include "recordings/video_encoder.h"
#include "screen/text_screen.h"

namespace zizivi {

class VideoWriter final : public Recorder {
 public:
  // The console must present every change (no frame pacing of its own):
  // the frames are taken from those pictures at the video's frame times.
  VideoWriter(SafeFile& file, VideoFormat format, int frames_per_second, PictureShape shape,
              OpenVideoEncoder open_encoder);

  void Present(const TextScreen& screen, ShowTimeMs at_ms) override;
  void Finish(ShowTimeMs end_ms) override;
  std::string Summary() const override;

 private:
  // Takes every frame whose time comes before `at_ms` from the screen shown.
  void TakeFramesBefore(ShowTimeMs at_ms);
  // A frame is encoded only once the next one is taken, so the final screen
  // can still take the last frame's place.
  void TakeFrame();
  void Encode(const TextScreen& screen);

  SafeFile& file_;
  VideoFormat format_;
  PictureShape shape_;
  std::unique_ptr<VideoEncoder> encoder_;
  int frames_per_second_;
  TextScreen shown_;  // the screen presented last
  bool have_shown_ = false;
  TextScreen held_;  // the last frame taken, not yet encoded
  bool have_held_ = false;
  int64_t frames_taken_ = 0;

  RgbImage picture_;  // the picture encoded last
  RgbImage rendered_;
  RgbImage dots_;  // scratch for the monitor's shape
  uint64_t encoded_revision_ = 0;
  bool have_encoded_ = false;
};

}  // namespace zizivi
