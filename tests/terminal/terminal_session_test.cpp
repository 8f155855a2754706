// The terminal session on a virtual monotonic clock with a scripted
// terminal: time spent stopped (Ctrl-Z, then fg) is not show time, resumes
// and resizes repaint what the terminal lost, and repaints keep to the
// frame rate however many resizes come.

#include "terminal/terminal_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screen/cp437.h"
#include "show/show.h"
#include "tests/support/encoding_display.h"
#include "tests/support/final_screen.h"
#include "tests/support/virtual_console.h"
#include "tests/terminal/scripted_terminal.h"

namespace zizivi::testing {
namespace {

constexpr int64_t kOneFrameMs = 17;

TerminalSession MakeSession(ScriptedTerminal& terminal, int frames_per_second = 60) {
  return TerminalSession({terminal, terminal, terminal}, ColourMode::kTrueColour, *terminal.Size(),
                         frames_per_second);
}

// The whole show through the session, as the terminal display runs it.
void RunShowThroughSession(ScriptedTerminal& terminal, int frames_per_second = 60,
                           std::string_view farewell = {}) {
  TerminalSession session = MakeSession(terminal, frames_per_second);
  session.Start();
  Console console(session, session, session);
  RunShow(console);
  console.PresentNow();
  session.FinishFrames();
  session.End(farewell);
}

// The waits a console makes: until show time reaches the deadline.
void WaitFor(TerminalSession& session, ShowTimeMs deadline_ms) {
  while (session.NowMs() < deadline_ms) session.WaitUntil(deadline_ms);
}

struct StopCase {
  const char* name;
  bool stopped_by_itself;             // Ctrl-Z; else SIGSTOP from outside
  int64_t stopped_at_ms;              // on the monotonic clock, for 3 s
  ShowTimeMs show_time_on_resume;     // read at once after the resume
  int64_t show_time_5000_reached_ms;  // on the monotonic clock
};
void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

class SessionStop : public ::testing::TestWithParam<StopCase> {};

// Stopped about 2 s into a 5 s wait for 3 s. After Ctrl-Z the show goes on
// where it stopped; stopped from outside, no handler noted when, so it goes
// on from the end of the wait it was in, which lasted at most 20 ms.
TEST_P(SessionStop, ShowTimeDoesNotPassWhileStopped) {
  ScriptedTerminal terminal;
  const int64_t resumed_at_ms = GetParam().stopped_at_ms + 3000;
  terminal.StopAt(GetParam().stopped_at_ms, 3000, GetParam().stopped_by_itself);
  TerminalSession session = MakeSession(terminal);
  session.Start();

  while (terminal.NowMs() < resumed_at_ms) session.WaitUntil(5000);
  EXPECT_EQ(terminal.NowMs(), resumed_at_ms) << "the wait did not end on the resume";
  EXPECT_EQ(session.NowMs(), GetParam().show_time_on_resume);
  WaitFor(session, 5000);
  EXPECT_EQ(terminal.NowMs(), GetParam().show_time_5000_reached_ms);
  EXPECT_EQ(session.NowMs(), 5000);
}

INSTANTIATE_TEST_SUITE_P(Table, SessionStop,
                         ::testing::Values(StopCase{"CtrlZ", true, 2000, 2000, 8000},
                                           StopCase{"CtrlZBetweenWakes", true, 2010, 2010, 8000},
                                           StopCase{"StoppedFromOutside", false, 2000, 2000, 8000},
                                           // The wait from 2000 to 2020 was in progress.
                                           StopCase{"StoppedFromOutsideBetweenWakes", false, 2010,
                                                    2020, 7990}),
                         [](const auto& info) { return info.param.name; });

// Glyph-level looks at a screen, the model's or the terminal's.
using GlyphAt = std::function<char32_t(int column, int row)>;

bool ShowsLogo(const GlyphAt& glyph) {  // the raster fills the top row with blocks
  for (int column = 1; column <= kColumns; ++column) {
    if (glyph(column, 1) != U'\u2588') return false;
  }
  return true;
}

bool ShowsCredits(const GlyphAt& glyph) {
  const std::u32string words = U"Greetinx To";
  for (int row = 1; row <= kRows; ++row) {
    std::u32string text;
    for (int column = 1; column <= kColumns; ++column) text += glyph(column, row);
    if (text.find(words) != std::u32string::npos) return true;
  }
  return false;
}

// When a moment of the show comes on the virtual clock: the first frame that
// shows it.
ShowTimeMs NominalMoment(std::vector<ScriptedKey> script, bool (*shows)(const GlyphAt&)) {
  VirtualConsole vc(std::move(script));
  RunShow(vc.console);
  for (const PresentedFrame& frame : vc.display.frames) {
    const GlyphAt glyph = [&frame](int column, int row) {
      return kCp437ToUnicode[frame.screen.At(column, row).code];
    };
    if (shows(glyph)) return frame.at_ms;
  }
  return -1;
}

// The same as the terminal sees it: watched after every write.
class MomentWatch {
 public:
  MomentWatch(ScriptedTerminal& terminal, bool (*shows)(const GlyphAt&))
      : terminal_(terminal), shows_(shows) {}
  void Look() {
    if (seen_at_ms_ >= 0) return;
    VtermScreen& screen = terminal_.screen();
    if (shows_([&screen](int column, int row) { return screen.Glyph(column, row); })) {
      seen_at_ms_ = terminal_.writes().back().shown_at_ms;
    }
  }
  int64_t seen_at_ms() const { return seen_at_ms_; }

