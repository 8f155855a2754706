// The built program on a real pseudo-terminal, with everything a user's
// terminal can do to it while the show runs: Ctrl-C, signals, the window
// closed, Ctrl-Z and fg, a resize, a terminal that stops reading, keys of
// several bytes, and standard input or output that is not a terminal. After
// each the terminal must be as it was found (settings, nothing typed left
// for the shell, colours, cursor and line wrap), the status what a shell
// expects, and where the show went on, its final screen the right one.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "screen/utf8.h"
#include "show/show.h"
#include "tests/reliability/show_in_pty.h"
#include "tests/support/final_screen.h"
#include "tests/support/virtual_console.h"

namespace zizivi::testing {
namespace {

using namespace std::chrono_literals;

// Generous: the whole show takes about 8 s, and a loaded machine may take
// several times as long to start it.
constexpr auto kActLimit = 30s;
constexpr auto kEndLimit = 30s;

std::string RowUtf8(const VtermScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) AppendUtf8(text, screen.Glyph(column, row));
  return text;
}

bool ScreenHas(const VtermScreen& screen, std::string_view words) {
  for (int row = 1; row <= kRows; ++row) {
    if (RowUtf8(screen, row).find(words) != std::string::npos) return true;
  }
  return false;
}

// What each act shows, seen from the terminal.
enum class Act { kTitle, kLogo, kCredits };

bool Shows(const VtermScreen& screen, Act act) {
  switch (act) {
    case Act::kTitle:
      return ScreenHas(screen, "PROUDLY PRESENTS");
    case Act::kLogo:  // the logo's raster fills the top row with blocks
      for (int column = 1; column <= kColumns; ++column) {
        if (screen.Glyph(column, 1) != U'\u2588') return false;
      }
      return true;
    case Act::kCredits:
      return ScreenHas(screen, "Greetinx To");
  }
  return false;
}

void WaitForAct(ShowInPty& show, Act act) {
  ASSERT_TRUE(show.WaitForScreen([act](const VtermScreen& s) { return Shows(s, act); }, kActLimit))
      << "the terminal never showed act " << static_cast<int>(act) + 1;
}

constexpr ShowTimeMs kDuringTheTitleMs = 1000;
constexpr ShowTimeMs kDuringTheLogoMs = 7000;

// How the show ends, and so what the terminal must show afterwards.
enum class Ending {
  kCredits,           // the whole show, credits and cursor at (1, 23)
  kBreakDuringTitle,  // "^C" where act 1 stopped
  kBreakDuringLogo,   // "^C" under the logo, after its ripple cycle
  kCutShort,          // a signal: the screen as it was, cursor below it
  kSecondBreak,       // "^C" below what the terminal was last sent
  kTerminalGone,      // nothing left to look at but the status
  kNeverSeen,         // the terminal took nothing more: only its settings
  kRefused,           // one line on standard error, nothing drawn
};

struct FaultCase {
  const char* name = "";
  void (*happen)(ShowInPty&) = nullptr;
  int expected_status = 0;
  Ending ending = Ending::kCredits;
  PtyLaunch launch = {};
  const char* error_message = "";
};
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

// What a terminal shows after the program has gone: colours reset, cursor
// visible, line wrap on (a character written past the last column goes on
// the next row).
void ExpectTerminalRestored(ShowInPty& show) {
  show.LookAtScreen([](VtermScreen& screen) {
    EXPECT_TRUE(screen.CursorVisible()) << "cursor left hidden";
    EXPECT_TRUE(screen.PenIsDefault()) << "colours left set";
    screen.Feed("\x1b[1;80HAB");
    EXPECT_EQ(screen.Glyph(80, 1), U'A');
    EXPECT_EQ(screen.Glyph(1, 2), U'B') << "line wrap left off";
  });
}

std::string Describe(const termios& t) {
  std::ostringstream out;
  out << std::hex << "iflag " << t.c_iflag << " oflag " << t.c_oflag << " cflag " << t.c_cflag
      << " lflag " << t.c_lflag << " cc";
  for (cc_t c : t.c_cc) out << ' ' << int{c};
  return out.str();
}

void ExpectSettingsAsBefore(const ShowInPty& show) {
  const auto now = show.SettingsNow();
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(Describe(*now), Describe(show.settings_before()));
}

class FaultSuite : public ::testing::TestWithParam<FaultCase> {};

// On the Linux console the way out resets the palette the show set, so what
// is left shows in the console's own colours (the VGA ones).
void ExpectScreen(ShowInPty& show, TextScreen model, bool palette_reset) {
  if (palette_reset) {
    const Palette vga = Palette::VgaDefault();
    for (int entry = 0; entry < Palette::kEntries; ++entry) {
      const Dac6 colour = vga.Entry(static_cast<uint8_t>(entry));
      model.SetDacEntry(static_cast<uint8_t>(entry), colour.red, colour.green, colour.blue);
    }
  }
  show.LookAtScreen([&](VtermScreen& screen) {
    EXPECT_EQ(CompareWithModel(screen, model), "") << "final screen";
  });
}

void ExpectEnding(ShowInPty& show, Ending ending, bool palette_reset) {
  switch (ending) {
    case Ending::kCredits:
      ExpectScreen(show, FinalScreen({KeyAt(kDuringTheLogoMs)}), palette_reset);
      break;
    case Ending::kBreakDuringTitle:
      ExpectScreen(show, FinalScreen({BreakAt(kDuringTheTitleMs)}), palette_reset);
      break;
    case Ending::kBreakDuringLogo:
      ExpectScreen(show, FinalScreen({BreakAt(kDuringTheLogoMs)}), palette_reset);
      break;
    case Ending::kCutShort:  // on the last row when there is none below the show
      show.LookAtScreen([](VtermScreen& screen) {
        EXPECT_EQ(screen.Cursor(), (CursorPosition{1, std::min(kRows, screen.rows())}))
            << "cursor not below the show";
      });
      break;
    case Ending::kSecondBreak:
      show.LookAtScreen([](VtermScreen& screen) {
        EXPECT_TRUE(ScreenHas(screen, "^C")) << "no ^C on the terminal";
      });
      break;
    case Ending::kTerminalGone:
    case Ending::kNeverSeen:
    case Ending::kRefused:
      break;
  }
}

TEST_P(FaultSuite, TerminalComesBackAsItWasWithTheRightStatus) {
  const FaultCase& fault = GetParam();
  PtyLaunch launch = fault.launch;
  launch.program = ZIZIVI97_PATH;
  ShowInPty show(launch);
  fault.happen(show);
  if (HasFatalFailure()) return;

  std::optional<JobEvent> event;
  const auto until = std::chrono::steady_clock::now() + kEndLimit;
  while (event != JobEvent::kEnded && std::chrono::steady_clock::now() < until) {
    event = show.WaitForJob(1s);
  }
  ASSERT_EQ(event, JobEvent::kEnded) << "the program did not end";
  EXPECT_EQ(show.status(), fault.expected_status);
  EXPECT_EQ(show.ErrorOutput(), fault.error_message);
  if (fault.ending == Ending::kTerminalGone) return;

  ExpectSettingsAsBefore(show);
  EXPECT_EQ(show.QueuedInputBytes(), 0) << "bytes left for the shell";
  if (fault.ending == Ending::kRefused) {
    EXPECT_EQ(show.Output(), "") << "drew on a terminal it refused";
  }
  if (fault.ending == Ending::kRefused || fault.ending == Ending::kNeverSeen) return;
  ExpectEnding(show, fault.ending, launch.term == "linux");
  ExpectTerminalRestored(show);
  EXPECT_TRUE(show.ConsolePaletteAsReset()) << "the console's palette left set";
}

// What happens to the show in each case; ASSERTs stop the case.

void KeyDuringTheLogo(ShowInPty& show) {
  WaitForAct(show, Act::kLogo);
  show.Type("x");
}

template <Act act>
void CtrlC(ShowInPty& show) {
  if (act == Act::kCredits) KeyDuringTheLogo(show);
  WaitForAct(show, act);
  show.Type("\x03");
}

template <Act act, int signal_number>
void SignalDuring(ShowInPty& show) {
  if (act == Act::kCredits) KeyDuringTheLogo(show);
  WaitForAct(show, act);
  show.Signal(signal_number);
}

template <Act act>
void CloseTheTerminal(ShowInPty& show) {
  if (act == Act::kCredits) KeyDuringTheLogo(show);
  WaitForAct(show, act);
  show.CloseTerminal();
}

// Ctrl-Z, then fg: while stopped the terminal is the shell's again; on
// resume the show repaints what the shell drew over and goes on.
void SuspendAndResume(ShowInPty& show, Act act, std::string_view suspend) {
  WaitForAct(show, act);
  if (suspend.empty()) {
    show.Signal(SIGTSTP);
  } else {
    show.Type(suspend);
  }
  ASSERT_EQ(show.WaitForJob(kActLimit), JobEvent::kStopped);
  ExpectSettingsAsBefore(show);
  // The restore bytes were written before the stop; the reader may lag.
  EXPECT_TRUE(show.WaitForScreen([](const VtermScreen& s) { return s.CursorVisible(); }, 5s))
      << "cursor hidden while stopped";
  EXPECT_TRUE(show.ConsolePaletteAsReset()) << "the console's palette left set while stopped";
  show.LookAtScreen([](VtermScreen& screen) { screen.Feed("\x1b[H\x1b[2Jshell$ fg"); });
  show.Continue();
  WaitForAct(show, act);
  if (act == Act::kTitle) WaitForAct(show, Act::kLogo);
  show.Type("x");
}

void CtrlZDuringTheTitle(ShowInPty& show) {
  SuspendAndResume(show, Act::kTitle, "\x1a");
}

void StopSignalDuringTheLogo(ShowInPty& show) {
  SuspendAndResume(show, Act::kLogo, "");
}

bool ShowsLogoInTopLeft(const VtermScreen& screen, int columns, int rows) {
  return screen.Glyph(columns, rows) == U'\u2588' && screen.Glyph(1, 1) == U'\u2588';
}

bool DrewAnythingWithin(const VtermScreen& screen, int columns, int rows) {
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= columns; ++column)
      if (screen.Glyph(column, row) != U' ') return true;
  return false;
}

