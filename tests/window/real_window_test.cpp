// zizivi97 --window on a real X server (Xvfb): keys typed with xdotool,
// the window's pixels read back with ImageMagick's import and compared with
// the renderer's picture of the screen the show ends on.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "show/show.h"
#include "tests/support/child_process.h"
#include "tests/support/command.h"
#include "tests/support/virtual_console.h"
#include "tests/support/xvfb_server.h"
#include "tests/window/window_pictures.h"
#include "tests/window/x11_close_request.h"
#include "tests/window/x11_other_window.h"
#include "tests/window/x11_window_manager.h"
#include "vga/crt_look.h"
#include "vga/crt_look_settings.h"
#include "vga/sharp_scaling.h"
#include "vga/vga_renderer.h"

namespace zizivi {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::AsanOptionsWithoutLeakCheck;
using testing::AsBytes;
using testing::ChildLaunch;
using testing::ChildProcess;
using testing::ExpectedFinalScreen;
using testing::ExpectedTitlePicture;
using testing::LargestChannelDifference;
using testing::ReadFile;
using testing::WatchScreen;
using testing::XvfbServer;

std::optional<int> RunToEnd(const std::vector<std::string>& argv,
                            const std::vector<std::string>& env,
                            milliseconds timeout = seconds(20)) {
  ChildProcess child({.argv = argv, .environment_changes = env});
  return child.Wait(timeout);
}

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "zizivi-window-" + std::to_string(getpid()) + "-" + name;
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start (package xvfb)";
    env_ = {"DISPLAY=" + xvfb_.display(), "SDL_VIDEODRIVER=x11", AsanOptionsWithoutLeakCheck()};
  }

  // Starts the show in a window, by default of exactly 720 x 400, and
  // waits for it.
  void StartShow(const std::vector<std::string>& size_options = {"--scale", "1"}) {
    std::vector<std::string> argv{ZIZIVI97_PATH, "--window"};
    argv.insert(argv.end(), size_options.begin(), size_options.end());
    show_.emplace(
        ChildLaunch{.argv = argv, .environment_changes = env_, .stderr_path = TempPath("stderr")});
    ASSERT_TRUE(show_->started());
    window_id_ = xvfb_.WaitForWindow("^zizivi97$", seconds(30));
    ASSERT_FALSE(window_id_.empty()) << "no zizivi97 window appeared";
    ASSERT_EQ(RunToEnd({"xdotool", "windowfocus", "--sync", window_id_}, env_), 0);
  }

  void Type(const std::string& key) { ASSERT_EQ(RunToEnd({"xdotool", "key", key}, env_), 0); }

  // The window's pixels as 8-bit RGB, or "" when they cannot be read.
  std::string Screenshot() {
    const std::string path = TempPath("shot.rgb");
    if (RunToEnd({"import", "-window", window_id_, "-depth", "8", "rgb:" + path}, env_) != 0)
      return "";
    return ReadFile(path);
  }

  // Takes screenshots until `seen` is satisfied with one, or `limit` passes;
  // returns the last.
  std::string WatchWindow(const std::function<bool(const std::string&)>& seen,
                          Clock::duration limit) {
    const Clock::time_point give_up = Clock::now() + limit;
    std::string shot;
    do {
      shot = Screenshot();
      if (seen(shot)) break;
      std::this_thread::sleep_for(milliseconds(40));
    } while (Clock::now() < give_up);
    return shot;
  }

  XvfbServer xvfb_;
  std::vector<std::string> env_;
  std::optional<ChildProcess> show_;
  std::string window_id_;
};

int PixelsDiffering(const std::string& shot, const std::string& expected) {
  if (shot.size() != expected.size()) return -1;
  int differing = 0;
  for (std::size_t at = 0; at < shot.size(); at += 3) {
    differing += shot.compare(at, 3, expected, at, 3) != 0;
  }
  return differing;
}

