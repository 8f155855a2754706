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

class CastRecording : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    recorded_at_s_ = std::time(nullptr);
    ASSERT_EQ(Record("show.cast"), 0);
    std::istringstream lines(ReadFile(PathIn("show.cast")));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    header_ = json::parse(line);  // throws on invalid JSON or UTF-8
    // Output events, and marker events between them: nothing else.
    while (std::getline(lines, line)) {
      json event = json::parse(line);
      ASSERT_TRUE(event.is_array() && event.size() == 3) << event.dump();
      ASSERT_TRUE(event[0].is_number() && event[2].is_string()) << event.dump();
      ASSERT_TRUE(event[1] == "o" || event[1] == "m") << event.dump();
      ASSERT_TRUE(all_events_.empty() || event[0] >= all_events_.back()[0]) << event.dump();
      all_events_.push_back(event);
      (event[1] == "o" ? events_ : markers_).push_back(std::move(event));
    }
  }

  int64_t recorded_at_s_ = 0;
  json header_;
  std::vector<json> events_;   // output
  std::vector<json> markers_;  // where each act begins
  std::vector<json> all_events_;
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
  double previous_s = -1;
  for (const json& event : events_) {
    const double at_s = event[0].get<double>();
    act_starts_seen += is_act_start(at_s);
    if (!is_act_start(at_s) && !is_act_start(previous_s)) {
      EXPECT_GE(at_s - previous_s, 0.016) << "events closer than a 60th of a second at " << at_s;
    }
    previous_s = at_s;
    output += event[2].get<std::string>();
  }
  EXPECT_EQ(act_starts_seen, 2) << "the logo and the credits each shown when their act begins";
  EXPECT_NEAR(previous_s, show.end_ms / 1000.0, 0.0005) << "the last event ends the show";
  EXPECT_TRUE(output == expected) << "the cast's bytes differ from the terminal display's";
}

// A player steps from act to act by the markers: one where each begins, at
// the time its first picture is shown.
TEST_F(CastRecording, MarksTheStartOfEachActAtItsFirstOutput) {
  const ShowTimeMs end_ms = RunShowFrames(DefaultKeyAtMs()).end_ms;
  ASSERT_EQ(markers_.size(), 3u);
  const char* const names[] = {"Title", "Logo", "Credits"};
  // Act 1 begins at once; act 2 after the title's holds and the
  // switch-off; act 3 when the ripple cycle the key came in has ended.
  const double starts_s[] = {0.0, Act1Ms() / 1000.0, (end_ms - 1000) / 1000.0};
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    EXPECT_EQ(markers_[i][2], names[i]);
    EXPECT_NEAR(markers_[i][0].get<double>(), starts_s[i], 0.0005) << names[i];
    // The act's first picture goes out at its marker's time.
    const auto next = std::find_if(all_events_.begin(), all_events_.end(), [&](const json& e) {
      return e[1] == "o" && e[0].get<double>() >= markers_[i][0].get<double>();
    });
    ASSERT_NE(next, all_events_.end());
    EXPECT_NEAR((*next)[0].get<double>(), starts_s[i], 0.0005) << names[i];
  }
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
  // No control a terminal would act on, C0, DEL or C1 (UTF-8 C2 80 to C2 9F).
  for (std::size_t at = 0; at < literal.size(); ++at) {
    const auto byte = static_cast<unsigned char>(literal[at]);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "a raw control byte in " << literal;
    if (byte == 0xC2 && at + 1 < literal.size()) {
      EXPECT_GE(static_cast<unsigned char>(literal[at + 1]), 0xA0) << "a raw C1 in " << literal;
    }
  }
  EXPECT_EQ(json::parse(literal).get<std::string>(), GetParam().decoded) << literal;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonString,
    ::testing::Values(
        JsonStringCase{"ControlBytes", "\x1b[0m\r\n\a\x7f", "\x1b[0m\r\n\a\x7f"},
        JsonStringCase{"C1Controls",
                       "\xc2\x9b"
                       "31m\xc2\x85\xc2\xa0",
                       "\xc2\x9b"
                       "31m\xc2\x85\xc2\xa0"},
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
