// When the recorded show's key comes by default: three ripple cycles run.

#include "recordings/record_show.h"

#include "raster_logo/ripple.h"
#include "show/show.h"
#include "tests/recordings/recording_fixture.h"

namespace zizivi::testing {
namespace {

TEST(DefaultKeyAt, LetsExactlyThreeRippleCyclesRun) {
  const ShowFrames show = RunShowFrames(DefaultKeyAtMs());
  EXPECT_EQ(show.end_ms, Act1Ms() + 3 * kRippleCycleMs + kCreditsHoldMs);
}

}  // namespace
}  // namespace zizivi::testing
