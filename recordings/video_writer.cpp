#include "recordings/video_writer.h"

#include <numeric>
#include <string_view>
#include <utility>

namespace zizivi {

namespace {

VideoSettings SettingsFor(VideoFormat format, int frames_per_second, PictureShape shape,
                          PictureSize picture, std::vector<VideoChapter> chapters) {
  VideoSettings settings;
  settings.format = format;
  settings.frames_per_second = frames_per_second;
  settings.picture = picture;
  if (shape == PictureShape::kDots) {
    // Shown w x h at 4:3, each pixel is (4 h) : (3 w): 20:27 for 720 x 400.
    const int width = 4 * settings.picture.height_px;
    const int height = 3 * settings.picture.width_px;
    const int common = std::gcd(width, height);
    settings.pixel_width = width / common;
    settings.pixel_height = height / common;
  }
  settings.chapters = std::move(chapters);
  return settings;
}

}  // namespace

bool SafeVideoFile::WriteAt(int64_t offset, const uint8_t* data, std::size_t size) {
  return Guarded(
      [&] { file_.WriteAt(offset, std::string_view(reinterpret_cast<const char*>(data), size)); });
}

int64_t SafeVideoFile::ReadAt(int64_t offset, uint8_t* data, std::size_t size) {
  int64_t count = -1;
  Guarded([&] {
    count = static_cast<int64_t>(file_.ReadAt(offset, reinterpret_cast<char*>(data), size));
  });
  return count;
}

void SafeVideoFile::ThrowFailure() const {
  if (failure_) throw *failure_;
}

template <typename Step>
bool SafeVideoFile::Guarded(Step step) {
  if (failure_) return false;  // the temporary file is gone
  try {
    step();
    return true;
  } catch (const RecordingError& error) {
    failure_ = error;
    return false;
  }
}

VideoWriter::VideoWriter(SafeFile& file, VideoFormat format, int frames_per_second,
                         PictureShape shape, std::vector<VideoChapter> chapters,
                         OpenVideoEncoder open_encoder, const std::optional<CrtLookSettings>& crt)
    : Recorder(0),
      file_(file),
      video_file_(file),
      format_(format),
      pictures_(shape, crt),
      encoder_(open_encoder(
          SettingsFor(format, frames_per_second, shape, pictures_.size(), std::move(chapters)),
          video_file_)),
      frames_per_second_(frames_per_second) {}

void VideoWriter::Present(const TextScreen& screen, ShowTimeMs at_ms) {
  if (have_shown_) TakeFramesBefore(at_ms);
  shown_ = screen;
  have_shown_ = true;
}

void VideoWriter::Finish(ShowTimeMs end_ms) {
  if (!have_shown_) throw file_.Error("no frames");
  TakeFramesBefore(end_ms);
  // One frame more than the whole ticks the show lasts: the final screen
  // is seen, and the video ends within a frame after the show does.
  const int64_t frame_count = end_ms * frames_per_second_ / 1000 + 1;
  while (frames_taken_ < frame_count) TakeFrame();
  held_ = shown_;
  Encode(held_);
  Encoding([&] { encoder_->Finish(); });
}

std::string VideoWriter::Summary() const {
  const PictureSize size = EncodedSize(format_, pictures_.size());
  const char* rate =
      FrameTimingOf(format_) == FrameTiming::kOnChange ? " frames, at most " : " frames at ";
  return std::to_string(encoder_->frames()) + rate + std::to_string(frames_per_second_) +
         " a second, " + std::to_string(size.width_px) + " x " + std::to_string(size.height_px);
}

void VideoWriter::TakeFramesBefore(ShowTimeMs at_ms) {
  // Frame k's time is k / fps seconds; in whole numbers, k * 1000 < at_ms * fps.
  while (frames_taken_ * 1000 < at_ms * frames_per_second_) TakeFrame();
}

void VideoWriter::TakeFrame() {
  if (have_held_) Encode(held_);
  held_ = shown_;
  have_held_ = true;
  ++frames_taken_;
}

void VideoWriter::Encode(const TextScreen& screen) {
  // The console's screen counts its changes: an unchanged count is the same
  // picture, and a changed one may still look the same (a palette entry
  // set to the colour it had). The glass's glow changes the same screen's
  // picture until it settles.
  const ShowTimeMs at_ms = frames_encoded_ * 1000 / frames_per_second_;
  ++frames_encoded_;
  const bool same_screen = have_encoded_ && screen.revision() == encoded_revision_;
  if (same_screen && pictures_.settled()) {
    Encoding([&] { encoder_->RepeatFrame(); });
    return;
  }
  if (same_screen) {
    pictures_.TakeAgain(at_ms, rendered_);
  } else {
    pictures_.Take(screen, at_ms, rendered_);
  }
  encoded_revision_ = screen.revision();
  if (have_encoded_ && rendered_.rgb == picture_.rgb) {
    Encoding([&] { encoder_->RepeatFrame(); });
    return;
  }
  std::swap(picture_, rendered_);
  have_encoded_ = true;
  Encoding([&] { encoder_->AddFrame(picture_); });
}

template <typename Step>
void VideoWriter::Encoding(Step step) {
  try {
    step();
  } catch (const std::exception&) {
    video_file_.ThrowFailure();
    throw;
  }
}

}  // namespace zizivi
