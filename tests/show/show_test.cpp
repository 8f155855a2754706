// The show driver on the virtual clock: act order, holds, the key that ends
// act 2, Ctrl-Break and the exit codes.

#include "show/show.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
  // A fresh console keeps the caller's clock and script out of the measurement: the show time
  // reached here is the length of act 1 alone, and the tests below add it to their key and break
  // times.
  VirtualConsole vc;
  RunTitleSequence(vc.console);
  return vc.clock.NowMs();
}

TEST(TitleSequence, HoldsThePictureThenHalfASecondOfBlackThenSwitchesOff) {
  VirtualConsole vc;
  RunTitleSequence(vc.console);
  VirtualConsole switch_off;
  SwitchOffEffect(switch_off.console);
  // The switch-off is timed on a console of its own, so only the hold and the pause are fixed
  // figures here: 5500 + 500 = 6000 ms, then however long the effect runs.
  EXPECT_EQ(vc.clock.NowMs(), 5500 + 500 + switch_off.clock.NowMs());
  EXPECT_EQ(vc.clock.NowMs(), kAct1Ms) << "the act 1 length the program is told";
  const auto& frames = vc.display.frames;
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].at_ms, 0);  // the picture is complete before the hold
  EXPECT_FALSE(frames[0].screen.cursor_visible());
  EXPECT_EQ(frames[1].at_ms, 5500);  // then black
  // One cell near the middle stands for the cleared picture: a space in attribute 0x07.
  EXPECT_EQ(frames[1].screen.At(40, 12), (Cell{' ', 0x07}));
  EXPECT_EQ(vc.console.screen().palette(), Palette::VgaDefault());  // reset at the end
}

struct KeyTimingCase {
  // Names the table row in the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name = "";
  ShowTimeMs key_after_act1_ms = 0;  // negative: during act 1
  int ripple_cycles = 0;
  friend void PrintTo(const KeyTimingCase& c, std::ostream* out) { *out << c.name; }
};

class ShowKeyTiming : public ::testing::TestWithParam<KeyTimingCase> {};

TEST_P(ShowKeyTiming, Act2EndsAtTheEndOfTheCycleInWhichTheKeyCame) {
  const ShowTimeMs act1_ms = TitleSequenceMs();
  // The script counts from the start of the show, not from act 2, so the offset is added to the
  // measured length of act 1.
  VirtualConsole vc({KeyAt(act1_ms + GetParam().key_after_act1_ms)});
  EXPECT_EQ(RunShow(vc.console), 0);
  // The cycle in which the key comes is played out, so the total is whole cycles and never the
  // moment of the key itself. The credits hold then runs in full, as there is no second key.
  EXPECT_EQ(vc.clock.NowMs(), act1_ms + GetParam().ripple_cycles * kRippleCycleMs + kCreditsHoldMs);
  EXPECT_FALSE(vc.console.KeyPressed()) << "the key was not consumed";
}

