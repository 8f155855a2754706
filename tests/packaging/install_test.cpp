// zizivi97 installed the way a user installs it (cmake --install into a
// folder of its own): every file where it belongs and nothing else, and the
// installed program working from there, its window module found from the
// program's own place, wherever the tree is moved.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/packaging/package_files.h"
#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(ZIZIVI_INSTALL_PROGRAMDIR) + "/zizivi97";
const std::string kManPage = std::string(ZIZIVI_INSTALL_MANDIR) + "/man6/zizivi97.6.gz";
const std::string kHack = std::string(ZIZIVI_INSTALL_HACKDIR) + "/zizivi97";
const std::string kHackConfig = std::string(ZIZIVI_INSTALL_HACKCONFIGDIR) + "/zizivi97.xml";

// The window is asked for where no display can be opened: the module, once
// loaded, says so in words of its own. Leak checking is off because SDL's
// libraries keep what they allocate.
const std::string kWindowWithoutDisplay =
    "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "
    "ASAN_OPTIONS=detect_leaks=0 ";

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_.emplace("install");
    install_ = RunCommand(ShellQuoted(ZIZIVI_CMAKE) + " --install " +
                              ShellQuoted(ZIZIVI_BUILD_DIR) + " --prefix prefix",
                          folder_->string());
  }
  static void TearDownTestSuite() { folder_.reset(); }

  void SetUp() override { ASSERT_EQ(install_.exit_code, 0) << install_.out << install_.err; }

  static std::string Prefix() { return folder_->string() + "/prefix"; }

  static std::optional<TempFolder> folder_;
  static CommandResult install_;
};

std::optional<TempFolder> Installed::folder_;
CommandResult Installed::install_;

TEST_F(Installed, PutsEachFileWhereItBelongsAndNothingElse) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(Prefix())) {
    // Lexically: a link is listed where it is, not where it points.
    if (!entry.is_directory()) {
      files.push_back(entry.path().lexically_relative(Prefix()).string());
    }
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, FilesOfAllPackages());
  EXPECT_NE(fs::status(Prefix() + "/" + kProgram).permissions() & fs::perms::others_exec,
            fs::perms::none);
  const CommandResult man_page = RunCommand("gzip -dc " + ShellQuoted(kManPage), Prefix());
  // Its title line names this version, so a new version cannot leave it behind.
  const std::string title = man_page.out.substr(man_page.out.find("\n.TH ") + 1);
  EXPECT_EQ(title.rfind(".TH ZIZIVI97 6 ", 0), 0u) << man_page.out;
  EXPECT_NE(title.substr(0, title.find('\n')).find("\"zizivi97 " ZIZIVI_VERSION "\""),
            std::string::npos)
      << title.substr(0, title.find('\n'));
}

TEST_F(Installed, RunsAndRecordsFromThere) {
  const std::string program = ShellQuoted(Prefix() + "/" + kProgram);
  const CommandResult version = RunCommand(program + " --version", folder_->string());
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "zizivi97 " ZIZIVI_VERSION "\n");
  const CommandResult record =
      RunCommand(program + " --record show.gif --key-at 0", folder_->string());
  EXPECT_EQ(record.exit_code, 0) << record.err;
  EXPECT_EQ(record.out.rfind("wrote show.gif: ", 0), 0u) << record.out;
  EXPECT_GT(fs::file_size(folder_->string() + "/show.gif"), 1000u);
  const CommandResult video =
      RunCommand(program + " --record show.mp4 --key-at 0", folder_->string());
  EXPECT_EQ(video.exit_code, 0) << video.err;
  EXPECT_EQ(video.out.rfind("wrote show.mp4: ", 0), 0u) << video.out;
}

// XScreenSaver runs the hack by its name in the hacks' folder, with --root:
// there it is a relative link to the program, so the program finds its
// window module, and the description says how to run it.
TEST_F(Installed, IsAnXScreenSaverHackWithItsDescription) {
  const fs::path hack = Prefix() + "/" + kHack;
  ASSERT_TRUE(fs::is_symlink(hack));
  EXPECT_TRUE(fs::read_symlink(hack).is_relative()) << fs::read_symlink(hack);
  EXPECT_TRUE(fs::equivalent(hack, Prefix() + "/" + kProgram));
  const CommandResult root =
      RunCommand(kWindowWithoutDisplay + ShellQuoted(hack) + " --root", folder_->string());
  EXPECT_EQ(root.exit_code, 2);
  EXPECT_EQ(root.err.rfind("zizivi97: no display to open a window on", 0), 0u) << root.err;

  const std::string config = ShellQuoted(Prefix() + "/" + kHackConfig);
  EXPECT_EQ(RunCommand("xmllint --noout " + config, folder_->string()).exit_code, 0);
  EXPECT_EQ(
      RunCommand("xmllint --xpath 'string(/screensaver/@name)' " + config, folder_->string()).out,
      "zizivi97\n");
  EXPECT_EQ(
      RunCommand("xmllint --xpath 'string(/screensaver/command/@arg)' " + config, folder_->string())
          .out,
      "--root\n");
  // The settings dialog leaves a slider at its default out of the command,
  // so the default it shows must be the program's own.
  EXPECT_EQ(RunCommand("xmllint --xpath 'string(//number[@id=\"fps\"]/@default)' " + config,
                       folder_->string())
                .out,
            "30\n");
  EXPECT_NE(RunCommand(ShellQuoted(hack.string()) + " --help", folder_->string())
                .out.find("30 with --root"),
            std::string::npos);
}

TEST_F(Installed, FindsItsWindowModuleFromItsOwnPlaceOnlyWhereverTheTreeIsMoved) {
  // A module that is not one in the working folder and on the library
  // search path: were it ever looked at, loading it would fail.
  const std::string moved = folder_->string() + "/moved";
  fs::rename(Prefix(), moved);
  const std::string elsewhere = folder_->string() + "/elsewhere";
  fs::create_directory(elsewhere);
  RunCommand("echo 'not a module' >zizivi97-window.so", elsewhere);
  const CommandResult window = RunCommand(kWindowWithoutDisplay + "LD_LIBRARY_PATH=. " +
                                              ShellQuoted(moved + "/" + kProgram) + " --window",
                                          elsewhere);
  fs::rename(moved, Prefix());
  EXPECT_EQ(window.exit_code, 2);
  EXPECT_EQ(window.err.rfind("zizivi97: no display to open a window on", 0), 0u) << window.err;
}

}  // namespace
}  // namespace zizivi::testing