 private:
  ScriptedTerminal& terminal_;
  bool (*shows_)(const GlyphAt&);
  int64_t seen_at_ms_ = -1;
};

struct WholeShowStop {
  const char* name;
  ShowTimeMs stop_at_ms;
  ShowTimeMs key_at_ms;           // show time, typed after the resume
  bool stopped_by_itself = true;  // Ctrl-Z; else SIGSTOP from outside
};
void PrintTo(const WholeShowStop& c, std::ostream* out) {
  *out << c.name;
}

class SessionStopInTheShow : public ::testing::TestWithParam<WholeShowStop> {};

// Stopped during the title's hold or the ripple, 4 s, then resumed: every later
// moment comes exactly 4 s late (within a frame) and the final screen is
// the show's.
TEST_P(SessionStopInTheShow, LaterMomentsComeLateByTheTimeStopped) {
  constexpr int64_t kStoppedMs = 4000;
  const WholeShowStop& stop = GetParam();
  ScriptedTerminal terminal;
  terminal.StopAt(stop.stop_at_ms, kStoppedMs, stop.stopped_by_itself);
  terminal.TypeAt(stop.key_at_ms + kStoppedMs, " ");
  const std::vector<ScriptedKey> script = {KeyAt(stop.key_at_ms)};

  MomentWatch logo(terminal, &ShowsLogo), credits(terminal, &ShowsCredits);
  terminal.WatchWrites([&] {
    logo.Look();
    credits.Look();
  });
  RunShowThroughSession(terminal);

  const ShowTimeMs nominal_logo_ms = NominalMoment(script, &ShowsLogo);
  const ShowTimeMs nominal_credits_ms = NominalMoment(script, &ShowsCredits);
  const int64_t logo_late_ms = logo.seen_at_ms() - nominal_logo_ms;
  if (stop.stop_at_ms < nominal_logo_ms) {
    EXPECT_NEAR(logo_late_ms, kStoppedMs, kOneFrameMs);
  } else {
    EXPECT_NEAR(logo_late_ms, 0, kOneFrameMs);
  }
  EXPECT_NEAR(credits.seen_at_ms() - nominal_credits_ms, kStoppedMs, kOneFrameMs);
  EXPECT_EQ(CompareWithModel(terminal.screen(), FinalScreen(script)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SessionStopInTheShow,
                         ::testing::Values(WholeShowStop{"DuringTheTitleHold", 2000, 7000},
                                           WholeShowStop{"DuringTheRipple", 6800, 7000},
                                           WholeShowStop{"SigstopDuringTheTitleHold", 2010, 7000,
                                                         false}),
                         [](const auto& info) { return info.param.name; });

// Resizes every millisecond for two seconds of the title's hold: the screen
// is repainted at most once a frame slot, and what the terminal shows at
// the end is the show's, in the middle of the last size (100 x 30).
TEST(SessionResize, AStormRepaintsAtMostOnceAFrameSlot) {
  for (const int frames_per_second : {60, 1}) {
    SCOPED_TRACE(frames_per_second);
    ScriptedTerminal terminal;
    for (int64_t at_ms = 1000; at_ms < 3000; ++at_ms) {
      const bool wide = at_ms % 2 == 1;
      terminal.ResizeAt(at_ms, {wide ? 100 : 80, wide ? 30 : 25});
    }
    terminal.TypeAt(7000, " ");
    RunShowThroughSession(terminal, frames_per_second);

    int writes_in_storm = 0;
    for (const ScriptedTerminal::Written& write : terminal.writes()) {
      if (write.at_ms >= 1000 && write.at_ms < 3000) ++writes_in_storm;
    }
    EXPECT_LE(writes_in_storm, 2 * frames_per_second + 1);
    EXPECT_GE(writes_in_storm, 1);
    EXPECT_EQ(CompareWithModelAt(terminal.screen(), FinalScreen({KeyAt(7000)}), 10, 2), "");
    EXPECT_EQ(terminal.screen().Cursor(), (CursorPosition{1, 2 + 23}));
  }
}

struct PlaceCase {
  const char* name;
  TerminalSize size;                       // from 3 s on, in the title's hold
  int left, top;                           // where the screen goes
  TerminalSize start = {kColumns, kRows};  // as the tty reports it
};
void PrintTo(const PlaceCase& c, std::ostream* out) {
  *out << c.name;
}

class SessionPlace : public ::testing::TestWithParam<PlaceCase> {};

// A resize during the show: at the next frame the screen is in the middle
// of a black field (the odd column or row to the right or below), and
// stays so through the logo; at the end the credits are where they were
// drawn, and the shell's lines, from row 23 of the screen down, are in the
// terminal's own colours with the cursor at their start. With no room
// around the screen the terminal is the screen, all of it as the show left
// it. Nothing scrolls but what the terminal showed before, and lines a
// terminal that grows brings back from its scrollback; a size that
// arrives after none was known is no growth.
TEST_P(SessionPlace, TheScreenInTheMiddleOfABlackField) {
  const PlaceCase& c = GetParam();
  ScriptedTerminal terminal(c.start);
  terminal.ResizeAt(3000, c.size);
  terminal.TypeAt(7000, " ");
  int frames_checked = 0;
  terminal.WatchWrites([&] {
    const int64_t at_ms = terminal.writes().back().at_ms;
    if (at_ms < 3000 + kOneFrameMs || at_ms > 7000) return;
    ASSERT_EQ(CompareWithBlackField(terminal.screen(), c.left, c.top), "") << "at " << at_ms;
    ++frames_checked;
  });
  RunShowThroughSession(terminal);
  EXPECT_GT(frames_checked, 30);  // the logo's ripple

  const VtermScreen& screen = terminal.screen();
  EXPECT_EQ(CompareWithModelAt(screen, FinalScreen({KeyAt(7000)}), c.left, c.top), "");
  EXPECT_EQ(screen.Cursor(), (CursorPosition{1, c.top + 23}));
  const bool field = c.size.columns > kColumns || c.size.rows > kRows;
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      const bool shell_line = field && row >= c.top + 23;
      ASSERT_EQ(screen.BackgroundIsDefault(column, row), shell_line) << column << ", " << row;
    }
  }
  const int start_rows = DrawnSize(c.start).rows;
  const int grown_rows = SizeKnown(c.start) ? std::max(DrawnSize(c.size).rows - start_rows, 0) : 0;
  EXPECT_EQ(screen.lines_scrolled(), start_rows + grown_rows);
}

INSTANTIATE_TEST_SUITE_P(Table, SessionPlace,
                         ::testing::Values(PlaceCase{"Big", {200, 60}, 60, 17},
                                           PlaceCase{"OneMoreEachWay", {81, 26}, 0, 0},
                                           PlaceCase{"TwoMoreEachWay", {82, 27}, 1, 1},
                                           PlaceCase{"WideOnly", {120, 25}, 20, 0},
                                           PlaceCase{"TallOnly", {80, 40}, 0, 7},
                                           // The size most terminals open at: all but row 25.
                                           PlaceCase{"TheDefaultSize", {80, 24}, 0, 0, {80, 24}},
                                           PlaceCase{"WideAnd24Rows", {120, 24}, 20, 0, {120, 24}},
                                           // Drawn for at most 500 x 200.
                                           PlaceCase{"Absurd", {65535, 65535}, 210, 87},
                                           // A size not known yet (0 x 0) arriving.
                                           PlaceCase{"SizeArrives", {100, 30}, 10, 2, {0, 0}},
                                           PlaceCase{"SizeArrivesAs80x24", {80, 24}, 0, 0, {0, 0}}),
                         [](const auto& info) { return info.param.name; });

struct CostCase {
  const char* name;
  TerminalSize size;      // as the tty reports it, all through the show
  TerminalSize costs_as;  // a terminal whose show costs the same
};
void PrintTo(const CostCase& c, std::ostream* out) {
  *out << c.name;
}

class SessionCost : public ::testing::TestWithParam<CostCase> {};

// However large a size a client claims, the whole show writes what it
// writes for the largest size it is drawn for, but for a few bytes a row of
// that size to erase what lies beyond; a size not known yet, what it
// writes at 80 x 25.
TEST_P(SessionCost, OutputIsBoundedWhateverTheSize) {
  const CostCase& c = GetParam();
  ScriptedTerminal terminal(c.size), reference(c.costs_as);
  for (ScriptedTerminal* each : {&terminal, &reference}) {
    each->TypeAt(7000, " ");
    RunShowThroughSession(*each);
  }
  const std::size_t bytes = terminal.output().size(), expected = reference.output().size();
  EXPECT_GE(bytes, expected);
  EXPECT_LE(bytes, expected + 16 * static_cast<std::size_t>(c.costs_as.rows));
  if (!SizeKnown(c.size)) {
    EXPECT_TRUE(terminal.output() == reference.output()) << "differs from the show at 80 x 25";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SessionCost,
                         ::testing::Values(CostCase{"Absurd", {65535, 65535}, {500, 200}},
                                           CostCase{"AbsurdlyWide", {65535, 40}, {500, 40}},
                                           CostCase{"AbsurdlyTall", {100, 65535}, {100, 200}},
                                           CostCase{"NotKnownYet", {0, 0}, {80, 25}}),
                         [](const auto& info) { return info.param.name; });

// The questions before the show cost one round trip on a line that
// answers, and the 3 s a silent terminal gets before it is given up on;
// then nothing is owed that the way out would wait for.
struct QuestionsCase {
  const char* name;
  bool answers;
  int64_t latency_ms;
  int64_t expected_wait_ms;
  bool fenced;
};
void PrintTo(const QuestionsCase& c, std::ostream* out) {
  *out << c.name;
}

class SessionQuestions : public ::testing::TestWithParam<QuestionsCase> {};

TEST_P(SessionQuestions, TakeOneRoundTripOrTheSilentTerminalsWait) {
  ScriptedTerminal terminal;
  if (GetParam().answers) terminal.Answers(GetParam().latency_ms, 30'000);
  TerminalSession session = MakeSession(terminal);
  const int64_t asked_ms = terminal.NowMs();
  const TerminalAnswers answers = session.AskTerminal();
  EXPECT_TRUE(answers.asked);
  EXPECT_EQ(answers.fenced, GetParam().fenced);
  EXPECT_NEAR(terminal.NowMs() - asked_ms, GetParam().expected_wait_ms, 5);
  EXPECT_EQ(terminal.answers_owed(), AnswersOwed{});
  EXPECT_EQ(terminal.output(), TerminalQuestionBytes());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionQuestions,
    ::testing::Values(QuestionsCase{"Local", true, 0, 2, true},
                      QuestionsCase{"Distant", true, 300, 302, true},
                      QuestionsCase{"Silent", false, 0,
                                    FlowControl::kFirstAnswerWithinNs / 1'000'000, false}),
    [](const auto& info) { return info.param.name; });

// Flow control, with a terminal behind a line of the given speed that
// answers each query once the line has carried what came before it.
struct SlowLineCase {
  const char* name;
  int64_t line_bytes_per_s;
  int64_t latency_ms;
  bool split_answers;
};
void PrintTo(const SlowLineCase& c, std::ostream* out) {
  *out << c.name;
}

class SessionFlowControl : public ::testing::TestWithParam<SlowLineCase> {};

// Frames falling due while the terminal is busy merge into the next one, so
// the line is never queued: the credits come on time (within one answer and
// a frame), the ripple keeps moving at what the line carries, at most 60
// frames a second, and the final screen is exact. The key comes in the same
// read as an answer, which must not be taken as a second key.
TEST_P(SessionFlowControl, ALateTerminalGetsMergedFramesOnTime) {
  const SlowLineCase& line = GetParam();
  constexpr ShowTimeMs kKeyAtMs = 9000;
  ScriptedTerminal terminal;
  terminal.Answers(line.latency_ms, line.line_bytes_per_s, line.split_answers);
  terminal.TypeWithAnswer(kKeyAtMs, " ");
  MomentWatch credits(terminal, &ShowsCredits);
  terminal.WatchWrites([&] { credits.Look(); });
  RunShowThroughSession(terminal);

  // The key goes in with the first answer after it: up to one answer late.
  const int64_t answer_ms = line.latency_ms + 6000 * 1000 / line.line_bytes_per_s;
  const ShowTimeMs nominal_credits_ms = NominalMoment({KeyAt(kKeyAtMs)}, &ShowsCredits);
  EXPECT_GE(credits.seen_at_ms(), nominal_credits_ms);
  EXPECT_LE(credits.seen_at_ms(), nominal_credits_ms + 2 * answer_ms + kOneFrameMs);
  int ripple_writes = 0;
  for (const ScriptedTerminal::Written& write : terminal.writes()) {
    if (write.at_ms > 7000 && write.at_ms <= 9000) ripple_writes += write.queries_ended;
  }
  // A frame waits at least for the last one's answer, and for its frame slot.
  EXPECT_LE(ripple_writes, 2 * 1000 / std::max<int64_t>(line.latency_ms, 1000 / 60) + 2);
  EXPECT_GE(ripple_writes, std::min<int64_t>(2 * 1000 / (answer_ms + kOneFrameMs), 2 * 60) / 2);
  const ShowTimeMs key_seen_ms = NominalMoment({KeyAt(kKeyAtMs)}, &ShowsCredits);
  EXPECT_EQ(CompareWithModel(terminal.screen(), FinalScreen({KeyAt(key_seen_ms - 1)})), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SessionFlowControl,
                         ::testing::Values(SlowLineCase{"Local", 100'000'000, 0, false},
                                           SlowLineCase{"At100kBs", 100'000, 20, false},
                                           SlowLineCase{"At30kBsSplitAnswers", 30'000, 80, true},
                                           SlowLineCase{"AnswersAfter400ms", 1'000'000, 400,
                                                        false}),
                         [](const auto& info) { return info.param.name; });

// A terminal that never answers gets every frame as without flow control,
// and is asked only until it has stayed silent a while.
TEST(SessionFlowControlSilent, ATerminalThatNeverAnswersGetsEveryFrame) {
  const std::vector<ScriptedKey> script = {KeyAt(7000)};
  ScriptedTerminal terminal;
  terminal.TypeAt(7000, " ");
  RunShowThroughSession(terminal);

  VirtualConsole vc(script);
  EncodingDisplay display;
  display.keep_output = true;
  Console console(vc.clock, vc.keyboard, display);
  RunShow(console);
  console.PresentNow();
  const std::string expected =
      EncodeSessionStart(kRows) + display.output + EncodeSessionEnd(*display.encoder().last_sent());

  std::string without_queries = terminal.output();
  int queries = 0;
  for (std::size_t at; (at = without_queries.find(FlowControl::kQuery)) != std::string::npos;) {
    without_queries.erase(at, FlowControl::kQuery.size());
    ++queries;
  }
  EXPECT_TRUE(without_queries == expected)
      << "the frames differ from the frames without flow control";
  EXPECT_GT(queries, 0);
  int writes_in_first_3_s = 0;
  for (const ScriptedTerminal::Written& write : terminal.writes()) {
    if (write.at_ms < FlowControl::kFirstAnswerWithinNs / 1'000'000) ++writes_in_first_3_s;
  }
  EXPECT_LE(queries, writes_in_first_3_s);
}

// A guest's goodbye comes after the terminal is as it was found; where the
// terminal answers, a question follows it and the way out waits for its
// answer, which comes only once the line has arrived.
struct FarewellCase {
  const char* name;
  bool answers;
  bool waited_for;          // the way out reads answers owed, the farewell's last
  int64_t least_linger_ms;  // from the last write to the end
};
void PrintTo(const FarewellCase& c, std::ostream* out) {
  *out << c.name;
}

class SessionFarewell : public ::testing::TestWithParam<FarewellCase> {};

TEST_P(SessionFarewell, TheLineLastThenAQuestionWhereTheTerminalAnswers) {
  ScriptedTerminal terminal;
  if (GetParam().answers) terminal.Answers(0, 30'000'000);
  terminal.TypeAt(7000, " ");
  RunShowThroughSession(terminal, 60, "goodbye");
  const std::string line = "goodbye\r\n";
  const std::string ending = GetParam().answers ? line + std::string(FlowControl::kQuery) : line;
  const std::string& output = terminal.output();
  ASSERT_GE(output.size(), ending.size());
  EXPECT_EQ(output.substr(output.size() - ending.size()), ending);
  const AnswersOwed owed = terminal.answers_owed();
  EXPECT_EQ(owed.count > 0 && owed.wait_ns > 0, GetParam().waited_for);
  EXPECT_GE(terminal.NowMs() - terminal.writes().back().at_ms, GetParam().least_linger_ms);
}

INSTANTIATE_TEST_SUITE_P(Table, SessionFarewell,
                         ::testing::Values(FarewellCase{"AnsweringTerminal", true, true, 0},
                                           FarewellCase{
                                               "SilentTerminal", false, false,
                                               TerminalSession::kFarewellLingerNs / 1'000'000}),
                         [](const auto& info) { return info.param.name; });

// Before the show, whether the terminal decodes UTF-8: one glyph written
// after what the line held, the cursor asked for before and after it, the
// glyph taken away again. Keys typed meanwhile stay for the show.
struct ProbeCase {
  const char* name;
  bool decodes_utf8;
  std::optional<int64_t> report_latency_ms;  // none: never answers
  const char* on_the_line;                   // before the cursor
  Utf8Verdict expected;
  int cells;
};
void PrintTo(const ProbeCase& c, std::ostream* out) {
  *out << c.name;
}

class SessionUtf8Probe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(SessionUtf8Probe, AsksTheTerminalWhereOneGlyphTookTheCursor) {
  const ProbeCase& c = GetParam();
  ScriptedTerminal terminal;
  terminal.screen().SetUtf8(c.decodes_utf8);
  terminal.screen().Feed(std::string("\x1b[3;1H") + c.on_the_line);
  if (c.report_latency_ms) terminal.ReportsCursor(*c.report_latency_ms);
  terminal.TypeAt(1, "x");
  TerminalSession session = MakeSession(terminal);

  const Utf8Probe probe = session.ProbeUtf8();
  EXPECT_EQ(probe.verdict, c.expected);
  EXPECT_EQ(probe.cells, c.cells);
  // However the terminal answers, the start waits at most a question's time
  // for each of the two questions.
  EXPECT_LE(terminal.NowMs(), 2 * TerminalSession::kCursorReportWithinNs / 1'000'000);
  const std::string line = c.on_the_line;
  for (int column = 1; column <= kColumns; ++column) {
    const char32_t expected = column <= static_cast<int>(line.size()) ? line[column - 1] : U' ';
    ASSERT_EQ(terminal.screen().Glyph(column, 3), expected) << "column " << column;
  }
  const std::optional<Key> key = session.TakeKey();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->code, 'x');
  EXPECT_EQ(session.TakeKey(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionUtf8Probe,
    ::testing::Values(
        ProbeCase{"Utf8", true, 30, "", Utf8Verdict::kYes, 1},
        ProbeCase{"Utf8AfterText", true, 30, "$ printf abc; zizivi97", Utf8Verdict::kYes, 1},
        ProbeCase{"EightBit", false, 30, "", Utf8Verdict::kNo, 2},
        ProbeCase{"EightBitAfterText", false, 30, "abc", Utf8Verdict::kNo, 2},
        ProbeCase{"NoAnswer", true, std::nullopt, "abc", Utf8Verdict::kUnclear, 0},
        // At the right edge the cursor does not move on: it says nothing.
        ProbeCase{"AtTheRightEdge", false, 30,
                  "0123456789012345678901234567890123456789012345678901234567890123456789"
                  "012345678",
                  Utf8Verdict::kUnclear, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zizivi::testing