bool DrewAnythingBeyond(const VtermScreen& screen, int columns, int rows) {
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      if ((column > columns || row > rows) && screen.Glyph(column, row) != U' ') return true;
  return false;
}

void ResizedDuringTheLogo(ShowInPty& show) {
  WaitForAct(show, Act::kLogo);
  show.LookAtScreen([](VtermScreen& screen) { screen.Feed("\x1b[H\x1b[2J"); });
  show.Resize(60, 20);
  ASSERT_TRUE(show.WaitForScreen([](const VtermScreen& s) { return ShowsLogoInTopLeft(s, 60, 20); },
                                 kActLimit))
      << "no repaint at 60 x 20";
  // A frame already on its way when the size changed may still reach past
  // column 60; what counts is what comes after the repaint. The ripple keeps
  // repainting cells, so wait for the next frame and look where it drew.
  show.LookAtScreen([](VtermScreen& screen) { screen.Feed("\x1b[H\x1b[2J"); });
  ASSERT_TRUE(show.WaitForScreen([](const VtermScreen& s) { return DrewAnythingWithin(s, 60, 20); },
                                 kActLimit))
      << "no frame after the repaint at 60 x 20";
  show.LookAtScreen([](VtermScreen& screen) {
    EXPECT_FALSE(DrewAnythingBeyond(screen, 60, 20)) << "drew beyond a 60 x 20 terminal";
  });
  show.Resize(80, 25);
  WaitForAct(show, Act::kLogo);
  show.Type("x");
}