// A key that comes before act 2 stays in the keyboard until the logo looks for it, so the first
// three rows still get one full cycle. In the last row the key comes 1 ms after two cycles are
// over, which is already the third, so three are played.
INSTANTIATE_TEST_SUITE_P(
    Table, ShowKeyTiming,
    ::testing::Values(
        KeyTimingCase{.name = "before_the_show", .key_after_act1_ms = -100000, .ripple_cycles = 1},
        KeyTimingCase{.name = "during_act_1", .key_after_act1_ms = -3000, .ripple_cycles = 1},
        KeyTimingCase{.name = "at_the_start_of_act_2", .key_after_act1_ms = 0, .ripple_cycles = 1},
        KeyTimingCase{.name = "mid_first_cycle", .key_after_act1_ms = 300, .ripple_cycles = 1},
        KeyTimingCase{.name = "mid_third_cycle",
                      .key_after_act1_ms = 2 * kRippleCycleMs + 1,
                      .ripple_cycles = 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Show, EndsWithTheCursorVisibleAtColumn1Row23) {
  // The key waiting from time 0 keeps the logo to one cycle; without a key act 2 would have
  // nothing to end it.
  VirtualConsole vc({KeyAt(0)});
  EXPECT_EQ(RunShow(vc.console), 0);
  EXPECT_TRUE(vc.console.screen().cursor_visible());
  EXPECT_EQ(vc.console.screen().cursor(), (CursorPosition{1, 23}));
}

TEST(Show, AnExtendedKeyEndsAct2AndOnlyItsFirstCodeIsConsumed) {
  // An extended key is read as two codes, here 0 and then 72. The show reads one code to end the
  // logo, so the 72 is left for whoever reads next.
  VirtualConsole vc({KeyAt(0, 0, 72)});
  EXPECT_EQ(RunShow(vc.console), 0);
  EXPECT_TRUE(vc.console.KeyPressed());
  EXPECT_EQ(vc.console.ReadKey(), 72);
}

TEST(Show, CtrlBreakDuringTheTitleHoldEndsTheProgramWith255BeforeAct2) {
  const ShowTimeMs act1_ms = TitleSequenceMs();
  // The key at 0 would end the logo after its first cycle if act 2 were reached by mistake, so the
  // test would fail rather than run on.
  VirtualConsole vc({BreakAt(1000), KeyAt(0)});
  EXPECT_EQ(RunShow(vc.console), 255);
  // The wide bound leaves no room for a credits hold; the exact moment is checked next. The break
  // at 1000 ms does not cut the hold short here, since this clock is not woken by it.
  EXPECT_LE(vc.clock.NowMs(), act1_ms + kRippleCycleMs);
  // Taken at the first write of the switch-off: its first "─" at (2, 12).
  EXPECT_EQ(vc.clock.NowMs(), kTitleHoldMs + kBlackPauseMs);
  // The "^C" stands where the interrupted write was to begin, in columns 2 and 3, with blanks on
  // both sides; the cursor then goes to the start of the next row.
  EXPECT_EQ(RowText(vc.console.screen(), 12).substr(0, 4), " ^C ");
  EXPECT_EQ(vc.console.screen().cursor(), (CursorPosition{1, 13}));
}

TEST(Show, CtrlBreakDuringAct2LetsTheCycleEndThenEndsWith255WithoutCredits) {
  const ShowTimeMs act1_ms = TitleSequenceMs();
  // The break comes 100 ms into the first cycle and is acted on only when that cycle is over, so
  // the clock stops at a cycle's end with no credits hold added.
  VirtualConsole vc({BreakAt(act1_ms + 100)});
  EXPECT_EQ(RunShow(vc.console), 255);
  EXPECT_EQ(vc.clock.NowMs(), act1_ms + kRippleCycleMs);
  // The row of the "^C" is not fixed by this test: it is found as the one above the cursor, which
  // has moved to the start of the next line.
  const CursorPosition cursor = vc.console.screen().cursor();
  EXPECT_EQ(cursor.column, 1);
  EXPECT_EQ(vc.console.screen().At(1, cursor.row - 1).code, '^');
  EXPECT_EQ(vc.console.screen().At(2, cursor.row - 1).code, 'C');
}

// A machine without a graphics adapter: graphics never starts.
class CanvasWithoutAdapter final : public RasterCanvas {
 public:
  using RasterCanvas::RasterCanvas;

 private:
  // Refusing the surface is what makes graphics fail to start; the two pixel overrides below only
  // complete the class.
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
  // The message is 51 characters long and the 29 blanks fill the row to 80, so this also shows
  // that nothing of the title is left beside it.
  EXPECT_EQ(RowText(screen, 1),
            "BGI Error: Graphics not initialized (use InitGraph)" + std::string(29, ' '));
  for (int row = 2; row <= kRows; ++row) EXPECT_EQ(RowText(screen, row), std::string(80, ' '));
  EXPECT_TRUE(vc.console.KeyPressed()) << "the key was never read";
}

// What a display sees of a screen.
bool LooksAlike(const TextScreen& a, const TextScreen& b) {
  if (a.palette() != b.palette() || a.cursor_visible() != b.cursor_visible()) return false;
  // A hidden cursor may stand anywhere without a difference on the display, so its position counts
  // only when it is visible. Testing one screen is enough, as the line above has found both the
  // same.
  if (a.cursor_visible() && a.cursor() != b.cursor()) return false;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (a.At(column, row) != b.At(column, row)) return false;
    }
  }
  return true;
}

