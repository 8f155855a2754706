#include "recordings/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace zizivi {

namespace {

// Browsers slow frames of 0 or 1 cs down to 10 cs, so no frame is shorter.
constexpr int64_t kMinDelayCs = 2;
constexpr int64_t kMaxDelayCs = 0xFFFF;
constexpr int kColourResolutionBits = 8;
constexpr uint8_t kTransparentIndex = 0;

// Frame starts are show times rounded to the centisecond, never summed
// delays, so the rounding of one frame is carried into the next instead of
// adding up.
int64_t CentisecondsAt(ShowTimeMs at_ms) {
  return (at_ms + 5) / 10;
}

int BitsForColours(int count) {
  int bits = 1;
  while ((1 << bits) < count) ++bits;
  return bits;
}

}  // namespace

GifWriter::GifWriter(SafeFile& file, bool loop) : file_(file) {
  int error = 0;
  gif_ = EGifOpen(this, &GifWriter::AppendEncoded, &error);
  if (gif_ == nullptr) throw file_.Error("out of memory");
  EGifSetGifVersion(gif_, true);
  Check(EGifPutScreenDesc(gif_, kVgaWidthPx, kVgaHeightPx, kColourResolutionBits, 0, nullptr),
        "screen descriptor");
  if (loop) {
    static constexpr char kApplication[] = "NETSCAPE2.0";
    static constexpr uint8_t kLoopForever[] = {1, 0, 0};  // sub-block 1: loop count 0
    Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "loop extension");
    Check(EGifPutExtensionBlock(gif_, sizeof kApplication - 1, kApplication), "loop extension");
    Check(EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever), "loop extension");
    Check(EGifPutExtensionTrailer(gif_), "loop extension");
  }
  indices_.reserve(static_cast<std::size_t>(kVgaWidthPx) * kVgaHeightPx);
}

GifWriter::~GifWriter() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifWriter::Present(const TextScreen& screen, ShowTimeMs at_ms) {
  RenderScreen(screen, /*cursor_blink_on=*/true, incoming_);
  const int64_t at_cs = CentisecondsAt(at_ms);
  if (!have_pending_) {
    std::swap(pending_, incoming_);
    pending_start_cs_ = at_cs;
    have_pending_ = true;
    return;
  }
  if (incoming_.rgb == pending_.rgb) return;  // nothing new: the pending frame lasts longer
  if (at_cs - pending_start_cs_ < kMinDelayCs) {
    // Too soon for a frame of its own: the newer picture takes the slot.
    std::swap(pending_, incoming_);
    return;
  }
  if (have_ready_) WriteFrame(ready_, ready_delay_cs_);
  std::swap(ready_, pending_);
  ready_delay_cs_ = at_cs - pending_start_cs_;
  have_ready_ = true;
  std::swap(pending_, incoming_);
  pending_start_cs_ = at_cs;
}

void GifWriter::Finish(ShowTimeMs end_ms) {
  if (!have_pending_) throw file_.Error("no frames");
  int64_t pending_delay_cs = CentisecondsAt(end_ms) - pending_start_cs_;
  if (pending_delay_cs < kMinDelayCs && have_ready_) {
    const int64_t shortfall_cs = kMinDelayCs - pending_delay_cs;
    if (ready_delay_cs_ - shortfall_cs >= kMinDelayCs) {
      ready_delay_cs_ -= shortfall_cs;  // the final picture comes a moment early
      pending_delay_cs = kMinDelayCs;
    } else {
      std::swap(ready_, pending_);  // the final picture takes the last slot
      ready_delay_cs_ += pending_delay_cs;
      have_pending_ = false;
    }
  }
  if (have_ready_) WriteFrame(ready_, ready_delay_cs_);
  if (have_pending_) WriteFrame(pending_, std::max(pending_delay_cs, kMinDelayCs));
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  if (closed == GIF_ERROR) {
    throw file_.Error(GifErrorString(error));
  }
  FlushToFile();
}

std::string GifWriter::Summary() const {
  return std::to_string(frames_written_) + " frames";
}

void GifWriter::WriteFrame(const RgbImage& picture, int64_t delay_cs) {
  // The delay field holds 16 bits: a longer hold goes on in empty frames.
  while (delay_cs > kMaxDelayCs) {
    const int64_t piece_cs = std::min(kMaxDelayCs, delay_cs - kMinDelayCs);
    WriteOneFrame(picture, static_cast<int>(piece_cs));
    delay_cs -= piece_cs;
  }
  WriteOneFrame(picture, static_cast<int>(delay_cs));
}

void GifWriter::WriteOneFrame(const RgbImage& picture, int delay_cs) {
  PixelRect rect = ChangedRect(picture);
  if (rect.width == 0) rect = {0, 0, 1, 1};  // a pause needs a frame; one unchanged pixel
  const bool transparent = IndexPixels(picture, rect);
  PutFrame(rect, delay_cs, transparent);
  KeepShown(picture, rect);
  canvas_blank_ = false;
  ++frames_written_;
  FlushToFile();
}

