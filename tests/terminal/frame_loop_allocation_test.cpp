// The ripple runs for as long as nobody presses a key, so its frame loop
// must not allocate: the console's pacing and the terminal encoder, as the
// terminal host drives them, counted through operator new.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "raster_logo/raster_logo.h"
#include "screen/console.h"
#include "screen/virtual_machine.h"
#include "terminal/frame_encoder.h"
#include "tests/terminal/allocation_count.h"

namespace zizivi {
namespace {

// Presents as the terminal host does: the screen captured, encoded against
// the frame sent before into a kept buffer. Counting starts once the first
// frames have grown the buffer.
class EncodingDisplay final : public Display {
 public:
  static constexpr int kWarmUpFrames = 10;

  void Present(const TextScreen& screen, ShowTimeMs) override {
    const TerminalFrame frame = CaptureFrame(screen);
    EncodeFrameInto(bytes_, last_sent_ ? &*last_sent_ : nullptr, frame);
    bytes_sent += bytes_.size();
    last_sent_ = frame;
    if (++frames_presented == kWarmUpFrames) testing::StartCountingAllocations();
  }

  int frames_presented = 0;
  std::size_t bytes_sent = 0;

 private:
  std::optional<TerminalFrame> last_sent_;
  std::string bytes_;
};

TEST(FrameLoop, TwentyRippleCyclesAllocateNothingOnceUnderWay) {
  constexpr ShowTimeMs kTwentyCyclesMs = 20 * 630;
  VirtualClock clock;
  ScriptedKeyboard keyboard(clock, {{kTwentyCyclesMs - 315, Key{' ', 0}, false}});
  EncodingDisplay display;
  Console console(clock, keyboard, display);

  ShowRasterLogo(console);
  const long allocations = testing::StopCountingAllocations();

  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(clock.NowMs(), kTwentyCyclesMs);
  EXPECT_GT(display.frames_presented, 20 * 37);  // 60 a second
  EXPECT_GT(display.bytes_sent, 0u);
}

}  // namespace
}  // namespace zizivi
