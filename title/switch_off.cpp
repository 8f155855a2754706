// The switch-off: like an old picture tube losing its picture, a white line
// across the middle row shrinks from both ends to a dot that fades out.
// Everything is in colour 1, whose palette entry is the white that fades.

#include "screen/text_screen.h"
#include "title/title.h"

namespace zizivi {

namespace {

constexpr uint8_t kLineColour = 1;
constexpr uint8_t kLineRow = 12;
constexpr uint8_t kLineFirstColumn = 2;
constexpr uint8_t kLineLastColumn = 79;
constexpr uint8_t kCentreColumn = 40;
constexpr uint8_t kBrightest = 63;

constexpr uint16_t kLineShownMs = 10;
// Each step blanks one cell at each end; 38 steps leave columns 39 to 41.
constexpr int kShrinkSteps = 38;
constexpr uint16_t kShrinkStepMs = 2;
constexpr uint16_t kFadeStepMs = 3;
static_assert(kLineShownMs + kShrinkSteps * kShrinkStepMs + (kBrightest + 1) * kFadeStepMs ==
              kSwitchOffMs);

}  // namespace

void SwitchOffEffect(Console& console) {
  console.SetInk(kLineColour);
  console.SetDacColor(kLineColour, kBrightest, kBrightest, kBrightest);
  for (int column = kLineFirstColumn; column <= kLineLastColumn; ++column) {
    console.MoveCursor(static_cast<uint8_t>(column), kLineRow);
    console.WriteText("─");
  }
  console.Delay(kLineShownMs);

  for (int step = 1; step <= kShrinkSteps; ++step) {
    console.MoveCursor(static_cast<uint8_t>(step), kLineRow);
    console.WriteText(" ");
    console.MoveCursor(static_cast<uint8_t>(kColumns - step), kLineRow);
    console.WriteText(" ");
    console.Delay(kShrinkStepMs);
  }
  console.WriteAt(kCentreColumn, kLineRow, kLineColour, "■");

  for (int level = kBrightest; level >= 0; --level) {
    const auto grey = static_cast<uint8_t>(level);
    console.SetDacColor(kLineColour, grey, grey, grey);
    console.Delay(kFadeStepMs);
  }
}

}  // namespace zizivi
