// The asciicast read back as JSON lines and replayed through a real terminal
// emulator (libvterm): header, event times, and a final screen equal to the
// show's, written with exactly the terminal display's bytes.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <sstream>

#include "recordings/cast_writer.h"
#include "recordings/record_show.h"
#include "terminal/frame_encoder.h"
#include "tests/recordings/recording_fixture.h"
#include "tests/support/vterm_screen.h"

namespace zizivi::testing {
namespace {

using nlohmann::json;

// Records the default show once per test and checks the resulting cast from its parsed JSON. The
// fixture's setup splits the file into the header object and the list of events, which the tests
// then only read. Two of the tests run the show again in memory and use its frames as the
// reference, one for the exact bytes and one for the screen those bytes leave in an emulator. The
// string-escaping cases at the end call the JSON writer directly and need no recording.
class CastRecording : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    recorded_at_s_ = std::time(nullptr);
    // A fatal failure here makes gtest skip the test body, so no test reads an empty header_ or
    // events_.
    ASSERT_EQ(Record("show.cast"), 0);
    std::istringstream lines(ReadFile(PathIn("show.cast")));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    header_ = json::parse(line);  // throws on invalid JSON or UTF-8
    while (std::getline(lines, line)) events_.push_back(json::parse(line));
  }

  int64_t recorded_at_s_ = 0;
  json header_;
  std::vector<json> events_;
};

TEST_F(CastRecording, HeaderDescribesTheShow) {
  EXPECT_EQ(header_["version"], 2);
  EXPECT_EQ(header_["width"], 80);
  EXPECT_EQ(header_["height"], 25);
  EXPECT_EQ(header_["title"], "K9T ZIZIVI 97 :)");
  EXPECT_EQ(header_["env"]["TERM"], "xterm-256color");
  ASSERT_TRUE(header_["timestamp"].is_number_integer());
  EXPECT_NEAR(header_["timestamp"].get<int64_t>(), recorded_at_s_, 5);
  EXPECT_FALSE(header_.contains("idle_time_limit")) << "players would cut the title's hold";
}

TEST_F(CastRecording, EventsCarryTheTerminalDisplaysBytesAtMostSixtyTimesASecond) {
  const ShowFrames show = RunShowFrames(DefaultKeyAtMs());
  std::string expected = EncodeSessionStart(kRows);
  TerminalFrame shown = CaptureFrame(show.frames.front().screen);
  // The first frame has no predecessor, hence nullptr. Each later one is encoded against the frame
  // before it, so shown must advance after every step or the expected bytes drift from the
  // recording's.
  expected += EncodeFrame(nullptr, shown);
  for (std::size_t i = 1; i < show.frames.size(); ++i) {
    const TerminalFrame frame = CaptureFrame(show.frames[i].screen);
    expected += EncodeFrame(&shown, frame);
    shown = frame;
  }
  expected += EncodeSessionEnd(shown);

  // Acts 2 and 3 begin with a mode reset, and their first frame comes when
  // the act begins, off the 60 Hz grid: only beside it may events be closer.
  const double act_starts_s[] = {6.278, (show.end_ms - 1000) / 1000.0};
  int act_starts_seen = 0;
  auto is_act_start = [&](double at_s) {
    return std::any_of(std::begin(act_starts_s), std::end(act_starts_s),
                       [&](double start_s) { return std::abs(at_s - start_s) < 0.0005; });
  };
  std::string output;
  // Starting at -1 lets an event at time 0 pass the spacing check, as its gap is then 1 s.
  double previous_s = -1;
  for (const json& event : events_) {
    ASSERT_TRUE(event.is_array() && event.size() == 3) << event.dump();
    ASSERT_TRUE(event[0].is_number() && event[2].is_string()) << event.dump();
    EXPECT_EQ(event[1], "o");
    const double at_s = event[0].get<double>();
    act_starts_seen += is_act_start(at_s);
    // Both ends of the gap are tested, because an act start can fall close after one grid frame
    // and close before the next. A 60 Hz grid in whole milliseconds has gaps of 16 and 17, hence
    // the floor of 0.016.
    if (!is_act_start(at_s) && !is_act_start(previous_s)) {
      EXPECT_GE(at_s - previous_s, 0.016) << "events closer than a 60th of a second at " << at_s;
    }
    previous_s = at_s;
    // Joining the events leaves their boundaries out of the comparison; only the total byte stream
    // has to match.
    output += event[2].get<std::string>();
  }
  EXPECT_EQ(act_starts_seen, 2) << "the logo and the credits each shown when their act begins";
  EXPECT_NEAR(previous_s, show.end_ms / 1000.0, 0.0005) << "the last event ends the show";
  EXPECT_TRUE(output == expected) << "the cast's bytes differ from the terminal display's";
}

TEST_F(CastRecording, ReplayedInATerminalLeavesTheCreditsWithTheCursorOnRow23) {
  VtermScreen terminal;
  for (const json& event : events_) terminal.Feed(event[2].get<std::string>());
  const ShowFrames show = RunShowFrames(DefaultKeyAtMs());
  EXPECT_EQ(CompareWithModel(terminal, show.frames.back().screen), "");
  EXPECT_TRUE(terminal.CursorVisible());
  EXPECT_EQ(terminal.Cursor(), (CursorPosition{1, 23}));
}

struct JsonStringCase {
  const char* name;
  // Views carry their own length, so the NulByte case can pass 3 explicitly; built from the bare
  // literal, it would end at the NUL.
  std::string_view text;
  std::string_view decoded;  // what a JSON parser reads back
  friend void PrintTo(const JsonStringCase& c, std::ostream* out) { *out << c.name; }
};

class JsonString : public ::testing::TestWithParam<JsonStringCase> {};

TEST_P(JsonString, ParsesBackToTheTextWithInvalidUtf8Replaced) {
  std::string literal;
  AppendJsonString(literal, GetParam().text);
  for (char c : literal) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and fail
    // the check.
    EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a raw control byte in " << literal;
  }
  EXPECT_EQ(json::parse(literal).get<std::string>(), GetParam().decoded) << literal;
}

// Each invalid byte becomes its own U+FFFD (ef bf bd): the two-byte CutSequence gives two, the
// three-byte Surrogate three. StrayByte splits its literals because the b would otherwise be read
// as another hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonString,
    ::testing::Values(
        JsonStringCase{"ControlBytes", "\x1b[0m\r\n\a\x7f", "\x1b[0m\r\n\a\x7f"},
        JsonStringCase{"QuoteAndBackslash", "say \"\\\"", "say \"\\\""},
        JsonStringCase{"NulByte", std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
        JsonStringCase{"Glyphs", "█▓▒░ ·■", "█▓▒░ ·■"},
        JsonStringCase{"StrayByte",
                       "a\xff"
                       "b",
                       "a\xef\xbf\xbd"
                       "b"},
        JsonStringCase{"CutSequence", "\xe2\x96", "\xef\xbf\xbd\xef\xbf\xbd"},
        JsonStringCase{"Overlong", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        JsonStringCase{"Surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zizivi::testing
