// Flow control's clock rules, as data: frames sent and answers read at
// given times, and when a held frame may go, whether frames wait for
// answers, and what is owed at the end.

#include "terminal/flow_control.h"

#include <gtest/gtest.h>

#include <vector>

namespace zizivi {
namespace {

constexpr int64_t kNsPerMs = 1'000'000;

// A frame of `bytes` sent, or `answers` read, at `at_ms`.
struct Step {
  int64_t at_ms;
  std::size_t bytes = 0;
  int answers = 0;
};

struct FlowCase {
  const char* name;
  std::vector<Step> steps;
  bool pacing;  // afterwards
  // When the frame held after the last step may go anyway, in ms after
  // it; -1 when none would be held.
  int64_t gives_up_after_ms;
  AnswersOwed owed;  // afterwards
};
void PrintTo(const FlowCase& c, std::ostream* out) {
  *out << c.name;
}

class FlowControlRules : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowControlRules, FollowTheLineAsMeasured) {
  FlowControl flow;
  int64_t last_ns = 0;
  for (const Step& step : GetParam().steps) {
    last_ns = step.at_ms * kNsPerMs;
    if (step.answers > 0) {
      flow.Answered(step.answers, last_ns);
    } else if (flow.MaySend(last_ns)) {
      flow.Sending(last_ns, step.bytes);
    }
  }
  EXPECT_EQ(flow.pacing(), GetParam().pacing);
  const auto give_up_ns = flow.GiveUpAtNs();
  EXPECT_EQ(give_up_ns ? (*give_up_ns - last_ns) / kNsPerMs : -1, GetParam().gives_up_after_ms);
  if (give_up_ns) {
    EXPECT_FALSE(flow.MaySend(*give_up_ns - 1));
    EXPECT_TRUE(flow.MaySend(*give_up_ns));
    EXPECT_FALSE(flow.pacing()) << "still waiting for answers after giving up";
  }
  EXPECT_EQ(flow.Owed(), GetParam().owed);
}

constexpr int64_t kLeastEndWaitMs = FlowControl::kLeastEndWaitNs / kNsPerMs;
constexpr int64_t kMostEndWaitMs = FlowControl::kMostEndWaitNs / kNsPerMs;
constexpr int64_t kLeastGiveUpMs = FlowControl::kLeastGiveUpNs / kNsPerMs;

AnswersOwed Owed(int count, int64_t wait_ms) {
  return {count, wait_ms * kNsPerMs};
}

INSTANTIATE_TEST_SUITE_P(
    Table, FlowControlRules,
    ::testing::Values(
        // A local terminal: the title in 1 ms, then the black screen's
        // question unanswered. Given up after the least wait.
        FlowCase{"LocalTerminalFallsSilent",
                 {{0, 8000}, {1, 0, 1}, {5500, 100}},
                 true,
                 kLeastGiveUpMs,
                 Owed(1, kLeastEndWaitMs)},
        // The first answer after 4 s: frames never wait, and what it
        // answers is counted off.
        FlowCase{"FirstAnswerAfterThreeSeconds",
                 {{0, 8000}, {100, 50}, {4000, 0, 1}, {4100, 0, 1}},
                 false,
                 -1,
                 Owed(0, 0)},
        // A 30 kB/s line: the title answered in 271 ms, small frames in a
        // fraction of a millisecond (they fit in what the pty takes at
        // once). The logo's 26 KB take 0.9 s to carry: not given up on
        // before three times that.
        FlowCase{"SlowLineLargeFrameAfterSmallOnes",
                 {{0, 8024},
                  {271, 0, 1},
                  {5500, 44},
                  {5500, 0, 1},
                  {6000, 44},
                  {6000, 0, 1},
                  {6278, 25816}},
                 true,
                 3 * 25816 * 271 / 8024,
                 Owed(1, 3 * 271)},
        // A line 1.2 s away: the end waits at most 2 s however slow.
        FlowCase{"DistantLineEndWaitIsCapped",
                 {{0, 8000}, {1200, 0, 1}, {5500, 100}, {6700, 0, 1}, {6700, 100}},
                 true,
                 3 * (1200 + 100 * 1200 / 8000),
                 Owed(1, kMostEndWaitMs)},
        // Nothing owed once every question is answered.
        FlowCase{
            "AllAnswered", {{0, 8000}, {1, 0, 1}, {20, 100}, {21, 0, 1}}, true, -1, Owed(0, 0)},
        // A terminal that has not answered yet is not waited for.
        FlowCase{"NeverAnswered", {{0, 8000}, {100, 100}}, false, -1, Owed(0, 0)}),
    [](const auto& info) { return info.param.name; });

// After Ctrl-C the tty threw output and input away: the count of answers
// to come is lost, and the end asks for a last answer instead.
TEST(FlowControlLost, AfterAFlushTheCountIsUnknown) {
  FlowControl flow;
  flow.Sending(0, 8000);
  flow.Answered(1, kNsPerMs);
  flow.Sending(20 * kNsPerMs, 100);
  flow.AnswersLost();
  EXPECT_EQ(flow.Owed().count, -1);
  flow.AnswersDrained();
  EXPECT_EQ(flow.Owed(), Owed(0, 0));
}

}  // namespace
}  // namespace zizivi
