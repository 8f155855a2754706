// Recording onto a disk that is really full: a small tmpfs of its own for
// each case (root only; skipped where it cannot be mounted). The program
// must say so on one line, exit with 1, and leave the disk as it found it:
// no partial recording, no temporary file, an older recording untouched.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;

struct FullDiskCase {
  const char* name = "";
  const char* target = "";
  bool filled_before = false;    // no room from the start, or running out midway
  const char* old_content = "";  // an older recording already there, or ""
};
void PrintTo(const FullDiskCase& c, std::ostream* out) {
  *out << c.name;
}

// The show's recordings are hundreds of KiB (.cast, .gif, .mp4, .webm) or a
// few (.png).
constexpr const char* kDiskSize = "size=256k";

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {
 protected:
  void SetUp() override {
    if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, kDiskSize) != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    fs::remove_all(folder_ + ".out");
    fs::remove_all(folder_ + ".err");
  }

  // Writes until the disk takes no more.
  void FillTheDisk() {
    std::ofstream filler(folder_ + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }

  std::vector<std::string> Snapshot() const {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      entries.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size()));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  const TempFolder temp_folder_{"full-disk"};
  const std::string folder_ = temp_folder_.string();
  bool mounted_ = false;
};

TEST_P(FullDisk, SaysSoExitsWithOneAndLeavesTheDiskAsItWas) {
  const FullDiskCase& c = GetParam();
  if (*c.old_content != '\0') std::ofstream(folder_ + "/" + c.target) << c.old_content;
  if (c.filled_before) FillTheDisk();
  const std::vector<std::string> before = Snapshot();

  const CommandResult run =
      RunCommand(ShellQuoted(ZIZIVI97_PATH) + " --record " + c.target, folder_);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err.rfind(std::string("zizivi97: cannot write ") + c.target + ": ", 0), 0u)
      << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Snapshot(), before);
  if (*c.old_content != '\0') {
    EXPECT_EQ(ReadFile(folder_ + "/" + c.target), c.old_content);
  }
}

INSTANTIATE_TEST_SUITE_P(Tmpfs, FullDisk,
                         ::testing::Values(FullDiskCase{.name = "StillOnAFullDisk",
                                                        .target = "still.png",
                                                        .filled_before = true,
                                                        .old_content = ""},
                                           FullDiskCase{.name = "CastRunsOutOfRoom",
                                                        .target = "show.cast",
                                                        .filled_before = false,
                                                        .old_content = ""},
                                           FullDiskCase{.name = "GifRunsOutOfRoomOverAnOlderOne",
                                                        .target = "show.gif",
                                                        .filled_before = false,
                                                        .old_content = "older\n"},
                                           FullDiskCase{.name = "CastOnAFullDiskOverAnOlderOne",
                                                        .target = "show.cast",
                                                        .filled_before = true,
                                                        .old_content = "older\n"},
                                           FullDiskCase{.name = "Mp4RunsOutOfRoom",
                                                        .target = "show.mp4",
                                                        .filled_before = false,
                                                        .old_content = ""},
                                           FullDiskCase{.name = "WebmOnAFullDiskOverAnOlderOne",
                                                        .target = "show.webm",
                                                        .filled_before = true,
                                                        .old_content = "older\n"}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace zizivi::testing
