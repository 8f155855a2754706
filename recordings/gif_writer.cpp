/*
 * Turns timed text screens into an animated GIF, encoding and writing it piece by piece. A picture
 * moves from incoming_ to pending_ to ready_ and then to the file, because its delay is known only
 * when a different one follows, and Finish may still alter the last two. Each written frame covers
 * just the rectangle that differs from shown_, the copy of what a decoder displays, with its own
 * colour table and unchanged pixels left transparent. The GIF library's output collects in
 * encoded_, which is passed to the file after each frame. Present needs rising times, and Finish
 * ends the recording.
 */
#include "recordings/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zizivi {

namespace {

// Browsers slow frames of 0 or 1 cs down to 10 cs, so no frame is shorter.
constexpr int64_t kMinDelayCs = 2;
constexpr int64_t kMaxDelayCs = 0xFFFF;
constexpr int kColourResolutionBits = 8;
// Reserved in every frame's table, so real colours start at index 1 and at most 255 fit.
constexpr uint8_t kTransparentIndex = 0;

// Frame starts are show times rounded to the centisecond, never summed
// delays, so the rounding of one frame is carried into the next instead of
// adding up.
int64_t CentisecondsAt(ShowTimeMs at_ms) {
  return (at_ms + 5) / 10;
}

// A GIF colour table has a power of two entries, at least two: 1 colour gives 1 bit, 5 give 3 bits
// (8 entries), 256 give 8.
int BitsForColours(int count) {
  int bits = 1;
  while ((1 << bits) < count) ++bits;
  return bits;
}

}  // namespace

// size_ is read from pictures_, so pictures_ has to stay declared before it in the class.
GifWriter::GifWriter(SafeFile& file, int frames_per_second, bool loop, PictureShape shape,
                     const std::optional<CrtLookSettings>& crt)
    : Recorder(frames_per_second), file_(file), pictures_(shape, crt), size_(pictures_.size()) {
  int error = 0;
  gif_ = EGifOpen(this, &GifWriter::AppendEncoded, &error);
  if (gif_ == nullptr) throw file_.Error("out of memory");
  // Selects GIF89a, which the loop and delay extensions belong to; it must come before the screen
  // descriptor, as the version is written with it.
  EGifSetGifVersion(gif_, true);
  // No global colour table is given, since PutFrame sends one with each frame.
  Check(EGifPutScreenDesc(gif_, size_.width_px, size_.height_px, kColourResolutionBits, 0, nullptr),
        "screen descriptor");
  if (loop) {
    static constexpr char kApplication[] = "NETSCAPE2.0";
    static constexpr uint8_t kLoopForever[] = {1, 0, 0};  // sub-block 1: loop count 0
    Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "loop extension");
    // The size less one leaves out the terminating NUL: the application block is exactly 11 bytes.
    Check(EGifPutExtensionBlock(gif_, sizeof kApplication - 1, kApplication), "loop extension");
    Check(EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever), "loop extension");
    Check(EGifPutExtensionTrailer(gif_), "loop extension");
  }
  indices_.reserve(static_cast<std::size_t>(size_.width_px) * size_.height_px);
  shown_.width_px = size_.width_px;
  shown_.height_px = size_.height_px;
  shown_.rgb.resize(static_cast<std::size_t>(size_.width_px) * size_.height_px * 3);
}

// Finish sets gif_ to null, so this closes an encoder that was not finished. What the close emits
// lands in encoded_ and is not written to the file.
GifWriter::~GifWriter() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifWriter::Present(const TextScreen& screen, ShowTimeMs at_ms) {
  // The ticks before this screen are filled in first, so pictures_ is asked for pictures in time
  // order.
  AddGlowBefore(at_ms);
  pictures_.Take(screen, at_ms, incoming_);
  taken_at_ms_ = at_ms;
  AddPicture(at_ms);
}