GifWriter::PixelRect GifWriter::ChangedRect(const RgbImage& picture) const {
  if (canvas_blank_) return {0, 0, kVgaWidthPx, kVgaHeightPx};
  constexpr std::size_t kRowBytes = std::size_t{kVgaWidthPx} * 3;
  const uint8_t* before = shown_.rgb.data();
  const uint8_t* after = picture.rgb.data();
  auto row_differs = [&](int y) {
    return std::memcmp(before + y * kRowBytes, after + y * kRowBytes, kRowBytes) != 0;
  };
  int top = 0;
  while (top < kVgaHeightPx && !row_differs(top)) ++top;
  if (top == kVgaHeightPx) return {};
  int bottom = kVgaHeightPx - 1;
  while (!row_differs(bottom)) --bottom;
  auto pixel_differs = [&](int x, int y) {
    const std::size_t at = y * kRowBytes + x * 3;
    return std::memcmp(before + at, after + at, 3) != 0;
  };
  int left = kVgaWidthPx;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = 0; x < left; ++x) {
      if (pixel_differs(x, y)) {
        left = x;
        break;
      }
    }
    for (int x = kVgaWidthPx - 1; x > right; --x) {
      if (pixel_differs(x, y)) {
        right = x;
        break;
      }
    }
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

bool GifWriter::IndexPixels(const RgbImage& picture, PixelRect rect) {
  colour_count_ = 1;
  last_colour_index_ = 0;
  indices_.resize(static_cast<std::size_t>(rect.width) * rect.height);
  uint8_t* index = indices_.data();
  bool transparent = false;
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::size_t at = (static_cast<std::size_t>(y) * kVgaWidthPx + rect.left) * 3;
    const uint8_t* now = picture.rgb.data() + at;
    const uint8_t* before = shown_.rgb.data() + at;
    for (int x = 0; x < rect.width; ++x, now += 3, before += 3) {
      if (!canvas_blank_ && now[0] == before[0] && now[1] == before[1] && now[2] == before[2]) {
        *index++ = kTransparentIndex;
        transparent = true;
      } else {
        *index++ = ColourIndex(uint32_t{now[0]} << 16 | uint32_t{now[1]} << 8 | now[2]);
      }
    }
  }
  return transparent;
}

uint8_t GifWriter::ColourIndex(uint32_t rgb) {
  // Neighbouring pixels mostly share a colour: try the last one first.
  if (last_colour_index_ != 0 && colours_[last_colour_index_] == rgb) {
    return static_cast<uint8_t>(last_colour_index_);
  }
  for (int index = 1; index < colour_count_; ++index) {
    if (colours_[index] == rgb) {
      last_colour_index_ = index;
      return static_cast<uint8_t>(index);
    }
  }
  // A text screen shows at most 16 colours at once, far below the table's 255.
  if (colour_count_ == 256) throw std::logic_error("a frame with more than 255 colours");
  colours_[colour_count_] = rgb;
  last_colour_index_ = colour_count_++;
  return static_cast<uint8_t>(last_colour_index_);
}

void GifWriter::PutFrame(PixelRect rect, int delay_cs, bool transparent) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame is drawn over this one
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = transparent ? kTransparentIndex : NO_TRANSPARENT_COLOR;
  GifByteType control_bytes[4];
  EGifGCBToExtension(&control, control_bytes);
  Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof control_bytes, control_bytes),
        "frame delay");

  const int bits = BitsForColours(colour_count_);
  std::array<GifColorType, 256> table{};
  for (int index = 0; index < colour_count_; ++index) {
    const uint32_t rgb = colours_[index];
    table[index] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                    static_cast<uint8_t>(rgb)};
  }
  ColorMapObject colour_map{1 << bits, bits, false, table.data()};
  Check(EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, &colour_map),
        "frame");
  Check(EGifPutLine(gif_, indices_.data(), static_cast<int>(indices_.size())), "frame pixels");
}

void GifWriter::KeepShown(const RgbImage& picture, PixelRect rect) {
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::size_t at = (static_cast<std::size_t>(y) * kVgaWidthPx + rect.left) * 3;
    std::memcpy(&shown_.rgb[at], &picture.rgb[at], static_cast<std::size_t>(rect.width) * 3);
  }
}

void GifWriter::Check(int gif_result, const char* step) {
  if (gif_result != GIF_ERROR) return;
  throw file_.Error(std::string("GIF encoder failed at the ") + step + ": " +
                    GifErrorString(gif_->Error));
}

void GifWriter::FlushToFile() {
  file_.Write(encoded_);
  encoded_.clear();
}

int GifWriter::AppendEncoded(GifFileType* gif, const uint8_t* bytes, int count) {
  static_cast<GifWriter*>(gif->UserData)
      ->encoded_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  return count;
}

}  // namespace zizivi
