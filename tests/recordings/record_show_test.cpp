// When the recorded show's key comes by default: three ripple cycles run;
// and where the recorded show ends, by which --at is bounded.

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

TEST(RecordedShowEnd, IsWhereTheShowWithThatKeyEnds) {
  for (const ShowTimeMs key_at_ms : {ShowTimeMs{0}, DefaultKeyAtMs(), ShowTimeMs{20000}}) {
    EXPECT_EQ(RecordedShowEndMs(key_at_ms), RunShowFrames(key_at_ms).end_ms) << key_at_ms;
  }
}

}  // namespace
}  // namespace zizivi::testing