// Between two screens the picture can go on changing by itself, so it is taken again at each tick
// until pictures_ has settled or the tick reaches at_ms, which belongs to the caller's next
// picture or the end.
void GifWriter::AddGlowBefore(ShowTimeMs at_ms) {
  if (!have_pending_) return;
  const int fps = frames_per_second();
  for (;;) {
    // The first tick of the frame rate after the last picture.
    const int64_t tick = taken_at_ms_ * fps / 1000 + 1;
    // Rounded up so that the next pass finds a later tick. At 30 frames a second, tick 4 falls at
    // 133.3 ms and becomes 134, from which the next tick is 5; 133 would give tick 4 again and the
    // loop would not advance.
    const ShowTimeMs tick_ms = (tick * 1000 + fps - 1) / fps;
    if (pictures_.settled() || tick_ms >= at_ms) return;
    pictures_.TakeAgain(tick_ms, incoming_);
    taken_at_ms_ = tick_ms;
    AddPicture(tick_ms);
  }
}

// Swapping moves the pictures along without copying pixels; afterwards incoming_ holds an old
// picture, to be overwritten by the next one taken.
void GifWriter::AddPicture(ShowTimeMs at_ms) {
  const int64_t at_cs = CentisecondsAt(at_ms);
  if (!have_pending_) {
    std::swap(pending_, incoming_);
    pending_start_cs_ = at_cs;
    have_pending_ = true;
    return;
  }
  if (incoming_.rgb == pending_.rgb) return;  // nothing new: the pending frame lasts longer
  // pending_start_cs_ stays as it was: a picture at 11 cs that replaces one pending since 10 cs is
  // shown from 10 cs.
  if (at_cs - pending_start_cs_ < kMinDelayCs) {
    // Too soon for a frame of its own: the newer picture takes the slot.
    std::swap(pending_, incoming_);
    return;
  }
  // The ready picture must go out before the swap, which hands its buffer on for reuse. The delay
  // set below is at least kMinDelayCs because of the check above.
  if (have_ready_) WriteFrame(ready_, ready_delay_cs_);
  std::swap(ready_, pending_);
  ready_delay_cs_ = at_cs - pending_start_cs_;
  have_ready_ = true;
  std::swap(pending_, incoming_);
  pending_start_cs_ = at_cs;
}

void GifWriter::Finish(ShowTimeMs end_ms) {
  if (!have_pending_) throw file_.Error("no frames");
  AddGlowBefore(end_ms);
  int64_t pending_delay_cs = CentisecondsAt(end_ms) - pending_start_cs_;
  if (pending_delay_cs < kMinDelayCs && have_ready_) {
    const int64_t shortfall_cs = kMinDelayCs - pending_delay_cs;
    // With a ready delay of 5 cs and 1 cs left for the final picture, they become 4 and 2. With 2
    // and 1, nothing can be spared, so the ready picture is dropped and the final one is shown for
    // 3. The total is the same either way.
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
  // With no ready frame to borrow from, a very short recording is stretched to the minimum delay.
  if (have_pending_) WriteFrame(pending_, std::max(pending_delay_cs, kMinDelayCs));
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);
  // Cleared before the error check, so that the destructor does not close the encoder again if
  // this throws.
  gif_ = nullptr;
  if (closed == GIF_ERROR) {
    throw file_.Error(GifErrorString(error));
  }
  // Closing emits the GIF's last bytes into encoded_, so one more flush is needed.
  FlushToFile();
}

std::string GifWriter::Summary() const {
  return std::to_string(frames_written_) + " frames";
}

