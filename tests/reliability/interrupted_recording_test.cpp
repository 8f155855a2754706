// A recording cut short by a signal (Ctrl-C, kill, the terminal closed)
// while it is being written: the program ends as the signal says, and the
// folder is left as it was, with no half-written temporary file and an older
// recording of the same name untouched.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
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

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One case of the parameterized test. The defaults stand for "nothing": the test looks only at the
// first character of older_recording, so "" means the folder starts empty. A case whose target is
// a video must set written_at_end, or the wait would look for bytes in a file that stays empty
// until the end.
struct Interruption {
  const char* name = "";
  int signal_number = 0;
  const char* target = "";
  const char* older_recording = "";  // already there, or ""
  // A video is encoded in memory and written at the end: the temporary file
  // stays empty while the show is recorded.
  bool written_at_end = false;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Interruption. Without it a failing case would be printed as raw bytes.
void PrintTo(const Interruption& c, std::ostream* out) {
  *out << c.name;
}

// A key this late makes the logo ripple for ten minutes of show time: a
// recording of seconds, long enough to be caught in the middle.
constexpr const char* kLongShow = "600000";

// The target is a bare file name while the tests look for it inside the folder, so both must be
// passed together.
ChildLaunch Recording(const fs::path& folder, const char* target) {
  return {.argv = {ZIZIVI97_PATH, "--record", target, "--key-at", kLongShow},
          .folder = folder.string()};
}

// The names are sorted because a directory is listed in no particular order and the tests compare
// whole lists with ==. Sizes and contents are not part of it, so a file overwritten under its own
// name looks unchanged here.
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
      // For .gif and .cast an empty temporary is not enough: the signal should land once bytes are
      // in the file. For a video the size is not asked at all.
      if (entry.path().extension() == ".tmp" && (written_at_end || entry.file_size() > 0)) {
        return true;
      }
    }
    std::this_thread::sleep_for(5ms);
  }
  // Reached only after the 30 seconds. Any added entry then counts, whatever its name: 0 before
  // and 1 now is true, 1 before and 1 now is false.
  return Entries(folder).size() > entries_before;
}

