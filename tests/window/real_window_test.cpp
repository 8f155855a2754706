// zizivi97 --window on a real X server (Xvfb): keys typed with xdotool,
// the window's pixels read back with ImageMagick's import and compared with
// the renderer's picture of the screen the show ends on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "show/show.h"
#include "tests/support/child_process.h"
#include "tests/support/command.h"
#include "tests/support/virtual_console.h"
#include "tests/support/xvfb_server.h"
#include "tests/window/x11_close_request.h"
#include "vga/vga_renderer.h"

namespace zizivi {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::ChildLaunch;
using testing::ChildProcess;
using testing::ReadFile;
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

RgbImage ExpectedFinalScreen(bool cursor_blink_on) {
  testing::VirtualConsole vc({testing::KeyAt(0)});
  EXPECT_EQ(RunShow(vc.console), 0);
  RgbImage image;
  RenderScreen(vc.console.screen(), cursor_blink_on, image);
  return image;
}

// Under AddressSanitizer, the libraries behind SDL's X11 session (libdbus,
// the GL driver it unloads) leave allocations behind that LeakSanitizer
// cannot attribute or suppress (their stacks lack frame pointers), so the
// leak check is off for the window's process; every other check stays on.
std::string AsanOptionsWithoutLeakCheck() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") +
         "detect_leaks=0";
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start (package xvfb)";
    env_ = {"DISPLAY=" + xvfb_.display(), "SDL_VIDEODRIVER=x11", AsanOptionsWithoutLeakCheck()};
  }

  // Starts the show in a window of exactly 720 x 400 and waits for it.
  void StartShow() {
    show_.emplace(ChildLaunch{.argv = {ZIZIVI97_PATH, "--window", "--scale", "1"},
                              .environment_changes = env_,
                              .stderr_path = TempPath("stderr")});
    ASSERT_TRUE(show_->started());
    const std::string ids_path = TempPath("window-id");
    ChildProcess search(
        {.argv = {"sh", "-c", "exec xdotool search --sync --name '^zizivi97$' > " + ids_path},
         .environment_changes = env_});
    ASSERT_EQ(search.Wait(seconds(20)), 0) << "no zizivi97 window appeared";
    window_id_ = ReadFile(ids_path);
    window_id_ = window_id_.substr(0, window_id_.find('\n'));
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

  XvfbServer xvfb_;
  std::vector<std::string> env_;
  std::optional<ChildProcess> show_;
  std::string window_id_;
};

std::string AsBytes(const RgbImage& image) {
  return {image.rgb.begin(), image.rgb.end()};
}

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

  bool seen_on = false, seen_off = false;
  std::string shot;
  const Clock::time_point give_up = Clock::now() + seconds(60);
  while (!(seen_on && seen_off) && Clock::now() < give_up) {
    shot = Screenshot();
    seen_on |= shot == cursor_on;
    seen_off |= shot == cursor_off;
    std::this_thread::sleep_for(milliseconds(40));
  }
  EXPECT_TRUE(seen_on && seen_off)
      << "the window never showed the credits with the cursor both on (" << seen_on << ") and off ("
      << seen_off << "); the last screenshot (" << shot.size() << " bytes) differs from them in "
      << PixelsDiffering(shot, cursor_on) << " and " << PixelsDiffering(shot, cursor_off)
      << " pixels";

  EXPECT_EQ(show_->Wait(milliseconds(300)), std::nullopt) << "the credits must stay until a key";
  Type("Return");
  EXPECT_EQ(show_->Wait(seconds(10)), 0);
}

TEST_F(RealWindow, CtrlBreakEndsTheShowWith255) {
  StartShow();
  Type("ctrl+Pause");
  EXPECT_EQ(show_->Wait(seconds(30)), 255);
}

TEST_F(RealWindow, ClosingItDuringTheShowEndsTheProgramAtOnceWith255) {
  StartShow();
  std::this_thread::sleep_for(seconds(1));
  ASSERT_TRUE(testing::AskWindowToClose(xvfb_.display(), window_id_));
  // The title picture alone holds until 5.5 s.
  EXPECT_EQ(show_->Wait(seconds(3)), 255);
}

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
  ChildProcess show({.argv = {ZIZIVI97_PATH, "--window"},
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