void GifWriter::WriteFrame(const RgbImage& picture, int64_t delay_cs) {
  // The delay field holds 16 bits: a longer hold goes on in empty frames.
  while (delay_cs > kMaxDelayCs) {
    // Leaves at least kMinDelayCs for the last piece: 65536 cs is split into 65534 and 2, not
    // 65535 and 1.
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
  // Has to follow IndexPixels and PutFrame, since it reads the indices and colours of the frame
  // just sent and changes the shown_ they were compared with.
  KeepShown(rect);
  canvas_blank_ = false;
  // Pieces of a long hold count too, so the summary can give more frames than there were pictures.
  ++frames_written_;
  FlushToFile();
}

// Gives the smallest rectangle around all changed pixels, or one of zero width when nothing
// changed.
GifWriter::PixelRect GifWriter::ChangedRect(const RgbImage& picture) const {
  const int width_px = size_.width_px, height_px = size_.height_px;
  if (canvas_blank_) return {0, 0, width_px, height_px};
  const std::size_t row_bytes = static_cast<std::size_t>(width_px) * 3;
  const uint8_t* before = shown_.rgb.data();
  const uint8_t* after = picture.rgb.data();
  auto row_differs = [&](int y) {
    return std::memcmp(before + y * row_bytes, after + y * row_bytes, row_bytes) != 0;
  };
  int top = 0;
  while (top < height_px && !row_differs(top)) ++top;
  if (top == height_px) return {};
  // Needs no bounds check: row top differs, so the search stops there at the latest.
  int bottom = height_px - 1;
  while (!row_differs(bottom)) --bottom;
  auto pixel_differs = [&](int x, int y) {
    const std::size_t at = y * row_bytes + x * 3;
    return std::memcmp(before + at, after + at, 3) != 0;
  };
  // Starts as an empty span that each row can only widen. Once columns 10 to 12 are known to
  // differ, later rows test just 0 to 9 and those right of 12.
  int left = width_px;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = 0; x < left; ++x) {
      if (pixel_differs(x, y)) {
        left = x;
        break;
      }
    }
    for (int x = width_px - 1; x > right; --x) {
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
  approximate_ = false;
  if (const std::optional<bool> transparent = IndexPixelsExactly(picture, rect)) {
    return *transparent;
  }
  ChooseCommonestColours(picture, rect);
  // This second pass cannot come back empty, because approximate_ is now set and a colour not in
  // the table gets its nearest entry.
  return *IndexPixelsExactly(picture, rect);
}

std::optional<bool> GifWriter::IndexPixelsExactly(const RgbImage& picture, PixelRect rect) {
  // An index left from the previous frame could match an old entry beyond colour_count_, which
  // PutFrame would not send.
  last_colour_index_ = 0;
  indices_.resize(static_cast<std::size_t>(rect.width) * rect.height);
  uint8_t* index = indices_.data();
  bool transparent = false;
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::size_t at = (static_cast<std::size_t>(y) * size_.width_px + rect.left) * 3;
    const uint8_t* now = picture.rgb.data() + at;
    const uint8_t* before = shown_.rgb.data() + at;
    for (int x = 0; x < rect.width; ++x, now += 3, before += 3) {
      if (Unchanged(now, before)) {
        *index++ = kTransparentIndex;
        transparent = true;
        continue;
      }
      const std::optional<uint8_t> colour = ColourIndex(RgbOf(now));
      if (!colour) return std::nullopt;
      *index++ = *colour;
    }
  }
  return transparent;
}

bool GifWriter::Unchanged(const uint8_t* now, const uint8_t* before) const {
  // Before the first frame shown_ is just zero bytes, so without the canvas_blank_ test black
  // pixels would pass for already drawn.
  return !canvas_blank_ && now[0] == before[0] && now[1] == before[1] && now[2] == before[2];
}

uint32_t GifWriter::RgbOf(const uint8_t* pixel) {
  return uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
}

std::optional<uint8_t> GifWriter::ColourIndex(uint32_t rgb) {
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
  if (approximate_) return NearestColourIndex(rgb);
  // Index 0 and 255 colours fill the table; one more distinct colour sends IndexPixels to the
  // approximate pass.
  if (colour_count_ == 256) return std::nullopt;
  colours_[colour_count_] = rgb;
  last_colour_index_ = colour_count_++;
  return static_cast<uint8_t>(last_colour_index_);
}

