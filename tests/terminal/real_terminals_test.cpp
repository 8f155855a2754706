// The built program in the terminals users have, each a real one from
// Debian on a private X server (Xvfb), with its own TERM and its own answer
// to the device attributes question: the logo keeps rippling until a key
// (no answer is read as one), the key goes on to the credits and a normal
// end, the title and the logo show in the colours of the mode chosen for
// the terminal from its TERM, COLORTERM and its own answers (read back
// from a screenshot), and the shell gets nothing typed, its settings as
// they were.

#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Cell colours of the logo's stripes and tags (white, light blue, blue,
// light red, yellow) as each colour mode sends them.
struct Rgb {
  int red, green, blue;
};
const std::vector<Rgb> kLogoIn24Bit = {
    {255, 255, 255}, {85, 85, 255}, {0, 0, 170}, {255, 85, 85}, {255, 255, 85}};
const std::vector<Rgb> kLogoIn256 = {
    {255, 255, 255}, {95, 95, 255}, {0, 0, 175}, {255, 95, 95}, {255, 255, 95}};
// Every colour of the title at its hold, in 24-bit: the drip's four reds,
// the figure's yellow, the K's light red, the greys, light blue and white.
// Read back where the terminal draws the shading glyphs in whole dots of
// the two colours (VTE blends them, so it is not checked).
const std::vector<Rgb> kTitleIn24Bit = {
    {170, 170, 170}, {85, 85, 85}, {255, 255, 85}, {121, 0, 0},     {162, 0, 0},
    {202, 0, 0},     {243, 0, 0},  {85, 85, 255},  {255, 255, 255}, {255, 85, 85}};
// Terminals showing the 8 or 16 colours of their own theme are not checked
// for exact colours, nor is the title in 256 colours.
const std::vector<Rgb> kOwnColours = {};

struct TerminalCase {
  const char* name;
  // The terminal, running the command that follows.
  std::vector<std::string> argv;
  const std::vector<Rgb>* logo_colours;
  const std::vector<Rgb>* title_colours = &kOwnColours;
  // Its font's full block is shorter than the cell, which would stripe
  // every row of the logo were the blocks sent as glyphs.
  bool block_shorter_than_cell = false;
};
void PrintTo(const TerminalCase& c, std::ostream* out) {
  *out << c.name;
}

std::optional<int> RunToEnd(const std::vector<std::string>& argv,
                            const std::vector<std::string>& env) {
  ChildProcess child({.argv = argv, .environment_changes = env});
  return child.Wait(20s);
}

bool WaitForFile(const fs::path& path, Clock::time_point until) {
  while (!fs::exists(path)) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// Whether every colour shows in at least a few hundred pixels.
bool ShowsEvery(const std::string& rgb, const std::vector<Rgb>& colours) {
  for (const Rgb& colour : colours) {
    int pixels = 0;
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3) {
      pixels += static_cast<unsigned char>(rgb[at]) == colour.red &&
                static_cast<unsigned char>(rgb[at + 1]) == colour.green &&
                static_cast<unsigned char>(rgb[at + 2]) == colour.blue;
    }
    if (pixels < 200) return false;
  }
  return true;
}

// The shell around the show: its settings before and after, its status,
// and what is typed at it within a second of the show's end.
// Whether a line of black dots, a few dots high, runs through the picture
// between lines that show something: the gap a short full block leaves
// between rows of blocks. Rows of the picture that are black are a cell
// high; only the left of the screen is looked at, where the window is.
bool StripedAcross(const std::string& rgb) {
  constexpr std::size_t kScreenWidthPx = 1024, kLookedAtPx = 400, kThickestStripePx = 3;
  const std::size_t lines = rgb.size() / (3 * kScreenWidthPx);
  std::size_t dark_run = 0;
  bool lit_above = false;
  for (std::size_t y = 0; y < lines; ++y) {
    const std::size_t start = 3 * kScreenWidthPx * y;
    const bool lit = std::any_of(rgb.begin() + start, rgb.begin() + start + 3 * kLookedAtPx,
                                 [](char dot) { return dot != 0; });
    if (lit && lit_above && dark_run > 0 && dark_run <= kThickestStripePx) return true;
    if (lit) lit_above = true;
    dark_run = lit ? 0 : dark_run + 1;
  }
  return false;
}

