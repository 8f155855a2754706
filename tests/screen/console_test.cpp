// The console services and primitives on the virtual machine: attribute
// arithmetic, keys, Ctrl-Break, delays and frame pacing.

#include "screen/console.h"

#include <gtest/gtest.h>

#include "screen/program_exit.h"
#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

using testing::BreakAt;
using testing::KeyAt;
using testing::RowText;
using testing::VirtualConsole;

// Each test builds its own VirtualConsole, scripts the keys and breaks with their times, calls the
// console and then reads back the screen, the clock and the recorded frames. Waiting moves the
// virtual clock, so times can be compared to the millisecond. Ctrl-Break and the time limit both
// leave the console as a ProgramExit thrown from the call in progress, and its exit code tells
// them apart. The parameterised cases cover attribute arithmetic; pacing is judged by the time at
// which each frame was presented.
struct AttributeCase {
  uint8_t start = 0;
  bool ink = false;  // SetInk, else SetPaper
  uint8_t colour = 0;
  uint8_t expected = 0;
  friend void PrintTo(const AttributeCase& c, std::ostream* out) {
    *out << (c.ink ? "SetInk(" : "SetPaper(") << int{c.colour} << ") on " << int{c.start};
  }
};

class ConsoleAttribute : public ::testing::TestWithParam<AttributeCase> {};

// The attribute holds blink in bit 7, paper in bits 4 to 6 and ink in bits 0 to 3. Paper 0x0F on
// 0x8E keeps its low three bits, 0x70, and joins the old blink and ink to give 0xFE.
TEST_P(ConsoleAttribute, InkAndPaperKeepTheOtherBits) {
  VirtualConsole vc;
  vc.console.SetPaper(GetParam().start >> 4);
  vc.console.SetInk(GetParam().start & 0x0F);
  // Blink can be set only through an ink above 15, because SetPaper drops the fourth bit and a
  // plain ink clears blink. For 0x8E the ink passed here is 0x1E.
  if (GetParam().start & 0x80) vc.console.SetInk((GetParam().start & 0x0F) | 0x10);
  // A wrong starting attribute stops the case here, so a later mismatch belongs to the call under
  // test.
  ASSERT_EQ(vc.console.screen().write_attribute(), GetParam().start);
  if (GetParam().ink) {
    vc.console.SetInk(GetParam().colour);
  } else {
    vc.console.SetPaper(GetParam().colour);
  }
  EXPECT_EQ(vc.console.screen().write_attribute(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleAttribute,
    ::testing::Values(
        AttributeCase{
            .start = 0x07, .ink = true, .colour = 14, .expected = 0x0E},  // yellow on black
        AttributeCase{.start = 0x07, .ink = true, .colour = 0, .expected = 0x00},  // black on black
        AttributeCase{
            .start = 0x47, .ink = true, .colour = 9, .expected = 0x49},  // the paper stays
        AttributeCase{.start = 0x07,
                      .ink = true,
                      .colour = 0x1E,
                      .expected = 0x8E},  // high bits: blink + low nibble
        AttributeCase{.start = 0x07, .ink = true, .colour = 0xFF, .expected = 0x8F},
        AttributeCase{.start = 0x8E,
                      .ink = true,
                      .colour = 3,
                      .expected = 0x03},  // a plain colour clears blink
        AttributeCase{.start = 0x0E, .ink = false, .colour = 4, .expected = 0x4E},  // paper red
        AttributeCase{.start = 0x8E,
                      .ink = false,
                      .colour = 0x0F,
                      .expected = 0xFE},  // paper takes 3 bits, blink kept
        AttributeCase{.start = 0x4E, .ink = false, .colour = 0, .expected = 0x0E}));

TEST(ConsoleWriting, WriteAtMovesSetsInkWritesAndLeavesTheCursorAfterTheText) {
  VirtualConsole vc;
  vc.console.WriteAt(10, 3, 12, "K9T");
  const TextScreen& screen = vc.console.screen();
  EXPECT_EQ(RowText(screen, 3).substr(9, 3), "K9T");
  EXPECT_EQ(screen.At(11, 3).attribute, 0x0C);
  EXPECT_EQ(screen.cursor(), (CursorPosition{13, 3}));
  EXPECT_EQ(screen.write_attribute(), 0x0C);
}

// A position off the screen is ignored rather than clamped, so the text goes where the cursor
// already was.
TEST(ConsoleWriting, WriteAtOffTheScreenWritesAtTheCursor) {
  VirtualConsole vc;
  vc.console.MoveCursor(5, 5);
  vc.console.WriteAt(0, 26, 7, "x");
  EXPECT_EQ(vc.console.screen().At(5, 5).code, 'x');
}

// Cells keep a colour number, not a colour, so a palette change reaches text already drawn. DAC
// values keep six bits: 193 & 0x3F is 1.
TEST(ConsolePalette, SetDacColorIsSeenOnCellsDrawnBeforeAndUndoneByAModeReset) {
  VirtualConsole vc;
  vc.console.WriteAt(1, 1, 2, "█");
  vc.console.SetDacColor(2, 0, 193, 0);
  EXPECT_EQ(vc.console.screen().ForegroundShown(1, 1), (Dac6{0, 1, 0}));
  vc.console.ResetTextMode();
  EXPECT_EQ(vc.console.screen().palette().Entry(2), (Dac6{0, 42, 0}));
}

// The extended key takes two reads. Between them its code 72 is still pending, so KeyPressed must
// report it or a caller would lose the second half.
TEST(ConsoleKeys, KeyPressedNeverConsumesAndAnExtendedKeyReadsAsZeroThenItsCode) {
  VirtualConsole vc({KeyAt(0, 'a'), KeyAt(0, 0, 72)});
  EXPECT_TRUE(vc.console.KeyPressed());
  EXPECT_TRUE(vc.console.KeyPressed());
  EXPECT_EQ(vc.console.ReadKey(), 'a');
  EXPECT_EQ(vc.console.ReadKey(), 0);
  EXPECT_TRUE(vc.console.KeyPressed());
  EXPECT_EQ(vc.console.ReadKey(), 72);
  EXPECT_FALSE(vc.console.KeyPressed());
}

TEST(ConsoleKeys, ReadKeyWaitsForTheNextKey) {
  VirtualConsole vc({KeyAt(1234, 'z')});
  EXPECT_FALSE(vc.console.KeyPressed());
  EXPECT_EQ(vc.console.ReadKey(), 'z');
  EXPECT_GE(vc.clock.NowMs(), 1234);
  EXPECT_LT(vc.clock.NowMs(), 1234 + 20);
}

// The delay runs its full 500 ms although the break came at 100, and moving the cursor does not
// act on it either. The write then puts ^C at column 3 in place of the x and ends the line before
// throwing.
TEST(ConsoleBreak, IsActedOnAtTheNextWriteWithCaretCAndALineEnd) {
  VirtualConsole vc({KeyAt(0, 'a'), BreakAt(100)});
  vc.console.WriteAt(3, 4, 7, "ab");
  vc.console.Delay(500);  // noted, not acted on, during a delay
  vc.console.MoveCursor(3, 5);
  try {
    vc.console.WriteText("x");
    FAIL() << "the write after Ctrl-Break went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 255);
  }
  const TextScreen& screen = vc.console.screen();
  EXPECT_EQ(RowText(screen, 5).substr(0, 5), "  ^C ");
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 6}));
  EXPECT_EQ(vc.clock.NowMs(), 500);
}

