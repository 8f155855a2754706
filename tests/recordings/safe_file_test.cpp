// Safe output on a real file system: the target appears only complete, with
// the usual mode, and an abandoned or failed write leaves everything as it was.

#include "recordings/safe_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/recordings/recording_fixture.h"

namespace zizivi::testing {
namespace {

class SafeFileTest : public RecordingTest {
 protected:
  void WriteOld(const std::string& name) { std::ofstream(PathIn(name)) << "old"; }
};

TEST_F(SafeFileTest, CommitReplacesTheTargetWithTheUsualModeAndNoTemporaryLeft) {
  WriteOld("show.gif");
  const mode_t mask = umask(022);
  {
    SafeFile file(PathIn("show.gif"));
    file.Write("new content");
    EXPECT_EQ(ReadFile(PathIn("show.gif")), "old") << "replaced before it was complete";
    file.Commit();
  }
  umask(mask);
  EXPECT_EQ(ReadFile(PathIn("show.gif")), "new content");
  struct stat status {};
  ASSERT_EQ(stat(PathIn("show.gif").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"show.gif"});
}

TEST_F(SafeFileTest, AbandonedWriteLeavesTheTargetAsItWas) {
  WriteOld("show.gif");
  {
    SafeFile file(PathIn("show.gif"));
    file.Write("half a GIF");
  }
  EXPECT_EQ(ReadFile(PathIn("show.gif")), "old");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"show.gif"});
}

TEST_F(SafeFileTest, FailedWriteRemovesTheTemporaryAndNamesTheFile) {
  // A file size limit fails writes the way a full disk does.
  WriteOld("show.gif");
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    SafeFile file(PathIn("show.gif"));
    file.Write(std::string(4000, 'x'));
    file.Commit();
  } catch (const RecordingError& error) {
    message = error.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(message, "cannot write " + PathIn("show.gif") + ": write failed: File too large");
  EXPECT_EQ(ReadFile(PathIn("show.gif")), "old");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"show.gif"});
}

TEST(PrintablePath, ShowsControlBytesAsQuestionMarks) {
  EXPECT_EQ(PrintablePath("a\x1b]0;x\a.gif"), "a?]0;x?.gif");
  EXPECT_EQ(PrintablePath("K\xc3\xa4se.gif"), "K\xc3\xa4se.gif") << "UTF-8 names stay";
}

}  // namespace
}  // namespace zizivi::testing