// A key that came during the title ends the logo after one ripple cycle
// (630 ms); without it the logo would wait for ever.
void KeyDuringTheTitle(ShowInPty& show) {
  WaitForAct(show, Act::kTitle);
  show.Type("x");
  WaitForAct(show, Act::kLogo);
  const auto logo_seen = std::chrono::steady_clock::now();
  WaitForAct(show, Act::kCredits);
  EXPECT_LT(std::chrono::steady_clock::now() - logo_seen, 5s) << "the logo waited for a key";
}

// Megabytes pasted during the title: the show keeps what the keyboard buffer
// holds, takes the rest as fast as it comes, and goes on as if one key had
// been pressed. (^S and ^Q, which stop the terminal, are not in it.)
void PasteOfMegabytesDuringTheTitle(ShowInPty& show) {
  WaitForAct(show, Act::kTitle);
  std::string paste(8 << 20, ' ');
  for (std::size_t i = 0; i < paste.size(); ++i) paste[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(show.Paste(paste, kActLimit)) << "the paste was not taken";
  WaitForAct(show, Act::kLogo);
  const auto logo_seen = std::chrono::steady_clock::now();
  WaitForAct(show, Act::kCredits);
  EXPECT_LT(std::chrono::steady_clock::now() - logo_seen, 5s) << "the pasted keys held the logo up";
}

void ArrowKeyEndsTheLogo(ShowInPty& show) {
  WaitForAct(show, Act::kLogo);
  show.Type("\x1b[A");
}

// The terminal takes no output while the ripple sends frame after frame:
// the show, stuck in a write, must not give up on it for two seconds; once
// it reads again the show goes on and ends right.
void TerminalStopsReadingDuringTheLogo(ShowInPty& show) {
  WaitForAct(show, Act::kLogo);
  show.StopReading();
  ASSERT_TRUE(show.WaitUntilTerminalFull(kActLimit)) << "the terminal never filled";
  ASSERT_EQ(show.WaitForJob(2s), std::nullopt) << "the show did not wait for a stalled terminal";
  show.ResumeReading();
  // What piled up while the terminal took nothing has been read.
  ASSERT_TRUE(show.WaitUntilReadSoFar(kActLimit)) << "the terminal never caught up";
  WaitForAct(show, Act::kLogo);
  show.Type("x");
}

// SIGTERM while the terminal takes no output: the program must end all the
// same, with the terminal's settings put back; and a terminal that reads
// again soon after must still get the restore bytes.
template <bool reads_again_soon>
void TerminatedWhileTheTerminalStopsReading(ShowInPty& show) {
  WaitForAct(show, Act::kLogo);
  show.StopReading();
  ASSERT_TRUE(show.WaitUntilTerminalFull(kActLimit)) << "the terminal never filled";
  show.Signal(SIGTERM);
  if (reads_again_soon) {
    show.WaitForJob(300ms);  // it may end at once where the restore bytes still fit
  } else {
    EXPECT_EQ(show.WaitForJob(10s), JobEvent::kEnded) << "a stalled terminal kept it alive";
  }
  show.ResumeReading();
}

// Keys typed while the program is stopped wait in the terminal's input
// queue; a SIGTERM on resume must not leave them for the shell.
void TerminatedWithKeysTypedWhileStopped(ShowInPty& show) {
  WaitForAct(show, Act::kTitle);
  show.Signal(SIGSTOP);
  ASSERT_EQ(show.WaitForJob(kActLimit), JobEvent::kStopped);
  show.Type("rm -rf ~\n");
  show.Signal(SIGTERM);
  show.Continue();
}

// Every byte value typed during the title, over and over (but for the three
// that raise signals): keys to the show, never to the shell, and the first
// of them ends the logo after one cycle. ^S stops the terminal's output and
// ^Q starts it again, as flow control does; the last ^Q leaves it going.
void EveryByteTypedDuringTheTitle(ShowInPty& show) {
  WaitForAct(show, Act::kTitle);
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\x03' && byte != '\x1a' && byte != '\x1c') bytes += static_cast<char>(byte);
  }
  for (int round = 0; round < 40; ++round) show.Type(bytes);
  show.Type("\x11");
  WaitForAct(show, Act::kLogo);
}

