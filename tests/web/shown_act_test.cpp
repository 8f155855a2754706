// The act the page says its picture shows, told from every screen the show
// presents on the virtual machine.

#include "web/shown_act.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster_logo/ripple.h"
#include "show/show.h"
#include "tests/support/virtual_console.h"

namespace zizivi {
namespace {

using testing::KeyAt;
using testing::VirtualConsole;

struct ActChange {
  ShowTimeMs at_ms;
  ShownAct act;
  friend bool operator==(const ActChange&, const ActChange&) = default;
  friend void PrintTo(const ActChange& change, std::ostream* out) {
    *out << static_cast<int>(change.act) << " at " << change.at_ms << " ms";
  }
};

// The acts in the order the frames show them, each with the show time of
// its first frame.
std::vector<ActChange> ActChanges(const VirtualConsole& vc) {
  std::vector<ActChange> changes;
  ShownAct act = ShownAct::kTitle;
  for (const auto& frame : vc.display.frames) {
    act = ActShown(frame.screen, act);
    if (changes.empty() || changes.back().act != act) changes.push_back({frame.at_ms, act});
  }
  return changes;
}

TEST(ShownAct, EachActFromItsFirstFrameToTheNextActsFirst) {
  const ShowTimeMs key_ms = kAct1Ms + 2 * kRippleCycleMs + 100;
  VirtualConsole vc({KeyAt(key_ms)});
  ASSERT_EQ(RunShow(vc.console), 0);
  const std::vector<ActChange> expected = {
      {0, ShownAct::kTitle},  // through the black pause and the switch-off
      {kAct1Ms, ShownAct::kLogo},
      {kAct1Ms + 3 * kRippleCycleMs, ShownAct::kCredits},
  };
  EXPECT_EQ(ActChanges(vc), expected);
}

TEST(ShownAct, ABlankScreenKeepsTheActBeforeIt) {
  const TextScreen blank;
  for (const ShownAct before : {ShownAct::kTitle, ShownAct::kLogo, ShownAct::kCredits}) {
    EXPECT_EQ(ActShown(blank, before), before);
  }
}

}  // namespace
}  // namespace zizivi