std::string ShellScript(const fs::path& dir) {
  const std::string d = ShellQuoted(dir.string());
  return "cd " + d + " && stty -g >stty-before; echo \"$TERM $COLORTERM\" >term && : >started && " +
         ShellQuoted(ZIZIVI97_PATH) +
         " 2>stderr; echo $? >status.tmp; stty -g >stty-after; stty -icanon min 0 time 10; "
         "cat >left; mv status.tmp status";
}

// Settings as `stty -g` gives them, but for the flag saying the tty carries
// UTF-8: VTE sets it on the tty at a moment of its own, after the command
// has started, which may come after the first look.
std::string WithoutUtf8Flag(const std::string& settings) {
  const std::size_t colon = settings.find(':');
  if (colon == std::string::npos) return settings;
  const unsigned long input_flags = std::stoul(settings.substr(0, colon), nullptr, 16);
  char hex[32];
  std::snprintf(hex, sizeof hex, "%lx", input_flags & ~static_cast<unsigned long>(IUTF8));
  return hex + settings.substr(colon);
}

class RealTerminals : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(RealTerminals, RipplesUntilAKeyInItsColoursAndLeavesTheShellNothing) {
  const TerminalCase& terminal = GetParam();
  if (RunToEnd({"sh", "-c", "command -v " + terminal.argv.front() + " >/dev/null"}, {}) != 0) {
    GTEST_SKIP() << terminal.argv.front() << " is not installed";
  }
  XvfbServer xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start (package xvfb)";
  const TempFolder dir("real-terminal");
  // The terminal says what it is: nothing of this process's terminal.
  const std::vector<std::string> env = {"DISPLAY=" + xvfb.display(),
                                        "LANG=C.UTF-8",
                                        "COLORTERM",
                                        "TERM",
                                        "TMUX",
                                        "STY",
                                        "TERMINFO",
                                        "HOME=" + dir.string(),
                                        "TMUX_TMPDIR=" + dir.string(),
                                        "SCREENDIR=" + (dir / "screens").string()};
  fs::create_directory(dir / "screens");
  fs::permissions(dir / "screens", fs::perms::owner_all);
  std::vector<std::string> argv = terminal.argv;
  argv.insert(argv.end(), {"sh", "-c", ShellScript(dir.path())});
  ChildProcess running({.argv = argv,
                        .environment_changes = env,
                        .stderr_path = (dir / "terminal-errors").string()});
  ASSERT_TRUE(running.started());
  ASSERT_TRUE(WaitForFile(dir / "started", Clock::now() + 60s))
      << "the terminal did not start the show: " << ReadFile((dir / "terminal-errors").string());
  const auto started = Clock::now();

  // The title holds until 5.5 s in, the logo comes 6.3 s in; had an answer
  // been read as a key, it would end after its first cycle and the show
  // 1.6 s later.
  auto watch_for = [&](const std::vector<Rgb>& colours, const char* what) {
    std::string shot;
    if (colours.empty()) return shot;
    const auto until = started + 30s;
    do {
      std::this_thread::sleep_for(100ms);
      RunToEnd({"import", "-window", "root", "-depth", "8", "rgb:" + (dir / "shot").string()}, env);
      shot = ReadFile((dir / "shot").string());
    } while (!ShowsEvery(shot, colours) && Clock::now() < until);
    EXPECT_TRUE(ShowsEvery(shot, colours))
        << what
        << "'s colours never showed; TERM and COLORTERM: " << ReadFile((dir / "term").string());
    return shot;
  };
  watch_for(*terminal.title_colours, "the title");
  const std::string logo_shot = watch_for(*terminal.logo_colours, "the logo");
  if (terminal.block_shorter_than_cell) {
    EXPECT_FALSE(StripedAcross(logo_shot)) << "a black line runs through the logo's rows";
  }
  EXPECT_FALSE(WaitForFile(dir / "status", std::max(started + 10s, Clock::now() + 2s)))
      << "the show ended with no key pressed";