// The window dragged about: size after size, faster than frames are sent.
void ResizedOverAndOverDuringTheLogo(ShowInPty& show) {
  WaitForAct(show, Act::kLogo);
  for (int step = 0; step < 100; ++step) {
    show.Resize(40 + step % 60, 10 + step % 30);
    std::this_thread::sleep_for(2ms);
  }
  // The last sizes were narrower: only the repaint at 80 x 25 fills the top
  // row again.
  ASSERT_TRUE(show.WaitUntilReadSoFar(kActLimit));
  show.LookAtScreen([](VtermScreen& screen) { screen.Feed("\x1b[H\x1b[2J"); });
  show.Resize(80, 25);
  ASSERT_TRUE(show.WaitForScreen([](const VtermScreen& s) { return ShowsLogoInTopLeft(s, 80, 1); },
                                 kActLimit))
      << "no repaint at 80 x 25";
  show.Type("x");
}

// SIGSTOP from outside (a debugger, a job manager): no handler runs, the
// terminal stays as the show set it, and SIGCONT brings the show back.
void StoppedFromOutsideDuringTheTitle(ShowInPty& show) {
  WaitForAct(show, Act::kTitle);
  show.Signal(SIGSTOP);
  ASSERT_EQ(show.WaitForJob(kActLimit), JobEvent::kStopped);
  EXPECT_EQ(show.WaitForJob(1s), std::nullopt) << "the stopped show did not stay stopped";
  show.Continue();
  WaitForAct(show, Act::kLogo);
  show.Type("x");
}

