/*
 * Enlarges RGB images so that pixels stay crisp: each axis is scaled by a whole number first, then
 * brought linearly to the exact target size. ScaleWhole carries out the whole-number step on real
 * pixels. ScaleSharpBilinear never builds that intermediate image: AxisTaps works out which source
 * pixels each target column or row would blend, and two passes, across and then down, apply those
 * weights. ScaleToMonitorShape uses the same path to correct only the height.
 */
#include "vga/sharp_scaling.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zizivi {

namespace {

// The linear filter's weights are in 1/256ths, as graphics cards keep them.
constexpr int kWeightOne = 256;

// Division rounded up, then capped: 400 to 1080 gives 1479 / 400 = 3, if the cap allows it. An
// empty source gets 1, which avoids dividing by zero.
int SmallestWholeScaleReaching(int source_px, int target_px) {
  if (source_px <= 0) return 1;
  return std::clamp((target_px + source_px - 1) / source_px, 1, kMaxWholeScale);
}

// The two source pixels a target pixel blends and the second one's weight.
struct Tap {
  int first_px, second_px;
  int second_weight;
};

// C++ division truncates towards zero, so a negative remainder needs one less: -1 / 4 gives -1,
// not 0. This expects a positive denominator.
int FloorDivide(int64_t numerator, int64_t denominator) {
  const int64_t quotient = numerator / denominator;
  return static_cast<int>(numerator % denominator < 0 ? quotient - 1 : quotient);
}

// Linear filtering of the whole-scaled axis, sampled at the centres of the
// target pixels, expressed in pixels of the unscaled source. Exact integer
// arithmetic, so a whole-number scale lands on pixel centres with no blend.
std::vector<Tap> AxisTaps(int source_px, int target_px, int whole_scale) {
  const int64_t prescaled_px = int64_t{source_px} * whole_scale;
  // Sample point of target pixel t in prescaled pixels, centre to centre:
  // ((2t + 1) * prescaled - target) / (2 * target).
  const int64_t denominator = 2 * int64_t{target_px};
  std::vector<Tap> taps(static_cast<std::size_t>(target_px));
  for (int target = 0; target < target_px; ++target) {
    // Negative for the first targets only when the capped scale leaves the prescaled axis shorter
    // than the target. Example: source 2, target 3, scale 2 gives numerators 1, 9, 17 over 6, so
    // only the middle pixel blends, with weight 128.
    const int64_t numerator = (2 * int64_t{target} + 1) * prescaled_px - target_px;
    const int left = FloorDivide(numerator, denominator);
    const int64_t fraction =
        numerator - int64_t{left} * denominator;  // 0 <= fraction < denominator
    // Clamping repeats the edge pixel where a sample's neighbour falls outside the axis.
    auto source_of = [&](int prescaled) {
      return std::clamp<int64_t>(prescaled, 0, prescaled_px - 1) / whole_scale;
    };
    Tap& tap = taps[static_cast<std::size_t>(target)];
    tap.first_px = static_cast<int>(source_of(left));
    tap.second_px = static_cast<int>(source_of(int64_t{left} + 1));
    // Neighbours within one source pixel have the same colour, so no blend is needed; otherwise
    // the weight is rounded to nearest and may reach 256.
    tap.second_weight =
        tap.first_px == tap.second_px
            ? 0
            : static_cast<int>((fraction * kWeightOne + denominator / 2) / denominator);
  }
  return taps;
}

}  // namespace

WholeScale SharpPrescale(int source_width_px, int source_height_px, int target_width_px,
                         int target_height_px) {
  return {SmallestWholeScaleReaching(source_width_px, target_width_px),
          SmallestWholeScaleReaching(source_height_px, target_height_px)};
}

// The two images must be distinct, because scaled's size is overwritten before source is read.
void ScaleWhole(const RgbImage& source, WholeScale scale, RgbImage& scaled) {
  scaled.width_px = source.width_px * scale.horizontal;
  scaled.height_px = source.height_px * scale.vertical;
  scaled.rgb.resize(static_cast<std::size_t>(scaled.width_px) * scaled.height_px * 3);
  const std::size_t scaled_row_bytes = static_cast<std::size_t>(scaled.width_px) * 3;
  for (int y = 0; y < source.height_px; ++y) {
    const uint8_t* from = &source.rgb[static_cast<std::size_t>(y) * source.width_px * 3];
    uint8_t* row = &scaled.rgb[static_cast<std::size_t>(y) * scale.vertical * scaled_row_bytes];
    uint8_t* to = row;
    for (int x = 0; x < source.width_px; ++x, from += 3) {
      for (int repeat = 0; repeat < scale.horizontal; ++repeat, to += 3) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
      }
    }
    // The first copy of the row is already in place, so repeats start at 1.
    for (int repeat = 1; repeat < scale.vertical; ++repeat) {
      std::copy(row, row + scaled_row_bytes, row + repeat * scaled_row_bytes);
    }
  }
}

void ScaleSharpBilinear(const RgbImage& source, int width_px, int height_px, RgbImage& scaled) {
  const WholeScale whole = SharpPrescale(source.width_px, source.height_px, width_px, height_px);
  const std::vector<Tap> columns = AxisTaps(source.width_px, width_px, whole.horizontal);
  const std::vector<Tap> rows = AxisTaps(source.height_px, height_px, whole.vertical);
  const std::size_t row_values = static_cast<std::size_t>(width_px) * 3;

  // Every source row filtered across first, in 1/256ths of a colour step.
  std::vector<uint16_t> across(static_cast<std::size_t>(source.height_px) * row_values);
  // The largest value, 255 * 256 = 65280, still fits in 16 bits, so rounding can wait for the
  // second pass.
  for (int y = 0; y < source.height_px; ++y) {
    const uint8_t* line = &source.rgb[static_cast<std::size_t>(y) * source.width_px * 3];
    uint16_t* value = &across[static_cast<std::size_t>(y) * row_values];
    for (const Tap& tap : columns) {
      const uint8_t* first = line + 3 * tap.first_px;
      const uint8_t* second = line + 3 * tap.second_px;
      for (int channel = 0; channel < 3; ++channel) {
        *value++ = static_cast<uint16_t>(first[channel] * (kWeightOne - tap.second_weight) +
                                         second[channel] * tap.second_weight);
      }
    }
  }

  scaled.width_px = width_px;
  scaled.height_px = height_px;
  scaled.rgb.resize(static_cast<std::size_t>(height_px) * row_values);
  uint8_t* out = scaled.rgb.data();
  // Both passes multiply by 256, so half of 65536 rounds the final division to nearest; white
  // stays exactly 255.
  constexpr int kRounding = kWeightOne * kWeightOne / 2;
  for (const Tap& tap : rows) {
    const uint16_t* first = &across[static_cast<std::size_t>(tap.first_px) * row_values];
    const uint16_t* second = &across[static_cast<std::size_t>(tap.second_px) * row_values];
    for (std::size_t at = 0; at < row_values; ++at) {
      const int blended =
          first[at] * (kWeightOne - tap.second_weight) + second[at] * tap.second_weight + kRounding;
      *out++ = static_cast<uint8_t>(blended / (kWeightOne * kWeightOne));
    }
  }
}

// The new height follows from the width alone; multiplying before dividing keeps the ratio's
// precision.
void ScaleToMonitorShape(const RgbImage& source, RgbImage& scaled) {
  ScaleSharpBilinear(source, source.width_px,
                     source.width_px * kMonitorAspectHeight / kMonitorAspectWidth, scaled);
}

}  // namespace zizivi
