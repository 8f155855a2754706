// The recorder as users meet it: the built zizivi97 with --record, its
// messages and exit codes, and a folder left as it was whenever it fails.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/recordings/recording_fixture.h"
#include "tests/support/command.h"

namespace zizivi::testing {
namespace {

const std::string kProgram = ShellQuoted(ZIZIVI97_BINARY);

int LineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class RecordCommand : public RecordingTest {};

TEST_F(RecordCommand, SaysWhatItWroteAndHowLarge) {
  const CommandResult run = RunCommand(kProgram + " --record show.gif", folder_);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  int frames = 0, size = 0;
  char unit[8] = "";
  EXPECT_EQ(std::sscanf(run.out.c_str(), "wrote show.gif: %d frames, %d %7s", &frames, &size, unit),
            3)
      << run.out;
  EXPECT_GT(frames, 2);
  EXPECT_GT(size, 0);
  EXPECT_TRUE(std::string(unit) == "KiB" || std::string(unit) == "bytes") << run.out;
  EXPECT_EQ(LineCount(run.out), 1) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"show.gif"});
}

TEST_F(RecordCommand, NamesTheTimeAStillWasAskedForAndWhenItsFrameWasDrawn) {
  // The title picture, drawn at once, is still the frame shown 2 s later.
  const CommandResult at = RunCommand(kProgram + " --record still.png --at 2000", folder_);
  EXPECT_EQ(at.exit_code, 0) << at.err;
  EXPECT_EQ(
      at.out.rfind("wrote still.png: 720 x 400, the frame shown at 2000 ms (drawn at 0 ms), ", 0),
      0u)
      << at.out;
  const CommandResult last = RunCommand(kProgram + " --record still.png --key-at 0", folder_);
  EXPECT_EQ(last.out.rfind("wrote still.png: 720 x 400, the final screen (drawn at ", 0), 0u)
      << last.out;
}

// "-" is standard output, for a pipe: a cast (JSON text, every control byte
// escaped, so a terminal may show it too), the same events as in a file, and
// nothing else on it, no file left behind.
TEST_F(RecordCommand, WritesACastToStandardOutputWhenTheFileIsADash) {
  const CommandResult piped = RunCommand(kProgram + " --record - >piped.cast", folder_);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"piped.cast"});
  ASSERT_EQ(RunCommand(kProgram + " --record file.cast", folder_).exit_code, 0);
  // The header's timestamp is the time of recording; the events are the same.
  const auto events = [&](const std::string& name) {
    const std::string cast = ReadFile(folder_ + "/" + name);
    return cast.substr(cast.find('\n'));
  };
  EXPECT_EQ(events("piped.cast"), events("file.cast"));
  EXPECT_EQ(ReadFile(folder_ + "/piped.cast").rfind("{\"version\": 2, ", 0), 0u);
}

TEST_F(RecordCommand, EndsWhenStandardOutputIsClosedOrItsReaderGoes) {
  const CommandResult closed = RunCommand(kProgram + " --record - >&-", folder_);
  EXPECT_EQ(closed.exit_code, 1);
  EXPECT_EQ(closed.err,
            "zizivi97: cannot write standard output: it is closed: Bad file descriptor\n");
  // A reader that stops early: the next write ends the program, as it does
  // any filter in a pipe, with no hang and no file.
  const CommandResult cut = RunCommand(
      "(" + kProgram + " --record - --key-at 60000; echo $? >status) | head -c 100 >/dev/null",
      folder_);
  EXPECT_EQ(cut.exit_code, 0);
  EXPECT_EQ(ReadFile(folder_ + "/status"), "141\n");  // 128 + SIGPIPE
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"status"});
}

// A link is followed to the file it names, through a chain of links and
// into another folder; that file is replaced (or, as a dangling link
// names it, created) and every link stays as it was.
TEST_F(RecordCommand, WritesTheFileALinkNamesAndKeepsTheLink) {
  const CommandResult setup = RunCommand(
      "mkdir shows && echo old >shows/real.gif && chmod 640 shows/real.gif && "
      "ln -s shows/real.gif first.gif && ln -s first.gif show.gif && "
      "ln -s ../shows/new.png shows/dangling.png",
      folder_);
  ASSERT_EQ(setup.exit_code, 0) << setup.err;
  const CommandResult chained = RunCommand(kProgram + " --record show.gif", folder_);
  EXPECT_EQ(chained.exit_code, 0) << chained.err;
  EXPECT_EQ(chained.out.rfind("wrote show.gif: ", 0), 0u) << chained.out;
  const CommandResult dangling = RunCommand(kProgram + " --record shows/dangling.png", folder_);
  EXPECT_EQ(dangling.exit_code, 0) << dangling.err;

  namespace fs = std::filesystem;
  EXPECT_EQ(fs::read_symlink(PathIn("show.gif")), "first.gif");
  EXPECT_EQ(fs::read_symlink(PathIn("first.gif")), "shows/real.gif");
  EXPECT_EQ(fs::read_symlink(PathIn("shows/dangling.png")), "../shows/new.png");
  EXPECT_EQ(ReadFile(PathIn("shows/real.gif")).rfind("GIF89a", 0), 0u);
  EXPECT_EQ(fs::status(PathIn("shows/real.gif")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(ReadFile(PathIn("shows/new.png")).rfind("\x89PNG", 0), 0u);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"first.gif", "show.gif", "shows"}));
  std::vector<std::string> in_shows;
  for (const auto& entry : fs::directory_iterator(PathIn("shows"))) {
    in_shows.push_back(entry.path().filename().string());
  }
  std::sort(in_shows.begin(), in_shows.end());
  EXPECT_EQ(in_shows, (std::vector<std::string>{"dangling.png", "new.png", "real.gif"}));
}

