// The two banner lines: a dot, rules brightening from colour 1 to 4, the
// white text, rules dimming back to 1 and a dot, all written on from the
// line's start.

#include <array>

#include "title/title.h"

namespace zizivi {

namespace {

constexpr uint8_t kTextColour = 15;  // white

struct BannerLine {
  uint8_t column;
  uint8_t row;
  Text text;
};

constexpr std::array<BannerLine, 2> kBannerLines = {{
    {15, 17, " PROUDLY PRESENTS "},
    {14, 19, "   K9T ZIZIVI 97 :) "},
}};

// Outer end first; colours 1 to 4 are the drip's reds by now.
constexpr std::array<uint8_t, 4> kRuleColours = {1, 2, 3, 4};
constexpr Text kRule = "──";
constexpr Text kEndDot = "·";

void DrawBannerLine(Console& console, const BannerLine& line) {
  console.MoveCursor(line.column, line.row);
  console.SetInk(kRuleColours.front());
  console.WriteText(kEndDot);
  for (uint8_t colour : kRuleColours) {
    console.SetInk(colour);
    console.WriteText(kRule);
  }
  console.SetInk(kTextColour);
  console.WriteText(line.text);
  for (auto colour = kRuleColours.rbegin(); colour != kRuleColours.rend(); ++colour) {
    console.SetInk(*colour);
    console.WriteText(kRule);
  }
  console.WriteText(kEndDot);  // still in the outermost colour
}

}  // namespace

void DrawPresentsBanner(Console& console) {
  for (const BannerLine& line : kBannerLines) DrawBannerLine(console, line);
}

}  // namespace zizivi