// Given to VirtualConsole as its second argument so that its frames can be compared with those of
// LoopConsole, whose display is made with 0 too.
constexpr int kEveryFrame = 0;
constexpr ShowSettings kLoop{true};
// The length of the logo in a round in which no key comes.
constexpr ShowTimeMs kLoopLogoMs = kLoopRippleCycles * kRippleCycleMs;

// A clock that wakes a wait when a scripted key or break comes, as the
// terminal and the window do.
class WakingClock final : public Clock {
 public:
  explicit WakingClock(std::vector<ShowTimeMs> wake_at_ms) : wake_at_ms_(std::move(wake_at_ms)) {}
  ShowTimeMs NowMs() override { return clock_.NowMs(); }
  void WaitUntil(ShowTimeMs deadline_ms) override {
    // The wait ends at the nearest scripted time still ahead, or at the deadline if that is
    // sooner. With wakes at 500 and 2000, a wait from 0 to 5500 returns at 500, the next at 2000
    // and the third at 5500. A wake equal to the present time must not count, or a repeated wait
    // would stay there for good. Callers have to check the time again after each wait.
    for (const ShowTimeMs wake_ms : wake_at_ms_) {
      if (wake_ms > clock_.NowMs()) deadline_ms = std::min(deadline_ms, wake_ms);
    }
    clock_.WaitUntil(deadline_ms);
  }

 private:
  VirtualClock clock_;
  std::vector<ShowTimeMs> wake_at_ms_;
};

// A looping show on that clock, every frame presented.
struct LoopConsole {
  explicit LoopConsole(std::vector<ScriptedKey> script)
      : clock(WakeTimes(script)),
        keyboard(clock, script),
        display(0),
        console(clock, keyboard, display) {}
  // Breaks are entries of the same script as keys, so both wake the clock.
  static std::vector<ShowTimeMs> WakeTimes(const std::vector<ScriptedKey>& script) {
    std::vector<ShowTimeMs> times;
    for (const ScriptedKey& entry : script) times.push_back(entry.at_ms);
    return times;
  }
  // Members are built in the order they are declared, whatever the initializer list says: the
  // keyboard needs the clock, and the console needs all three before it. Keep this order.
  WakingClock clock;
  ScriptedKeyboard keyboard;
  testing::KeepingDisplay display;
  Console console;
};

// The loop's figures from the show's own: a round is the show played once
// with the key coming in the last of its loop cycles, then the longer
// credits hold.
TEST(ShowLoop, ARoundIsTheShowWithItsLogoCyclesAndTheLongerCreditsHold) {
  // One millisecond before the last loop cycle ends, so the single show plays exactly as many
  // cycles as a round does.
  VirtualConsole once({KeyAt(kAct1Ms + kLoopLogoMs - 1)});
  ASSERT_EQ(RunShow(once.console), 0);
  // The single show ends with its own credits hold; that is taken off and the loop's hold put in
  // its place.
  EXPECT_EQ(once.clock.NowMs() - kCreditsHoldMs + kLoopCreditsMs, kLoopRoundMs);
  EXPECT_GT(kLoopRippleCycles, 3) << "longer than a recording's logo";
  EXPECT_EQ(kLoopRoundMs, 26398) << "the figure the man page and docs/terminals.md give";
}