TEST_F(RealWindow, ShowsTheCreditsPixelForPixelAndEndsOnAKey) {
  const std::string cursor_on = AsBytes(ExpectedFinalScreen(true));
  const std::string cursor_off = AsBytes(ExpectedFinalScreen(false));
  StartShow();
  // A key typed early stays waiting and ends act 2 after its first cycle.
  Type("space");

  // The credits stay until a key: the cursor blinks on and off, again and
  // again, while the program runs on. (While the credits hold, the cursor
  // is hidden and the window looks as with the cursor off; after four
  // changes the program has gone on for at least three blink phases after
  // the show ended.)
  bool seen_on = false, seen_off = false;
  int blink_changes = 0;
  std::string last_blink;
  const std::string shot = WatchWindow(
      [&](const std::string& picture) {
        const bool on = picture == cursor_on, off = picture == cursor_off;
        seen_on |= on;
        seen_off |= off;
        if ((on || off) && !last_blink.empty() && picture != last_blink) ++blink_changes;
        if (on || off) last_blink = picture;
        return blink_changes >= 4;
      },
      seconds(60));
  EXPECT_TRUE(seen_on && seen_off)
      << "the window never showed the credits with the cursor both on (" << seen_on << ") and off ("
      << seen_off << "); the last screenshot (" << shot.size() << " bytes) differs from them in "
      << PixelsDiffering(shot, cursor_on) << " and " << PixelsDiffering(shot, cursor_off)
      << " pixels";

  EXPECT_GE(blink_changes, 4) << "the cursor did not go on blinking";
  EXPECT_EQ(show_->Wait(milliseconds(0)), std::nullopt) << "the credits must stay until a key";
  Type("Return");
  EXPECT_EQ(show_->Wait(seconds(10)), 0);
}

// With --crt the window shows the recordings' glass: once the credits hold
// and the glow has died away, the look's own pixels of them, here in a
// 720 x 400 window: each 2 x 2 of the glass filtered to one pixel by the
// card, to within a level of rounding.
TEST_F(RealWindow, CrtShowsTheCreditsOnTheGlassAsRecordingsDo) {
  auto glass = [](bool cursor_on) {
    std::string error;
    CrtLook look(*ParseCrtLook("flat", error));
    look.Glow(ExpectedFinalScreen(cursor_on), 0);
    RgbImage glass;
    look.Shade(glass);
    RgbImage halved;
    for (int y = 0; y < halved.height_px; ++y) {
      for (int x = 0; x < halved.width_px; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
              sum += glass.rgb[3 * (static_cast<std::size_t>(2 * y + dy) * glass.width_px + 2 * x +
                                    dx) +
                               channel];
            }
          }
          halved.rgb[3 * (static_cast<std::size_t>(y) * halved.width_px + x) + channel] =
              static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
    return AsBytes(halved);
  };
  const std::string cursor_on = glass(true), cursor_off = glass(false);
  StartShow({"--scale", "1", "--crt=flat"});
  Type("space");
  bool seen_on = false, seen_off = false;
  const std::string shot = WatchWindow(
      [&](const std::string& picture) {
        const int from_on = LargestChannelDifference(picture, cursor_on);
        const int from_off = LargestChannelDifference(picture, cursor_off);
        seen_on |= from_on >= 0 && from_on <= 2;
        seen_off |= from_off >= 0 && from_off <= 2;
        return seen_on && seen_off;
      },
      seconds(60));
  EXPECT_TRUE(seen_on && seen_off)
      << "the last screenshot (" << shot.size() << " bytes) differs from the glass in "
      << PixelsDiffering(shot, cursor_on) << " and " << PixelsDiffering(shot, cursor_off)
      << " pixels";
  Type("Return");
  EXPECT_EQ(show_->Wait(seconds(10)), 0);
}

// On the 1024 x 768 screen the default window is 920 x 690, the monitor's
// 4:3 shape at 1.28 x 1.73: its picture is the renderer's, scaled as the
// recordings scale it (whole factors, then linear filtering on the card).
TEST_F(RealWindow, DefaultWindowShowsTheCreditsScaledSharplyTo4By3) {
  constexpr int kWidthPx = 920, kHeightPx = 690;
  std::string expected[2];
  for (bool cursor_blink_on : {false, true}) {
    RgbImage scaled;
    ScaleSharpBilinear(ExpectedFinalScreen(cursor_blink_on), kWidthPx, kHeightPx, scaled);
    expected[cursor_blink_on] = AsBytes(scaled);
  }
  StartShow({});
  Type("space");
  // Graphics drivers may round a blend differently by a step or two.
  constexpr int kRoundingSteps = 2;
  // Both cursor phases: the show has ended and waits for a key.
  std::string shot;
  bool seen[2] = {false, false};
  const Clock::time_point give_up = Clock::now() + seconds(60);
  while (!(seen[0] && seen[1]) && Clock::now() < give_up) {
    shot = Screenshot();
    for (bool cursor_blink_on : {false, true}) {
      const int difference = LargestChannelDifference(shot, expected[cursor_blink_on]);
      seen[cursor_blink_on] |= difference >= 0 && difference <= kRoundingSteps;
    }
    std::this_thread::sleep_for(milliseconds(40));
  }
  EXPECT_TRUE(seen[0] && seen[1]) << "the last screenshot (" << shot.size() << " bytes; "
                                  << kWidthPx << " x " << kHeightPx << " is " << expected[0].size()
                                  << ") differs from the credits by up to "
                                  << LargestChannelDifference(shot, expected[0]) << " and "
                                  << LargestChannelDifference(shot, expected[1]) << " colour steps";
  Type("Return");
  EXPECT_EQ(show_->Wait(seconds(10)), 0);
}

