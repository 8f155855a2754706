// The installed hack in a real XScreenSaver on a private Xvfb: selected as
// the one screensaver, activated, and the screen showing the title, drawn
// into the window XScreenSaver gives it. XScreenSaver launches no hack as
// root, so under root the daemon runs as an ordinary user of its own.

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command.h"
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
    char pattern[] = "/tmp/zizivi-xscreensaver-XXXXXX";
    folder_ = mkdtemp(pattern);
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
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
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

  XvfbServer xvfb_;
  std::string folder_;
  std::vector<std::string> as_user_;
  std::vector<std::string> env_;
};

TEST_F(XScreenSaverHack, ActivatedItShowsTheTitleInXScreenSaversWindow) {
  RgbImage scaled;
  ScaleSharpBilinear(ExpectedTitlePicture(), 1024, 768, scaled);
  const std::string title = AsBytes(scaled);

  ChildProcess daemon({.argv = AsUser({"xscreensaver", "-no-splash", "-verbose"}),
                       .environment_changes = env_,
                       .stderr_path = folder_ + "/xscreensaver.log"});
  ASSERT_TRUE(daemon.started());
  // Activation is refused until the daemon runs.
  const Clock::time_point give_up = Clock::now() + 30s;
  while (Command("-activate") != 0 && Clock::now() < give_up) std::this_thread::sleep_for(100ms);

  // Software-scaled, as on the root window (see the window's tests).
  const std::string shot = WatchScreen(
      xvfb_.display(),
      [&](const std::string& picture) {
        const int difference = LargestChannelDifference(picture, title);
        return difference >= 0 && difference <= 6;
      },
      30s);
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

}  // namespace
}  // namespace zizivi::testing
