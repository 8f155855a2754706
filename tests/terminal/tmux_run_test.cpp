// The built program in a real terminal: a detached tmux session of the
// show's size. Each way out must leave the terminal as it was found, with
// the exit status the shell expects.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_pane.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using zizivi::testing::ReadFile;
using zizivi::testing::ShellQuoted;
using zizivi::testing::TmuxPane;

// A shell command that writes what `command` prints into `path` as a whole:
// the file appears only once it is complete.
std::string Written(const std::string& command, const std::string& path) {
  return command + " >" + path + ".tmp; mv " + path + ".tmp " + path;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The show in the pane, framed by the terminal settings before and after and
// its exit status; the pane stays open afterwards so it can be looked at.
std::string ShowCommand(const fs::path& dir, const std::string& run) {
  const std::string d = dir.string();
  return "trap : INT; echo line-before-the-show; stty -g >" + d + "/stty-before; " + run +
         "; echo $? >" + d + "/status.tmp; stty -g >" + d + "/stty-after; mv " + d +
         "/status.tmp " + d + "/status; sleep 60";
}

const std::string kProgram = ZIZIVI97_PATH;

// A shell command with the program in place of its "$P".
std::string WithProgram(std::string run) {
  return run.replace(run.find("$P"), 2, kProgram);
}

std::string Blocks(int count) {
  std::string blocks;
  for (int i = 0; i < count; ++i) blocks += "\u2588";
  return blocks;
}

// What the pane shows while an act runs: the title picture's banner, or a
// whole row of the logo's blocks.
enum class Act { kTitle, kLogo };
std::string ShownDuring(Act act) {
  return act == Act::kTitle ? "PROUDLY PRESENTS" : Blocks(80);
}

struct WayOut {
  const char* name;
  // The program is $P; $GO waits until the act is on the screen.
  const char* run;
  const char* keys;  // sent once the act is on the screen, if any
  Act act;
  int expected_status;
  const char* cursor;  // "column,row", 0-based as tmux gives it; "" not checked
};
void PrintTo(const WayOut& c, std::ostream* out) {
  *out << c.name;
}

class RealTerminal : public ::testing::TestWithParam<WayOut> {};

TEST_P(RealTerminal, LeavesTheTerminalAsItWasFound) {
  TmuxPane pane;
  std::string run = WithProgram(GetParam().run);
  const fs::path go = pane.dir() / "go";
  if (const std::size_t at = run.find("$GO"); at != std::string::npos) {
    run.replace(at, 3, "while [ ! -e " + go.string() + " ]; do sleep 0.05; done");
  }
  pane.Start(80, 25, ShowCommand(pane.dir(), run));
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(GetParam().act), 30s)) << pane.Screen();
  if (*GetParam().keys != '\0') pane.SendKeys(GetParam().keys);
  std::ofstream{go};
  const std::string status = Trimmed(pane.WaitForFile("status", 30s));
  ASSERT_EQ(status, std::to_string(GetParam().expected_status));

  EXPECT_EQ(ReadFile(pane.dir() / "stty-before"), ReadFile(pane.dir() / "stty-after"));
  // Cursor shown, line wrap on, no alternate screen.
  const std::string cursor = pane.Display("#{cursor_x},#{cursor_y}");
  if (*GetParam().cursor != '\0') {
    EXPECT_EQ(Trimmed(cursor), GetParam().cursor);
  }
  EXPECT_EQ(Trimmed(pane.Display("#{cursor_flag},#{wrap_flag},#{alternate_on}")), "1,1,0");
  // What was on the terminal went into the scrollback, not away.
  EXPECT_NE(pane.History().find("line-before-the-show"), std::string::npos);
  EXPECT_EQ(pane.Screen().find("line-before-the-show"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, RealTerminal,
    ::testing::Values(
        // A key during the logo ends it; the credits stay and the cursor
        // waits at (1, 23).
        WayOut{"KeyDuringTheLogo", "$P", "x", Act::kLogo, 0, "0,22"},
        // Ctrl-C is Ctrl-Break: "^C" at the cursor, exit code 255.
        WayOut{"CtrlBreak", "$P", "C-c", Act::kTitle, 255, ""},
        // SIGTERM ends it at once and the shell sees the signal.
        WayOut{"Terminated", "$P & pid=$!; $GO; kill -TERM $pid; wait $pid", "", Act::kTitle, 143,
               "0,24"},
        WayOut{"HungUp", "$P & pid=$!; $GO; kill -HUP $pid; wait $pid", "", Act::kTitle, 129,
               "0,24"},
        WayOut{"Quit", "ulimit -c 0; $P & pid=$!; $GO; kill -QUIT $pid; wait $pid", "", Act::kTitle,
               131, "0,24"},
        // Looping, Ctrl-C ends the show at once, in the title's hold; so do signals.
        WayOut{"LoopCtrlBreak", "$P --loop", "C-c", Act::kTitle, 255, ""},
        WayOut{"LoopTerminated", "$P --loop & pid=$!; $GO; kill -TERM $pid; wait $pid", "",
               Act::kLogo, 143, "0,24"},
        // A crash is restored from the handler on its own stack, then re-raised.
        WayOut{"Crashed", "ulimit -c 0; $P & pid=$!; $GO; kill -SEGV $pid; wait $pid", "",
               Act::kTitle, 139, "0,24"}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return info.param.name; });

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The background of each cell of each line of a pane captured with its
// colours: "" for the terminal's own, else the colour as SGR gives it
// ("5;16", "2;0;0;0", "40"). Cells past a line's end are the terminal's own.
std::vector<std::vector<std::string>> Backgrounds(const std::string& captured) {
  std::vector<std::vector<std::string>> lines;
  std::string background;
  for (const std::string& line : Lines(captured)) {
    std::vector<std::string>& cells = lines.emplace_back();
    for (std::size_t at = 0; at < line.size();) {
      if (line.compare(at, 2, "\x1b[") == 0) {
        const std::size_t end = line.find('m', at);
        std::istringstream parameters(line.substr(at + 2, end - at - 2));
        std::vector<std::string> codes;
        for (std::string code; std::getline(parameters, code, ';');) codes.push_back(code);
        for (std::size_t i = 0; i < codes.size(); ++i) {
          const int code = std::atoi(codes[i].c_str());
          if (code == 0 || code == 49) background.clear();
          if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) background = codes[i];
          if (code == 38 || code == 48) {  // the colour's own parameters follow
            const std::size_t count = i + 1 < codes.size() && codes[i + 1] == "5" ? 2 : 4;
            if (code == 48) {
              background.clear();
              for (std::size_t j = i + 1; j <= i + count && j < codes.size(); ++j) {
                background += (j > i + 1 ? ";" : "") + codes[j];
              }
            }
            i += count;
          }
        }
        at = end + 1;
        continue;
      }
      // One cell for each character: its UTF-8 lead byte.
      if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80) cells.push_back(background);
      ++at;
    }
  }
  return lines;
}

