// A recording cut short by a signal (Ctrl-C, kill, the terminal closed)
// while it is being written: the program ends as the signal says, and the
// folder is left as it was, with no half-written temporary file and an older
// recording of the same name untouched.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/command.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Interruption {
  const char* name;
  int signal_number;
  const char* target;
  const char* older_recording;  // already there, or ""
  // A video is encoded in memory and written at the end: the temporary file
  // stays empty while the show is recorded.
  bool written_at_end = false;
};
void PrintTo(const Interruption& c, std::ostream* out) {
  *out << c.name;
}

// A key this late makes the logo ripple for ten minutes of show time: a
// recording of seconds, long enough to be caught in the middle.
constexpr const char* kLongShow = "600000";

pid_t StartRecording(const fs::path& folder, const char* target) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execl(ZIZIVI97_PATH, ZIZIVI97_PATH, "--record", target, "--key-at", kLongShow,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Waits until the recording has begun writing its temporary file, or for a
// video, until the file is there.
bool WaitForWriting(const fs::path& folder, std::size_t entries_before, bool written_at_end) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < until) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".tmp" && (written_at_end || entry.file_size() > 0)) {
        return true;
      }
    }
    std::this_thread::sleep_for(5ms);
  }
  return Entries(folder).size() > entries_before;
}

class InterruptedRecording : public ::testing::TestWithParam<Interruption> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zizivi-interrupted-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_P(InterruptedRecording, EndsAsTheSignalSaysAndLeavesTheFolderAsItWas) {
  const Interruption& c = GetParam();
  if (*c.older_recording != '\0') std::ofstream(folder_ / c.target) << c.older_recording;
  const std::vector<std::string> before = Entries(folder_);

  const pid_t recording = StartRecording(folder_, c.target);
  ASSERT_GT(recording, 0);
  const bool writing = WaitForWriting(folder_, before.size(), c.written_at_end);
  kill(recording, c.signal_number);
  int wait_status = 0;
  waitpid(recording, &wait_status, 0);
  ASSERT_TRUE(writing) << "the recording never began writing";

  ASSERT_TRUE(WIFSIGNALED(wait_status)) << "it finished before the signal came";
  EXPECT_EQ(WTERMSIG(wait_status), c.signal_number);
  EXPECT_EQ(Entries(folder_), before);
  if (*c.older_recording != '\0') {
    EXPECT_EQ(ReadFile((folder_ / c.target).string()), c.older_recording);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedRecording,
    ::testing::Values(Interruption{"CtrlC", SIGINT, "show.gif", ""},
                      Interruption{"Terminated", SIGTERM, "show.cast", ""},
                      Interruption{"TerminalClosed", SIGHUP, "show.gif", "older\n"},
                      Interruption{"Quit", SIGQUIT, "show.cast", "older\n"},
                      Interruption{"CtrlCDuringAVideo", SIGINT, "show.mp4", "", true},
                      Interruption{"TerminatedDuringAVideo", SIGTERM, "show.webm", "older\n",
                                   true}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return info.param.name; });

}  // namespace
}  // namespace zizivi::testing