// The terminal closed while the show is suspended: the shell passes the
// hang-up on and wakes the job, which must end and not linger stopped.
void TerminalClosedWhileSuspended(ShowInPty& show) {
  WaitForAct(show, Act::kLogo);
  show.Type("\x1a");
  ASSERT_EQ(show.WaitForJob(kActLimit), JobEvent::kStopped);
  show.CloseTerminal();
}

// `zizivi97 &`: a background job may not change the terminal's settings,
// so it stops before drawing anything; `fg` starts the show.
void StartedInTheBackgroundThenFg(ShowInPty& show) {
  ASSERT_EQ(show.WaitForJob(kActLimit), JobEvent::kStopped);
  ASSERT_TRUE(show.WaitUntilReadSoFar(kActLimit));
  EXPECT_EQ(show.Output(), "") << "a background job drew on the terminal";
  ExpectSettingsAsBefore(show);
  show.Continue();
  WaitForAct(show, Act::kLogo);
  show.Type("x");
}

// The real-time signals are numbered only at run time.
template <Act act, bool highest>
void RealtimeSignalDuring(ShowInPty& show) {
  WaitForAct(show, act);
  show.Signal(highest ? SIGRTMAX : SIGRTMIN);
}

// Ctrl-C, then Ctrl-C again until the program ends: a second one must end
// it at once. (Two typed before the program takes the first arrive as one
// signal, so it is typed again and again.)
void CtrlCAgainUntilItEnds(ShowInPty& show) {
  show.Type("\x03");
  show.Type("\x03");
  const auto second = std::chrono::steady_clock::now();
  while (show.WaitForJob(20ms) != JobEvent::kEnded &&
         std::chrono::steady_clock::now() - second < 10s) {
    show.Type("\x03");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - second, 200ms) << "the second Ctrl-C did not end it";
}

// In the title's long hold the first Ctrl-C waits to be acted on.
void CtrlCTwiceDuringTheTitle(ShowInPty& show) {
  WaitForAct(show, Act::kTitle);
  CtrlCAgainUntilItEnds(show);
}

// The terminal has stopped reading: the show waits to write its frame.
void CtrlCTwiceWhileTheTerminalStopsReading(ShowInPty& show) {
  WaitForAct(show, Act::kLogo);
  show.StopReading();
  ASSERT_TRUE(show.WaitUntilTerminalFull(kActLimit)) << "the terminal never filled";
  CtrlCAgainUntilItEnds(show);
}

void NothingHappens(ShowInPty&) {}

PtyLaunch InputFromDevNull() {
  PtyLaunch launch;
  launch.stdin_from_dev_null = true;
  return launch;
}

PtyLaunch InputWriteOnly() {
  PtyLaunch launch;
  launch.stdin_write_only = true;
  return launch;
}

PtyLaunch OutputToDevNull() {
  PtyLaunch launch;
  launch.stdout_to_dev_null = true;
  return launch;
}

PtyLaunch TerminalWithoutASize() {
  PtyLaunch launch;
  launch.columns = 0;
  launch.rows = 0;
  return launch;
}

// The size most terminals open at.
PtyLaunch TheDefaultSize() {
  PtyLaunch launch;
  launch.rows = 24;
  return launch;
}

PtyLaunch InTheBackground() {
  PtyLaunch launch;
  launch.in_background = true;
  return launch;
}

// The Linux text console, told its type by TERM as it is; COLORTERM is
// still inherited, saying truecolor.
PtyLaunch OnTheLinuxConsole() {
  PtyLaunch launch;
  launch.term = "linux";
  return launch;
}

PtyLaunch ShellIgnoresHangUp() {
  PtyLaunch launch;
  launch.shell_forwards_hang_up = false;
  return launch;
}

constexpr int kBreakStatus = 255;
constexpr int kSignalled = 128;

