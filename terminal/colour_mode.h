#pragma once
// The ways colours can be told to a terminal, and what sets each apart, in
// one record per mode: the encoder reads the record, never the mode, so a
// new mode is one more enumerator and one more record, and the compiler
// names the switch below until it has one.

#include <string_view>

namespace zizivi {

enum class ColourMode {
  kTrueColour,  // 24-bit RGB
  kIndexed256,  // the nearest of the 256-colour cube and grey ramp
  kNearest16,   // the nearest of the 16 standard colours, bright ones as 90-97
  kNearest8,    // the nearest of the 8 standard colours, bright foregrounds as bold
  // The Linux text console: cells in the 16 colour numbers, the console's own
  // palette set to the live colours, so a palette write costs a few bytes.
  kLinuxConsolePalette,
};

// How a colour is written in a colour sequence.
enum class ColourCodes {
  kRgb,         // 38;2;r;g;b and 48;2;r;g;b
  kIndexed256,  // 38;5;n and 48;5;n
  kAnsi,        // 30-37 and 40-47, bright ones 90-97 and 100-107 (or bold)
};

struct ColourModeTraits {
  std::string_view name;  // as messages and tests name the mode
  ColourCodes codes;
  // Only the 8 dark colours exist: a bright foreground is bold, a bright
  // background the nearest dark one.
  bool eight_colours;
  // A cell's code is its colour number, not the nearest to its colour: the
  // terminal's own palette is kept at the live colours.
  bool codes_are_colour_numbers;
  bool sets_console_palette;  // with ESC ] P, reset with ESC ] R
};

constexpr ColourModeTraits TraitsOf(ColourMode mode) {
  switch (mode) {
    case ColourMode::kTrueColour:
      return {"24bit", ColourCodes::kRgb, false, false, false};
    case ColourMode::kIndexed256:
      return {"256", ColourCodes::kIndexed256, false, false, false};
    case ColourMode::kNearest16:
      return {"16", ColourCodes::kAnsi, false, false, false};
    case ColourMode::kNearest8:
      return {"8", ColourCodes::kAnsi, true, false, false};
    case ColourMode::kLinuxConsolePalette:
      return {"linux-palette", ColourCodes::kAnsi, false, true, true};
  }
  // Only a value outside the enumeration gets here: the safest codes.
  return {"?", ColourCodes::kRgb, false, false, false};
}

constexpr std::string_view ToString(ColourMode mode) {
  return TraitsOf(mode).name;
}

}  // namespace zizivi
