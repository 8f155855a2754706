// The installed hack in a real XScreenSaver on a private Xvfb: selected as
// the one screensaver, activated, and the screen showing the title, drawn
// into the window XScreenSaver gives it. XScreenSaver launches no hack as
// root, so under root the daemon runs as an ordinary user of its own.

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"
#include "tests/window/window_pictures.h"
#include "vga/sharp_scaling.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A user id with no account: XScreenSaver reads the settings from $HOME.
uid_t OrdinaryUserId() {
  uid_t uid = 54321;
  while (getpwuid(uid) != nullptr) ++uid;
  return uid;
}

class XScreenSaverHack : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start (package xvfb)";
    const CommandResult install = RunCommand(ShellQuoted(ZIZIVI_CMAKE) + " --install " +
                                                 ShellQuoted(ZIZIVI_BUILD_DIR) + " --prefix prefix",
                                             folder_);
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    // The one screensaver, started at once when asked, with nothing between
    // it and the screen.
    std::ofstream(folder_ + "/.xscreensaver") << "mode: one\n"
                                                 "selected: 0\n"
                                                 "fade: False\n"
                                                 "unfade: False\n"
                                                 "lock: False\n"
                                                 "splash: False\n"
                                                 "programs: zizivi97 --root\n";
    if (geteuid() == 0) {
      const uid_t uid = OrdinaryUserId();
      for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
        ASSERT_EQ(lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
      }
      ASSERT_EQ(lchown(folder_.c_str(), uid, uid), 0) << folder_;
      as_user_ = {"setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
                  "--clear-groups"};
    }
    // The hacks' folder on the PATH, as XScreenSaver puts Debian's there.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    env_ = {"DISPLAY=" + xvfb_.display(), "HOME=" + folder_,
            "PATH=" + folder_ + "/prefix/" ZIZIVI_INSTALL_HACKDIR ":" + path, "XSCREENSAVER_WINDOW",
            AsanOptionsWithoutLeakCheck()};
  }
  // A command of XScreenSaver's, run as its user.
  std::vector<std::string> AsUser(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), as_user_.begin(), as_user_.end());
    return argv;
  }
  std::optional<int> Command(const std::string& what) {
    ChildProcess command(
        {.argv = AsUser({"xscreensaver-command", what}), .environment_changes = env_});
    return command.Wait(20s);
  }

  ChildProcess StartDaemon() {
    return ChildProcess({.argv = AsUser({"xscreensaver", "-no-splash", "-verbose"}),
                         .environment_changes = env_,
                         .stderr_path = folder_ + "/xscreensaver.log"});
  }

  XvfbServer xvfb_;
  const TempFolder temp_folder_{"xscreensaver"};
  const std::string folder_ = temp_folder_.string();
  std::vector<std::string> as_user_;
  std::vector<std::string> env_;
};

// The title as a window of `width_px` x `height_px` shows it: as large as
// fits in the monitor's 4:3 shape, centred, the rest black.
std::string TitleInAWindowOf(int width_px, int height_px) {
  int picture_width_px = width_px, picture_height_px = height_px;
  if (width_px * 3 >= height_px * 4) {
    picture_width_px = std::min(width_px, (height_px * 4 + 1) / 3);
  } else {
    picture_height_px = std::min(height_px, (width_px * 3 + 2) / 4);
  }
  RgbImage picture;
  ScaleSharpBilinear(ExpectedTitlePicture(), picture_width_px, picture_height_px, picture);
  std::string window(static_cast<std::size_t>(width_px) * height_px * 3, '\0');
  const int left = (width_px - picture_width_px) / 2, top = (height_px - picture_height_px) / 2;
  for (int y = 0; y < picture_height_px; ++y) {
    std::copy_n(picture.rgb.begin() + static_cast<std::ptrdiff_t>(y) * picture_width_px * 3,
                picture_width_px * 3,
                window.begin() + (static_cast<std::ptrdiff_t>(top + y) * width_px + left) * 3);
  }
  return window;
}

// Software-scaled, as on the root window (see the window's tests).
bool Shows(const std::string& shot, const std::string& expected) {
  const int difference = LargestChannelDifference(shot, expected);
  return difference >= 0 && difference <= 6;
}

