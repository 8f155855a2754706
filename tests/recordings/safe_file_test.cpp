// Safe output on a real file system: the target appears only complete, with
// the usual mode, and an abandoned or failed write leaves everything as it was.

#include "recordings/safe_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// As editors that save atomically do: the new recording has the rights the
// old one had, not the usual ones, and never wider ones while it is written.
TEST_F(SafeFileTest, ReplacingKeepsTheOldFilesMode) {
  for (const mode_t mode : {0600u, 0640u, 0664u, 0755u}) {
    WriteOld("show.gif");
    ASSERT_EQ(chmod(PathIn("show.gif").c_str(), mode), 0);
    {
      SafeFile file(PathIn("show.gif"));
      EXPECT_EQ(ModeOf(file.temporary_path()), mode) << "while written";
      file.Write("new");
      file.Commit();
    }
    EXPECT_EQ(ReadFile(PathIn("show.gif")), "new");
    EXPECT_EQ(ModeOf(PathIn("show.gif")), mode) << std::oct << mode;
  }
}

TEST_F(SafeFileTest, ReplacingKeepsTheOldFilesOwnerWherePermitted) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  WriteOld("show.gif");
  ASSERT_EQ(chown(PathIn("show.gif").c_str(), 4321, 8765), 0);
  ASSERT_EQ(chmod(PathIn("show.gif").c_str(), 0600), 0);
  {
    SafeFile file(PathIn("show.gif"));
    file.Write("new");
    file.Commit();
  }
  struct stat status {};
  ASSERT_EQ(stat(PathIn("show.gif").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 8765u);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// Nobody may write it, root included: it is not replaced behind its back.
TEST_F(SafeFileTest, ReadOnlyTargetIsRefusedAndLeftAsItWas) {
  WriteOld("show.gif");
  ASSERT_EQ(chmod(PathIn("show.gif").c_str(), 0444), 0);
  std::string message;
  try {
    SafeFile file(PathIn("show.gif"));
  } catch (const RecordingError& error) {
    message = error.what();
  }
  EXPECT_EQ(message, "cannot write " + PathIn("show.gif") +
                         ": the file is read-only (make it writable or remove it first)");
  EXPECT_EQ(ReadFile(PathIn("show.gif")), "old");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"show.gif"});
}

// Any name the file system takes for the target, up to its 255 bytes.
TEST_F(SafeFileTest, LongestNamesAreRecordedTooAndTheirTemporaryStaysBeside) {
  for (const std::size_t length : {200u, 243u, 250u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".gif";
    {
      SafeFile file(PathIn(name));
      EXPECT_EQ(file.temporary_path().rfind(folder_ + "/.", 0), 0u) << file.temporary_path();
      file.Write("gif");
      file.Commit();
    }
    EXPECT_EQ(ReadFile(PathIn(name)), "gif") << length;
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{name}) << length;
    std::remove(PathIn(name).c_str());
  }
}

// A pid that was a process a moment ago and is none now.
pid_t PidOfAnEndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A recording killed outright (SIGKILL, a power cut) leaves its temporary
// file; the next recording into the folder removes it, and only it.
TEST_F(SafeFileTest, StaleTemporaryOfAnEndedRecordingIsRemovedByTheNext) {
  const std::string dead = std::to_string(PidOfAnEndedProcess());
  const std::string alive = std::to_string(getppid());
  const std::vector<std::string> kept = {
      "." + std::string(240, 'x') + "." + alive + "-0.tmp",  // its recording still runs
      ".notes.tmp",                                          // not of our naming
      "other." + dead + "-0.tmp",                            // not hidden: not ours
      "show.gif",
  };
  for (const std::string& name : kept) WriteOld(name);
  WriteOld(".show.gif." + dead + "-0.tmp");
  WriteOld(".other.cast." + dead + "-12.tmp");
  {
    SafeFile file(PathIn("show.gif"));
    file.Write("new");
    file.Commit();
  }
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(), expected);
}

// A process in another pid namespace looks gone but still writes: its lock
// on the file says it is not stale.
TEST_F(SafeFileTest, TemporaryStillLockedIsNotRemoved) {
  const std::string name = ".show.gif." + std::to_string(PidOfAnEndedProcess()) + "-0.tmp";
  WriteOld(name);
  const int held = open(PathIn(name).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  {
    SafeFile file(PathIn("new.gif"));
    file.Commit();
  }
  close(held);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{name, "new.gif"}));
}

std::string RefusalOf(const std::string& path) {
  try {
    SafeFile file(path, Streaming::kText);
  } catch (const RecordingError& error) {
    return error.what();
  }
  return "not refused";
}

// Neither takes a recording as a file or a stream does: refused before
// anything is written, and left as it was.
TEST_F(SafeFileTest, SocketAndBlockDeviceAreRefused) {
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = PathIn("show.cast");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(RefusalOf(socket_path),
            "cannot write " + socket_path +
                ": it is a socket (record to a file, a named pipe or a terminal)");
  close(listening);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"show.cast"});

  const std::string block_device = "/dev/loop0";
  struct stat status {};
  if (stat(block_device.c_str(), &status) != 0 || !S_ISBLK(status.st_mode)) {
    GTEST_SKIP() << "no " << block_device << " to try";
  }
  EXPECT_EQ(RefusalOf(block_device),
            "cannot write /dev/loop0: it is a block device (record to a file, a named pipe or a "
            "terminal)");
}

TEST(PrintablePath, ShowsControlBytesAsQuestionMarks) {
  EXPECT_EQ(PrintablePath("a\x1b]0;x\a.gif"), "a?]0;x?.gif");
  EXPECT_EQ(PrintablePath("K\xc3\xa4se.gif"), "K\xc3\xa4se.gif") << "UTF-8 names stay";
}

// Terminals that act on 8-bit controls take CSI (9B hex) as ESC [, as a raw
// byte or encoded as U+009B.
TEST(PrintablePath, ShowsEightBitControlsAndBrokenUtf8AsQuestionMarks) {
  EXPECT_EQ(PrintablePath("a\xc2\x9b"
                          "31mb.gif"),
            "a?31mb.gif");
  EXPECT_EQ(PrintablePath("a\x9b"
                          "31mb.gif"),
            "a?31mb.gif");
  EXPECT_EQ(PrintablePath("a\xe2\x96.gif"), "a??.gif") << "a cut-off sequence, byte by byte";
  EXPECT_EQ(PrintablePath("\xc2\xa0\xe2\x96\x88.gif"), "\xc2\xa0\xe2\x96\x88.gif");
}

}  // namespace
}  // namespace zizivi::testing
