// Ctrl-Z (or kill -STOP) and fg on a real pseudo-terminal, under a
// job-control shell: the time spent stopped is not show time, so what was
// left of a hold or a ripple cycle when the show stopped is what is left
// after fg. Times are
// taken from what the terminal receives: the frame that shows a moment,
// the restore bytes written on the stop (or the signal's sending), the
// repaint on the resume.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "screen/cp437.h"
#include "show/show.h"
#include "terminal/terminal_session.h"
#include "tests/reliability/show_in_pty.h"
#include "tests/support/virtual_console.h"

namespace zizivi::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = 30s;
// One frame at 60 a second, and what a loaded machine adds to reading the
// terminal: the fault this guards against is seconds, not milliseconds.
constexpr int64_t kToleranceMs = 17 + 25;
// A stop from outside is seen only at the resume, so the show takes up to
// the wait then in progress from what was left: that much earlier is what
// the program means, not an error of the measurement.
constexpr int64_t kOutsideStopTakesMs = TerminalSession::kLongestWaitNs / 1'000'000;

using GlyphAt = std::function<char32_t(int column, int row)>;

bool HasWords(const GlyphAt& glyph, std::u32string_view words) {
  for (int row = 1; row <= kRows; ++row) {
    std::u32string text;
    for (int column = 1; column <= kColumns; ++column) text += glyph(column, row);
    if (text.find(words) != std::u32string::npos) return true;
  }
  return false;
}
bool ShowsTitle(const GlyphAt& glyph) {
  return HasWords(glyph, U"PROUDLY PRESENTS");
}
bool ShowsLogo(const GlyphAt& glyph) {  // the raster fills the top row with blocks
  for (int column = 1; column <= kColumns; ++column) {
    if (glyph(column, 1) != U'\u2588') return false;
  }
  return true;
}
bool ShowsCredits(const GlyphAt& glyph) {
  return HasWords(glyph, U"Greetinx To");
}

using Moment = bool (*)(const GlyphAt&);

// When the show presents a moment's first frame, on the virtual clock.
int64_t NominalMs(Moment moment, std::vector<ScriptedKey> script) {
  VirtualConsole vc(std::move(script));
  RunShow(vc.console);
  for (const PresentedFrame& frame : vc.display.frames) {
    if (moment([&frame](int column, int row) {
          return kCp437ToUnicode[frame.screen.At(column, row).code];
        })) {
      return frame.at_ms;
    }
  }
  return -1;
}

std::function<bool(const VtermScreen&)> OnTerminal(Moment moment) {
  return [moment](const VtermScreen& screen) {
    return moment([&screen](int column, int row) { return screen.Glyph(column, row); });
  };
}

int64_t MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

struct StopCase {
  const char* name = "";
  Moment seen = nullptr;          // the moment the stop is timed from
  Moment next = nullptr;          // the moment that must come as late as the stop lasted
  int64_t stop_after_ms = 0;      // after `seen`
  bool key_during_title = false;  // the logo then runs one cycle
  bool from_outside = false;      // kill -STOP, which no handler sees; else Ctrl-Z
};
void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

class StoppedTime : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedTime, WhatWasLeftWhenStoppedIsLeftAfterFg) {
  const StopCase& stop = GetParam();
  constexpr ShowTimeMs kKeyAtMs = 1000;
  const std::vector<ScriptedKey> script = {KeyAt(stop.key_during_title ? kKeyAtMs : 8000)};
  const int64_t seen_nominal_ms = NominalMs(stop.seen, script);
  const int64_t next_nominal_ms = NominalMs(stop.next, script);
  ASSERT_GE(seen_nominal_ms, 0);
  ASSERT_GT(next_nominal_ms, seen_nominal_ms + stop.stop_after_ms);

  ShowInPty show({.program = ZIZIVI97_PATH});
  if (stop.key_during_title) {
    ASSERT_TRUE(show.WaitForScreenAt(OnTerminal(&ShowsTitle), kLimit));
    show.Type("x");
  }
  const auto seen_at = show.WaitForScreenAt(OnTerminal(stop.seen), kLimit);
  ASSERT_TRUE(seen_at);
  std::this_thread::sleep_until(*seen_at + std::chrono::milliseconds(stop.stop_after_ms));
  std::optional<Clock::time_point> stopped_at;
  if (stop.from_outside) {
    stopped_at = Clock::now();
    show.Signal(SIGSTOP);
  } else {
    show.Type("\x1a");
    // The stop handler shows the cursor just before the program stops.
    stopped_at =
        show.WaitForScreenAt([](const VtermScreen& s) { return s.CursorVisible(); }, kLimit);
  }
  ASSERT_TRUE(stopped_at);
  ASSERT_EQ(show.WaitForJob(kLimit), JobEvent::kStopped);
  const int64_t left_ms = next_nominal_ms - seen_nominal_ms - MsBetween(*seen_at, *stopped_at);
  ASSERT_GT(left_ms, kToleranceMs) << "stopped too late to tell";

  std::this_thread::sleep_for(2s);  // what is measured: the time stopped
  show.LookAtScreen([](VtermScreen& screen) { screen.Feed("\x1b[0m\x1b[H\x1b[2Jshell$ fg"); });
  show.Continue();
  ASSERT_EQ(show.WaitForJob(kLimit), JobEvent::kContinued);
  // The repaint on the resume brings the moment back; then the next comes.
  const auto resumed_at = show.WaitForScreenAt(OnTerminal(stop.seen), kLimit);
  const auto next_at = show.WaitForScreenAt(OnTerminal(stop.next), kLimit);
  ASSERT_TRUE(resumed_at && next_at);
  const int64_t taken_ms = stop.from_outside ? kOutsideStopTakesMs : 0;
  EXPECT_GE(MsBetween(*resumed_at, *next_at), left_ms - taken_ms - kToleranceMs);
  EXPECT_LE(MsBetween(*resumed_at, *next_at), left_ms + kToleranceMs);
  std::printf("TIDY delta %lld\n",
              static_cast<long long>(MsBetween(*resumed_at, *next_at) - left_ms));

  if (!stop.key_during_title) show.Type("x");
  EXPECT_EQ(show.WaitForJob(kLimit), JobEvent::kEnded);
  EXPECT_EQ(show.status(), 0);
}

INSTANTIATE_TEST_SUITE_P(RealPty, StoppedTime,
                         ::testing::Values(StopCase{.name = "DuringTheTitleHold",
                                                    .seen = &ShowsTitle,
                                                    .next = &ShowsLogo,
                                                    .stop_after_ms = 1500,
                                                    .key_during_title = false},
                                           StopCase{.name = "DuringTheRipple",
                                                    .seen = &ShowsLogo,
                                                    .next = &ShowsCredits,
                                                    .stop_after_ms = 250,
                                                    .key_during_title = true},
                                           StopCase{.name = "SigstopDuringTheTitleHold",
                                                    .seen = &ShowsTitle,
                                                    .next = &ShowsLogo,
                                                    .stop_after_ms = 1500,
                                                    .key_during_title = false,
                                                    .from_outside = true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zizivi::testing