// F11 and back, with a window manager to make the window full screen
// (openbox) and on a kiosk's bare X server, where nobody does and the
// window covers the screen by itself: the whole picture at the screen's
// size, then the window as it was, its picture whole.
struct FullScreenCase {
  const char* name;
  std::vector<std::string> window_manager;  // its command; none when empty
};
void PrintTo(const FullScreenCase& c, std::ostream* out) {
  *out << c.name;
}

class FullScreen : public RealWindow, public ::testing::WithParamInterface<FullScreenCase> {};

// Whether a shot shows the credits at `width_px` x `height_px`, scaled as
// the card scales them, in one of the cursor's blink phases given.
std::function<bool(const std::string&)> ShowsTheCreditsAt(int width_px, int height_px,
                                                          std::vector<bool> cursor_blinks_on) {
  std::vector<std::string> pictures;
  for (bool cursor_blink_on : cursor_blinks_on) {
    RgbImage scaled;
    ScaleSharpBilinear(ExpectedFinalScreen(cursor_blink_on), width_px, height_px, scaled);
    pictures.push_back(AsBytes(scaled));
  }
  return [pictures](const std::string& shot) {
    return std::any_of(pictures.begin(), pictures.end(), [&shot](const std::string& picture) {
      const int difference = LargestChannelDifference(shot, picture);
      return difference >= 0 && difference <= 2;  // rounding of the card's blends
    });
  };
}