  // No window manager: the keyboard goes to the window under the pointer.
  ASSERT_EQ(RunToEnd({"xdotool", "mousemove", "200", "150"}, env), 0);
  ASSERT_EQ(RunToEnd({"xdotool", "key", "x"}, env), 0);
  ASSERT_TRUE(WaitForFile(dir / "status", Clock::now() + 30s)) << "the key did not end the show";
  EXPECT_EQ(ReadFile((dir / "status").string()), "0\n") << ReadFile((dir / "stderr").string());
  EXPECT_EQ(ReadFile((dir / "left").string()), "") << "typed at the shell";
  EXPECT_EQ(WithoutUtf8Flag(ReadFile((dir / "stty-after").string())),
            WithoutUtf8Flag(ReadFile((dir / "stty-before").string())));
  EXPECT_EQ(ReadFile((dir / "stderr").string()), "");
}

// GNU screen and tmux run in an xterm that says it has 256 colours, as
// they are mostly used; tmux's status line takes a row of its own.
std::vector<std::string> Xterm256(int rows) {
  return {"xterm", "-tn", "xterm-256color", "-geometry", "80x" + std::to_string(rows) + "+0+0",
          "-e"};
}

std::vector<std::string> Inside(std::vector<std::string> outer,
                                const std::vector<std::string>& inner) {
  outer.insert(outer.end(), inner.begin(), inner.end());
  return outer;
}

INSTANTIATE_TEST_SUITE_P(
    Debian, RealTerminals,
    ::testing::Values(
        // TERM=xterm and no COLORTERM, yet it keeps a 24-bit colour when
        // asked (DECRQSS); likewise with TERM=xterm-256color.
        TerminalCase{
            "Xterm", {"xterm", "-geometry", "80x25+0+0", "-e"}, &kLogoIn24Bit, &kTitleIn24Bit},
        TerminalCase{"XtermSaying256Colours",
                     {"xterm", "-tn", "xterm-256color", "-geometry", "80x25+0+0", "-e"},
                     &kLogoIn24Bit,
                     &kTitleIn24Bit},
        TerminalCase{"XtermAsVt100",
                     {"xterm", "-ti", "vt100", "-geometry", "80x25+0+0", "-e"},
                     &kLogoIn24Bit,
                     &kTitleIn24Bit},
        // TERM=xterm, and none of the answers names it: its own 8 colours.
        TerminalCase{"PuttyPterm", {"pterm", "-geometry", "80x25+0+0", "-e"}, &kOwnColours},
        // TERM=mlterm says 8 colours; its termcap says 256 (XTGETTCAP).
        TerminalCase{"Mlterm", {"mlterm", "-g", "80x25+0+0", "-e"}, &kLogoIn256},
        TerminalCase{"RxvtUnicode", {"urxvt", "-geometry", "80x25+0+0", "-e"}, &kLogoIn256},
        TerminalCase{"XfceTerminalVte",
                     {"xfce4-terminal", "--disable-server", "--geometry", "80x25+0+0", "-x"},
                     &kLogoIn24Bit},
        TerminalCase{"Kitty",
                     {"kitty", "-o", "initial_window_width=80c", "-o", "initial_window_height=25c",
                      "-o", "remember_window_size=no"},
                     &kLogoIn24Bit},
        TerminalCase{"St",
                     {"stterm", "-g", "80x25+0+0", "-e"},
                     &kLogoIn256,
                     &kOwnColours,
                     /*block_shorter_than_cell=*/true},
        TerminalCase{"GnuScreenInXterm",
                     Inside(Xterm256(25), {"screen", "-U", "-c", "/dev/null", "-S", "zizivi-real"}),
                     &kLogoIn256},
        TerminalCase{
            "TmuxInXterm",
            Inside(Xterm256(26), {"tmux", "-f", "/dev/null", "-L", "zizivi-real", "new-session"}),
            &kLogoIn256}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zizivi::testing