// GoogleTest makes a new fixture object for each test, so no case sees another's files. The folder
// is a member and the child process a local of the test body, so the child object is destroyed
// first.
class RecordingFolder : public ::testing::Test {
 protected:
  const TempFolder folder_{"interrupted"};
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from RecordingFolder.
class InterruptedRecording : public RecordingFolder,
                             public ::testing::WithParamInterface<Interruption> {};

TEST_P(InterruptedRecording, EndsAsTheSignalSaysAndLeavesTheFolderAsItWas) {
  const Interruption& c = GetParam();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the program starts.
  if (*c.older_recording != '\0') std::ofstream(folder_ / c.target) << c.older_recording;
  // Taken after the older recording is laid down, so that file belongs to the expected state: one
  // entry with it, none without.
  const std::vector<std::string> before = Entries(folder_.path());

  ChildProcess recording(Recording(folder_.path(), c.target));
  ASSERT_TRUE(recording.started());
  // Kept, not asserted at once: the child is signalled and waited for even if it never began
  // writing, and only then does the test give up.
  const bool writing = WaitForWriting(folder_.path(), before.size(), c.written_at_end);
  recording.Signal(c.signal_number);
  const std::optional<int> status = recording.Wait(60s);
  ASSERT_TRUE(writing) << "the recording never began writing";

  ASSERT_TRUE(status.has_value()) << "it went on after the signal";
  // WTERMSIG below means something only for a process that a signal ended. A program that caught
  // SIGINT and exited with 130 would not pass either.
  ASSERT_TRUE(recording.ended_by_signal()) << "it finished before the signal came";
  EXPECT_EQ(WTERMSIG(recording.wait_status()), c.signal_number);
  // A temporary left behind would show as an extra name, and so would a finished recording where
  // there was none before.
  EXPECT_EQ(Entries(folder_.path()), before);
  if (*c.older_recording != '\0') {
    // The list of names cannot tell an older recording from one written over it, so its bytes are
    // compared too.
    EXPECT_EQ(ReadFile((folder_ / c.target).string()), c.older_recording);
  }
}

// SIGKILL gives no chance to clean up: the temporary stays, until the next
// recording into the folder sees that its process is gone and removes it.
TEST_F(RecordingFolder, KilledOutrightLeavesATemporaryTheNextRecordingRemoves) {
  // Nothing is put into the folder first, hence the 0 entries before in the wait below.
  ChildProcess recording(Recording(folder_.path(), "show.gif"));
  ASSERT_TRUE(recording.started());
  const bool writing = WaitForWriting(folder_.path(), 0, /*written_at_end=*/false);
  recording.Signal(SIGKILL);
  // The child has to be reaped before the next recording runs: until then its pid still exists as
  // a zombie, and a look at that pid would find it.
  ASSERT_TRUE(recording.Wait(60s).has_value());
  ASSERT_TRUE(writing) << "the recording never began writing";
  // Without a leftover here, the last check would pass with nothing having been removed.
  ASSERT_EQ(Entries(folder_.path()).size(), 1u) << "no temporary left to remove";

  // The target differs from the killed recording's show.gif, so the removal cannot depend on
  // recording to the same name again.
  const CommandResult next =
      RunCommand(ShellQuoted(ZIZIVI97_PATH) + " --record still.png", folder_.string());
  EXPECT_EQ(next.exit_code, 0) << next.err;
  // The whole list is compared: the old temporary is gone, the new recording left none of its own,
  // and no show.gif appeared.
  EXPECT_EQ(Entries(folder_.path()), std::vector<std::string>{"still.png"});
}

// The signals are spread over .gif and .cast, with and without an older recording, and the two
// video cases set written_at_end. SIGRTMIN is not a compile-time constant in glibc, so that case's
// number is worked out at run time.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRecording,
                         ::testing::Values(Interruption{.name = "CtrlC",
                                                        .signal_number = SIGINT,
                                                        .target = "show.gif",
                                                        .older_recording = ""},
                                           Interruption{.name = "Terminated",
                                                        .signal_number = SIGTERM,
                                                        .target = "show.cast",
                                                        .older_recording = ""},
                                           Interruption{.name = "TerminalClosed",
                                                        .signal_number = SIGHUP,
                                                        .target = "show.gif",
                                                        .older_recording = "older\n"},
                                           Interruption{.name = "Quit",
                                                        .signal_number = SIGQUIT,
                                                        .target = "show.cast",
                                                        .older_recording = "older\n"},
                                           // Every other signal whose default ends the program.
                                           Interruption{.name = "Abort",
                                                        .signal_number = SIGABRT,
                                                        .target = "show.gif",
                                                        .older_recording = "older\n"},
                                           Interruption{.name = "BrokenPipe",
                                                        .signal_number = SIGPIPE,
                                                        .target = "show.cast",
                                                        .older_recording = ""},
                                           Interruption{.name = "BadSystemCall",
                                                        .signal_number = SIGSYS,
                                                        .target = "show.gif",
                                                        .older_recording = ""},
                                           Interruption{.name = "SegmentationFault",
                                                        .signal_number = SIGSEGV,
                                                        .target = "show.gif",
                                                        .older_recording = ""},
                                           Interruption{.name = "PowerFailure",
                                                        .signal_number = SIGPWR,
                                                        .target = "show.cast",
                                                        .older_recording = ""},
                                           Interruption{.name = "RealtimeSignal",
                                                        .signal_number = SIGRTMIN + 3,
                                                        .target = "show.gif",
                                                        .older_recording = ""},
                                           Interruption{.name = "CtrlCDuringAVideo",
                                                        .signal_number = SIGINT,
                                                        .target = "show.mp4",
                                                        .older_recording = "",
                                                        .written_at_end = true},
                                           Interruption{.name = "TerminatedDuringAVideo",
                                                        .signal_number = SIGTERM,
                                                        .target = "show.webm",
                                                        .older_recording = "older\n",
                                                        .written_at_end = true}),
                         [](const ::testing::TestParamInfo<Interruption>& info) {
                           // This becomes the last part of the test's full name, as in
                           // Signals/InterruptedRecording.EndsAsTheSignalSaysAndLeavesTheFolderAsItWas/CtrlC.
                           // GoogleTest requires it to be unique within the suite and made of
                           // letters, digits and underscores, so a new case needs a name without
                           // spaces or dashes.
                           return info.param.name;
                         });

}  // namespace
}  // namespace zizivi::testing