bool IsBlack(const std::string& background) {
  return background == "5;16" || background == "2;0;0;0" || background == "40";
}

// "" when every cell of the pane outside the 80 x 25 cells from (left + 1,
// top + 1), and above row `own_from` (1-based), is black, and every cell
// from that row down is in the terminal's own colours; else the first that
// is not.
std::string CheckField(TmuxPane& pane, int columns, int rows, int left, int top, int own_from) {
  const auto backgrounds = Backgrounds(pane.ScreenWithColoursAndBlanks());
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const bool on_screen = column > left && column <= left + 80 && row > top && row <= top + 25;
      const std::vector<std::string>* line =
          static_cast<std::size_t>(row) <= backgrounds.size() ? &backgrounds[row - 1] : nullptr;
      const std::string background =
          line && static_cast<std::size_t>(column) <= line->size() ? (*line)[column - 1] : "";
      const bool expected_own = row >= own_from;
      if (expected_own ? background.empty() : on_screen || IsBlack(background)) continue;
      return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") on \"" +
             background + "\"";
    }
  }
  return "";
}

// What the pane shows of the logo's rows 1 to 24, `left` columns in, `top`
// rows down: the rows before and after are empty.
std::string LogoShownAt(int left, int top, int rows) {
  std::string shown(top, '\n');
  for (int row = 0; row < 24; ++row) shown += std::string(left, ' ') + Blocks(80) + "\n";
  return shown + std::string(rows - top - 24, '\n');
}

