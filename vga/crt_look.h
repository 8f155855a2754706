#pragma once
// The VGA picture as the monitor's glass showed it: the aperture grille's
// stripes, faint scan lines, a little bloom around bright strokes, the
// phosphor's afterglow on colour that moves, a slight curvature and darker
// corners. All in whole numbers, so a recording made with it is the same
// file on any machine.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "vga/vga_renderer.h"

namespace zizivi {

// Every effect's strength, numbers only: the window's settings carry it
// across the module boundary as they are.
struct CrtLookSettings {
  int mask_percent = 0;       // how far the grille's stripes part a dot's colours
  int scanlines_percent = 0;  // how much darker the gap between scan lines is
  int bloom_percent = 0;      // how much light a bright stroke spills round it
  int afterglow_ms = 0;       // the phosphor's half-life: light left after a change
  int curvature_percent = 0;  // how far the tube's bulge draws the edges in
  int corners_percent = 0;    // how much darker the very corners are
  bool operator==(const CrtLookSettings&) const = default;
};

static_assert(std::is_standard_layout_v<CrtLookSettings> &&
              std::is_trivially_copyable_v<CrtLookSettings>);

// Each VGA dot becomes this many pixels a side: the grille's three stripes
// and a scan line's gap need pixels of their own, and two keeps the
// recordings' size that of the videos already (1440 x 800).
inline constexpr int kCrtDotScale = 2;

// The look, and the phosphor's state between frames: one object for one
// sequence of pictures (a recording, a window).
class CrtLook {
 public:
  // `dot_scale`: pixels a dot a side, 2 or more.
  explicit CrtLook(const CrtLookSettings& settings, int dot_scale = kCrtDotScale);

  // The phosphor `elapsed_ms` after the picture before: lit to the new
  // picture, with what is left of the light before where that was brighter.
  void Glow(const RgbImage& picture, int64_t elapsed_ms);
  // The phosphor `elapsed_ms` later with the picture unchanged.
  void Decay(int64_t elapsed_ms);
  // Whether the glow has died away: the phosphor shows the picture exactly,
  // and another frame of it would look the same.
  bool settled() const { return settled_; }

  // The glass as it shows the phosphor now.
  void Shade(RgbImage& glass);

  int width_px() const { return kVgaWidthPx * dot_scale_; }
  int height_px() const { return kVgaHeightPx * dot_scale_; }
  const CrtLookSettings& settings() const { return settings_; }

 private:
  // Where one pixel of the glass looks on the phosphor.
  struct GlassPixel {
    int32_t dot = -1;         // the dot's index; -1: beyond the picture's edge
    uint8_t scan_row = 0;     // which of the dot_scale rows of its scan line
    uint16_t shade_q8 = 256;  // the corner's darkening, 256: none
  };
  void MapGlass();
  void AddBloom();
  void DecayBy(uint32_t left_q16);

  CrtLookSettings settings_;
  int dot_scale_;
  std::vector<GlassPixel> glass_map_;
  std::vector<uint8_t> picture_;   // the last picture given, exactly
  std::vector<uint8_t> phosphor_;  // what the phosphor shows: the picture and its glow
  std::vector<uint8_t> lit_;       // the phosphor with the bloom added
  // Per channel value: the bright rows' and the gap row's value; the
  // grille's own stripe and the other two.
  std::vector<uint8_t> scan_bright_, scan_gap_, stripe_own_, stripe_other_;
  bool settled_ = true;
};

// The share of light the phosphor keeps over `elapsed_ms` with a half-life
// of `half_life_ms`, in 1/65536: exactly the same on any machine.
uint32_t AfterglowLeftQ16(int64_t elapsed_ms, int half_life_ms);

}  // namespace zizivi
