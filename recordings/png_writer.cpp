#include "recordings/png_writer.h"

#include <png.h>

#include <string>

#include "vga/vga_renderer.h"

namespace zizivi {

namespace {

// The PNG of the picture, encoded in memory (libpng's simplified interface
// reports errors instead of jumping out of the caller).
std::string EncodePng(const RgbImage& picture, const SafeFile& file) {
  png_image description{};
  description.version = PNG_IMAGE_VERSION;
  description.width = static_cast<png_uint_32>(picture.width_px);
  description.height = static_cast<png_uint_32>(picture.height_px);
  description.format = PNG_FORMAT_RGB;
  // One pass into a buffer of the largest size the image can take.
  std::string encoded(PNG_IMAGE_PNG_SIZE_MAX(description), '\0');
  png_alloc_size_t size = encoded.size();
  const bool done = png_image_write_to_memory(&description, encoded.data(), &size, 0,
                                              picture.rgb.data(), 0, nullptr) != 0;
  encoded.resize(done ? size : 0);
  const std::string message = description.message;
  png_image_free(&description);
  if (!done) throw file.Error("PNG encoder: " + message);
  return encoded;
}

}  // namespace

PngWriter::PngWriter(SafeFile& file, int frames_per_second, std::optional<ShowTimeMs> still_at_ms,
                     PictureShape shape, const std::optional<CrtLookSettings>& crt)
    : Recorder(frames_per_second),
      file_(file),
      still_at_ms_(still_at_ms),
      shape_(shape),
      pictures_(shape, crt) {}

void PngWriter::Present(const TextScreen& screen, ShowTimeMs at_ms) {
  if (still_at_ms_ && at_ms > *still_at_ms_) return;
  chosen_ = screen;
  chosen_at_ms_ = at_ms;
  // The glass's glow at the still's time comes from every frame before.
  pictures_.Note(screen, at_ms);
}

void PngWriter::Finish(ShowTimeMs end_ms) {
  if (!chosen_) throw file_.Error("no frames");
  RgbImage dots, picture;
  if (pictures_.crt()) {
    pictures_.TakeAgain(still_at_ms_.value_or(end_ms), picture);
  } else {
    RecordedPicture(*chosen_, shape_, dots, picture);
  }
  file_.Write(EncodePng(picture, file_));
}

std::string PngWriter::Summary() const {
  // The frame on the display at a time was usually drawn before it.
  const std::string drawn = "drawn at " + std::to_string(chosen_at_ms_) + " ms";
  const PictureSize picture = pictures_.size();
  const std::string size =
      std::to_string(picture.width_px) + " x " + std::to_string(picture.height_px);
  if (!still_at_ms_) return size + ", the final screen (" + drawn + ")";
  return size + ", the frame shown at " + std::to_string(*still_at_ms_) + " ms (" + drawn + ")";
}

}  // namespace zizivi
