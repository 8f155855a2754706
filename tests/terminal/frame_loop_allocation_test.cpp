// The ripple runs for as long as nobody presses a key, so its frame loop
// must not allocate: the console's pacing and the terminal encoder, as the
// terminal host drives them, counted through operator new.

#include <gtest/gtest.h>

#include <string>

#include "raster_logo/raster_logo.h"
#include "raster_logo/ripple.h"
#include "screen/console.h"
#include "screen/virtual_machine.h"
#include "tests/support/encoding_display.h"
#include "tests/terminal/allocation_count.h"

namespace zizivi {
namespace {

// Counting starts once the first frames have grown the encoder's buffer.
constexpr int kWarmUpFrames = 10;

TEST(FrameLoop, TwentyRippleCyclesAllocateNothingOnceUnderWay) {
  constexpr ShowTimeMs kTwentyCyclesMs = 20 * kRippleCycleMs;
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {{kTwentyCyclesMs - kRippleCycleMs / 2, Key{' ', 0}, false}});
  testing::EncodingDisplay display({}, [&display](const std::string&, ShowTimeMs) {
    if (display.frames == kWarmUpFrames) testing::StartCountingAllocations();
  });
  Console console(clock, keyboard, display);

  ShowRasterLogo(console);
  const long allocations = testing::StopCountingAllocations();

  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(clock.NowMs(), kTwentyCyclesMs);
  EXPECT_GT(display.frames, 20 * 37);  // 60 a second
  EXPECT_GT(display.bytes_sent, 0u);
}

}  // namespace
}  // namespace zizivi
