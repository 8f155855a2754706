// Which colours the terminal is sent, by what its environment, its terminfo
// entry in this machine's database and --color say. Entries of our own are
// compiled by the system's own tic.

#include "terminal/colour_detection.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "terminal/colour_from_answers.h"
#include "tests/support/temp_folder.h"
namespace zizivi {
namespace {

// Checks the choice of colour mode in two stages, then the terminfo lookup beneath them. An
// environment, the capabilities read for its TERM and the user's choice give a mode or a refusal;
// the terminal's own answers may then raise that mode. The first table reads the machine's real
// database, while later tests point TERMINFO at a temporary folder. That variable belongs to the
// whole process, so it is unset straight after the lookup or set in a forked child.
constexpr const char* kRefused = "refused";

struct CapabilityCase {
  const char* term;
  const char* colorterm;  // null: unset, as for the rest
  const char* tmux;
  const char* sty;
  ColourChoice choice;
  const char* expected;  // the mode's name, or kRefused
  // Last and defaulted, so that rows can leave it out. The one row that gives it turns the 24bit
  // of xterm-256color with truecolor into 256.
  const char* term_program = nullptr;
};
// googletest finds this through the argument's namespace, so it must stay beside the type. The row
// for GNU screen prints as "screen truecolor screen"; neither the choice nor the expected mode is
// printed.
void PrintTo(const CapabilityCase& c, std::ostream* out) {
  *out << c.term << " " << (c.colorterm ? c.colorterm : "-") << (c.tmux ? " tmux" : "")
       << (c.sty ? " screen" : "");
}

// A refusal wins over the mode, which is not looked at then. Names rather than enumerators are
// compared, so a failed row reads as "8" against "256".
std::string Named(const ColourDecision& decision) {
  if (!decision.refusal.empty()) return kRefused;
  return std::string(ToString(decision.mode));
}

class TerminalColours : public ::testing::TestWithParam<CapabilityCase> {};

TEST_P(TerminalColours, FromTheRealTerminfoDatabase) {
  const CapabilityCase& c = GetParam();
  // The program's name goes third here but stands last in the case. Each of the five values is a
  // const char*, so a wrong order would still compile and test the wrong variables.
  const TerminalEnvironment environment{c.term, c.colorterm, c.term_program, c.tmux, c.sty};
  const ColourDecision decision =
      ChooseColourMode(environment, ReadTerminalCapabilities(c.term), c.choice);
  EXPECT_EQ(Named(decision), c.expected) << decision.refusal;
  if (!decision.refusal.empty()) {
    // A refusal has to fit on one line and to name the terminal it is about.
    EXPECT_EQ(decision.refusal.find('\n'), std::string::npos);
    EXPECT_NE(decision.refusal.find(c.term), std::string::npos) << decision.refusal;
  }
}

constexpr auto kAuto = ColourChoice::kAuto;
// Stands for TMUX or STY being present; the rows vary whether they are set, not what they hold.
constexpr const char* kSet = "set";

// Rows count on the machine having the entries they name. Were xterm-mono missing, its row would
// come out as 24bit instead of refused, as no-such-terminal with truecolor does.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalColours,
    ::testing::Values(
        CapabilityCase{"xterm-256color", nullptr, nullptr, nullptr, kAuto, "256"},
        CapabilityCase{"xterm-256color", "truecolor", nullptr, nullptr, kAuto, "24bit"},
        CapabilityCase{"xterm-256color", "24bit", nullptr, nullptr, kAuto, "24bit"},
        CapabilityCase{"xterm-256color", "yes", nullptr, nullptr, kAuto, "256"},
        CapabilityCase{"xterm-256color", "truecolor", nullptr, nullptr, kAuto, "256",
                       "Apple_Terminal"},
        CapabilityCase{"xterm-direct", nullptr, nullptr, nullptr, kAuto, "24bit"},
        CapabilityCase{"xterm-16color", nullptr, nullptr, nullptr, kAuto, "16"},
        CapabilityCase{"xterm", nullptr, nullptr, nullptr, kAuto, "8"},
        // GNU screen, started from a 24-bit terminal: COLORTERM came along.
        CapabilityCase{"screen", "truecolor", nullptr, kSet, kAuto, "8"},
        CapabilityCase{"screen-256color", "truecolor", nullptr, nullptr, kAuto, "256"},
        CapabilityCase{"xterm-256color", "truecolor", nullptr, kSet, kAuto, "256"},
        // tmux says screen* too, but converts 24-bit colour for its terminal.
        CapabilityCase{"screen-256color", "truecolor", kSet, nullptr, kAuto, "24bit"},
        // tmux and GNU screen, one inside the other: whichever is outside,
        // 24-bit colour does not get through screen.
        CapabilityCase{"tmux-256color", "truecolor", kSet, kSet, kAuto, "256"},
        CapabilityCase{"tmux-256color", nullptr, kSet, nullptr, kAuto, "256"},
        CapabilityCase{"linux", nullptr, nullptr, nullptr, kAuto, "linux-palette"},
        CapabilityCase{"linux", "truecolor", nullptr, nullptr, kAuto, "linux-palette"},
        CapabilityCase{"vt100", nullptr, nullptr, nullptr, kAuto, kRefused},
        CapabilityCase{"xterm-mono", "truecolor", nullptr, nullptr, kAuto, kRefused},
        CapabilityCase{"dumb", nullptr, nullptr, nullptr, kAuto, kRefused},
        // A terminal this machine has no entry for keeps to what it says.
        CapabilityCase{"no-such-terminal", "truecolor", nullptr, nullptr, kAuto, "24bit"},
        CapabilityCase{"no-such-terminal", nullptr, nullptr, nullptr, kAuto, "256"},
        // --color is taken as it stands, but cannot give cursor addressing.
        CapabilityCase{"screen", "truecolor", nullptr, kSet, ColourChoice::kIndexed256, "256"},
        CapabilityCase{"xterm-256color", nullptr, nullptr, nullptr, ColourChoice::kTrueColour,
                       "24bit"},
        CapabilityCase{"xterm-direct", nullptr, nullptr, nullptr, ColourChoice::kIndexed16, "16"},
        CapabilityCase{"linux", nullptr, nullptr, nullptr, ColourChoice::kIndexed16,
                       "linux-palette"},
        CapabilityCase{"linux", nullptr, nullptr, nullptr, ColourChoice::kIndexed256, "256"},
        CapabilityCase{"vt100", nullptr, nullptr, nullptr, ColourChoice::kIndexed16, "16"},
        CapabilityCase{"dumb", nullptr, nullptr, nullptr, ColourChoice::kTrueColour, kRefused}));

TEST(ColourChoiceNames, AreThoseOfTheHelp) {
  EXPECT_EQ(ParseColourChoice("auto"), ColourChoice::kAuto);
  EXPECT_EQ(ParseColourChoice("report"), ColourChoice::kReport);
  EXPECT_EQ(ParseColourChoice("24bit"), ColourChoice::kTrueColour);
  EXPECT_EQ(ParseColourChoice("256"), ColourChoice::kIndexed256);
  EXPECT_EQ(ParseColourChoice("16"), ColourChoice::kIndexed16);
  // The match is exact: case, a trailing space or a trailing control byte spoils it. "8" is the
  // name of a mode but cannot be chosen, and "truecolor" is COLORTERM's word, not one of the
  // option's.
  for (const char* bad : {"", "8", "truecolor", "AUTO", "256 ", "16\x1b"}) {
    EXPECT_FALSE(ParseColourChoice(bad)) << bad;
  }
}

// The terminal's own answers (as the terminals here gave them, the bytes
// between introducer and end) and what they choose over the entry's mode.
struct AnswersCase {
  // Also becomes the test's name, so it must be unique and made of letters and digits.
  const char* name;
  TerminalAnswers answers;
  // The mode chosen before any answer came; it stands when the answers prove nothing more.
  ColourMode entry_mode;
  ColourMode expected;
};
void PrintTo(const AnswersCase& c, std::ostream* out) {
  *out << c.name;
}

class ColoursFromAnswers : public ::testing::TestWithParam<AnswersCase> {};

TEST_P(ColoursFromAnswers, AreBelievedWhereTheyProveMore) {
  const ColourVerdict verdict = ChooseFromAnswers(GetParam().answers, GetParam().entry_mode);
  EXPECT_EQ(ToString(verdict.mode), ToString(GetParam().expected)) << verdict.why;
  // A reason is due even when the entry's mode is kept, as in the row Silent.
  EXPECT_FALSE(verdict.why.empty());
}

// Builds the answers of a terminal that was asked and finished replying; an empty string is a
// question that got nothing. The device attributes are not filled in, so a test that needs them
// sets them itself.
TerminalAnswers Answered(std::string status, std::string version, std::string secondary,
                         std::string termcap = "") {
  TerminalAnswers answers;
  answers.asked = answers.fenced = true;
  answers.status_string = std::move(status);
  answers.version = std::move(version);
  answers.secondary_attributes = std::move(secondary);
  answers.termcap = std::move(termcap);
  return answers;
}

constexpr auto k8 = ColourMode::kNearest8;
constexpr auto k16 = ColourMode::kNearest16;
constexpr auto k256 = ColourMode::kIndexed256;
constexpr auto k24 = ColourMode::kTrueColour;

// No row expects less than its entry's mode. The status string counts when it gives back the very
// colour 10, 20, 30, with colons or semicolons: 10:20:31 leaves 8 colours at 8, and so does the
// right colour behind a leading 0 instead of 1. A version can be enough alone: XTerm(379) gives
// 24bit, XTerm(330) does not.
INSTANTIATE_TEST_SUITE_P(
    Table, ColoursFromAnswers,
    ::testing::Values(
        AnswersCase{"Xterm", Answered("1$r0;38:2::10:20:30m", ">|XTerm(379)", ">41;379;0c"), k8,
                    k24},
        AnswersCase{"XtermSaying256",
                    Answered("1$r0;38:2::10:20:30m", ">|XTerm(379)", ">41;379;0c"), k256, k24},
        AnswersCase{"XtermByVersionAlone", Answered("", ">|XTerm(379)", ""), k8, k24},
        AnswersCase{"XtermTooOld", Answered("", ">|XTerm(330)", ""), k8, k8},
        AnswersCase{"KittyKeepsTheColourItsOwnWay",
                    Answered("1$r38:2:10:20:30m", ">|kitty(0.26.5)", ">1;4000;26c",
                             "1+r436f=323536 0+r524742"),
                    k8, k24},
        AnswersCase{"SemicolonForm", Answered("1$r0;38;2;10;20;30m", "", ""), k8, k24},
        AnswersCase{"AnotherColourKept", Answered("1$r0;38:2::10:20:31m", "", ""), k8, k8},
        AnswersCase{"StatusStringRefused", Answered("0$r0;38:2::10:20:30m", "", ""), k8, k8},
        AnswersCase{"Vte", Answered("0$r", "", ">65;7006;1c"), k256, k24},
        AnswersCase{"Mlterm", Answered("1$r0m", "", ">24;279;0c", "1+r436f=323536 0+r"), k8, k256},
        AnswersCase{"MltermSaying16", Answered("1$r0m", "", ">24;279;0c", "1+r436f=323536"), k16,
                    k256},
        AnswersCase{"TermcapWithRgb", Answered("", "", "", "1+r524742=38"), k8, k24},
        AnswersCase{"TermcapOf88Colours", Answered("", "", "", "1+r436f=3838"), k8, k8},
        AnswersCase{"TermcapNotValid", Answered("", "", "", "0+r436f=323536"), k8, k8},
        // Answers that name nothing: what the entry says.
        AnswersCase{"Pterm", Answered("", "", ">0;136;0c"), k8, k8},
        AnswersCase{"Tmux", Answered("", ">|tmux 3.3a", ">84;0;0c"), k256, k256},
        AnswersCase{"GnuScreen", Answered("", "", ">83;40900;0c"), k256, k256},
        AnswersCase{"RxvtUnicode", Answered("", "", ">85;95;0c"), k256, k256},
        AnswersCase{"St", Answered("", "", ""), k256, k256},
        AnswersCase{"Silent", TerminalAnswers{}, k8, k8}),
    [](const ::testing::TestParamInfo<AnswersCase>& info) { return info.param.name; });

// Asked only where the choice is the program's to make and could be more,
// and never on the Linux console.
TEST(ColoursFromAnswers, AreAskedForOnlyWhereTheyCouldSayMore) {
  const TerminalCapabilities xterm = ReadTerminalCapabilities("xterm");
  const TerminalCapabilities linux_console = ReadTerminalCapabilities("linux");
  const TerminalEnvironment in_xterm{"xterm"};
  const TerminalEnvironment on_console{"linux"};
  // The braces make a decision, mode first and refusal second. Both 8 and 256 colours leave
  // something to gain.
  EXPECT_TRUE(WorthAskingTerminal(in_xterm, xterm, {ColourMode::kNearest8, ""}));
  EXPECT_TRUE(WorthAskingTerminal(in_xterm, xterm, {ColourMode::kIndexed256, ""}));
  // Nothing is above 24-bit colour, so an answer could not change the choice.
  EXPECT_FALSE(WorthAskingTerminal(in_xterm, xterm, {ColourMode::kTrueColour, ""}));
  // The same mode was worth asking about above; the refusal alone now prevents it.
  EXPECT_FALSE(WorthAskingTerminal(in_xterm, xterm, {ColourMode::kNearest8, "refused"}));
  EXPECT_FALSE(
      WorthAskingTerminal(on_console, linux_console, {ColourMode::kLinuxConsolePalette, ""}));
  EXPECT_FALSE(WorthAskingTerminal(on_console, linux_console, {ColourMode::kNearest16, ""}));
  // Here the capabilities are xterm's, which let the questions through above, and 16 colours could
  // still be raised. The TERM name, which merely begins with "linux", has to be enough.
  EXPECT_FALSE(WorthAskingTerminal(TerminalEnvironment{"linux-16color"}, xterm,
                                   {ColourMode::kNearest16, ""}));
}

// The report names what each question got, in printable form.
TEST(ColoursFromAnswers, AreReportedEachOnALine) {
  TerminalAnswers answers = Answered("1$r0;38:2::10:20:30m", ">|XTerm(379)", ">41;379;0c");
  answers.device_attributes = "?1;2c";
  const std::string report =
      ColourReport(TerminalEnvironment{"xterm"}, ReadTerminalCapabilities("xterm"), answers,
                   ChooseFromAnswers(answers, ColourMode::kNearest8));
  // The newline in the expected text pins the end of the line, so nothing may follow the value.
  EXPECT_NE(report.find("TERM: \"xterm\"\n"), std::string::npos) << report;
  EXPECT_NE(report.find("COLORTERM: (not set)\n"), std::string::npos) << report;
  EXPECT_NE(report.find("terminfo: 8 colours\n"), std::string::npos) << report;
  EXPECT_NE(report.find("status string (DECRQSS): 1$r0;38:2::10:20:30m\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("version (XTVERSION): >|XTerm(379)\n"), std::string::npos) << report;
  // Matched up to the start of the reason, leaving the rest of its wording free.
  EXPECT_NE(report.find("colours: 24bit, it kept"), std::string::npos) << report;
}

// The forms RGB and Tc take in entries of our own making.
struct TerminfoCase {
  const char* name;
  // Each row has to include cup, since the test expects cursor addressing of every entry.
  const char* capabilities;  // terminfo source after the name line
  bool direct_colour;
  // 0 when the entry gives no number of colours.
  int colours;
};
void PrintTo(const TerminfoCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminfoDirectColour : public ::testing::TestWithParam<TerminfoCase> {};

TEST_P(TerminfoDirectColour, FoundByTheTerminfoLibrary) {
  namespace fs = std::filesystem;
  const zizivi::testing::TempFolder dir("terminfo");
  const std::string term = std::string("zz-") + GetParam().name;
  // The stream is a temporary, destroyed at the end of this statement, so the source is flushed
  // and closed before tic reads it. For the row "tc" it begins with "zz-tc|test entry," and the
  // capabilities follow on an indented line.
  std::ofstream(dir / "source") << term << "|test entry,\n\t" << GetParam().capabilities << "\n";
  // Without -x tic drops names it does not know as standard, such as RGB and Tc, and the rows that
  // expect direct colour would fail.
  const std::string tic =
      "tic -x -o " + (dir / "db").string() + " " + (dir / "source").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(tic.c_str()), 0);
  setenv("TERMINFO", (dir / "db").c_str(), 1);
  const TerminalCapabilities found = ReadTerminalCapabilities(term.c_str());
  // Done before the first assertion on the result, because a failed ASSERT returns at once and
  // would leave later tests reading this folder.
  unsetenv("TERMINFO");
  // The other fields say nothing about an entry that was not found, so the test stops here.
  ASSERT_TRUE(found.known);
  EXPECT_EQ(found.direct_colour, GetParam().direct_colour);
  EXPECT_EQ(found.colours, GetParam().colours);
  EXPECT_TRUE(found.cursor_addressing);
  EXPECT_FALSE(found.linux_palette);
}

// RGB counts as a flag, a number or a string alike, and Tc as a flag. Direct colour and the number
// of colours are separate findings: "rgb" has direct colour with 256, while "direct" has
// 0x1000000, or 16777216, too large for a 16-bit number.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminfoDirectColour,
    ::testing::Values(
        TerminfoCase{"plain", "am, colors#256, cup=\\E[%i%p1%d;%p2%dH,", false, 256},
        TerminfoCase{"rgb", "am, colors#256, RGB, cup=\\E[%i%p1%d;%p2%dH,", true, 256},
        TerminfoCase{"tc", "am, Tc, XT, colors#256, cup=\\E[%i%p1%d;%p2%dH,", true, 256},
        TerminfoCase{"rgb-number", "am, colors#256, RGB#8, AX, cup=\\E[%i%p1%d;%p2%dH,", true, 256},
        TerminfoCase{"rgb-string", "am, colors#256, RGB=8/8/8, cup=\\E[%i%p1%d;%p2%dH,", true, 256},
        // 32-bit numbers make tic write the wide format.
        TerminfoCase{"direct", "am, colors#0x1000000, RGB, AX, cup=\\E[%i%p1%d;%p2%dH,", true,
                     0x1000000},
        TerminfoCase{"no-colours", "am, cup=\\E[%i%p1%d;%p2%dH,", false, 0}),
    [](const ::testing::TestParamInfo<TerminfoCase>& info) {
      std::string name = info.param.name;
      // Test names may not hold hyphens, so "rgb-number" becomes "rgb_number".
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

// An entry that is not a file (a FIFO no one writes to, a device) is not
// read, so start-up cannot hang on it; it is as if there were no entry.
// Looked up in a child, which a hang would not take the test down with.
TEST(TerminfoLookup, AnEntryThatIsNotAFileIsUnknownAndDoesNotHang) {
  namespace fs = std::filesystem;
  const zizivi::testing::TempFolder dir("terminfo");
  // The database files an entry under the first letter of its name, so all three names begin with
  // x to land in this folder.
  fs::create_directories(dir / "x");
  // Opening a FIFO to read normally blocks until someone opens it to write, which nobody does
  // here.
  ASSERT_EQ(mkfifo((dir / "x" / "xfifo").c_str(), 0600), 0);
  fs::create_directories(dir / "x" / "xfolder");
  // Reading this device never reaches an end. Being behind a link, it also requires the check to
  // look at the link's target.
  fs::create_symlink("/dev/zero", dir / "x" / "xdevice");
  for (const char* term : {"xfifo", "xfolder", "xdevice"}) {
    SCOPED_TRACE(term);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Set in the child, so the parent's environment stays as it was.
      setenv("TERMINFO", dir.path().c_str(), 1);
      // Leaves at once, without the exit handlers or the destructor of the temporary folder, which
      // the parent still needs. Status 0 means the entry was unknown, as wanted.
      _exit(ReadTerminalCapabilities(term).known ? 1 : 0);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool ended = false;
    // With WNOHANG waitpid gives 0 while the child runs and its pid once it has ended. It is asked
    // before the clock is read, so a child that has ended is noticed even when the time is up.
    while (!(ended = waitpid(child, &status, WNOHANG) == child) &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      kill(child, SIGKILL);
      // Collects the killed child, so that no zombie is left behind.
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the lookup hung";
      // The status now tells of the kill, not of the lookup; the remaining names are still tried.
      continue;
    }
    // A child that crashed has no exit status, so WIFEXITED is checked first and a crash fails as
    // well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "taken as a known entry";
  }
}

TEST(TerminfoLookup, NoEntryIsUnknown) {
  // An empty name, an unlisted one and one with slashes in it, which must not be followed out of
  // the database to some other file.
  for (const char* term : {"", "no-such-terminal-anywhere", "../../etc/passwd"}) {
    EXPECT_FALSE(ReadTerminalCapabilities(term).known) << term;
  }
  // A null name, as when TERM is not set, is accepted and gives an unknown entry.
  EXPECT_FALSE(ReadTerminalCapabilities(nullptr).known);
}

}  // namespace
}  // namespace zizivi