// The q typed after the break is discarded with it, so nothing is waiting once ReadKey has thrown.
TEST(ConsoleBreak, CountsAsAWaitingKeyAndIsActedOnByReadKeyWithTheBufferEmptied) {
  VirtualConsole vc({BreakAt(0), KeyAt(0, 'q')});
  EXPECT_TRUE(vc.console.KeyPressed());
  EXPECT_THROW(vc.console.ReadKey(), ProgramExit);
  EXPECT_FALSE(vc.console.KeyPressed());
}

// A guest's time limit cuts the show off in whatever it waits in, at the
// limit and not at the end of the wait, leaving a cleared screen.
TEST(ConsoleEnd, EndsSuccessfullyAtItsTimeInADelayWithTheScreenCleared) {
  VirtualConsole vc;
  vc.console.EndAt(700);
  vc.console.WriteAt(3, 4, 0x1E, "ab");
  vc.console.Delay(500);
  try {
    // Uncut, this delay would run from 500 to 60500; the limit ends it at exactly 700.
    vc.console.Delay(60000);
    FAIL() << "the delay went on past the end";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 0);
  }
  EXPECT_EQ(vc.clock.NowMs(), 700);
  const TextScreen& screen = vc.console.screen();
  EXPECT_EQ(RowText(screen, 4).substr(0, 5), "     ");
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 1}));
}

TEST(ConsoleEnd, EndsAWaitForAKeyThatNeverComes) {
  VirtualConsole vc;
  vc.console.EndAt(1500);
  EXPECT_THROW(vc.console.ReadKey(), ProgramExit);
  // A wait for a key may notice the limit up to 20 ms late, unlike a delay, which ends on it.
  EXPECT_GE(vc.clock.NowMs(), 1500);
  EXPECT_LT(vc.clock.NowMs(), 1500 + 20);
}