struct PlaceCase {
  const char* name;
  int columns, rows;
  int resized_columns, resized_rows;  // during the logo; 0: not resized
  int left, top;                      // where the screen is then
};
void PrintTo(const PlaceCase& c, std::ostream* out) {
  *out << c.name;
}

class RealTerminalPlace : public ::testing::TestWithParam<PlaceCase> {};

// In a terminal larger than the screen the show is in the middle of a black
// field; at the end the credits stay where they were drawn, the shell's
// prompt comes at the start of row 23 of the screen, from there down the
// terminal's own colours are back, and what the terminal showed before is
// in its scrollback.
TEST_P(RealTerminalPlace, TheShowInTheMiddleTheShellBelowIt) {
  const PlaceCase& c = GetParam();
  TmuxPane pane;
  pane.Start(c.columns, c.rows, ShowCommand(pane.dir(), kProgram));
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kLogo), 30s)) << pane.Screen();
  int columns = c.columns, rows = c.rows;
  if (c.resized_columns != 0) {
    columns = c.resized_columns;
    rows = c.resized_rows;
    pane.Resize(columns, rows);
  }
  ASSERT_TRUE(pane.WaitForScreen(LogoShownAt(c.left, c.top, rows), 10s, /*exactly=*/true))
      << pane.Screen();
  EXPECT_EQ(CheckField(pane, columns, rows, c.left, c.top, rows + 1), "");

  pane.SendKeys("x");
  ASSERT_EQ(Trimmed(pane.WaitForFile("status", 15s)), "0");
  const std::vector<std::string> shown = Lines(pane.Screen());
  ASSERT_GT(shown.size(), static_cast<std::size_t>(c.top + 2));
  EXPECT_EQ(shown[c.top + 1].rfind(std::string(c.left, ' ') + "└─", 0), 0u) << shown[c.top + 1];
  EXPECT_NE(shown[c.top + 1].find("Coding Dover"), std::string::npos);
  EXPECT_EQ(Trimmed(pane.Display("#{cursor_x},#{cursor_y},#{cursor_flag}")),
            "0," + std::to_string(c.top + 22) + ",1");
  // A terminal of the screen's own size shows nothing but the screen, all
  // of it left as the show drew it.
  const bool field = columns > 80 || rows > 25;
  EXPECT_EQ(CheckField(pane, columns, rows, c.left, c.top, field ? c.top + 23 : rows + 1), "");
  // A terminal that grows brings lines of its scrollback back onto the
  // screen, where a frame already on its way may draw over them before the
  // show learns of the new size: only without a resize is the scrollback
  // sure to be whole.
  if (c.resized_columns == 0) {
    const std::string history = pane.History();
    EXPECT_NE(history.find("line-before-the-show"), std::string::npos) << history;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RealTerminalPlace,
    ::testing::Values(PlaceCase{"TheScreensOwnSize", 80, 25, 0, 0, 0, 0},
                      // The size most terminals open at: all but row 25.
                      PlaceCase{"TheDefaultSize", 80, 24, 0, 0, 0, 0},
                      PlaceCase{"WideAnd24Rows", 120, 24, 0, 0, 20, 0},
                      PlaceCase{"OneMoreEachWay", 81, 26, 0, 0, 0, 0},
                      PlaceCase{"Big", 200, 60, 0, 0, 60, 17},
                      PlaceCase{"ResizedFromTheScreensSizeToBig", 80, 25, 200, 60, 60, 17},
                      PlaceCase{"ResizedFromBigToAlmostTheScreensSize", 200, 60, 83, 28, 1, 1}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// During the logo (rows 1 to 24 all blocks) the terminal shrinks, then grows
// larger than the show: it gets what fits, then the whole screen in the
// middle of a black field.
TEST(RealTerminalResized, GetsWhatFitsThenTheWholeScreen) {
  TmuxPane pane;
  pane.Start(80, 25, ShowCommand(pane.dir(), kProgram));
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kLogo), 30s)) << pane.Screen();
  pane.Resize(60, 20);
  std::string expected_small;
  for (int row = 0; row < 20; ++row) expected_small += Blocks(60) + "\n";
  pane.WaitForScreen(expected_small, 10s, /*exactly=*/true);
  const std::vector<std::string> small = Lines(pane.Screen());
  ASSERT_EQ(small.size(), 20u);
  for (const std::string& line : small) EXPECT_EQ(line, Blocks(60));

  pane.Resize(100, 30);
  pane.WaitForScreen(LogoShownAt(10, 2, 30), 10s, /*exactly=*/true);
  const std::vector<std::string> large = Lines(pane.Screen());
  ASSERT_EQ(large.size(), 30u);
  for (int row = 0; row < 30; ++row) {
    const bool logo = row >= 2 && row < 2 + 24;
    EXPECT_EQ(large[row], logo ? std::string(10, ' ') + Blocks(80) : "") << "row " << row + 1;
  }
  EXPECT_EQ(CheckField(pane, 100, 30, 10, 2, 31), "");

  pane.SendKeys("x");
  EXPECT_EQ(Trimmed(pane.WaitForFile("status", 10s)), "0");
}

