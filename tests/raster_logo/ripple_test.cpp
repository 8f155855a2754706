// The ring ripple on the virtual clock: the palette values of each half,
// whole cycles, and the key left waiting.

#include "raster_logo/ripple.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

using testing::KeyAt;
using testing::VirtualConsole;

// The original's figures, written out: the timings the rest of the program
// takes from the ripple are checked here against them.
constexpr ShowTimeMs kCycleMs = 630;
// A cycle is 126 steps of 5 ms, which gives the 630 ms above; a change to one figure needs the
// other two to follow.
constexpr ShowTimeMs kStepMs = 5;
static_assert(kRippleCycleMs == kCycleMs && kRippleStepMs == kStepMs);
// Passed as the console's second argument so that each of the 126 steps leaves its own frame to
// look up.
constexpr int kEveryFrame = 0;

// Steps 1 to 63 are the rising half of the cycle and 64 to 126 the falling half, so the table
// holds both ends of each.
struct RippleStep {
  const char* name;
  int step;          // 1-126 within the cycle
  Dac6 grey_rings;   // entry 7
  Dac6 green_rings;  // entry 2
};

class RippleValues : public ::testing::TestWithParam<RippleStep> {};

// Each step's writes are seen in the frame presented as its delay starts.
TEST_P(RippleValues, SweepEntries7And2InOppositeDirections) {
  // A key waiting from time 0 stops the ripple after its first cycle, so the frames are those of
  // exactly one cycle.
  VirtualConsole vc({KeyAt(0)}, kEveryFrame);
  RippleUntilKey(vc.console);
  const RippleStep& expected = GetParam();
  const auto& frames = vc.display.frames;
  ASSERT_EQ(frames.size(), 126u);
  // Steps count from 1 and frames from 0: step 64 is frames[63], presented at 63 * 5 = 315 ms. The
  // size check above keeps the index in range.
  const testing::PresentedFrame& frame = frames[expected.step - 1];
  EXPECT_EQ(frame.at_ms, (expected.step - 1) * kStepMs);
  EXPECT_EQ(frame.screen.palette().Entry(7), expected.grey_rings);
  EXPECT_EQ(frame.screen.palette().Entry(2), expected.green_rings);
}

// With s the step, the rising half gives entry 7 the level s and entry 2 the level 64 - s; the
// falling half gives them 127 - s and s - 63. Step 64 thus yields 63 and 1.
INSTANTIATE_TEST_SUITE_P(Table, RippleValues,
                         ::testing::Values(
                             // Rising: 7 grows in green, 2 fades from green (255 written, 63 kept).
                             RippleStep{"rising_first", 1, {0, 1, 0}, {0, 63, 0}},
                             RippleStep{"rising_last", 63, {0, 63, 0}, {0, 1, 0}},
                             // Falling: 7 jumps to magenta and fades, 2 grows in magenta.
                             RippleStep{"falling_first", 64, {63, 0, 63}, {1, 0, 1}},
                             RippleStep{"falling_last", 126, {1, 0, 1}, {63, 0, 63}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
  const char* name = "";
  ShowTimeMs key_at_ms = 0;
  int cycles = 0;
};

class RippleKey : public ::testing::TestWithParam<KeyCase> {};

// The clock shows how many whole cycles ran, and the palette shows that the last one reached step
// 126 and was left there.
TEST_P(RippleKey, EndsOnlyAtTheEndOfACycleAndLeavesTheKeyWaiting) {
  VirtualConsole vc({KeyAt(GetParam().key_at_ms, 'x')});
  RippleUntilKey(vc.console);
  EXPECT_EQ(vc.clock.NowMs(), GetParam().cycles * kCycleMs);
  EXPECT_EQ(vc.console.screen().palette().Entry(7), (Dac6{1, 0, 1}));
  EXPECT_EQ(vc.console.screen().palette().Entry(2), (Dac6{63, 0, 63}));
  // An assertion, so that a key the ripple swallowed ends the test here instead of at the read
  // below.
  ASSERT_TRUE(vc.console.KeyPressed());
  EXPECT_EQ(vc.console.ReadKey(), 'x');
}

// The boundary is inclusive: a key at 630 ms still ends the first cycle, while one at 631 ms costs
// a second and the clock stops at 1260. The key at 2 * 630 + 400 = 1660 ms ends the third, at
// 1890.
INSTANTIATE_TEST_SUITE_P(
    Table, RippleKey,
    ::testing::Values(
        KeyCase{.name = "already_waiting", .key_at_ms = 0, .cycles = 1},
        KeyCase{.name = "mid_first_cycle", .key_at_ms = 300, .cycles = 1},
        KeyCase{.name = "as_the_first_cycle_ends", .key_at_ms = kCycleMs, .cycles = 1},
        KeyCase{.name = "just_after_the_first_cycle", .key_at_ms = kCycleMs + 1, .cycles = 2},
        KeyCase{.name = "mid_third_cycle", .key_at_ms = 2 * kCycleMs + 400, .cycles = 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Here `cycles` is the number that should run, never above `most_cycles`, the limit handed to the
// ripple.
struct LimitCase {
  const char* name = "";
  std::optional<ShowTimeMs> key_at_ms = {};  // none: no key at all
  int most_cycles = 0;
  int cycles = 0;
};

class RippleLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RippleLimit, EndsAfterTheMostCyclesUnlessAKeyEndsItSooner) {
  const LimitCase& c = GetParam();
  std::vector<ScriptedKey> script;
  // Without a key time the script stays empty, so only the limit can end the ripple.
  if (c.key_at_ms) script.push_back(KeyAt(*c.key_at_ms, 'x'));
  VirtualConsole vc(script);
  RippleUntilKey(vc.console, c.most_cycles);
  EXPECT_EQ(vc.clock.NowMs(), c.cycles * kCycleMs);
  EXPECT_EQ(vc.console.screen().palette().Entry(2), (Dac6{63, 0, 63})) << "whole cycles only";
  // A key counts as waiting only if its time has come by the end of the ripple. With five cycles
  // ending at 3150 ms, a key at 2521 is waiting and one at 3151 is not.
  EXPECT_EQ(vc.console.KeyPressed(), c.key_at_ms && *c.key_at_ms <= c.cycles * kCycleMs)
      << "a key that came is left waiting";
}

// The last two cases both stop at 3150 ms and differ only in whether the key has arrived by then.
INSTANTIATE_TEST_SUITE_P(Table, RippleLimit,
                         ::testing::Values(LimitCase{.name = "no_key_one_cycle",
                                                     .key_at_ms = std::nullopt,
                                                     .most_cycles = 1,
                                                     .cycles = 1},
                                           LimitCase{.name = "no_key_many_cycles",
                                                     .key_at_ms = std::nullopt,
                                                     .most_cycles = 24,
                                                     .cycles = 24},
                                           LimitCase{.name = "key_in_the_second_of_five",
                                                     .key_at_ms = kCycleMs + 1,
                                                     .most_cycles = 5,
                                                     .cycles = 2},
                                           LimitCase{.name = "key_in_the_last_cycle",
                                                     .key_at_ms = 4 * kCycleMs + 1,
                                                     .most_cycles = 5,
                                                     .cycles = 5},
                                           LimitCase{.name = "key_after_the_last_cycle",
                                                     .key_at_ms = 5 * kCycleMs + 1,
                                                     .most_cycles = 5,
                                                     .cycles = 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zizivi