INSTANTIATE_TEST_SUITE_P(
    RealPty, FaultSuite,
    ::testing::Values(
        // The Linux console, whose palette the show sets: every way out
        // resets it.
        FaultCase{.name = "LinuxConsoleKeyDuringTheLogo",
                  .happen = &KeyDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits,
                  .launch = OnTheLinuxConsole()},
        FaultCase{.name = "LinuxConsoleCtrlCDuringTheLogo",
                  .happen = &CtrlC<Act::kLogo>,
                  .expected_status = kBreakStatus,
                  .ending = Ending::kBreakDuringLogo,
                  .launch = OnTheLinuxConsole()},
        FaultCase{.name = "LinuxConsoleTermDuringTheLogo",
                  .happen = &SignalDuring<Act::kLogo, SIGTERM>,
                  .expected_status = kSignalled + SIGTERM,
                  .ending = Ending::kCutShort,
                  .launch = OnTheLinuxConsole()},
        FaultCase{.name = "LinuxConsoleCrashDuringTheLogo",
                  .happen = &SignalDuring<Act::kLogo, SIGSEGV>,
                  .expected_status = kSignalled + SIGSEGV,
                  .ending = Ending::kCutShort,
                  .launch = OnTheLinuxConsole()},
        FaultCase{.name = "LinuxConsoleCtrlZDuringTheLogoThenFg",
                  .happen = &StopSignalDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits,
                  .launch = OnTheLinuxConsole()},
        FaultCase{.name = "LinuxConsoleTermWhileTheTerminalStopsReadingBriefly",
                  .happen = &TerminatedWhileTheTerminalStopsReading<true>,
                  .expected_status = kSignalled + SIGTERM,
                  .ending = Ending::kCutShort,
                  .launch = OnTheLinuxConsole()},
        FaultCase{.name = "CtrlCDuringTheTitle",
                  .happen = &CtrlC<Act::kTitle>,
                  .expected_status = kBreakStatus,
                  .ending = Ending::kBreakDuringTitle},
        FaultCase{.name = "CtrlCDuringTheLogo",
                  .happen = &CtrlC<Act::kLogo>,
                  .expected_status = kBreakStatus,
                  .ending = Ending::kBreakDuringLogo},
        // The credits hold writes nothing and reads no key, so a break
        // there is never acted on: the show ends as usual.
        FaultCase{.name = "CtrlCDuringTheCredits",
                  .happen = &CtrlC<Act::kCredits>,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        FaultCase{.name = "TermDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGTERM>,
                  .expected_status = kSignalled + SIGTERM,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "TermDuringTheLogo",
                  .happen = &SignalDuring<Act::kLogo, SIGTERM>,
                  .expected_status = kSignalled + SIGTERM,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "TermDuringTheCredits",
                  .happen = &SignalDuring<Act::kCredits, SIGTERM>,
                  .expected_status = kSignalled + SIGTERM,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "QuitDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGQUIT>,
                  .expected_status = kSignalled + SIGQUIT,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "QuitDuringTheLogo",
                  .happen = &SignalDuring<Act::kLogo, SIGQUIT>,
                  .expected_status = kSignalled + SIGQUIT,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "QuitDuringTheCredits",
                  .happen = &SignalDuring<Act::kCredits, SIGQUIT>,
                  .expected_status = kSignalled + SIGQUIT,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "TerminalClosedDuringTheTitle",
                  .happen = &CloseTheTerminal<Act::kTitle>,
                  .expected_status = kSignalled + SIGHUP,
                  .ending = Ending::kTerminalGone},
        FaultCase{.name = "TerminalClosedDuringTheLogo",
                  .happen = &CloseTheTerminal<Act::kLogo>,
                  .expected_status = kSignalled + SIGHUP,
                  .ending = Ending::kTerminalGone},
        FaultCase{.name = "TerminalClosedDuringTheCredits",
                  .happen = &CloseTheTerminal<Act::kCredits>,
                  .expected_status = kSignalled + SIGHUP,
                  .ending = Ending::kTerminalGone},
        // No SIGHUP comes (the shell ignores it): the program must notice
        // by itself that its terminal is gone, not wait for a key for ever.
        FaultCase{.name = "TerminalClosedWithoutHangUpSignal",
                  .happen = &CloseTheTerminal<Act::kLogo>,
                  .expected_status = kSignalled + SIGHUP,
                  .ending = Ending::kTerminalGone,
                  .launch = ShellIgnoresHangUp()},
        FaultCase{.name = "TerminalClosedWhileSuspended",
                  .happen = &TerminalClosedWhileSuspended,
                  .expected_status = kSignalled + SIGHUP,
                  .ending = Ending::kTerminalGone},
        // Signals nobody expects, whose default is to end the program.
        FaultCase{.name = "UserSignalDuringTheLogo",
                  .happen = &SignalDuring<Act::kLogo, SIGUSR1>,
                  .expected_status = kSignalled + SIGUSR1,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "AlarmDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGALRM>,
                  .expected_status = kSignalled + SIGALRM,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "CpuLimitDuringTheLogo",
                  .happen = &SignalDuring<Act::kLogo, SIGXCPU>,
                  .expected_status = kSignalled + SIGXCPU,
                  .ending = Ending::kCutShort},
        // Every other signal whose default is to end the program: a broken
        // pipe, a forbidden system call (seccomp), a trap, power failing,
        // I/O possible, a fault reported from outside, the real-time ones.
        FaultCase{.name = "PipeDuringTheLogo",
                  .happen = &SignalDuring<Act::kLogo, SIGPIPE>,
                  .expected_status = kSignalled + SIGPIPE,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "BadSystemCallDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGSYS>,
                  .expected_status = kSignalled + SIGSYS,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "TrapDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGTRAP>,
                  .expected_status = kSignalled + SIGTRAP,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "StackFaultDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGSTKFLT>,
                  .expected_status = kSignalled + SIGSTKFLT,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "PowerFailureDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGPWR>,
                  .expected_status = kSignalled + SIGPWR,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "InputPossibleDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGIO>,
                  .expected_status = kSignalled + SIGIO,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "AbortDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGABRT>,
                  .expected_status = kSignalled + SIGABRT,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "SegmentationFaultSentDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGSEGV>,
                  .expected_status = kSignalled + SIGSEGV,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "LowestRealtimeSignalDuringTheTitle",
                  .happen = &RealtimeSignalDuring<Act::kTitle, false>,
                  .expected_status = kSignalled + SIGRTMIN,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "HighestRealtimeSignalDuringTheLogo",
                  .happen = &RealtimeSignalDuring<Act::kLogo, true>,
                  .expected_status = kSignalled + SIGRTMAX,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "SecondCtrlCDuringTheTitle",
                  .happen = &CtrlCTwiceDuringTheTitle,
                  .expected_status = kBreakStatus,
                  .ending = Ending::kSecondBreak},
        FaultCase{.name = "SecondCtrlCWhileTheTerminalStopsReading",
                  .happen = &CtrlCTwiceWhileTheTerminalStopsReading,
                  .expected_status = kBreakStatus,
                  .ending = Ending::kSecondBreak},
        FaultCase{.name = "StartedInTheBackgroundThenFg",
                  .happen = &StartedInTheBackgroundThenFg,
                  .expected_status = 0,
                  .ending = Ending::kCredits,
                  .launch = InTheBackground()},
        FaultCase{.name = "CtrlZDuringTheTitleThenFg",
                  .happen = &CtrlZDuringTheTitle,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        FaultCase{.name = "StopSignalDuringTheLogoThenFg",
                  .happen = &StopSignalDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        FaultCase{.name = "ResizedTo60x20AndBackDuringTheLogo",
                  .happen = &ResizedDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        FaultCase{.name = "KeyDuringTheTitleEndsTheLogoAfterOneCycle",
                  .happen = &KeyDuringTheTitle,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        FaultCase{.name = "PasteOfMegabytesDuringTheTitle",
                  .happen = &PasteOfMegabytesDuringTheTitle,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        FaultCase{.name = "ArrowKeyEndsTheLogoLeavingNothing",
                  .happen = &ArrowKeyEndsTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        FaultCase{.name = "TerminalStopsReadingForTwoSeconds",
                  .happen = &TerminalStopsReadingDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        FaultCase{.name = "TermWhileTheTerminalStopsReading",
                  .happen = &TerminatedWhileTheTerminalStopsReading<false>,
                  .expected_status = kSignalled + SIGTERM,
                  .ending = Ending::kNeverSeen},
        FaultCase{.name = "TermWhileTheTerminalStopsReadingBriefly",
                  .happen = &TerminatedWhileTheTerminalStopsReading<true>,
                  .expected_status = kSignalled + SIGTERM,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "TermWithKeysTypedWhileStopped",
                  .happen = &TerminatedWithKeysTypedWhileStopped,
                  .expected_status = kSignalled + SIGTERM,
                  .ending = Ending::kCutShort},
        FaultCase{.name = "EveryByteTypedDuringTheTitle",
                  .happen = &EveryByteTypedDuringTheTitle,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        FaultCase{.name = "ResizedOverAndOverDuringTheLogo",
                  .happen = &ResizedOverAndOverDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        FaultCase{.name = "StoppedFromOutsideDuringTheTitle",
                  .happen = &StoppedFromOutsideDuringTheTitle,
                  .expected_status = 0,
                  .ending = Ending::kCredits},
        // A size not known yet (telnetd's pty before the client says it):
        // the show plays at the screen's own size.
        FaultCase{.name = "TerminalWithoutASize",
                  .happen = &KeyDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits,
                  .launch = TerminalWithoutASize()},
        // 80 x 24: all but row 25, and each way out as at 80 x 25.
        FaultCase{.name = "DefaultSizeKeyDuringTheLogo",
                  .happen = &KeyDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits,
                  .launch = TheDefaultSize()},
        FaultCase{.name = "DefaultSizeCtrlCDuringTheLogo",
                  .happen = &CtrlC<Act::kLogo>,
                  .expected_status = kBreakStatus,
                  .ending = Ending::kBreakDuringLogo,
                  .launch = TheDefaultSize()},
        FaultCase{.name = "DefaultSizeTermDuringTheTitle",
                  .happen = &SignalDuring<Act::kTitle, SIGTERM>,
                  .expected_status = kSignalled + SIGTERM,
                  .ending = Ending::kCutShort,
                  .launch = TheDefaultSize()},
        FaultCase{.name = "DefaultSizeCtrlZDuringTheLogoThenFg",
                  .happen = &StopSignalDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits,
                  .launch = TheDefaultSize()},
        FaultCase{.name = "InputNotATerminal",
                  .happen = &KeyDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits,
                  .launch = InputFromDevNull()},
        // Keys are read from the terminal itself, not from a descriptor
        // that cannot be read.
        FaultCase{.name = "InputTheTerminalOpenedForWritingOnly",
                  .happen = &KeyDuringTheLogo,
                  .expected_status = 0,
                  .ending = Ending::kCredits,
                  .launch = InputWriteOnly()},
        FaultCase{
            .name = "OutputNotATerminal",
            .happen = &NothingHappens,
            .expected_status = 2,
            .ending = Ending::kRefused,
            .launch = OutputToDevNull(),
            .error_message =
                "zizivi97: standard output is not a terminal (try --window or --record FILE)\n"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

#ifdef VALGRIND_PATH
// The real program under memcheck on a terminal: keys pasted during the
// title, one ending the logo, the credits left as they should be. Valgrind
// makes it many times slower, hence the longer limits.
TEST(FaultSuiteUnderMemcheck, WholeShowOnAPtyHasNoMemoryErrorsOrLeaks) {
  PtyLaunch launch;
  launch.program = VALGRIND_PATH;
  launch.arguments = {"-q", "--error-exitcode=99", "--leak-check=full",
                      "--errors-for-leak-kinds=definite,indirect", ZIZIVI97_PATH};
  ShowInPty show(launch);
  constexpr auto kSlowLimit = 120s;
  ASSERT_TRUE(
      show.WaitForScreen([](const VtermScreen& s) { return Shows(s, Act::kTitle); }, kSlowLimit));
  ASSERT_TRUE(show.Paste(std::string(256 * 1024, 'k'), kSlowLimit));
  ASSERT_TRUE(
      show.WaitForScreen([](const VtermScreen& s) { return Shows(s, Act::kCredits); }, kSlowLimit));
  std::optional<JobEvent> event;
  const auto until = std::chrono::steady_clock::now() + kSlowLimit;
  while (event != JobEvent::kEnded && std::chrono::steady_clock::now() < until) {
    event = show.WaitForJob(1s);
  }
  ASSERT_EQ(event, JobEvent::kEnded);
  EXPECT_EQ(show.status(), 0) << show.ErrorOutput();
  ExpectSettingsAsBefore(show);
  ExpectEnding(show, Ending::kCredits, false);
}
#endif

}  // namespace
}  // namespace zizivi::testing