// Keys typed during the show are not left for the shell.
TEST(RealTerminalTypedAhead, KeysTypedDuringTheShowAreDiscarded) {
  TmuxPane pane;
  const std::string d = pane.dir().string();
  pane.Start(80, 25,
             ShowCommand(pane.dir(), kProgram + "; timeout 1 cat >" + d + "/left-for-the-shell"));
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kLogo), 30s)) << pane.Screen();
  pane.SendKeys("x");
  // Typed while the credits hold, when the show reads no keys.
  ASSERT_TRUE(pane.WaitForScreen("Greetinx To", 30s)) << pane.Screen();
  pane.SendKeys("left-over Enter");
  EXPECT_EQ(Trimmed(pane.WaitForFile("status", 15s)), "124");  // timeout ended cat
  EXPECT_EQ(ReadFile(pane.dir() / "left-for-the-shell"), "");
}

// Ctrl-Z in an interactive shell: the terminal as it was while stopped, the
// show back where it stopped after fg, and a normal end.
TEST(RealTerminalSuspended, RestoresWhileStoppedAndResumes) {
  TmuxPane pane;
  const std::string d = pane.dir().string();
  pane.Start(80, 25, "PS1='ready$ ' bash --norc --noprofile");
  ASSERT_TRUE(pane.WaitForScreen("ready$", 30s)) << pane.Screen();
  pane.SendKeys(ShellQuoted("stty -g >" + d + "/stty-before; " + kProgram) + " Enter");
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kTitle), 30s)) << pane.Screen();
  pane.SendKeys("C-z");
  // Typed only once the shell has the terminal back, or the stop's flush
  // would take the line.
  ASSERT_TRUE(pane.WaitForScreen("Stopped", 10s)) << pane.Screen();
  pane.SendKeys(ShellQuoted(Written("stty -g", d + "/stty-stopped") + "; fg") + " Enter");
  EXPECT_EQ(Trimmed(pane.WaitForFile("stty-stopped", 5s)),
            Trimmed(ReadFile(pane.dir() / "stty-before")));
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kLogo), 30s)) << pane.Screen();
  pane.SendKeys("x");
  // The shell's prompt is back on row 23, where the show left the cursor.
  pane.WaitForDisplay("#{cursor_y},#{cursor_flag},#{wrap_flag}", "22,1,1", 15s);
  EXPECT_EQ(Trimmed(pane.Display("#{cursor_y},#{cursor_flag},#{wrap_flag}")), "22,1,1");
  pane.SendKeys(ShellQuoted(Written("echo $?", d + "/status")) + " Enter");
  EXPECT_EQ(Trimmed(pane.WaitForFile("status", 5s)), "0");
}

