// The show driver on the virtual clock: act order, holds, the key that ends
// act 2, Ctrl-Break and the exit codes.

#include "show/show.h"

#include <gtest/gtest.h>

#include "raster_logo/raster_canvas.h"
#include "raster_logo/raster_logo.h"
#include "raster_logo/ripple.h"
#include "tests/support/virtual_console.h"
#include "title/title.h"

namespace zizivi {
namespace {

using testing::BreakAt;
using testing::KeyAt;
using testing::RowText;
using testing::VirtualConsole;

// Act 1 as measured on its own: the hold, the black pause and the switch-off.
ShowTimeMs TitleSequenceMs() {
  // A new console starts its clock at 0, so the time after the sequence is the length of act 1.
  VirtualConsole vc;
  RunTitleSequence(vc.console);
  return vc.clock.NowMs();
}

TEST(TitleSequence, HoldsThePictureThenHalfASecondOfBlackThenSwitchesOff) {
  VirtualConsole vc;
  RunTitleSequence(vc.console);
  // The switch-off is timed on a console of its own, so that a change to its steps alters both
  // sides of the sum below. The check against kAct1Ms then fails until that constant follows.
  VirtualConsole switch_off;
  SwitchOffEffect(switch_off.console);
  EXPECT_EQ(vc.clock.NowMs(), 5500 + 500 + switch_off.clock.NowMs());
  EXPECT_EQ(vc.clock.NowMs(), kAct1Ms) << "the act 1 length the program is told";
  const auto& frames = vc.display.frames;
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].at_ms, 0);  // the picture is complete before the hold
  EXPECT_FALSE(frames[0].screen.cursor_visible());
  // The second frame comes when the hold ends. Nothing may change the screen between 0 and 5500,
  // or an extra frame would be found here.
  EXPECT_EQ(frames[1].at_ms, 5500);  // then black
  EXPECT_EQ(frames[1].screen.At(40, 12), (Cell{' ', 0x07}));
  EXPECT_EQ(vc.console.screen().palette(), Palette::VgaDefault());  // reset at the end
}

struct KeyTimingCase {
  const char* name;
  ShowTimeMs key_after_act1_ms;  // negative: during act 1
  // Whole cycles expected before the credits, counting the one in which the key arrives.
  int ripple_cycles;
  friend void PrintTo(const KeyTimingCase& c, std::ostream* out) { *out << c.name; }
};

class ShowKeyTiming : public ::testing::TestWithParam<KeyTimingCase> {};

TEST_P(ShowKeyTiming, Act2EndsAtTheEndOfTheCycleInWhichTheKeyCame) {
  const ShowTimeMs act1_ms = TitleSequenceMs();
  // The key time is counted from the end of act 1, so the table stays right when the title changes
  // length. A key pressed earlier waits in the buffer and ends act 2 after its first cycle.
  VirtualConsole vc({KeyAt(act1_ms + GetParam().key_after_act1_ms)});
  EXPECT_EQ(RunShow(vc.console), 0);
  // A key at 2 * kRippleCycleMs + 1 comes 1 ms into the third cycle, which still runs to its end:
  // three full cycles, then the credits hold.
  EXPECT_EQ(vc.clock.NowMs(), act1_ms + GetParam().ripple_cycles * kRippleCycleMs + kCreditsHoldMs);
  EXPECT_FALSE(vc.console.KeyPressed()) << "the key was not consumed";
}