TEST_P(FullScreen, F11FillsTheScreenWithTheWholePictureAndGivesTheWindowBack) {
  std::optional<ChildProcess> window_manager;
  if (!GetParam().window_manager.empty()) {
    window_manager.emplace(ChildLaunch{.argv = GetParam().window_manager,
                                       .environment_changes = env_,
                                       .stderr_path = TempPath("window-manager-stderr")});
    ASSERT_TRUE(testing::WaitForWindowManager(xvfb_.display(), seconds(30)))
        << GetParam().window_manager[0] << " did not start";
  }
  const auto on_the_screen = ShowsTheCreditsAt(1024, 768, {false, true});
  // The default window, the cursor drawn: the show has ended and waits
  // for a key.
  const auto in_the_window = ShowsTheCreditsAt(920, 690, {true});
  StartShow({});
  Type("space");
  Type("F11");
  std::string shot = testing::WatchScreen(xvfb_.display(), on_the_screen, seconds(60));
  EXPECT_TRUE(on_the_screen(shot)) << "the screen never showed the whole credits at 1024 x 768";
  Type("F11");
  shot = WatchWindow(in_the_window, seconds(30));
  EXPECT_TRUE(in_the_window(shot))
      << "the window did not come back whole at 920 x 690 (" << shot.size() / 3 << " pixels)";
  Type("Return");
  EXPECT_EQ(show_->Wait(seconds(10)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FullScreen,
    ::testing::Values(FullScreenCase{"NoWindowManager", {}},
                      FullScreenCase{"Openbox", {"openbox", "--config-file", "/dev/null"}}),
    [](const ::testing::TestParamInfo<FullScreenCase>& info) { return info.param.name; });

TEST_F(RealWindow, CtrlBreakEndsTheShowWith255) {
  StartShow();
  Type("ctrl+Pause");
  EXPECT_EQ(show_->Wait(seconds(30)), 255);
}

TEST_F(RealWindow, ClosingItDuringTheShowEndsTheProgramAtOnceWith255) {
  const std::string title = AsBytes(ExpectedTitlePicture());
  // The show's clock starts with the program or later, so its title hold
  // cannot end before this.
  const Clock::time_point hold_over_soonest = Clock::now() + milliseconds(kTitleHoldMs);
  StartShow();
  const std::string shot =
      WatchWindow([&](const std::string& picture) { return picture == title; }, seconds(30));
  ASSERT_EQ(shot, title) << "the window never showed the title picture";
  ASSERT_TRUE(testing::AskWindowToClose(xvfb_.display(), window_id_));
  // Ended at once, not when the hold is over. (On a machine so slow that
  // the window came up after that, only the status can be checked.)
  const auto hold_left = std::chrono::ceil<milliseconds>(hold_over_soonest - Clock::now());
  if (hold_left.count() > 0) {
    EXPECT_EQ(show_->Wait(hold_left), 255) << "it did not end before the title's hold was over";
  }
  EXPECT_EQ(show_->Wait(seconds(30)), 255);
}

// Stopped during the title's hold (kill -STOP; Ctrl-Z in the terminal it
// was started from stops it as unseen) and continued 4 s later: what was
// left of the hold when it stopped is left after the resume. The hold began
// after the last screenshot that did not show it was taken, and before the
// first that did.
TEST_F(RealWindow, TimeStoppedDuringTheTitleHoldIsNotShowTime) {
  const std::string title = AsBytes(ExpectedTitlePicture());
  Clock::time_point hold_began_soonest = Clock::now();
  StartShow();
  Clock::time_point shot_taken_at = Clock::now();
  const Clock::time_point give_up = Clock::now() + seconds(30);
  while (Screenshot() != title && Clock::now() < give_up) {
    hold_began_soonest = shot_taken_at;
    shot_taken_at = Clock::now();
  }
  const Clock::time_point hold_began_latest = Clock::now();
  ASSERT_LT(hold_began_latest, give_up) << "the window never showed the title picture";
  const Clock::time_point stopped_at = Clock::now();
  show_->Signal(SIGSTOP);
  std::this_thread::sleep_for(seconds(4));  // what is measured: the time stopped
  const Clock::time_point continued_at = Clock::now();
  show_->Signal(SIGCONT);
  const std::string after =
      WatchWindow([&](const std::string& picture) { return picture != title; }, seconds(30));
  const Clock::time_point hold_over_at = Clock::now();
  ASSERT_NE(after, title) << "the title's hold never ended";

  const auto ms = [](Clock::duration d) { return std::chrono::ceil<milliseconds>(d).count(); };
  // The show goes on at most one of the clock's longest waits late.
  const int64_t left_fewest_ms = kTitleHoldMs - ms(stopped_at - hold_began_soonest) - 20;
  const int64_t left_most_ms = kTitleHoldMs - ms(stopped_at - hold_began_latest);
  if (left_fewest_ms < 1000) GTEST_SKIP() << "the window came up too slowly to tell";
  const int64_t hold_after_resume_ms = ms(hold_over_at - continued_at);
  EXPECT_GE(hold_after_resume_ms, left_fewest_ms) << "the stopped time was taken from the hold";
  // A screenshot takes its time too.
  EXPECT_LE(hold_after_resume_ms, left_most_ms + 1000) << "the hold went on too long";
  Type("ctrl+Pause");
  EXPECT_EQ(show_->Wait(seconds(30)), 255);
}

// Every picture the window can show during each act of a looping round,
// as hashes of its pixels: the title's hold, the rippling logo and the
// credits (with the cursor both on and off).
enum class Act { kTitle, kLogo, kCredits, kNone };
struct RoundPictures {
  std::unordered_map<std::size_t, Act> act_of;
  Act ActOf(const std::string& shot) const {
    const auto found = act_of.find(std::hash<std::string>{}(shot));
    return found == act_of.end() ? Act::kNone : found->second;
  }
};
RoundPictures LoopRoundPictures() {
  testing::VirtualConsole vc({testing::BreakAt(kLoopRoundMs)}, 0);
  EXPECT_EQ(RunShow(vc.console, ShowSettings{true}), 255);
  const ShowTimeMs credits_ms = kAct1Ms + kLoopRippleCycles * kRippleCycleMs;
  RoundPictures pictures;
  for (const testing::PresentedFrame& frame : vc.display.frames) {
    Act act = Act::kNone;
    if (frame.at_ms < kTitleHoldMs) act = Act::kTitle;
    if (frame.at_ms >= kAct1Ms && frame.at_ms < credits_ms) act = Act::kLogo;
    if (frame.at_ms >= credits_ms && frame.at_ms < kLoopRoundMs) act = Act::kCredits;
    if (act == Act::kNone) continue;
    for (bool cursor_blink_on : {false, true}) {
      RgbImage image;
      RenderScreen(frame.screen, cursor_blink_on, image);
      pictures.act_of[std::hash<std::string>{}(AsBytes(image))] = act;
    }
  }
  return pictures;
}

// Looping with no key: title, logo, credits and the title again, for two
// rounds, then Ctrl+Pause ends it at once.
TEST_F(RealWindow, LoopingPlaysRoundAfterRoundUntilCtrlBreak) {
  const RoundPictures pictures = LoopRoundPictures();
  StartShow({"--scale", "1", "--loop"});
  const char* const kActNames[] = {"the title", "the logo", "the credits"};
  std::vector<Act> sequence;
  for (int round = 0; round < 2; ++round) {
    for (Act act : {Act::kTitle, Act::kLogo, Act::kCredits}) sequence.push_back(act);
  }
  sequence.push_back(Act::kTitle);
  for (std::size_t step = 0; step < sequence.size(); ++step) {
    const Act wanted = sequence[step];
    const std::string shot = WatchWindow(
        [&](const std::string& picture) { return pictures.ActOf(picture) == wanted; }, seconds(60));
    ASSERT_EQ(pictures.ActOf(shot), wanted)
        << "step " << step << ": the window never showed " << kActNames[static_cast<int>(wanted)];
  }
  EXPECT_EQ(show_->Wait(milliseconds(0)), std::nullopt) << "the loop ended by itself";
  Type("ctrl+Pause");
  // At once: well within the title's 5.5 s hold, which is where it stands.
  EXPECT_EQ(show_->Wait(seconds(5)), 255);
}

// As XScreenSaver runs it where it has no window of its own to give: on
// the whole root window (1024 x 768, the monitor's shape), taking no keys,
// looping, and ending quietly on SIGTERM.
TEST(RootWindow, LoopsOnTheWholeScreenTakingNoKeysAndEndsQuietlyOnSigterm) {
  XvfbServer xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start (package xvfb)";
  constexpr int kWidthPx = 1024, kHeightPx = 768;
  auto scaled = [](const RgbImage& picture) {
    RgbImage image;
    ScaleSharpBilinear(picture, kWidthPx, kHeightPx, image);
    return AsBytes(image);
  };
  const std::string title = scaled(ExpectedTitlePicture());
  const std::string credits = scaled(ExpectedFinalScreen(false));
  // The window is drawn in memory and scaled by SDL's software stretch, not
  // on a graphics card: its blends round differently, by up to 4 steps here
  // (another picture differs by over a hundred).
  auto shows = [](const std::string& expected) {
    return [&expected](const std::string& shot) {
      const int difference = LargestChannelDifference(shot, expected);
      return difference >= 0 && difference <= 6;
    };
  };
  const std::vector<std::string> env{"DISPLAY=" + xvfb.display(), "XSCREENSAVER_WINDOW",
                                     AsanOptionsWithoutLeakCheck()};
  const Clock::time_point started = Clock::now();
  ChildProcess show({.argv = {ZIZIVI97_PATH, "--root"},
                     .environment_changes = env,
                     .stderr_path = TempPath("root-stderr")});
  ASSERT_TRUE(show.started());
  std::string shot = WatchScreen(xvfb.display(), shows(title), seconds(30));
  ASSERT_TRUE(shows(title)(shot)) << "the title never filled the screen; it differs by "
                                  << LargestChannelDifference(shot, title) << " colour steps";
  // Keys go to whoever has them; a key the show took would end the logo
  // after its first cycle and bring the credits 15 s early.
  for (const char* key : {"space", "Return", "ctrl+Pause"}) {
    ASSERT_EQ(RunToEnd({"xdotool", "key", key}, env), 0);
  }
  shot = WatchScreen(xvfb.display(), shows(credits), seconds(60));
  ASSERT_TRUE(shows(credits)(shot)) << "the credits never came";
  EXPECT_GE(Clock::now() - started, milliseconds(kAct1Ms + kLoopRippleCycles * kRippleCycleMs))
      << "the logo was cut short: a key was taken";
  shot = WatchScreen(xvfb.display(), shows(title), seconds(30));
  ASSERT_TRUE(shows(title)(shot)) << "the title did not come again";

  show.Signal(SIGTERM);
  EXPECT_EQ(show.Wait(seconds(10)), 128 + SIGTERM);
  EXPECT_EQ(ReadFile(TempPath("root-stderr")), "") << "not quietly";
}

struct ScreensaverWindowCase {
  const char* name;
  const char* value;
  const char* message;
};
void PrintTo(const ScreensaverWindowCase& c, std::ostream* out) {
  *out << c.name;
}

class BadScreensaverWindow : public ::testing::TestWithParam<ScreensaverWindowCase> {};

TEST_P(BadScreensaverWindow, IsOneLineAndExitCode2) {
  XvfbServer xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start (package xvfb)";
  const std::string stderr_path = TempPath("bad-window-stderr");
  ChildProcess show({.argv = {ZIZIVI97_PATH, "--root"},
                     .environment_changes = {"DISPLAY=" + xvfb.display(),
                                             std::string("XSCREENSAVER_WINDOW=") + GetParam().value,
                                             AsanOptionsWithoutLeakCheck()},
                     .stderr_path = stderr_path});
  EXPECT_EQ(show.Wait(seconds(20)), 2);
  EXPECT_EQ(ReadFile(stderr_path), std::string("zizivi97: ") + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadScreensaverWindow,
    ::testing::Values(
        ScreensaverWindowCase{"NotANumber", "junk",
                              "XSCREENSAVER_WINDOW \"junk\" is not a window id"},
        ScreensaverWindowCase{"Negative", "-5", "XSCREENSAVER_WINDOW \"-5\" is not a window id"},
        ScreensaverWindowCase{"TooLarge", "0x123456789",
                              "XSCREENSAVER_WINDOW \"0x123456789\" is not a window id"},
        ScreensaverWindowCase{"LeadingZero", "017",
                              "XSCREENSAVER_WINDOW \"017\" is not a window id"},
        ScreensaverWindowCase{"Escapes", "\x1b]0;pwn\a",
                              "XSCREENSAVER_WINDOW \"?]0;pwn?\" is not a window id"},
        ScreensaverWindowCase{"NoSuchWindow", "0x1ffff00",
                              "XSCREENSAVER_WINDOW 0x1ffff00: there is no such window"}),
    [](const ::testing::TestParamInfo<ScreensaverWindowCase>& info) { return info.param.name; });

// Another program destroys the window under the show (xdotool windowclose,
// a window manager's kill): one line of ours and exit code 2, not Xlib's
// six-line dump.
TEST_F(RealWindow, DestroyedByAnotherProgramEndsWithOneLineAndExitCode2) {
  StartShow();
  ASSERT_EQ(RunToEnd({"xdotool", "windowclose", window_id_}, env_), 0);
  EXPECT_EQ(show_->Wait(seconds(20)), 2);
  const std::string message = ReadFile(TempPath("stderr"));
  EXPECT_EQ(message, "zizivi97: the window was destroyed by another program\n");
}

// The window XScreenSaver gave the hack destroyed under it, in each act
// that holds a still picture (a moving one is drawn every frame anyway): the
// one line and exit code 2 at once, not when the still would next change.
struct DestroyedWindowCase {
  const char* name;
  RgbImage (*picture)();      // the still, as the renderer draws it
  ShowTimeMs still_until_ms;  // on the show's clock, no sooner than this it changes
  bool id_in_the_variable;    // the id in XSCREENSAVER_WINDOW (hex), else --window-id (decimal)
};
void PrintTo(const DestroyedWindowCase& c, std::ostream* out) {
  *out << c.name;
}

class DestroyedScreensaverWindow : public ::testing::TestWithParam<DestroyedWindowCase> {};

TEST_P(DestroyedScreensaverWindow, EndsTheHackAtOnceWithOneLineAndExitCode2) {
  XvfbServer xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start (package xvfb)";
  constexpr int kWidthPx = 640, kHeightPx = 480;  // the monitor's shape: the picture fills it
  testing::OtherProgramsWindow window(xvfb.display(), kWidthPx, kHeightPx);
  ASSERT_NE(window.id(), 0u);
  RgbImage scaled;
  ScaleSharpBilinear(GetParam().picture(), kWidthPx, kHeightPx, scaled);
  const std::string still = AsBytes(scaled);
  char hexadecimal[24];
  std::snprintf(hexadecimal, sizeof hexadecimal, "0x%llx",
                static_cast<unsigned long long>(window.id()));
  std::vector<std::string> argv{ZIZIVI97_PATH, "--root"};
  std::vector<std::string> env{"DISPLAY=" + xvfb.display(), "XSCREENSAVER_WINDOW",
                               AsanOptionsWithoutLeakCheck()};
  if (GetParam().id_in_the_variable) {
    env[1] += std::string("=") + hexadecimal;
  } else {
    argv.insert(argv.end(), {"--window-id", std::to_string(window.id())});
  }
  // The show's clock starts with the program or later.
  const Clock::time_point still_over_soonest =
      Clock::now() + milliseconds(GetParam().still_until_ms);
  const std::string stderr_path = TempPath("destroyed-stderr");
  ChildProcess show({.argv = argv, .environment_changes = env, .stderr_path = stderr_path});
  ASSERT_TRUE(show.started());
  // Software-scaled, as on the root window.
  const std::string shot = testing::WatchWindowOf(
      xvfb.display(), hexadecimal,
      [&](const std::string& picture) {
        const int difference = LargestChannelDifference(picture, still);
        return difference >= 0 && difference <= 6;
      },
      seconds(60));
  ASSERT_LE(LargestChannelDifference(shot, still), 6) << "the window never showed the still";

  window.Destroy();
  // (On a machine so slow that the still was seen only after it was over,
  // only the status and the line can be checked.)
  const auto still_left = std::chrono::ceil<milliseconds>(still_over_soonest - Clock::now());
  if (still_left.count() > 0) {
    EXPECT_EQ(show.Wait(still_left), 2) << "it did not end while the still was held";
  }
  EXPECT_EQ(show.Wait(seconds(20)), 2);
  EXPECT_EQ(ReadFile(stderr_path), "zizivi97: the window was destroyed by another program\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DestroyedScreensaverWindow,
    ::testing::Values(
        DestroyedWindowCase{"DuringTheTitleHold", &ExpectedTitlePicture, kTitleHoldMs, false},
        DestroyedWindowCase{"DuringTheCredits", [] { return ExpectedFinalScreen(false); },
                            kLoopRoundMs, true}),
    [](const ::testing::TestParamInfo<DestroyedWindowCase>& info) { return info.param.name; });

// Without a display: our one line, whatever the libraries would say (libwayland
// complains of XDG_RUNTIME_DIR) and whatever the environment holds.
struct NoDisplayCase {
  const char* name;
  std::vector<std::string> environment_changes;
};
void PrintTo(const NoDisplayCase& c, std::ostream* out) {
  *out << c.name;
}

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, OneLineErrorAndExitCode2) {
  const std::string stderr_path = TempPath("no-display-stderr");
  std::vector<std::string> environment = {"DISPLAY", "WAYLAND_DISPLAY"};
  for (const std::string& change : GetParam().environment_changes) environment.push_back(change);
  for (const char* how : {"--window", "--root"}) {
    SCOPED_TRACE(how);
    ChildProcess show({.argv = {ZIZIVI97_PATH, how},
                       .environment_changes = environment,
                       .stderr_path = stderr_path});
    ASSERT_TRUE(show.started());
    EXPECT_EQ(show.Wait(seconds(20)), 2);
    const std::string message = ReadFile(stderr_path);
    EXPECT_EQ(message.rfind("zizivi97: no display to open a window on: ", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    for (unsigned char byte : message.substr(0, message.size() - 1)) {
      EXPECT_FALSE(byte < 0x20 || byte == 0x7f)
          << "a control byte " << int{byte} << " in " << message;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoDisplay,
    ::testing::Values(NoDisplayCase{"X11Asked", {"SDL_VIDEODRIVER=x11"}},
                      NoDisplayCase{"AnyDriverNoRuntimeDir",
                                    {"SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}},
                      NoDisplayCase{"EscapesInTheDriverName",
                                    {"SDL_VIDEODRIVER=\x1b]0;pwn\a\x1b[31m", "XDG_RUNTIME_DIR"}}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zizivi
