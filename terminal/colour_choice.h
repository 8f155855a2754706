#pragma once
// What --color asks the terminal to be sent.

#include <optional>
#include <string_view>

#include "terminal/frame_encoder.h"

namespace zizivi {

// kReport: chosen as by auto, but instead of the show, what the terminal
// said and what was chosen, for a bug report.
enum class ColourChoice { kAuto, kTrueColour, kIndexed256, kIndexed16, kPalette, kReport };

// The choice for a --color value: "auto", "24bit", "256", "16", "palette"
// or "report".
constexpr std::optional<ColourChoice> ParseColourChoice(std::string_view name) {
  if (name == "auto") return ColourChoice::kAuto;
  if (name == "24bit") return ColourChoice::kTrueColour;
  if (name == "256") return ColourChoice::kIndexed256;
  if (name == "16") return ColourChoice::kIndexed16;
  if (name == "palette") return ColourChoice::kPalette;
  if (name == "report") return ColourChoice::kReport;
  return std::nullopt;
}

// What an asciicast holds: what a terminal of that kind would be sent; by
// default 24-bit, as the players' terminals show.
constexpr ColourMode CastColourMode(ColourChoice choice) {
  switch (choice) {
    case ColourChoice::kIndexed256:
      return ColourMode::kIndexed256;
    case ColourChoice::kIndexed16:
      return ColourMode::kNearest16;
    case ColourChoice::kAuto:
    case ColourChoice::kTrueColour:
    case ColourChoice::kPalette:  // a player's palette is not the show's to set
    case ColourChoice::kReport:
      break;
  }
  return ColourMode::kTrueColour;
}

}  // namespace zizivi
