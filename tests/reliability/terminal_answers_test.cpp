// The built program on a pseudo-terminal that answers its questions as a
// real terminal does (device attributes as Debian's xterm gives them, 35
// bytes), early, late, in pieces or not at all. Whatever the terminal
// does, no answer becomes a key (the logo ripples until a key is typed),
// the picture does not freeze waiting for one, and however the show ends
// none is left typed at the shell.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "screen/utf8.h"
#include "tests/reliability/show_in_pty.h"

namespace zizivi::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kActLimit = 30s;
constexpr auto kEndLimit = 30s;
// The logo comes this long after the title picture on the show's clock.
constexpr auto kLogoAfterTitle = 6278ms;
// Two ripple cycles: an answer read as a key would have ended the logo.
constexpr auto kTwoCycles = 1260ms;

bool ScreenHas(const VtermScreen& screen, std::string_view words) {
  for (int row = 1; row <= kRows; ++row) {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) AppendUtf8(text, screen.Glyph(column, row));
    if (text.find(words) != std::string::npos) return true;
  }
  return false;
}

bool ShowsTitle(const VtermScreen& screen) {
  return ScreenHas(screen, "PROUDLY PRESENTS");
}

bool ShowsLogo(const VtermScreen& screen) {  // its raster fills the top row with blocks
  for (int column = 1; column <= kColumns; ++column) {
    if (screen.Glyph(column, 1) != U'\u2588') return false;
  }
  return true;
}

bool ShowsCredits(const VtermScreen& screen) {
  return ScreenHas(screen, "Greetinx To");
}

std::string Describe(const termios& t) {
  return std::to_string(t.c_iflag) + " " + std::to_string(t.c_oflag) + " " +
         std::to_string(t.c_cflag) + " " + std::to_string(t.c_lflag);
}

void ExpectEnded(ShowInPty& show, int status) {
  std::optional<JobEvent> event;
  const auto until = Clock::now() + kEndLimit;
  while (event != JobEvent::kEnded && Clock::now() < until) event = show.WaitForJob(1s);
  ASSERT_EQ(event, JobEvent::kEnded) << "the program did not end";
  EXPECT_EQ(show.status(), status);
}

// Every answer the terminal was to give has been typed by now; none of
// them may wait for the shell.
void ExpectNothingLeftForTheShell(ShowInPty& show) {
  ASSERT_TRUE(show.WaitUntilAnswered(10s));
  EXPECT_EQ(show.QueuedInputBytes(), 0)
      << "answers left typed at the shell; given " << show.answers_given();
  const auto now = show.SettingsNow();
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(Describe(*now), Describe(show.settings_before()));
}

struct AnswerCase {
  const char* name;
  TerminalAnswers answers;
};
void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class AnswerTiming : public ::testing::TestWithParam<AnswerCase> {};

// The logo comes when due (within 1.5 s: a terminal that stops answering
// is given up on in a time that suits the line, not after seconds), keeps
// rippling until the key, the credits follow it, and nothing is left.
TEST_P(AnswerTiming, AnswersAreNeverKeysAndNeverFreezeOrOutliveTheShow) {
  PtyLaunch launch;
  launch.program = ZIZIVI97_PATH;
  launch.answers = GetParam().answers;
  ShowInPty show(launch);
  const auto title_at = show.WaitForScreenAt(&ShowsTitle, kActLimit);
  ASSERT_TRUE(title_at) << "no title";
  const auto logo_at = show.WaitForScreenAt(&ShowsLogo, kActLimit);
  ASSERT_TRUE(logo_at) << "no logo";
  const auto logo_late =
      std::chrono::duration_cast<std::chrono::milliseconds>(*logo_at - *title_at - kLogoAfterTitle);
  RecordProperty("logo_late_ms", std::to_string(logo_late.count()));
  EXPECT_LT(logo_late, 1500ms) << "the logo came late";
  EXPECT_FALSE(show.WaitForScreen(&ShowsCredits, kTwoCycles)) << "the logo ended with no key";
  show.Type("x");
  EXPECT_TRUE(show.WaitForScreen(&ShowsCredits, kActLimit)) << "no credits after the key";
  ExpectEnded(show, 0);
  ExpectNothingLeftForTheShell(show);
  if (GetParam().answers.given) {
    EXPECT_GT(show.answers_given(), 0);
  }
}

