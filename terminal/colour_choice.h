#pragma once
// What --color asks the terminal to be sent.

#include <optional>
#include <string_view>

#include "terminal/frame_encoder.h"

namespace zizivi {

enum class ColourChoice { kAuto, kTrueColour, kIndexed256, kIndexed16 };

// The choice for a --color value: "auto", "24bit", "256" or "16".
constexpr std::optional<ColourChoice> ParseColourChoice(std::string_view name) {
  if (name == "auto") return ColourChoice::kAuto;
  if (name == "24bit") return ColourChoice::kTrueColour;
  if (name == "256") return ColourChoice::kIndexed256;
  if (name == "16") return ColourChoice::kIndexed16;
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
      break;
  }
  return ColourMode::kTrueColour;
}

}  // namespace zizivi