TEST(ConsoleDelay, ShowTimePassesOnlyInDelays) {
  VirtualConsole vc;
  vc.console.Delay(0);
  EXPECT_EQ(vc.clock.NowMs(), 0);
  for (int i = 0; i < 126; ++i) vc.console.Delay(5);
  EXPECT_EQ(vc.clock.NowMs(), 630);
  vc.console.Delay(65535);
  EXPECT_EQ(vc.clock.NowMs(), 630 + 65535);
}

// A clock whose every wait overshoots, as a real sleep does.
class OvershootingClock final : public Clock {
 public:
  ShowTimeMs NowMs() override { return now_ms_; }
  // Time does not go backwards: a deadline far enough in the past leaves the clock as it is.
  void WaitUntil(ShowTimeMs deadline_ms) override { now_ms_ = std::max(now_ms_, deadline_ms + 1); }

 private:
  ShowTimeMs now_ms_ = 0;
};

// Each deadline must follow from the previous deadline, not from the time the wait really ended.
// The 2520 delays then end at 12601, one overshoot in all; counted from the late wake-ups they
// would take 6 ms each and end at 15120.
TEST(ConsoleDelay, RunsOfShortDelaysDoNotDriftWithTheOvershootOfEachWait) {
  OvershootingClock clock;
  ScriptedKeyboard keyboard(clock, {});
  NullDisplay display(0);
  Console console(clock, keyboard, display);
  for (int i = 0; i < 20 * 126; ++i) console.Delay(5);
  EXPECT_EQ(clock.NowMs(), 20 * 630 + 1);
}

// The last change is made at 995 ms and the last delay ends at 1000, just where sixtieth number 60
// begins, so the final colour still gets its frame. Its green is 200 & 0x3F, which is 8.
TEST(ConsolePacing, FramesAreCappedAtTheRateAndTheLastStateIsAlwaysPresented) {
  VirtualConsole vc;
  for (int v = 1; v <= 200; ++v) {  // a palette change every 5 ms for a second
    vc.console.SetDacColor(7, 0, static_cast<uint8_t>(v), 0);
    vc.console.Delay(5);
  }
  const auto& frames = vc.display.frames;
  EXPECT_LE(frames.size(), 61u);
  EXPECT_GE(frames.size(), 59u);
  // Integer division gives the number of the sixtieth a frame falls in: 16 ms is in number 0, 17
  // in number 1, 34 in number 2. Comparing numbers, not gaps, allows two frames to be less than 17
  // ms apart across a boundary.
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_GE(frames[i].at_ms * 60 / 1000, frames[i - 1].at_ms * 60 / 1000 + 1)
        << "two frames in one sixtieth of a second";
  }
  EXPECT_EQ(frames.back().screen.palette().Entry(7), (Dac6{0, 200 & 0x3F, 0}));
}

// A ripple that ends off the frame grid, then a new act: its first frame
// comes when the act begins, and the frames after it keep to the grid.
TEST(ConsolePacing, TheFirstFrameAfterAModeResetIsPresentedAtOnce) {
  VirtualConsole vc;
  for (int step = 0; step < 4; ++step) {  // frames at 0, then the slot at 17
    vc.console.SetDacColor(7, 0, static_cast<uint8_t>(step), 0);
    vc.console.Delay(5);
  }
  vc.console.ResetTextMode();
  vc.console.WriteAt(1, 1, 14, "act");
  vc.console.Delay(5);  // 20 to 25: the new picture, ahead of the slot at 34
  vc.console.SetDacColor(14, 63, 0, 0);
  vc.console.Delay(20);  // 25 to 45: the slot at 34

  std::vector<ShowTimeMs> presented_at_ms;
  for (const auto& frame : vc.display.frames) presented_at_ms.push_back(frame.at_ms);
  // The frame at 20 shares its sixtieth with the one at 17, which only the mode reset permits. The
  // next comes at 34, not 37, so the extra frame does not shift the grid.
  EXPECT_EQ(presented_at_ms, (std::vector<ShowTimeMs>{0, 17, 20, 34}));
  // The reset itself presents nothing; the frame waits for the delay and so already holds the
  // text, with no blank picture before it.
  EXPECT_EQ(RowText(vc.display.frames[2].screen, 1).substr(0, 3), "act");
}

TEST(ConsolePacing, AnUnchangedScreenIsNotPresentedAgain) {
  VirtualConsole vc;
  vc.console.WriteText("x");
  vc.console.Delay(5500);
  vc.console.Delay(500);
  ASSERT_EQ(vc.display.frames.size(), 1u);
  EXPECT_EQ(vc.display.frames[0].at_ms, 0);
}

}  // namespace
}  // namespace zizivi
