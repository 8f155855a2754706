#pragma once
// The ways colours can be told to a terminal, and what sets each apart, in
// one record per mode: the encoder reads the record, never the mode, so a
// new mode is one more enumerator and one more record, and the compiler
// names the switch below until it has one.

#include <cstddef>
#include <iterator>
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
  // A terminal whose 16 colours can be set (OSC 4): cells in the colour
  // numbers, its palette set to the live colours, given back at the end.
  kTerminalPalette,
};

// How a colour is written in a colour sequence.
enum class ColourCodes {
  kRgb,         // 38;2;r;g;b and 48;2;r;g;b
  kIndexed256,  // 38;5;n and 48;5;n
  kAnsi,        // 30-37 and 40-47, bright ones 90-97 and 100-107 (or bold)
};

struct ColourModeTraits {
  std::string_view name;  // as messages and tests name the mode
  ColourCodes codes = ColourCodes::kRgb;
  // Only the 8 dark colours exist: a bright foreground is bold, a bright
  // background the nearest dark one.
  bool eight_colours = false;
  // A cell's code is its colour number, not the nearest to its colour: the
  // terminal's own palette is kept at the live colours.
  bool codes_are_colour_numbers = false;
  bool sets_console_palette = false;   // with ESC ] P, reset with ESC ] R
  bool sets_terminal_palette = false;  // with OSC 4, given back as it was read
  // A background can be any of the colours a foreground can: a full block
  // can then be drawn as a space on its colour, which no font stripes.
  // With 8 colours a bright one is a bold foreground only; the Linux
  // console reads 100-107 as 40-47.
  bool bright_backgrounds = true;
};

constexpr ColourModeTraits TraitsOf(ColourMode mode) {
  switch (mode) {
    case ColourMode::kTrueColour:
      return {.name = "24bit", .codes = ColourCodes::kRgb};
    case ColourMode::kIndexed256:
      return {.name = "256", .codes = ColourCodes::kIndexed256};
    case ColourMode::kNearest16:
      return {.name = "16", .codes = ColourCodes::kAnsi};
    case ColourMode::kNearest8:
      return {.name = "8",
              .codes = ColourCodes::kAnsi,
              .eight_colours = true,
              .bright_backgrounds = false};
    case ColourMode::kLinuxConsolePalette:
      return {.name = "linux-palette",
              .codes = ColourCodes::kAnsi,
              .codes_are_colour_numbers = true,
              .sets_console_palette = true,
              .bright_backgrounds = false};
    case ColourMode::kTerminalPalette:
      return {.name = "palette",
              .codes = ColourCodes::kAnsi,
              .codes_are_colour_numbers = true,
              .sets_terminal_palette = true};
  }
  // Only a value outside the enumeration gets here: the safest codes.
  return {.name = "?", .codes = ColourCodes::kRgb};
}

// Every mode, in the enumeration's order, for whatever walks them all.
inline constexpr ColourMode kEveryColourMode[] = {
    ColourMode::kTrueColour, ColourMode::kIndexed256,          ColourMode::kNearest16,
    ColourMode::kNearest8,   ColourMode::kLinuxConsolePalette, ColourMode::kTerminalPalette};

// The switch above names every enumerator, so the value just past the list
// falls to its end only while the list is complete.
constexpr bool ListsEveryColourMode() {
  for (std::size_t i = 0; i < std::size(kEveryColourMode); ++i) {
    if (static_cast<std::size_t>(kEveryColourMode[i]) != i) return false;
  }
  return TraitsOf(static_cast<ColourMode>(std::size(kEveryColourMode))).name == "?";
}
static_assert(ListsEveryColourMode(), "kEveryColourMode misses a mode");

constexpr std::string_view ToString(ColourMode mode) {
  return TraitsOf(mode).name;
}

}  // namespace zizivi