// GNU screen started from a 24-bit terminal: COLORTERM=truecolor comes along
// into its windows, but screen drops 24-bit colour codes. The show must see
// that it runs in screen (STY, or TERM=screen*) and send what screen passes
// on; what the outer terminal (tmux here) is then shown is read back.
class GnuScreenInPane {
 public:
  explicit GnuScreenInPane(TmuxPane& pane) : pane_(pane) {
    fs::create_directory(pane.dir() / "screens");
    fs::permissions(pane.dir() / "screens", fs::perms::owner_all);
    std::ofstream(pane.dir() / "screenrc") << "startup_message off\n";
  }
  // The screen session would outlive the pane (it detaches on a hang-up).
  ~GnuScreenInPane() {
    [[maybe_unused]] int status =
        std::system((Environment() + " screen -S zizivi-test -X quit >/dev/null 2>&1").c_str());
  }

  // -U: the pane takes UTF-8 whatever the locale says (a bare machine has
  // none, and screen would then read the glyphs' bytes as C1 controls).
  void Start(const std::string& run, const std::string& environment = "") {
    const std::string d = pane_.dir().string();
    const std::string inside =
        run + "; echo $? >" + d + "/status.tmp; mv " + d + "/status.tmp " + d + "/status; sleep 60";
    pane_.Start(80, 25,
                Environment() + " " + environment +
                    " COLORTERM=truecolor TERM=xterm-256color screen -U -c " +
                    ShellQuoted(d + "/screenrc") + " -S zizivi-test sh -c " + ShellQuoted(inside));
  }

 private:
  std::string Environment() const {
    return "env -u TMUX SYSSCREENRC=/dev/null SCREENDIR=" +
           ShellQuoted((pane_.dir() / "screens").string());
  }
  TmuxPane& pane_;
};

// The 256-colour codes tmux holds for the visible screen.
std::set<int> Indexed256ColoursShown(TmuxPane& pane) {
  const std::string screen = pane.ScreenWithColours();
  std::set<int> colours;
  // A full block is a blank on its colour: the logo's colours are backgrounds too.
  for (const char* side : {"38;5;", "48;5;"}) {
    for (std::size_t at = screen.find(side); at != std::string::npos;
         at = screen.find(side, at + 1)) {
      colours.insert(std::atoi(screen.c_str() + at + 5));
    }
  }
  return colours;
}

TEST(RealTerminalInGnuScreen, TheLogoKeepsItsColours) {
  for (const char* options : {"", " --color 256"}) {
    SCOPED_TRACE(options);
    TmuxPane pane;
    GnuScreenInPane screen(pane);
    screen.Start(kProgram + options);
    ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kLogo), 30s)) << pane.Screen();
    // The logo's stripes (white, light blue, blue) and tags (light red,
    // yellow), which the ripple leaves alone, as the nearest of the cube.
    const std::set<int> shown = Indexed256ColoursShown(pane);
    for (int expected : {231, 63, 19, 203, 227}) {
      EXPECT_TRUE(shown.count(expected)) << "colour " << expected << " not shown";
    }
    pane.SendKeys("x");
    EXPECT_EQ(Trimmed(pane.WaitForFile("status", 15s)), "0");
  }
}