INSTANTIATE_TEST_SUITE_P(Table, ShowKeyTiming,
                         ::testing::Values(KeyTimingCase{"before_the_show", -100000, 1},
                                           KeyTimingCase{"during_act_1", -3000, 1},
                                           KeyTimingCase{"at_the_start_of_act_2", 0, 1},
                                           KeyTimingCase{"mid_first_cycle", 300, 1},
                                           KeyTimingCase{"mid_third_cycle", 2 * kRippleCycleMs + 1,
                                                         3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Show, EndsWithTheCursorVisibleAtColumn1Row23) {
  // Without a key act 2 would go on without end, so even a test about the last screen has to
  // script one.
  VirtualConsole vc({KeyAt(0)});
  EXPECT_EQ(RunShow(vc.console), 0);
  EXPECT_TRUE(vc.console.screen().cursor_visible());
  EXPECT_EQ(vc.console.screen().cursor(), (CursorPosition{1, 23}));
}

TEST(Show, AnExtendedKeyEndsAct2AndOnlyItsFirstCodeIsConsumed) {
  VirtualConsole vc({KeyAt(0, 0, 72)});
  EXPECT_EQ(RunShow(vc.console), 0);
  EXPECT_TRUE(vc.console.KeyPressed());
  // The key reads as 0 and then 72. The show reads once, so the 72 is still waiting after the
  // program has ended.
  EXPECT_EQ(vc.console.ReadKey(), 72);
}

TEST(Show, CtrlBreakDuringTheTitleHoldEndsTheProgramWith255BeforeAct2) {
  const ShowTimeMs act1_ms = TitleSequenceMs();
  // The key at 0 would end act 2 after one cycle, so the show also finishes, and the test fails
  // with a result, if the break is not acted on.
  VirtualConsole vc({BreakAt(1000), KeyAt(0)});
  EXPECT_EQ(RunShow(vc.console), 255);
  EXPECT_LE(vc.clock.NowMs(), act1_ms + kRippleCycleMs);
  // Taken at the first write of the switch-off: its first "─" at (2, 12).
  EXPECT_EQ(vc.clock.NowMs(), kTitleHoldMs + kBlackPauseMs);
  // The cursor was at column 2 when the break was taken, so column 1 is blank before the ^C.
  EXPECT_EQ(RowText(vc.console.screen(), 12).substr(0, 4), " ^C ");
  EXPECT_EQ(vc.console.screen().cursor(), (CursorPosition{1, 13}));
}

TEST(Show, CtrlBreakDuringAct2LetsTheCycleEndThenEndsWith255WithoutCredits) {
  const ShowTimeMs act1_ms = TitleSequenceMs();
  VirtualConsole vc({BreakAt(act1_ms + 100)});
  EXPECT_EQ(RunShow(vc.console), 255);
  // The ripple only changes the palette and waits, so the break at 100 ms is noted and the cycle
  // goes on to its end. No credits hold is added.
  EXPECT_EQ(vc.clock.NowMs(), act1_ms + kRippleCycleMs);
  const CursorPosition cursor = vc.console.screen().cursor();
  EXPECT_EQ(cursor.column, 1);
  // The line end after ^C moved the cursor down, so the mark is on the row above, whichever row
  // the show had reached.
  EXPECT_EQ(vc.console.screen().At(1, cursor.row - 1).code, '^');
  EXPECT_EQ(vc.console.screen().At(2, cursor.row - 1).code, 'C');
}

// A machine without a graphics adapter: graphics never starts.
class CanvasWithoutAdapter final : public RasterCanvas {
 public:
  using RasterCanvas::RasterCanvas;

 private:
  // Refusing the surface is what makes graphics fail to start. The two pixel functions below only
  // have to exist for the class to be complete.
  bool OpenSurface() override { return false; }
  void StorePixel(int, int, uint8_t) override {}
  uint8_t LoadPixel(int, int) const override { return 0; }
};

TEST(Show, WithoutGraphicsAct2EndsTheProgramWithTheLibraryErrorAndCode1) {
  const ShowTimeMs act1_ms = TitleSequenceMs();
  VirtualConsole vc({KeyAt(0)});
  CanvasWithoutAdapter canvas(vc.console);
  EXPECT_EQ(RunShow(vc.console, canvas), 1);
  EXPECT_EQ(vc.clock.NowMs(), act1_ms) << "no ripple and no credits hold";
  const TextScreen& screen = vc.console.screen();
  // The message has 51 characters, and the 29 spaces fill the row to 80, so anything else left on
  // row 1 would fail the comparison.
  EXPECT_EQ(RowText(screen, 1),
            "BGI Error: Graphics not initialized (use InitGraph)" + std::string(29, ' '));
  for (int row = 2; row <= kRows; ++row) EXPECT_EQ(RowText(screen, row), std::string(80, ' '));
  // The key was there from the start, so finding it still waiting shows that the program ended
  // before act 2 looked for one.
  EXPECT_TRUE(vc.console.KeyPressed()) << "the key was never read";
}

}  // namespace
}  // namespace zizivi
