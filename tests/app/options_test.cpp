// The command line as a user types it: help, version, and every way of
// getting it wrong ends with one line of error, the usage, and exit code 2.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

namespace zizivi {
namespace {

using testing::CommandResult;
using testing::RunCommand;

// Runs the program once, in a temporary folder made for this call, so a relative name such as
// x.gif in a case never points into the source tree. The arguments are pasted into a shell command
// as they stand: a case can therefore redirect output, pass an empty word as '' or build control
// bytes with printf, and has to quote whatever the shell would otherwise take apart.
CommandResult RunZizivi(const std::string& arguments) {
  // Standard output is not a terminal here, so nothing can start a show.
  const testing::TempFolder folder("options");
  return RunCommand(std::string(ZIZIVI97_BINARY) + " " + arguments, folder.string());
}

std::string FirstLine(const std::string& text) {
  // Without a newline find gives npos, and substr then returns the whole text; empty text stays
  // empty.
  return text.substr(0, text.find('\n'));
}

// Each option is tried in its long and its short form, and both must give the same result. Of the
// help, the usage line and two option entries are pinned, so other entries can be added or
// reworded without touching this test.
TEST(Options, HelpAndVersionPrintToStandardOutputAndSucceed) {
  for (const char* help_option : {"--help", "-h"}) {
    const CommandResult help = RunZizivi(help_option);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(FirstLine(help.out), "usage: zizivi97 [OPTION]...");
    // The newline and two spaces before the name, and the space after it, make this match an entry
    // that begins its own line, not a mention of the option inside another entry's text.
    EXPECT_NE(help.out.find("\n  --record FILE "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\n  -V, --version "), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
  }
  for (const char* version_option : {"--version", "-V"}) {
    const CommandResult version = RunZizivi(version_option);
    EXPECT_EQ(version.exit_code, 0);
    // The whole output is compared, final newline included, so a new version number has to be
    // entered here too.
    EXPECT_EQ(version.out, "zizivi97 1.0.0\n");
  }
}

// What a GNU program does when its output cannot be written: one line on
// standard error and a failure's exit code, never a silent success.
TEST(Options, HelpAndVersionThatCannotBeWrittenFail) {
  // The redirection in arguments makes the write fail, and why is the system's text for the
  // resulting error. Writing to /dev/full fails with ENOSPC; >&- starts the program with
  // descriptor 1 closed, so its write fails with EBADF. Buffered output may not fail until it is
  // flushed, so a program that checks nothing after printing could still exit with 0 here.
  struct Case {
    const char* arguments;
    const char* why;
  };
  for (const Case& c :
       {Case{"--help >/dev/full", "No space left on device"},
        Case{"--version >/dev/full", "No space left on device"},
        Case{"-h >&-", "Bad file descriptor"}, Case{"-V >&-", "Bad file descriptor"}}) {
    // The four cases share the checks below; the trace tells which of them failed.
    SCOPED_TRACE(c.arguments);
    const CommandResult run = RunZizivi(c.arguments);
    // A failed write gives 1, which keeps it apart from the 2 of a mistyped command line.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, std::string("zizivi97: cannot write to standard output: ") + c.why + "\n");
  }
}

// Walks the help line by line and measures the bytes between newlines. The usage line, for
// example, starts at 0 and has its newline at 27, so its length is 27 and the next line starts at
// 28. The limit is 79 and not 80, which leaves the last column free. Bytes are counted, not
// columns, so a character outside ASCII counts more than once.
TEST(Options, HelpFitsAnEightyColumnTerminal) {
  const std::string help = RunZizivi("--help").out;
  std::size_t line_start = 0;
  while (line_start < help.size()) {
    const std::size_t line_end = help.find('\n', line_start);
    EXPECT_LE(line_end - line_start, 79u) << help.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
  }
}

// --colour is --color: the same recording, byte for byte but the header's
// time of recording.
TEST(Options, ColourIsColor) {
  // Both recordings go into this one folder and are read back after the runs, which is why the
  // test calls RunCommand itself: RunZizivi makes a folder of its own for each call.
  const testing::TempFolder folder("options");
  const std::string program = ZIZIVI97_BINARY;
  EXPECT_EQ(RunCommand(program + " --record color.cast --color 16", folder.string()).exit_code, 0);
  EXPECT_EQ(RunCommand(program + " --record colour.cast --colour 16", folder.string()).exit_code,
            0);
  // Gives a recording without its first line, the header, which holds the time of recording and so
  // may differ between two runs. The result begins with the newline that ends the header. If there
  // is no newline, find gives npos, and min turns that into the text's size: substr then returns
  // an empty string, where a position past the end would throw.
  const auto events = [&folder](const char* name) {
    const std::string text = testing::ReadFile((folder / name).string());
    return text.substr(std::min(text.size(), text.find('\n')));
  };
  // Two empty results would compare equal, so this first makes sure that there are events to
  // compare.
  EXPECT_GT(events("color.cast").size(), 1000u);
  // EXPECT_TRUE on the comparison keeps a failure short; EXPECT_EQ would print both recordings in
  // full.
  EXPECT_TRUE(events("color.cast") == events("colour.cast"));
}

// One mistyped command line and the complaint it must bring. The fields point at string literals,
// so copying a case is cheap and the pointers stay valid for the whole run.
struct UsageErrorCase {
  // Becomes the end of the test's name, as in .../fps_zero, through the lambda that closes the
  // table. GoogleTest wants these names unique and made of letters, digits and underscores, so an
  // option's dashes cannot appear in one.
  const char* name;
  // Shell text, as RunZizivi takes it. In the escape cases the shell's printf turns \033 and \007
  // into the real bytes 0x1B and 0x07 before the program sees them.
  const char* arguments;
  // Spelled as the program reports it, which can differ from what was typed: --fps=1e3 comes back
  // as --fps 1e3, --colour 88 as --color 88, and a control byte as a question mark. A long value
  // is cut after 40 characters, so the 44 digits of long_value_cut_short show as 40 and three
  // dots.
  const char* message;  // the first line, after "zizivi97: "
  // GoogleTest finds this function by argument-dependent lookup and uses it to show the parameter
  // of a failed test; without it the struct would be printed as raw bytes.
  friend void PrintTo(const UsageErrorCase& c, std::ostream* out) { *out << c.arguments; }
};

// Holds no state; it ties the one test body below to the table, where each row becomes a test of
// its own. A new usage error needs a new row and no new code.
class OptionsUsageError : public ::testing::TestWithParam<UsageErrorCase> {};

// The whole of standard error is compared, so a second complaint would fail the test. Where a
// command line breaks more than one rule, its row therefore also fixes which is reported: --loop
// --at 5 must complain of --at, and --record x.gif --root --window of --window with --root. Many
// number rows sit one past the limit, such as --scale 17 for 16 or --time-limit 86401 for 86400.
// With --key-at 20000 the show ends at 21138, 1138 ms after the key, so --at 21139 is the first
// time refused.
TEST_P(OptionsUsageError, IsOneLineOfErrorThenTheSameEndingAndExitCode2) {
  const CommandResult result = RunZizivi(GetParam().arguments);
  EXPECT_EQ(result.exit_code, 2);
  // The complaint must stay off standard output, where a script reading the program's output would
  // take it for a result.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, std::string("zizivi97: ") + GetParam().message +
                            "\n"
                            "usage: zizivi97 [OPTION]...\n"
                            "Try 'zizivi97 --help' for more information.\n");
  // What the user typed is echoed, but never as a control byte for the terminal.
  for (const char c : result.err) {
    // Newlines are allowed because the expected text has three lines. The cast matters where char
    // is signed: a byte of a UTF-8 character, 0xC3 for example, would be negative there and fail
    // the comparison with 0x20. 0x7F is DEL, the one ASCII control byte above that range, so it is
    // excluded by name. The message prints the byte as an int, so a failure does not itself send
    // the control byte to the terminal.
    EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F))
        << "control byte " << int{c} << " on standard error";
  }
}

// The show ends at 9168 ms when the key comes at its default time.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsUsageError,
    ::testing::Values(
        UsageErrorCase{"unknown_option", "--bogus", "unknown option --bogus"},
        UsageErrorCase{"unknown_short_option", "-x", "unknown option -x"},
        UsageErrorCase{"stray_argument", "stray", "unexpected argument stray"},
        UsageErrorCase{"fps_zero", "--fps 0", "--fps 0: must be a whole number from 1 to 1000"},
        UsageErrorCase{"fps_not_a_number", "--fps fast",
                       "--fps fast: must be a whole number from 1 to 1000"},
        UsageErrorCase{"fps_exponent", "--fps=1e3",
                       "--fps 1e3: must be a whole number from 1 to 1000"},
        UsageErrorCase{"fps_without_value", "--fps", "--fps needs a value"},
        UsageErrorCase{"flag_with_a_value", "--window=maybe", "--window takes no value"},
        UsageErrorCase{"scale_too_large", "--window --scale 17",
                       "--scale 17: must be a whole number from 1 to 16"},
        UsageErrorCase{"scale_without_window", "--scale 2", "--scale is for --window only"},
        UsageErrorCase{"scale_with_window_off", "--window=false --scale 3",
                       "--scale is for --window only"},
        UsageErrorCase{"window_and_record", "--window --record x.gif",
                       "--window and --record do not go together"},
        UsageErrorCase{"record_without_value", "--record", "--record needs a value"},
        UsageErrorCase{"record_empty_name", "--record '' --loop", "--record needs a file name"},
        UsageErrorCase{"key_at_without_record", "--key-at 5", "--key-at is for --record only"},
        UsageErrorCase{"at_without_record", "--at 5", "--at is for --record only"},
        // --loop plays the show again and again; of the recordings only a GIF loops.
        UsageErrorCase{"loop_of_a_still", "--record x.png --loop",
                       "--loop is for .gif recordings only"},
        UsageErrorCase{"loop_of_a_still_at", "--record x.png --at 5 --loop",
                       "--loop is for .gif recordings only"},
        UsageErrorCase{"loop_at_a_time", "--loop --at 5", "--at is for --record only"},
        UsageErrorCase{"loop_of_a_cast", "--record x.cast --loop",
                       "--loop is for .gif recordings only"},
        // --root is the screensaver's own way of showing it.
        UsageErrorCase{"root_in_a_window", "--root --window",
                       "--window and --root do not go together"},
        UsageErrorCase{"root_recorded", "--root --record x.gif",
                       "--root and --record do not go together"},
        UsageErrorCase{"root_window_and_record", "--record x.gif --root --window",
                       "--window and --root do not go together"},
        UsageErrorCase{"root_scaled", "--root --scale 2", "--scale is for --window only"},
        UsageErrorCase{"root_coloured", "--root --color 256",
                       "--color is for the terminal and .cast recordings only"},
        UsageErrorCase{"window_id_without_root", "--window-id 0x400001",
                       "--window-id is for --root only"},
        UsageErrorCase{"window_id_not_a_number", "--root --window-id next",
                       "--window-id next: must be an X window id, as 0x1a00007"},
        UsageErrorCase{"window_id_zero", "--root --window-id 0x0",
                       "--window-id 0x0: must be an X window id, as 0x1a00007"},
        UsageErrorCase{"window_id_too_large", "--root --window-id 0x20000000",
                       "--window-id 0x20000000: must be an X window id, as 0x1a00007"},
        // Octal to strtoul, decimal to a reader of XScreenSaver's ids: neither is guessed.
        UsageErrorCase{"window_id_leading_zero", "--root --window-id 017",
                       "--window-id 017: must be an X window id, as 0x1a00007"},
        UsageErrorCase{"key_at_past_its_cap", "--record x.cast --key-at 600001",
                       "--key-at 600001: must be whole milliseconds from 0 to 600000 (10 minutes)"},
        UsageErrorCase{"negative_at", "--record x.png --at -1",
                       "--at -1: must be whole milliseconds from 0 to 9168 (the end of the show)"},
        // 2^63 and 2^64 do not fit in 64 bits; they are shown as typed, not clamped.
        UsageErrorCase{"at_two_to_the_63", "--record x.png --at 9223372036854775808",
                       "--at 9223372036854775808: must be whole milliseconds from 0 to 9168 (the "
                       "end of the show)"},
        UsageErrorCase{"key_at_two_to_the_64", "--record x.gif --key-at 18446744073709551616",
                       "--key-at 18446744073709551616: must be whole milliseconds from 0 to "
                       "600000 (10 minutes)"},
        // The end of the show moves with the key.
        UsageErrorCase{"at_past_a_later_end", "--record x.png --key-at 20000 --at 21139",
                       "--at 21139: must be whole milliseconds from 0 to 21138 (the end of the "
                       "show)"},
        UsageErrorCase{"long_value_cut_short", "--fps 12345678901234567890123456789012345678901234",
                       "--fps 1234567890123456789012345678901234567890...: must be a whole number "
                       "from 1 to 1000"},
        UsageErrorCase{"escape_in_option", "\"--x$(printf '\\033]0;t\\007')\"",
                       "unknown option --x?]0;t?"},
        UsageErrorCase{"escape_in_value", "--fps \"$(printf '\\033[31m')\"",
                       "--fps ?[31m: must be a whole number from 1 to 1000"},
        UsageErrorCase{"color_unknown", "--color truecolor",
                       "--color truecolor: must be auto, 24bit, 256, 16, palette or report"},
        UsageErrorCase{"color_without_value", "--color", "--color needs a value"},
        UsageErrorCase{"color_in_a_window", "--window --color 16",
                       "--color is for the terminal and .cast recordings only"},
        UsageErrorCase{"color_for_a_gif", "--record x.gif --color 256",
                       "--color is for the terminal and .cast recordings only"},
        UsageErrorCase{"aspect_unknown", "--record x.gif --aspect 16:9",
                       "--aspect 16:9: must be 4:3"},
        UsageErrorCase{"aspect_for_a_cast", "--record x.cast --aspect 4:3",
                       "--aspect is for .gif, .png, .mp4 and .webm recordings only"},
        UsageErrorCase{"aspect_without_record", "--aspect 4:3", "--aspect is for --record only"},
        UsageErrorCase{"codec_unknown", "--record x.webm --codec h265",
                       "--codec h265: must be av1 or vp9"},
        UsageErrorCase{"codec_for_a_gif", "--record x.gif --codec av1",
                       "--codec is for .webm recordings only"},
        UsageErrorCase{"codec_without_record", "--codec av1", "--codec is for --record only"},
        UsageErrorCase{"crt_unknown_preset", "--window --crt=tv",
                       "--crt tv: no preset 'tv' (the presets are vga or flat)"},
        UsageErrorCase{"crt_unknown_effect", "--window --crt=vga,blur=3",
                       "--crt vga,blur=3: unknown effect 'blur' (the effects are mask, scanlines, "
                       "bloom, afterglow, curvature, corners)"},
        UsageErrorCase{"crt_value_too_large", "--record x.png --crt=curvature=21",
                       "--crt curvature=21: curvature must be a whole number from 0 to 20"},
        UsageErrorCase{"crt_value_not_a_number", "--record x.png --crt=flat,bloom=-1",
                       "--crt flat,bloom=-1: bloom must be a whole number from 0 to 100"},
        UsageErrorCase{"crt_for_a_cast", "--record x.cast --crt",
                       "--crt is for --window and .gif, .png, .mp4 and .webm recordings only"},
        UsageErrorCase{"crt_in_the_terminal", "--crt",
                       "--crt is for --window and .gif, .png, .mp4 and .webm recordings only"},
        UsageErrorCase{"crt_with_aspect", "--record x.gif --crt --aspect 4:3",
                       "--aspect and --crt do not go together"},
        // The docs spell it colour: so may the user.
        UsageErrorCase{"colour_unknown", "--colour 88",
                       "--color 88: must be auto, 24bit, 256, 16, palette or report"},
        UsageErrorCase{"colour_in_a_window", "--window --colour 16",
                       "--color is for the terminal and .cast recordings only"},
        // Help and version take nothing with them.
        UsageErrorCase{"help_with_a_stray_argument", "--help extra", "unexpected argument extra"},
        UsageErrorCase{"help_with_an_unknown_option", "-h --bogus", "unknown option --bogus"},
        UsageErrorCase{"version_with_a_stray_argument", "--version x", "unexpected argument x"},
        UsageErrorCase{"top_left_in_a_window", "--window --top-left",
                       "--top-left is for the terminal only"},
        UsageErrorCase{"top_left_for_a_recording", "--record x.cast --top-left",
                       "--top-left is for the terminal only"},
        UsageErrorCase{"time_limit_zero", "--loop --time-limit 0",
                       "--time-limit 0: must be a whole number from 1 to 86400"},
        UsageErrorCase{"time_limit_over_a_day", "--time-limit 86401",
                       "--time-limit 86401: must be a whole number from 1 to 86400"},
        UsageErrorCase{"time_limit_in_a_window", "--window --loop --time-limit 60",
                       "--time-limit is for the terminal only"},
        UsageErrorCase{"time_limit_as_a_screensaver", "--root --time-limit 60",
                       "--time-limit is for the terminal only"},
        UsageErrorCase{"time_limit_for_a_recording", "--record x.cast --time-limit 60",
                       "--time-limit is for the terminal only"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zizivi