// Looping with no key: title, logo and credits, then the title again, no
// sooner than the show's clock allows; Ctrl-C then ends it there and then.
// One real round is enough here: the rounds after it, their lengths and
// their keys are the show's own tests, on the virtual clock.
TEST(RealTerminalLooping, PlaysRoundAfterRoundUntilCtrlC) {
  TmuxPane pane;
  pane.Start(80, 25, ShowCommand(pane.dir(), kProgram + " --loop"));
  constexpr auto kRound = std::chrono::milliseconds(26398);  // what the show's tests measure
  constexpr auto kRoundLimit = std::chrono::duration_cast<std::chrono::seconds>(2 * kRound);
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kTitle), 30s)) << pane.Screen();
  const auto title_seen = std::chrono::steady_clock::now();
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kLogo), kRoundLimit)) << pane.Screen();
  ASSERT_TRUE(pane.WaitForScreen("Greetinx To", kRoundLimit)) << pane.Screen();
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kTitle), kRoundLimit)) << pane.Screen();
  EXPECT_GT(std::chrono::steady_clock::now() - title_seen, kRound - 2s)
      << "the round was cut short";
  pane.SendKeys("C-c");
  EXPECT_EQ(Trimmed(pane.WaitForFile("status", 10s)), "255");
  const std::string screen = pane.Screen();
  EXPECT_NE(screen.find("^C"), std::string::npos) << screen;
  EXPECT_EQ(ReadFile(pane.dir() / "stty-before"), ReadFile(pane.dir() / "stty-after"));
  EXPECT_EQ(Trimmed(pane.Display("#{cursor_flag},#{wrap_flag},#{alternate_on}")), "1,1,0");
}

// Under the C locale (as over ssh), the program asks the terminal whether
// it decodes UTF-8: tmux does, so the show runs; the question's glyph and
// answers leave no trace, neither on the line the shell had written nor
// typed at the shell afterwards.
TEST(RealTerminalCLocale, AUtf8TerminalGetsTheShowAndNoTraceOfTheQuestion) {
  TmuxPane pane;
  const std::string d = pane.dir().string();
  pane.Start(80, 25,
             ShowCommand(pane.dir(), "printf written-by-the-shell; LC_ALL=C " + kProgram +
                                         "; timeout 1 cat >" + d + "/left-for-the-shell"));
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kLogo), 30s)) << pane.Screen();
  pane.SendKeys("x");
  EXPECT_EQ(Trimmed(pane.WaitForFile("status", 15s)), "124");  // timeout ended cat
  EXPECT_EQ(ReadFile(pane.dir() / "left-for-the-shell"), "");
  const std::string history = pane.History();
  EXPECT_NE(history.find("line-before-the-show\nwritten-by-the-shell\n"), std::string::npos)
      << history;
  EXPECT_EQ(history.find("\u00e9"), std::string::npos) << history;
}

// A locale of another character set says the terminal is set to it too:
// one line that says which variable to change, and nothing drawn.
TEST(RealTerminalOtherLocale, IsRefusedWithTheVariableToChange) {
  TmuxPane pane;
  const std::string d = pane.dir().string();
  pane.Start(80, 25,
             "(LC_ALL= LC_CTYPE=en_US.ISO-8859-1 " + kProgram + ") 2>" + d + "/stderr; echo $? >" +
                 d + "/status.tmp; mv " + d + "/status.tmp " + d + "/status; sleep 60");
  EXPECT_EQ(Trimmed(pane.WaitForFile("status", 10s)), "2");
  EXPECT_EQ(ReadFile(pane.dir() / "stderr"),
            "zizivi97: the locale's character set is ISO-8859-1 (LC_CTYPE=en_US.ISO-8859-1), but "
            "the show draws in UTF-8: set LC_ALL=C.UTF-8 and a terminal that decodes UTF-8\n");
  EXPECT_EQ(Trimmed(pane.Screen()), "");
}

// tmux's lock: a tmux client in the pane, its server told to lock with the
// show. Locked, the client hands its terminal to the show; a key during the
// logo goes on to the credits and ends the show, and tmux then unlocks and
// draws its session again.
TEST(RealTerminalAsTmuxLock, PlaysWhenLockedAndAKeyUnlocks) {
  TmuxPane pane;
  const std::string d = pane.dir().string();
  std::ofstream(pane.dir() / "inner.conf") << "set -g status off\n"
                                              "set -g lock-command "
                                           << ShellQuoted(kProgram) << "\n";
  const std::string inner = "env -u TMUX tmux -S " + ShellQuoted(d + "/inner.sock") + " -f " +
                            ShellQuoted(d + "/inner.conf");
  pane.Start(80, 25, inner + " new-session " + ShellQuoted("echo the-locked-session; sleep 600"));
  ASSERT_TRUE(pane.WaitForScreen("the-locked-session", 30s)) << pane.Screen();
  ASSERT_EQ(std::system((inner + " lock-server").c_str()), 0);
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kTitle), 30s)) << pane.Screen();
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kLogo), 30s)) << pane.Screen();
  EXPECT_EQ(pane.Screen().find("the-locked-session"), std::string::npos);
  pane.SendKeys("x");
  ASSERT_TRUE(pane.WaitForScreen("Greetinx To", 30s)) << pane.Screen();
  EXPECT_TRUE(pane.WaitForScreen("the-locked-session", 30s)) << "not unlocked:\n" << pane.Screen();
  [[maybe_unused]] int status = std::system((inner + " kill-server >/dev/null 2>&1").c_str());
}

