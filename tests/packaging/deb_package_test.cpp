// The .deb as CPack makes it from this build: what dpkg-deb lists in it,
// the dependencies dpkg-shlibdeps found, and lintian's verdict.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;

class DebPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_.emplace("deb");
    tools_missing_ =
        RunCommand("command -v dpkg-shlibdeps lintian file", folder_->string()).exit_code != 0;
    if (tools_missing_) return;
    pack_ = RunCommand(ShellQuoted(ZIZIVI_CPACK) + " --config " +
                           ShellQuoted(std::string(ZIZIVI_BUILD_DIR) + "/CPackConfig.cmake") +
                           " -B . -D CPACK_PACKAGING_INSTALL_PREFIX=/usr",
                       folder_->string());
    for (const auto& entry : fs::directory_iterator(folder_->path())) {
      if (entry.path().extension() == ".deb") deb_ = entry.path().filename().string();
    }
  }
  static void TearDownTestSuite() { folder_.reset(); }

  void SetUp() override {
    if (tools_missing_) GTEST_SKIP() << "dpkg-dev, file or lintian is not installed";
    ASSERT_EQ(pack_.exit_code, 0) << pack_.out << pack_.err;
  }

  static std::optional<TempFolder> folder_;
  static bool tools_missing_;
  static CommandResult pack_;
  static std::string deb_;
};

std::optional<TempFolder> DebPackage::folder_;
bool DebPackage::tools_missing_ = false;
CommandResult DebPackage::pack_;
std::string DebPackage::deb_;

TEST_F(DebPackage, IsNamedByVersionAndArchitectureAndHoldsTheInstalledFiles) {
  const std::string arch = RunCommand("dpkg --print-architecture", folder_->string()).out;
  EXPECT_EQ(deb_, "zizivi97_" ZIZIVI_VERSION "_" + arch.substr(0, arch.find('\n')) + ".deb");
  std::vector<std::string> files;
  std::istringstream listing(RunCommand("dpkg-deb --contents " + deb_, folder_->string()).out);
  for (std::string line; std::getline(listing, line);) {
    if (line[0] != 'd') files.push_back(line.substr(line.find("./") + 2));
  }
  std::sort(files.begin(), files.end());
  const std::string docs = "usr/" ZIZIVI_INSTALL_DOCDIR;
  std::vector<std::string> expected{"usr/" ZIZIVI_INSTALL_PROGRAMDIR "/zizivi97",
                                    "usr/" ZIZIVI_INSTALL_MODULEDIR "/zizivi97-window.so",
                                    "usr/" ZIZIVI_INSTALL_MODULEDIR "/zizivi97-video.so",
                                    "usr/" ZIZIVI_INSTALL_MANDIR "/man6/zizivi97.6.gz",
                                    docs + "/README.md",
                                    docs + "/changelog.gz",
                                    docs + "/copyright"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
}

TEST_F(DebPackage, DependsOnTheLibrariesItLinksAndIsFiledUnderGames) {
  const auto field = [&](const std::string& name) {
    return RunCommand("dpkg-deb --field " + deb_ + " " + name, folder_->string()).out;
  };
  const std::string depends = field("Depends");
  for (const char* library : {"libc6", "libsdl2-2.0-0", "libpng16-16", "libgif7"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  }
  EXPECT_EQ(field("Section"), "games\n");
  EXPECT_EQ(field("Version"), ZIZIVI_VERSION "\n");
}

TEST_F(DebPackage, LintianFindsNoErrors) {
  const CommandResult lintian = RunCommand("lintian --fail-on error " + deb_, folder_->string());
  EXPECT_EQ(lintian.exit_code, 0) << lintian.out << lintian.err;
}

}  // namespace
}  // namespace zizivi::testing
