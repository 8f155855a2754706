#include "vga/crt_look.h"

#include <algorithm>
#include <cmath>

namespace zizivi {

namespace {

constexpr int64_t kOneQ16 = 1 << 16;
constexpr int kChannels = 3;
constexpr int kDotCount = kVgaWidthPx * kVgaHeightPx;

// Only light above this spills: dim colours stay inside their strokes.
constexpr int kBloomThreshold = 128;
// The spill's reach in dots: two across, one up and down (a dot is taller
// than wide), weighed 1 2 3 2 1 and 1 2 1.
constexpr int kBloomAcross[] = {1, 2, 3, 2, 1};
constexpr int kBloomDown[] = {1, 2, 1};
constexpr int kBloomWeightSum = 9 * 4;

// The tube is 4:3: its half height is 3/4 of its half width, so distances
// from the centre weigh up and down by (3/4)^2.
constexpr int64_t kHeightWeightQ16 = kOneQ16 * 9 / 16;

uint8_t ToByte(int64_t value) {
  return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255));
}

// How far a channel value may be brightened and darkened by a pattern of
// `bright_share` brighter pixels to one darker, keeping the mean: a channel
// already at full light cannot get brighter, so its pattern fades there
// (as a bright beam's spot widens on the real glass) instead of the cell
// coming out darker than it was.
int PatternSwing(int value, int percent, int bright_share) {
  return std::min(value * percent / 100, (255 - value) / bright_share);
}

// Position from -1 to 1 in 1/65536 of the pixel centre `index` of `count`.
int64_t CentredQ16(int index, int count) {
  return (static_cast<int64_t>(2 * index + 1 - count) * kOneQ16) / count;
}

}  // namespace

uint32_t AfterglowLeftQ16(int64_t elapsed_ms, int half_life_ms) {
  if (half_life_ms <= 0 || elapsed_ms < 0) return elapsed_ms < 0 ? kOneQ16 : 0;
  const int64_t halvings = elapsed_ms / half_life_ms;
  if (halvings >= 17) return 0;
  // 2^-(fraction) bit by bit, from square roots of 1/2: IEEE rounds each
  // square root and product exactly, whatever the library or machine.
  double left = 1.0 / static_cast<double>(int64_t{1} << halvings);
  double root = 0.5;
  int64_t remainder = elapsed_ms % half_life_ms;
  for (int bit = 0; bit < 20 && remainder != 0; ++bit) {
    root = std::sqrt(root);
    remainder *= 2;
    if (remainder >= half_life_ms) {
      left *= root;
      remainder -= half_life_ms;
    }
  }
  return static_cast<uint32_t>(left * kOneQ16);
}

CrtLook::CrtLook(const CrtLookSettings& settings, int dot_scale)
    : settings_(settings), dot_scale_(std::max(dot_scale, 2)) {
  picture_.assign(static_cast<std::size_t>(kDotCount) * kChannels, 0);
  phosphor_ = picture_;
  lit_ = picture_;
  scan_bright_.resize(256);
  scan_gap_.resize(256);
  stripe_own_.resize(256);
  stripe_other_.resize(256);
  const int gap_rows = 1, bright_rows = dot_scale_ - gap_rows;
  const int scanlines = std::min(settings_.scanlines_percent, 100 / bright_rows);
  const int mask = std::clamp(settings_.mask_percent, 0, 100);
  for (int value = 0; value < 256; ++value) {
    const int scan_swing = PatternSwing(value, scanlines, bright_rows);
    scan_bright_[value] = ToByte(value + scan_swing);
    scan_gap_[value] = ToByte(value - bright_rows * scan_swing);
    // One stripe of three is the channel's own.
    const int stripe_swing = PatternSwing(value, mask, 2);
    stripe_own_[value] = ToByte(value + 2 * stripe_swing);
    stripe_other_[value] = ToByte(value - stripe_swing);
  }
  MapGlass();
}