// A text screen shows at most 16 colours at once, but scaled to the
// monitor's shape its edges blend neighbouring colours, and a frame full of
// colour pairs can have more than the table's 255. Then the commonest 255
// are kept, the colours of whole dots among them, and each blend is drawn
// in the nearest of those.
void GifWriter::ChooseCommonestColours(const RgbImage& picture, PixelRect rect) {
  std::unordered_map<uint32_t, int> counts;
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::size_t at = (static_cast<std::size_t>(y) * size_.width_px + rect.left) * 3;
    const uint8_t* now = picture.rgb.data() + at;
    const uint8_t* before = shown_.rgb.data() + at;
    for (int x = 0; x < rect.width; ++x, now += 3, before += 3) {
      if (!Unchanged(now, before)) ++counts[RgbOf(now)];
    }
  }
  std::vector<std::pair<int, uint32_t>> by_count;
  // Negated counts sort the commonest first, and ties go by colour, so the choice does not depend
  // on the hash map's order.
  for (const auto& [rgb, count] : counts) by_count.emplace_back(-count, rgb);
  std::sort(by_count.begin(), by_count.end());
  colour_count_ = 1;
  for (const auto& [negative_count, rgb] : by_count) {
    if (colour_count_ == 256) break;
    colours_[colour_count_++] = rgb;
  }
  approximate_ = true;
}

uint8_t GifWriter::NearestColourIndex(uint32_t rgb) const {
  auto channel = [](uint32_t colour, int shift) {
    return static_cast<int>(colour >> shift & 0xFF);
  };
  int nearest = 1;
  int nearest_distance = INT32_MAX;
  for (int index = 1; index < colour_count_; ++index) {
    int distance = 0;
    for (int shift : {16, 8, 0}) {
      const int difference = channel(rgb, shift) - channel(colours_[index], shift);
      distance += difference * difference;
    }
    // On a tie the lower index stays, which is the commoner colour, as the table was filled by
    // count.
    if (distance < nearest_distance) {
      nearest = index;
      nearest_distance = distance;
    }
  }
  return static_cast<uint8_t>(nearest);
}

void GifWriter::PutFrame(PixelRect rect, int delay_cs, bool transparent) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame is drawn over this one
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = transparent ? kTransparentIndex : NO_TRANSPARENT_COLOR;
  GifByteType control_bytes[4];
  EGifGCBToExtension(&control, control_bytes);
  // The control block applies to the image that follows it, so it goes before the image
  // descriptor.
  Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof control_bytes, control_bytes),
        "frame delay");

  // The count includes the transparent entry: 6 colours make 7, so 3 bits and 8 entries, the
  // unused last one zero.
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

// What a decoder shows: the frame's colours from its table, the rest as it was.
void GifWriter::KeepShown(PixelRect rect) {
  const uint8_t* index = indices_.data();
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    uint8_t* shown = &shown_.rgb[(static_cast<std::size_t>(y) * size_.width_px + rect.left) * 3];
    for (int x = 0; x < rect.width; ++x, ++index, shown += 3) {
      if (*index == kTransparentIndex) continue;
      // Takes the table's colour, not the picture's: a pixel drawn in a nearest colour still
      // differs from its true one, so the next frame tries it again.
      const uint32_t rgb = colours_[*index];
      shown[0] = static_cast<uint8_t>(rgb >> 16);
      shown[1] = static_cast<uint8_t>(rgb >> 8);
      shown[2] = static_cast<uint8_t>(rgb);
    }
  }
}

// Reads the error from gif_, so it may be called only while the encoder is open.
void GifWriter::Check(int gif_result, const char* step) {
  if (gif_result != GIF_ERROR) return;
  throw file_.Error(std::string("GIF encoder failed at the ") + step + ": " +
                    GifErrorString(gif_->Error));
}

void GifWriter::FlushToFile() {
  file_.Write(encoded_);
  encoded_.clear();
}

// The library's write callback: UserData is the pointer given to EGifOpen, so the writer must not
// change address while gif_ is open. Returning count reports all bytes as taken; file errors
// surface later, in FlushToFile.
int GifWriter::AppendEncoded(GifFileType* gif, const uint8_t* bytes, int count) {
  static_cast<GifWriter*>(gif->UserData)
      ->encoded_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  return count;
}

}  // namespace zizivi