// Two rounds and the start of a third with no key: every frame of the
// second round is the frame of the first at the same time into it, and the
// acts begin at the show's own times.
TEST(ShowLoop, PlaysTheExactShowRoundAfterRoundWithNoKey) {
  // The break falls 100 ms into the third round, late enough for its title to be presented.
  const ShowTimeMs end_ms = 2 * kLoopRoundMs + 100;
  LoopConsole vc({BreakAt(end_ms)});
  EXPECT_EQ(RunShow(vc.console, kLoop), 255);
  EXPECT_EQ(vc.clock.NowMs(), end_ms);

  std::vector<const testing::PresentedFrame*> rounds[3];
  for (const auto& frame : vc.display.frames) {
    // Whole division gives the round: 26397 ms is still round 0 and 26398 ms is round 1. The break
    // at 52896 ms keeps the index at 2 or below, within the array.
    rounds[frame.at_ms / kLoopRoundMs].push_back(&frame);
  }
  ASSERT_FALSE(rounds[2].empty()) << "the third round's title came";
  // Equal sizes are required before the loop, which uses one index for both rounds.
  ASSERT_EQ(rounds[0].size(), rounds[1].size());
  for (std::size_t i = 0; i < rounds[0].size(); ++i) {
    ASSERT_EQ(rounds[1][i]->at_ms, rounds[0][i]->at_ms + kLoopRoundMs) << "frame " << i;
    ASSERT_TRUE(LooksAlike(rounds[1][i]->screen, rounds[0][i]->screen)) << "frame " << i;
  }
  EXPECT_TRUE(LooksAlike(rounds[2].front()->screen, rounds[0].front()->screen)) << "the title";

  VirtualConsole once({KeyAt(kAct1Ms + kLoopLogoMs - 1)}, kEveryFrame);
  ASSERT_EQ(RunShow(once.console), 0);
  const ShowTimeMs credits_ms = kAct1Ms + kLoopLogoMs;
  // Finds the last frame presented at or before the given time, which is what the display still
  // shows then. It relies on the frames being in time order.
  auto shown_at = [](const std::vector<testing::PresentedFrame>& frames, ShowTimeMs at_ms) {
    const testing::PresentedFrame* shown = &frames.front();
    for (const auto& frame : frames) {
      if (frame.at_ms <= at_ms) shown = &frame;
    }
    return shown->screen;
  };
  // These moments lie on both sides of the changes between acts, where a shift of a single
  // millisecond would show a different picture.
  for (const ShowTimeMs at_ms :
       {ShowTimeMs{0}, kTitleHoldMs, kAct1Ms, credits_ms - 1, credits_ms}) {
    EXPECT_TRUE(
        LooksAlike(shown_at(vc.display.frames, at_ms), shown_at(once.display.frames, at_ms)))
        << "at " << at_ms << " ms";
  }
  // The single show is over by these times and has no more frames, so its final screen is compared
  // instead.
  for (const ShowTimeMs at_ms : {credits_ms + kCreditsHoldMs, kLoopRoundMs - 1}) {
    EXPECT_TRUE(LooksAlike(shown_at(vc.display.frames, at_ms), once.console.screen()))
        << "the credits and the cursor as the show leaves them, at " << at_ms << " ms";
  }
}

struct LoopKeyCase {
  const char* name = "";
  ShowTimeMs key_at_ms = 0;
  // Shorter than a full round by the logo cycles that the key cuts off.
  ShowTimeMs second_round_ms = 0;  // when the next title comes
  friend void PrintTo(const LoopKeyCase& c, std::ostream* out) { *out << c.name; }
};

class ShowLoopKey : public ::testing::TestWithParam<LoopKeyCase> {};