// GNU screen's lock (C-a x) runs the program LOCKPRG names in screen's
// terminal and goes back to the session when it ends.
TEST(RealTerminalAsGnuScreenLock, PlaysWhenLockedAndAKeyUnlocks) {
  TmuxPane pane;
  GnuScreenInPane screen(pane);
  screen.Start("echo the-locked-session; sleep 600", "LOCKPRG=" + ShellQuoted(kProgram));
  ASSERT_TRUE(pane.WaitForScreen("the-locked-session", 30s)) << pane.Screen();
  pane.SendKeys("C-a x");
  ASSERT_TRUE(pane.WaitForScreen(ShownDuring(Act::kLogo), 30s)) << pane.Screen();
  pane.SendKeys("x");
  ASSERT_TRUE(pane.WaitForScreen("Greetinx To", 30s)) << pane.Screen();
  EXPECT_TRUE(pane.WaitForScreen("the-locked-session", 30s)) << "not unlocked:\n" << pane.Screen();
}

struct BadEnvironment {
  const char* name;
  int columns, rows;
  const char* run;
  const char* message;
};
void PrintTo(const BadEnvironment& c, std::ostream* out) {
  *out << c.name;
}

class RefusedTerminal : public ::testing::TestWithParam<BadEnvironment> {};

TEST_P(RefusedTerminal, SaysWhyOnOneLineAndDrawsNothing) {
  TmuxPane pane;
  const std::string run = WithProgram(GetParam().run);
  const std::string d = pane.dir().string();
  pane.Start(GetParam().columns, GetParam().rows,
             "(" + run + ") 2>" + d + "/stderr; echo $? >" + d + "/status.tmp; mv " + d +
                 "/status.tmp " + d + "/status; sleep 60");
  EXPECT_EQ(Trimmed(pane.WaitForFile("status", 10s)), "2");
  EXPECT_EQ(ReadFile(pane.dir() / "stderr"), std::string("zizivi97: ") + GetParam().message + "\n");
  EXPECT_EQ(Trimmed(pane.Screen()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedTerminal,
    ::testing::Values(
        BadEnvironment{"OutputNotATerminal", 80, 25, "$P >/dev/null",
                       "standard output is not a terminal (try --window or --record FILE)"},
        BadEnvironment{"DumbTerminal", 80, 25, "TERM=dumb $P",
                       "TERM is \"dumb\": this terminal cannot move the cursor or show colours"},
        BadEnvironment{"NoTerm", 80, 25, "unset TERM; $P",
                       "TERM is not set, so the terminal type is unknown"},
        BadEnvironment{"NoColours", 80, 25, "TERM=xterm-mono $P",
                       "TERM is \"xterm-mono\": this terminal shows fewer than 8 colours "
                       "(--color 16 or 256 says it shows more)"},
        BadEnvironment{"TooSmall", 70, 20, "$P",
                       "the terminal is 70 x 20 cells; the show needs at least 80 x 24"},
        BadEnvironment{"OneRowTooFew", 80, 23, "$P",
                       "the terminal is 80 x 23 cells; the show needs at least 80 x 24"},
        BadEnvironment{"OneColumnTooFew", 79, 24, "$P",
                       "the terminal is 79 x 24 cells; the show needs at least 80 x 24"}),
    [](const ::testing::TestParamInfo<BadEnvironment>& info) { return info.param.name; });

}  // namespace
