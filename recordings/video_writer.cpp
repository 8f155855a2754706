#include "recordings/video_writer.h"

#include <utility>

namespace zizivi {

VideoWriter::VideoWriter(SafeFile& file, VideoFormat format, int frames_per_second,
                         PictureShape shape, OpenVideoEncoder open_encoder)
    : file_(file),
      format_(format),
      shape_(shape),
      encoder_(open_encoder(format, frames_per_second, RecordedPictureSize(shape))),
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
  file_.Write(encoder_->Finish());
}

std::string VideoWriter::Summary() const {
  const PictureSize size = EncodedSize(format_, RecordedPictureSize(shape_));
  return std::to_string(encoder_->frames()) + " frames at " + std::to_string(frames_per_second_) +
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
  // set to the colour it had).
  if (have_encoded_ && screen.revision() == encoded_revision_) {
    encoder_->RepeatFrame();
    return;
  }
  RecordedPicture(screen, shape_, dots_, rendered_);
  encoded_revision_ = screen.revision();
  if (have_encoded_ && rendered_.rgb == picture_.rgb) {
    encoder_->RepeatFrame();
    return;
  }
  std::swap(picture_, rendered_);
  have_encoded_ = true;
  encoder_->AddFrame(picture_);
}

}  // namespace zizivi