TerminalAnswers After(int delay_ms) {
  return {true, delay_ms};
}

INSTANTIATE_TEST_SUITE_P(
    RealPty, AnswerTiming,
    ::testing::Values(AnswerCase{"Immediately", After(0)}, AnswerCase{"After30ms", After(30)},
                      AnswerCase{"After300ms", After(300)}, AnswerCase{"After1200ms", After(1200)},
                      AnswerCase{"After4s", After(4000)}, AnswerCase{"Never", {}},
                      AnswerCase{"OnlyTheFirst", {true, 0, 1}},
                      AnswerCase{"SplitInTwo200msApart", {true, 0, -1, 200}},
                      // A lossy or distant line: from ESC [ ? on it is an
                      // answer, however long the rest takes.
                      AnswerCase{"SplitInTwo400msApart", {true, 0, -1, 400}},
                      AnswerCase{"SplitInTwo1sApart", {true, 0, -1, 1000}}),
    [](const auto& info) { return info.param.name; });

// However the show ends once the terminal answers (the logo is rippling,
// a question after every frame): every answer is read before the terminal
// is given back, and Ctrl-Z leaves none for the shell that runs `fg`.
struct EndingCase {
  const char* name = "";
  void (*end)(ShowInPty&) = nullptr;
  int status = 0;
  int delay_ms = 0;
};
void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

class AnswersAtTheEnd : public ::testing::TestWithParam<EndingCase> {};

TEST_P(AnswersAtTheEnd, NoneIsLeftForTheShell) {
  PtyLaunch launch;
  launch.program = ZIZIVI97_PATH;
  launch.answers = After(GetParam().delay_ms);
  ShowInPty show(launch);
  ASSERT_TRUE(show.WaitForScreen(&ShowsLogo, kActLimit)) << "no logo";
  GetParam().end(show);
  if (HasFatalFailure()) return;
  ExpectEnded(show, GetParam().status);
  ExpectNothingLeftForTheShell(show);
}

void KeyThenCredits(ShowInPty& show) {
  show.Type("x");
}

// Alt-[ and Alt-O look like the start of an answer, which comes right
// after them: they are keys all the same, and end the logo.
template <char kSecond>
void AltKey(ShowInPty& show) {
  ASSERT_FALSE(show.WaitForScreen(&ShowsCredits, kTwoCycles)) << "the logo ended with no key";
  show.Type(std::string("\x1b") + kSecond);
}

void CtrlC(ShowInPty& show) {
  show.Type("\x03");
}

void CtrlCTwice(ShowInPty& show) {
  show.Type("\x03");
  show.Type("\x03");
  const auto until = Clock::now() + 10s;
  while (show.WaitForJob(20ms) != JobEvent::kEnded && Clock::now() < until) show.Type("\x03");
}

void CtrlZThenFg(ShowInPty& show) {
  show.Type("\x1a");
  ASSERT_EQ(show.WaitForJob(kActLimit), JobEvent::kStopped);
  ExpectNothingLeftForTheShell(show);
  show.Continue();
  ASSERT_TRUE(show.WaitForScreen(&ShowsLogo, kActLimit)) << "no logo after fg";
  show.Type("x");
}

template <int signal_number>
void Signal(ShowInPty& show) {
  show.Signal(signal_number);
}

constexpr int kSignalled = 128;
// A local terminal answers once it has drawn the frame before the question.
constexpr int kLocalMs = 30;

