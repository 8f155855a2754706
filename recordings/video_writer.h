#pragma once
// The show as a video: a frame on every tick of a constant frame rate, each
// showing the screen as it stood at that frame's time, and the final screen
// as the last frame. The video lasts the show within one frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recordings/recorded_picture.h"
#include "recordings/recorder.h"
#include "recordings/safe_file.h"
#include "recordings/video_encoder.h"
#include "screen/text_screen.h"

namespace zizivi {

// The recording's file as the encoder writes it. A failure is kept, so the
// recording reports the file's own reason ("File too large"), not what the
// encoder made of it.
class SafeVideoFile final : public VideoFile {
 public:
  explicit SafeVideoFile(SafeFile& file) : file_(file) {}
  bool WriteAt(int64_t offset, const uint8_t* data, std::size_t size) override;
  int64_t ReadAt(int64_t offset, uint8_t* data, std::size_t size) override;
  // Throws the first failure, if there was one.
  void ThrowFailure() const;

 private:
  template <typename Step>
  bool Guarded(Step step);

  SafeFile& file_;
  std::optional<RecordingError> failure_;
};

class VideoWriter final : public Recorder {
 public:
  // It asks the console for every change (no frame pacing of its own): the
  // frames are taken from those pictures at the video's frame times.
  // In the dots' shape a player is told to show the picture 4:3 all the
  // same; in the monitor's, the pixels are square.
  VideoWriter(SafeFile& file, VideoFormat format, int frames_per_second, PictureShape shape,
              std::vector<VideoChapter> chapters, OpenVideoEncoder open_encoder,
              const std::optional<CrtLookSettings>& crt = std::nullopt);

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
  // Runs an encoder step; a failure of the file is reported as the file's.
  template <typename Step>
  void Encoding(Step step);

  SafeFile& file_;
  SafeVideoFile video_file_;
  VideoFormat format_;
  RecordedPictures pictures_;
  std::unique_ptr<VideoEncoder> encoder_;
  int frames_per_second_;
  TextScreen shown_;  // the screen presented last
  bool have_shown_ = false;
  TextScreen held_;  // the last frame taken, not yet encoded
  bool have_held_ = false;
  int64_t frames_taken_ = 0;

  RgbImage picture_;  // the picture encoded last
  RgbImage rendered_;
  uint64_t encoded_revision_ = 0;
  int64_t frames_encoded_ = 0;
  bool have_encoded_ = false;
};

}  // namespace zizivi