// The bulge: a point of the glass at distance r from the centre shows the
// picture at (1 + k r^2) times that, scaled so the middles of the edges
// stay where they are; the corners fall beyond the picture and are dark.
void CrtLook::MapGlass() {
  const int width = width_px(), height = height_px();
  glass_map_.resize(static_cast<std::size_t>(width) * height);
  const int64_t k_q16 = std::clamp(settings_.curvature_percent, 0, 50) * kOneQ16 / 100;
  const int64_t corners = std::clamp(settings_.corners_percent, 0, 100);
  const int64_t corner_r2_q16 = kOneQ16 + kHeightWeightQ16;
  for (int y = 0; y < height; ++y) {
    const int64_t v_q16 = CentredQ16(y, height);
    for (int x = 0; x < width; ++x) {
      const int64_t u_q16 = CentredQ16(x, width);
      const int64_t r2_q16 = (u_q16 * u_q16 + (v_q16 * v_q16 >> 16) * kHeightWeightQ16) >> 16;
      const int64_t bulge_q16 = kOneQ16 + (k_q16 * r2_q16 >> 16);
      const int64_t source_u_q16 = u_q16 * bulge_q16 / (kOneQ16 + k_q16);
      const int64_t source_v_q16 = v_q16 * bulge_q16 / (kOneQ16 + (k_q16 * kHeightWeightQ16 >> 16));
      // In glass pixels of the flat picture, from its top-left corner.
      const int64_t source_x = ((source_u_q16 + kOneQ16) * width) >> 17;
      const int64_t source_y = ((source_v_q16 + kOneQ16) * height) >> 17;
      GlassPixel& pixel = glass_map_[static_cast<std::size_t>(y) * width + x];
      const int64_t t_q16 = r2_q16 * kOneQ16 / corner_r2_q16;  // 1 at the corners
      const int64_t t4_q16 = ((t_q16 * t_q16 >> 16) * (t_q16 * t_q16 >> 16)) >> 16;
      pixel.shade_q8 = static_cast<uint16_t>(256 - (corners * 256 * t4_q16 / 100 >> 16));
      if (source_x < 0 || source_x >= width || source_y < 0 || source_y >= height) continue;
      pixel.dot =
          static_cast<int32_t>((source_y / dot_scale_) * kVgaWidthPx + source_x / dot_scale_);
      pixel.scan_row = static_cast<uint8_t>(source_y % dot_scale_);
    }
  }
}

void CrtLook::Glow(const RgbImage& picture, int64_t elapsed_ms) {
  std::copy(picture.rgb.begin(), picture.rgb.end(), picture_.begin());
  Decay(elapsed_ms);
}

void CrtLook::Decay(int64_t elapsed_ms) {
  DecayBy(AfterglowLeftQ16(elapsed_ms, settings_.afterglow_ms));
}

// Each channel glows with the brighter of the picture and what is left of
// the light before; the integer product always falls, so a still picture
// settles within a few half-lives.
void CrtLook::DecayBy(uint32_t left_q16) {
  bool settled = true;
  for (std::size_t i = 0; i < phosphor_.size(); ++i) {
    const auto left = static_cast<uint8_t>((phosphor_[i] * left_q16) >> 16);
    phosphor_[i] = std::max(picture_[i], left);
    settled = settled && phosphor_[i] == picture_[i];
  }
  settled_ = settled;
}

void CrtLook::AddBloom() {
  lit_ = phosphor_;
  if (settings_.bloom_percent <= 0) return;
  const int bloom = std::min(settings_.bloom_percent, 100);
  std::vector<int> across(phosphor_.size());
  for (int y = 0; y < kVgaHeightPx; ++y) {
    for (int x = 0; x < kVgaWidthPx; ++x) {
      for (int channel = 0; channel < kChannels; ++channel) {
        int sum = 0;
        for (int tap = 0; tap < 5; ++tap) {
          const int from_x = x + tap - 2;
          if (from_x < 0 || from_x >= kVgaWidthPx) continue;
          const int value = phosphor_[(y * kVgaWidthPx + from_x) * kChannels + channel];
          sum += kBloomAcross[tap] * std::max(0, value - kBloomThreshold);
        }
        across[(y * kVgaWidthPx + x) * kChannels + channel] = sum;
      }
    }
  }
  for (int y = 0; y < kVgaHeightPx; ++y) {
    for (int x = 0; x < kVgaWidthPx; ++x) {
      for (int channel = 0; channel < kChannels; ++channel) {
        int sum = 0;
        for (int tap = 0; tap < 3; ++tap) {
          const int from_y = y + tap - 1;
          if (from_y < 0 || from_y >= kVgaHeightPx) continue;
          sum += kBloomDown[tap] * across[(from_y * kVgaWidthPx + x) * kChannels + channel];
        }
        const std::size_t at = static_cast<std::size_t>(y * kVgaWidthPx + x) * kChannels + channel;
        lit_[at] = ToByte(lit_[at] + sum * bloom / (100 * kBloomWeightSum));
      }
    }
  }
}

void CrtLook::Shade(RgbImage& glass) {
  AddBloom();
  const int width = width_px(), height = height_px();
  glass.width_px = width;
  glass.height_px = height;
  glass.rgb.resize(static_cast<std::size_t>(width) * height * kChannels);
  uint8_t* out = glass.rgb.data();
  const GlassPixel* pixel = glass_map_.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, ++pixel, out += kChannels) {
      if (pixel->dot < 0) {
        out[0] = out[1] = out[2] = 0;
        continue;
      }
      const uint8_t* dot = &lit_[static_cast<std::size_t>(pixel->dot) * kChannels];
      const bool gap = pixel->scan_row == dot_scale_ - 1;
      const int own_stripe = x % kChannels;  // red, green, blue across the grille
      for (int channel = 0; channel < kChannels; ++channel) {
        const uint8_t scanned = gap ? scan_gap_[dot[channel]] : scan_bright_[dot[channel]];
        const uint8_t striped =
            channel == own_stripe ? stripe_own_[scanned] : stripe_other_[scanned];
        out[channel] = static_cast<uint8_t>((striped * pixel->shade_q8) >> 8);
      }
    }
  }
}

}  // namespace zizivi
