// The switch-off effect on the virtual clock, every frame presented.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_picture.h"
#include "tests/support/virtual_console.h"
#include "title/title.h"

namespace zizivi {
namespace {

using testing::PictureRow;
using testing::RowText;
using testing::ShowsPicture;
using testing::VirtualConsole;

constexpr ShowTimeMs kFadeStartMs = 10 + 38 * 2;
constexpr ShowTimeMs kFadeStepMs = 3;

// On the black screen the show leaves before the effect, presenting at
// every point where show time passes.
struct SwitchOff : ::testing::Test {
  SwitchOff() : vc({}, 0) {
    vc.console.ResetTextMode();
    vc.console.HideCursor();
    SwitchOffEffect(vc.console);
  }
  const testing::PresentedFrame& FrameAt(ShowTimeMs at_ms) const {
    for (const auto& frame : vc.display.frames) {
      if (frame.at_ms == at_ms) return frame;
    }
    throw std::runtime_error("no frame at " + std::to_string(at_ms) + " ms");
  }
  VirtualConsole vc;
};

struct LineStep {
  ShowTimeMs at_ms;
  const char* row_12;
};

// clang-format off
constexpr LineStep kLineSteps[] = {
    {0,  " ────────────────────────────────────────────────────────────────────────────── "},
    {10, " ─────────────────────────────────────────────────────────────────────────────  "},
    {12, "  ───────────────────────────────────────────────────────────────────────────   "},
    {84, "                                      ───                                       "},
    {86, "                                      ─■─                                       "},
};
// clang-format on

TEST_F(SwitchOff, TheWhiteLineShrinksFromBothEndsToThreeCellsThenADot) {
  for (const LineStep& step : kLineSteps) {
    const TextScreen& screen = FrameAt(step.at_ms).screen;
    EXPECT_EQ(RowText(screen, 12), step.row_12) << "at " << step.at_ms << " ms";
    EXPECT_EQ(screen.palette().Entry(1), (Dac6{63, 63, 63})) << "at " << step.at_ms << " ms";
  }
}

TEST_F(SwitchOff, TheRemnantFadesThroughEveryGreyToBlackIn278Ms) {
  for (int step = 0; step < 64; ++step) {
    const auto grey = static_cast<uint8_t>(63 - step);
    EXPECT_EQ(FrameAt(kFadeStartMs + step * kFadeStepMs).screen.palette().Entry(1),
              (Dac6{grey, grey, grey}));
  }
  EXPECT_EQ(vc.clock.NowMs(), 278);
  EXPECT_EQ(vc.console.screen().palette().Entry(1), (Dac6{0, 0, 0}));
}

// The "■" stays in the cell, invisible until the next reset; nothing else
// is left, and column 80 of the row is never written.
constexpr PictureRow kRemnant[] = {
    {"                                      ─■─",  //
     "......................................111"},
};

TEST_F(SwitchOff, LeavesOnlyTheDotAndItsStubsInColour1) {
  EXPECT_TRUE(ShowsPicture(vc.console.screen(), 12, kRemnant));
  EXPECT_EQ(vc.console.screen().At(80, 12), (Cell{' ', kDefaultAttribute}));
  EXPECT_EQ(ForegroundColour(vc.console.screen().write_attribute()), 1);
}

}  // namespace
}  // namespace zizivi