INSTANTIATE_TEST_SUITE_P(
    RealPty, AnswersAtTheEnd,
    ::testing::Values(
        EndingCase{.name = "Credits", .end = &KeyThenCredits, .status = 0, .delay_ms = kLocalMs},
        EndingCase{
            .name = "CreditsOnASlowLine", .end = &KeyThenCredits, .status = 0, .delay_ms = 300},
        EndingCase{.name = "AltBracketThenCredits",
                   .end = &AltKey<'['>,
                   .status = 0,
                   .delay_ms = kLocalMs},
        EndingCase{
            .name = "AltOThenCredits", .end = &AltKey<'O'>, .status = 0, .delay_ms = kLocalMs},
        EndingCase{.name = "CtrlC", .end = &CtrlC, .status = 255, .delay_ms = kLocalMs},
        EndingCase{.name = "CtrlCOnASlowLine", .end = &CtrlC, .status = 255, .delay_ms = 300},
        EndingCase{.name = "CtrlCTwice", .end = &CtrlCTwice, .status = 255, .delay_ms = kLocalMs},
        EndingCase{.name = "CtrlZThenFg", .end = &CtrlZThenFg, .status = 0, .delay_ms = kLocalMs},
        EndingCase{
            .name = "CtrlZThenFgOnASlowLine", .end = &CtrlZThenFg, .status = 0, .delay_ms = 300},
        EndingCase{.name = "Terminated",
                   .end = &Signal<SIGTERM>,
                   .status = kSignalled + SIGTERM,
                   .delay_ms = kLocalMs},
        EndingCase{.name = "TerminatedOnASlowLine",
                   .end = &Signal<SIGTERM>,
                   .status = kSignalled + SIGTERM,
                   .delay_ms = 300},
        EndingCase{.name = "HungUp",
                   .end = &Signal<SIGHUP>,
                   .status = kSignalled + SIGHUP,
                   .delay_ms = kLocalMs},
        EndingCase{.name = "Quit",
                   .end = &Signal<SIGQUIT>,
                   .status = kSignalled + SIGQUIT,
                   .delay_ms = kLocalMs},
        EndingCase{.name = "UserSignal",
                   .end = &Signal<SIGUSR1>,
                   .status = kSignalled + SIGUSR1,
                   .delay_ms = kLocalMs}),
    [](const auto& info) { return info.param.name; });

// Told TERM=xterm and no COLORTERM, as Debian's xterm and ssh tell it, the
// show asks the terminal what it is before the title, and the terminal
// takes its time to answer: however the show ends while it waits, none of
// the answers is left for the shell.
class QuestionsBeforeTheShow : public ::testing::TestWithParam<EndingCase> {};

TEST_P(QuestionsBeforeTheShow, LeaveNothingForTheShell) {
  PtyLaunch launch;
  launch.program = ZIZIVI97_PATH;
  launch.term = "xterm";
  launch.colorterm = "";
  launch.answers = After(GetParam().delay_ms);
  ShowInPty show(launch);
  ASSERT_TRUE(show.WaitUntilAsked(kActLimit)) << "the terminal was never asked";
  GetParam().end(show);
  if (HasFatalFailure()) return;
  ExpectEnded(show, GetParam().status);
  ExpectNothingLeftForTheShell(show);
}

void CtrlZThenFgThenKey(ShowInPty& show) {
  show.Type("\x1a");
  ASSERT_EQ(show.WaitForJob(kActLimit), JobEvent::kStopped);
  ExpectNothingLeftForTheShell(show);
  show.Continue();
  ASSERT_TRUE(show.WaitForScreen(&ShowsLogo, kActLimit)) << "no logo after fg";
  show.Type("x");
}

void KeyDuringTheLogo(ShowInPty& show) {
  ASSERT_TRUE(show.WaitForScreen(&ShowsLogo, kActLimit)) << "no logo";
  ASSERT_FALSE(show.WaitForScreen(&ShowsCredits, kTwoCycles)) << "the logo ended with no key";
  show.Type("x");
}

INSTANTIATE_TEST_SUITE_P(
    RealPty, QuestionsBeforeTheShow,
    ::testing::Values(
        EndingCase{.name = "Credits", .end = &KeyDuringTheLogo, .status = 0, .delay_ms = kLocalMs},
        EndingCase{
            .name = "CreditsOnASlowLine", .end = &KeyDuringTheLogo, .status = 0, .delay_ms = 800},
        EndingCase{.name = "CtrlC", .end = &CtrlC, .status = 255, .delay_ms = 800},
        EndingCase{.name = "CtrlZThenFg", .end = &CtrlZThenFgThenKey, .status = 0, .delay_ms = 800},
        EndingCase{.name = "Terminated",
                   .end = &Signal<SIGTERM>,
                   .status = kSignalled + SIGTERM,
                   .delay_ms = 800},
        EndingCase{.name = "HungUp",
                   .end = &Signal<SIGHUP>,
                   .status = kSignalled + SIGHUP,
                   .delay_ms = 800}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zizivi::testing