// A key ends the logo as in the show and is consumed; the round after it is
// whole again.
TEST_P(ShowLoopKey, EndsTheLogoOfItsRoundOnly) {
  const LoopKeyCase& c = GetParam();
  // Leaves time for one more whole round and 10 ms of the title after it, so that both titles can
  // be looked for.
  const ShowTimeMs end_ms = c.second_round_ms + kLoopRoundMs + 10;
  LoopConsole vc({KeyAt(c.key_at_ms), BreakAt(end_ms)});
  EXPECT_EQ(RunShow(vc.console, kLoop), 255);
  const auto& frames = vc.display.frames;
  auto title_at = [&](ShowTimeMs at_ms) {
    return std::any_of(frames.begin(), frames.end(), [&](const auto& frame) {
      // The time must match exactly; a title that is merely still on show from an earlier frame
      // does not count.
      return frame.at_ms == at_ms && LooksAlike(frame.screen, frames.front().screen);
    });
  };
  EXPECT_TRUE(title_at(c.second_round_ms));
  EXPECT_TRUE(title_at(c.second_round_ms + kLoopRoundMs)) << "the next round is whole";
}

// Each expected time is a full round less its whole logo, plus the cycles really played. The key
// at 2000 ms wakes the title hold but does not shorten it, and costs all cycles but one. The key 5
// ms into the third cycle leaves three, and one 5 ms before the logo's end changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ShowLoopKey,
    ::testing::Values(LoopKeyCase{.name = "during_the_title",
                                  .key_at_ms = 2000,
                                  .second_round_ms = kLoopRoundMs - kLoopLogoMs + kRippleCycleMs},
                      LoopKeyCase{
                          .name = "mid_the_third_cycle",
                          .key_at_ms = kAct1Ms + 2 * kRippleCycleMs + 5,
                          .second_round_ms = kLoopRoundMs - kLoopLogoMs + 3 * kRippleCycleMs},
                      LoopKeyCase{.name = "in_the_last_cycle",
                                  .key_at_ms = kAct1Ms + kLoopLogoMs - 5,
                                  .second_round_ms = kLoopRoundMs}),
    [](const auto& info) { return std::string(info.param.name); });

struct LoopBreakCase {
  const char* name;
  ShowTimeMs break_at_ms;
  friend void PrintTo(const LoopBreakCase& c, std::ostream* out) { *out << c.name; }
};

class ShowLoopBreak : public ::testing::TestWithParam<LoopBreakCase> {};

// The screen is left as it was shown when the break came, with "^C" on it.
TEST_P(ShowLoopBreak, EndsWith255TheMomentItComes) {
  const ShowTimeMs break_at_ms = GetParam().break_at_ms;
  LoopConsole vc({BreakAt(break_at_ms)});
  EXPECT_EQ(RunShow(vc.console, kLoop), 255);
  // Unlike in the single show, the waking clock lets a break end a wait: one at 1000 ms stops the
  // show at 1000 ms, not after the hold and the pause.
  EXPECT_EQ(vc.clock.NowMs(), break_at_ms);
  EXPECT_EQ(vc.console.screen().palette(), vc.display.frames.back().screen.palette())
      << "not a step of any effect after it";
  const TextScreen& left = vc.console.screen();
  bool caret_c = false;
  // Where the "^C" lands depends on the moment of the break, so every row is searched.
  for (int row = 1; row <= kRows; ++row) {
    caret_c = caret_c || RowText(left, row).find("^C") != std::string::npos;
  }
  EXPECT_TRUE(caret_c);
}

// One break for each kind of wait: 5700 ms, for example, is 200 ms into the black pause that runs
// from 5500 to 6000. The last row breaks 100 ms into the second title, to show that a later round
// ends just as promptly.
INSTANTIATE_TEST_SUITE_P(
    Table, ShowLoopBreak,
    ::testing::Values(LoopBreakCase{"title_hold", 1000}, LoopBreakCase{"black_pause", 5700},
                      LoopBreakCase{"logo", kAct1Ms + 300},
                      LoopBreakCase{"credits_hold", kAct1Ms + kLoopLogoMs + 2500},
                      LoopBreakCase{"second_round", kLoopRoundMs + 100}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zizivi