TEST_F(XScreenSaverHack, ActivatedItShowsTheTitleInXScreenSaversWindow) {
  const std::string title = TitleInAWindowOf(1024, 768);
  ChildProcess daemon = StartDaemon();
  ASSERT_TRUE(daemon.started());
  // Activation is refused until the daemon runs.
  const Clock::time_point give_up = Clock::now() + 30s;
  while (Command("-activate") != 0 && Clock::now() < give_up) std::this_thread::sleep_for(100ms);

  const std::string shot = WatchScreen(
      xvfb_.display(), [&](const std::string& picture) { return Shows(picture, title); }, 30s);
  const std::string log = ReadFile(folder_ + "/xscreensaver.log");
  ASSERT_LE(LargestChannelDifference(shot, title), 6)
      << "the screen never showed the title; XScreenSaver said:\n"
      << log;
  EXPECT_NE(log.find("forked \"zizivi97 --root\""), std::string::npos) << log;

  // Deactivated, XScreenSaver ends the hack with SIGTERM, which it takes
  // quietly: nothing of ours in XScreenSaver's log.
  EXPECT_EQ(Command("-deactivate"), 0);
  const Clock::time_point killed_by = Clock::now() + 20s;
  std::string after;
  do {
    std::this_thread::sleep_for(100ms);
    after = ReadFile(folder_ + "/xscreensaver.log");
  } while (after.find("killing pid") == std::string::npos && Clock::now() < killed_by);
  EXPECT_NE(after.find("killing pid"), std::string::npos) << after;
  EXPECT_EQ(after.find("zizivi97:"), std::string::npos) << after;
  EXPECT_EQ(Command("-exit"), 0);
  EXPECT_NE(daemon.Wait(20s), std::nullopt);
}

// The id of the window a running "zizivi97 --root --window-id ID" on
// `display` was given, or "" when there is none.
std::string PreviewWindowId(const std::string& display) {
  for (const auto& process : fs::directory_iterator("/proc")) {
    std::string command_line = ReadFile((process.path() / "cmdline").string());
    std::replace(command_line.begin(), command_line.end(), '\0', ' ');
    const std::size_t at = command_line.find("zizivi97 --root --window-id ");
    if (at == std::string::npos) continue;
    std::string environment = ReadFile((process.path() / "environ").string());
    environment.insert(0, 1, '\0');
    if (environment.find(std::string("\0DISPLAY=", 9) + display + '\0') == std::string::npos) {
      continue;
    }
    const std::string id = command_line.substr(at + 28);
    return id.substr(0, id.find(' '));
  }
  return "";
}

// xscreensaver-settings lists the hack and plays it in its preview: it
// runs the hack's command with --window-id and the preview's window.
TEST_F(XScreenSaverHack, XScreenSaverSettingsPlaysItInItsPreview) {
  ChildProcess daemon = StartDaemon();
  ASSERT_TRUE(daemon.started());
  const Clock::time_point daemon_by = Clock::now() + 30s;
  while (Command("-version") != 0 && Clock::now() < daemon_by) std::this_thread::sleep_for(100ms);
  ChildProcess settings({.argv = AsUser({"xscreensaver-settings"}),
                         .environment_changes = env_,
                         .stderr_path = folder_ + "/settings.log"});
  ASSERT_TRUE(settings.started());
  std::string id;
  const Clock::time_point preview_by = Clock::now() + 30s;
  while ((id = PreviewWindowId(xvfb_.display())).empty() && Clock::now() < preview_by) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(id.empty()) << "no preview was started:\n" << ReadFile(folder_ + "/settings.log");

  const std::string geometry_path = folder_ + "/geometry";
  ChildProcess geometry({.argv = {"xdotool", "getwindowgeometry", "--shell", id},
                         .environment_changes = {"DISPLAY=" + xvfb_.display()},
                         .stdout_path = geometry_path});
  ASSERT_EQ(geometry.Wait(20s), 0);
  const std::string shell = ReadFile(geometry_path);
  const int width_px = std::atoi(shell.c_str() + shell.find("WIDTH=") + 6);
  const int height_px = std::atoi(shell.c_str() + shell.find("HEIGHT=") + 7);
  ASSERT_GT(width_px * height_px, 0) << shell;
  const std::string title = TitleInAWindowOf(width_px, height_px);
  const std::string shot_path = folder_ + "/preview.rgb";
  std::string shot;
  const Clock::time_point title_by = Clock::now() + 30s;
  do {
    ChildProcess import({.argv = {"import", "-window", id, "-depth", "8", "rgb:" + shot_path},
                         .environment_changes = {"DISPLAY=" + xvfb_.display()}});
    if (import.Wait(20s) == 0) shot = ReadFile(shot_path);
  } while (!Shows(shot, title) && Clock::now() < title_by);
  EXPECT_TRUE(Shows(shot, title)) << "the " << width_px << " x " << height_px
                                  << " preview never showed the title; it differs by "
                                  << LargestChannelDifference(shot, title) << " colour steps";
  EXPECT_EQ(Command("-exit"), 0);
}

}  // namespace
}  // namespace zizivi::testing
