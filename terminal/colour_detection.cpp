#include "terminal/colour_detection.h"

#include <string_view>

namespace zizivi {

ColourMode DetectColourMode(const char* colorterm, const char* term_program) {
  const std::string_view says = colorterm != nullptr ? colorterm : "";
  const std::string_view program = term_program != nullptr ? term_program : "";
  if (program == "Apple_Terminal") return ColourMode::kIndexed256;
  if (says == "truecolor" || says == "24bit") return ColourMode::kTrueColour;
  return ColourMode::kIndexed256;
}

}  // namespace zizivi