// A named pipe and a device are written straight into, as standard output
// is: a reader that has the pipe open gets the whole recording, then its
// end, and the pipe stays a pipe.
TEST_F(RecordCommand, WritesStraightIntoANamedPipeOrADevice) {
  const CommandResult piped =
      RunCommand("mkfifo show.cast && { timeout 60 cat show.cast >got.cast & } && " + kProgram +
                     " --record show.cast && wait",
                 folder_);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out.rfind("wrote show.cast: ", 0), 0u) << piped.out;
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(std::filesystem::status(PathIn("show.cast")).type(), std::filesystem::file_type::fifo);
  ASSERT_EQ(RunCommand(kProgram + " --record file.cast", folder_).exit_code, 0);
  const auto events = [&](const std::string& name) {
    const std::string cast = ReadFile(PathIn(name));
    return cast.substr(std::min(cast.size(), cast.find('\n')));
  };
  EXPECT_GT(events("got.cast").size(), 1000u);
  EXPECT_EQ(events("got.cast"), events("file.cast"));
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"file.cast", "got.cast", "show.cast"}));

  // Standard output by another name holds the recording and nothing else.
  const CommandResult stdout_link = RunCommand(
      "ln -s /dev/stdout out.cast && " + kProgram + " --record out.cast | cat >stdout.cast",
      folder_);
  EXPECT_EQ(stdout_link.exit_code, 0) << stdout_link.err;
  EXPECT_EQ(events("stdout.cast"), events("file.cast"));

  // A GIF goes to a device that is not a terminal.
  const CommandResult device =
      RunCommand("ln -s /dev/null null.gif && " + kProgram + " --record null.gif", folder_);
  EXPECT_EQ(device.exit_code, 0) << device.err;
  EXPECT_EQ(device.out.rfind("wrote null.gif: ", 0), 0u) << device.out;
  EXPECT_EQ(std::filesystem::read_symlink(PathIn("null.gif")), "/dev/null");
}

// The video encoder is a module loaded only to record a video: the program
// alone loads none of FFmpeg's libraries, and a copy without its module
// refuses a video in one line naming the package that brings it, and leaves
// nothing behind.
TEST_F(RecordCommand, LoadsTheVideoEncoderOnlyForAVideo) {
  // The dynamic loader names every library it loads.
  const CommandResult alone = RunCommand("LD_DEBUG=files " + kProgram + " --version", folder_);
  EXPECT_EQ(alone.exit_code, 0);
  EXPECT_EQ((alone.out + alone.err).find("libavcodec"), std::string::npos)
      << "FFmpeg loaded without a video";

  const std::string copy = folder_ + "/zizivi97";
  std::filesystem::copy_file(ZIZIVI97_BINARY, copy);
  const CommandResult video = RunCommand(ShellQuoted(copy) + " --record show.mp4", folder_);
  std::filesystem::remove(copy);
  EXPECT_EQ(video.exit_code, 1);
  EXPECT_EQ(video.err,
            "zizivi97: cannot record show.mp4: cannot load the video encoder: the zizivi97-video "
            "package is not installed\n");
  EXPECT_EQ(LineCount(video.err), 1) << video.err;
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
}

// A cast holds what a terminal of the --color kind would be sent.
TEST_F(RecordCommand, CastHoldsTheColoursAskedFor) {
  struct Case {
    const char* options;
    const char* sent;
    const char* never_sent;
  };
  for (const Case& c : {Case{"", "\\u001b[38;2;", "\\u001b[38;5;"},
                        Case{" --color 256", "\\u001b[38;5;", "\\u001b[38;2;"},
                        Case{" --color 16", "\\u001b[93", "\\u001b[38;"}}) {
    const CommandResult run = RunCommand(kProgram + " --record show.cast" + c.options, folder_);
    ASSERT_EQ(run.exit_code, 0) << c.options << ": " << run.err;
    const std::string cast = ReadFile(PathIn("show.cast"));
    EXPECT_NE(cast.find(c.sent), std::string::npos) << c.options;
    EXPECT_EQ(cast.find(c.never_sent), std::string::npos) << c.options;
  }
}

struct UsageCase {
  const char* name;
  const char* arguments;
  const char* message_part;
  friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.arguments; }
};

class RecordUsageError : public RecordingTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(RecordUsageError, ExitsWithTwoSaysWhyAndWritesNothing) {
  const CommandResult run = RunCommand(kProgram + " " + GetParam().arguments, folder_);
  EXPECT_EQ(run.exit_code, 2);
  const std::string first_line = run.err.substr(0, run.err.find('\n'));
  EXPECT_EQ(first_line.rfind("zizivi97: ", 0), 0u) << run.err;
  EXPECT_NE(first_line.find(GetParam().message_part), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordUsageError,
    ::testing::Values(
        UsageCase{"UnknownExtension", "--record show.avi", "show.avi: unknown format"},
        UsageCase{"NoExtension", "--record show", "show: unknown format"},
        UsageCase{"LoopOnAStill", "--record still.png --loop", "--loop is for .gif"},
        UsageCase{"AspectOfAPipedCast", "--record - --aspect 4:3", "--aspect is for .gif"},
        UsageCase{"AtOnAnAnimation", "--record show.gif --at 100", "--at is for .png"},
        UsageCase{"AtPastTheEnd", "--record still.png --at 3600000", "(the end of the show)"},
        UsageCase{"KeyAtTooLate", "--record show.cast --key-at 3600000", "--key-at 3600000"},
        UsageCase{"KeyAtNotANumber", "--record show.cast --key-at soon", "--key-at"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  const char* shell_setup;  // run in the folder before the program
  const char* limit;        // shell commands just before the program
  const char* target;
  const char* reason;
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.target; }
};

class RecordFailure : public RecordingTest, public ::testing::WithParamInterface<FailureCase> {};

// The folder's entries, the content of each plain file in it and where
// each link points.
std::vector<std::string> Snapshot(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::filesystem::file_status status = entry.symlink_status();
    std::string content = "<other>";
    if (std::filesystem::is_symlink(status)) {
      content = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (std::filesystem::is_regular_file(status)) {
      content = ReadFile(entry.path().string());
    } else if (std::filesystem::is_directory(status)) {
      content = "<folder>";
    }
    entries.push_back(entry.path().string() + "=" + content);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST_P(RecordFailure, ExitsWithOneNamesTheFileAndLeavesTheFolderAsItWas) {
  RunCommand(GetParam().shell_setup, folder_);
  const std::vector<std::string> before = Snapshot(folder_);
  const std::string target = GetParam().target;
  const CommandResult run =
      RunCommand(GetParam().limit + kProgram + " --record " + ShellQuoted(target), folder_);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(LineCount(run.err), 1) << run.err;
  EXPECT_EQ(run.err.rfind("zizivi97: cannot write " + target + ": ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
  EXPECT_EQ(Snapshot(folder_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordFailure,
    ::testing::Values(
        FailureCase{"MissingFolder", "true", "", "nowhere/show.gif", "No such file or directory"},
        FailureCase{"FolderIsAFile", "echo x >plain", "", "plain/show.gif", "Not a directory"},
        // Not even root may create files in /sys.
        FailureCase{"UnwritableFolder", "true", "", "/sys/zizivi97-show.gif", "Permission denied"},
        // A file size limit of 1 KiB fails the writes as a full disk would.
        FailureCase{"DiskFull", "echo old >show.cast", "ulimit -f 2; ", "show.cast",
                    "File too large"},
        FailureCase{"TargetIsAFolder", "mkdir show.gif", "", "show.gif", "Is a directory"},
        // Links are followed to the file they name, and the link stays.
        FailureCase{"LinkIntoAnUnwritableFolder", "ln -s /sys/zizivi97-show.gif show.gif", "",
                    "show.gif", "cannot create a file in /sys: Permission denied"},
        FailureCase{"LinksInACircle", "ln -s other.gif show.gif; ln -s show.gif other.gif", "",
                    "show.gif", "Too many levels of symbolic links"},
        FailureCase{"LinkToAReadOnlyFile",
                    "echo old >real.gif; chmod 444 real.gif; "
                    "ln -s real.gif show.gif",
                    "", "show.gif", "the file is read-only"},
        // Refused before the pipe is opened: no reader needed, none waits.
        FailureCase{"VideoIntoANamedPipe", "mkfifo show.mp4", "", "show.mp4",
                    "a named pipe cannot take this format, which is written with seeks"},
        // Opening the multiplexer makes a new terminal of its own.
        FailureCase{"BinaryOntoATerminal", "ln -s /dev/ptmx show.gif", "", "show.gif",
                    "a terminal may be sent only text"},
        FailureCase{"FullDevice", "ln -s /dev/full show.cast", "", "show.cast",
                    "write failed: No space left on device"},
        // A video is written as it is encoded: a failure in the middle is the file's own.
        FailureCase{"VideoInAMissingFolder", "true", "", "nowhere/show.mp4",
                    "No such file or directory"},
        FailureCase{"VideoPastAFileSizeLimit", "echo old >show.webm", "ulimit -f 2; ", "show.webm",
                    "File too large"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zizivi::testing
