// Keys from terminal bytes: a table of what terminals send and the PC keys
// and answers it must become, including sequences that arrive in pieces.

#include "terminal/key_parser.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "screen/utf8.h"

namespace zizivi {
namespace {

std::string Describe(const std::vector<Key>& keys) {
  std::string out;
  for (Key key : keys) {
    if (!out.empty()) out += ' ';
    out += std::to_string(key.code);
    if (key.code == 0) out += "/" + std::to_string(key.second_code);
  }
  return out;
}

// Each piece arrives `gap_ms` after the previous one (by default within the
// Escape timeout); keys are read after each piece, just before the next,
// and once more a second later.
struct KeyCase {
  const char* name;
  std::vector<std::string> pieces;
  const char* expected;  // codes; an extended key as 0/scan code
  int device_attributes_replies = 0;
  bool awaiting_answer = false;  // the terminal owes an answer meanwhile
  int64_t gap_ms = 10;
};
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

// Debian 12's xterm answers device attributes with 35 bytes.
const std::string kXtermAnswer = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

std::string LongAnswer(std::size_t parameters) {
  std::string answer = "\x1b[?64";
  for (std::size_t i = 0; i < parameters; ++i) answer += ";" + std::to_string(i % 100);
  return answer + "c";
}
const std::string kLongAnswer = LongAnswer(100);   // about 300 bytes
const std::string kHugeAnswer = LongAnswer(1400);  // beyond what is kept of a sequence

std::vector<std::string> Bytes(const std::string& text) {
  std::vector<std::string> bytes;
  for (char byte : text) bytes.emplace_back(1, byte);
  return bytes;
}

// Takes the device attributes answers that came, leaving the keys.
int TakeDeviceAttributes(KeyParser& parser) {
  int answers = 0;
  while (const auto answer = parser.TakeAnswer()) {
    answers += answer->kind == AnswerKind::kDeviceAttributes;
  }
  return answers;
}

class KeyParsing : public ::testing::TestWithParam<KeyCase> {};

// The answers a case counts are asked for first.
TEST_P(KeyParsing, GivesThePcKeys) {
  KeyParser parser;
  parser.SetAwaitingAnswer(GetParam().awaiting_answer);
  parser.ledger().Ask(AnswerKind::kDeviceAttributes, GetParam().device_attributes_replies);
  std::vector<Key> keys;
  int64_t now_ms = 1000;
  auto take_all = [&] {
    while (const auto key = parser.TakeKey(now_ms)) keys.push_back(*key);
  };
  for (const std::string& piece : GetParam().pieces) {
    parser.Feed(piece, now_ms);
    take_all();
    now_ms += GetParam().gap_ms;
    take_all();
  }
  now_ms += 1000;
  take_all();
  EXPECT_EQ(Describe(keys), GetParam().expected);
  EXPECT_EQ(TakeDeviceAttributes(parser), GetParam().device_attributes_replies);
  EXPECT_FALSE(parser.PendingDeadlineMs());
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyParsing,
    ::testing::Values(
        KeyCase{"Letters", {"ab"}, "97 98"}, KeyCase{"Space", {" "}, "32"},
        KeyCase{"EnterAfterCrToNl", {"\n"}, "13"}, KeyCase{"Backspace", {"\x7f"}, "8"},
        KeyCase{"CtrlSpace", {std::string(1, '\0')}, "0/3"},
        KeyCase{"Utf8BytesAsCodes", {"\xc3\xa9"}, "195 169"}, KeyCase{"LoneEscape", {"\x1b"}, "27"},
        KeyCase{"EscapeTwice", {"\x1b\x1b"}, "27 27"}, KeyCase{"AltLetter", {"\x1bx"}, "27 120"},
        KeyCase{"Arrows", {"\x1b[A\x1b[B\x1b[D\x1b[C"}, "0/72 0/80 0/75 0/77"},
        KeyCase{"ApplicationArrows", {"\x1bOA\x1bOD"}, "0/72 0/75"},
        KeyCase{"HomeEnd", {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH"}, "0/71 0/79 0/71 0/79 0/71"},
        KeyCase{"Editing", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, "0/82 0/83 0/73 0/81"},
        KeyCase{"F1ToF4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, "0/59 0/60 0/61 0/62"},
        KeyCase{"F5ToF12",
                {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
                "0/63 0/64 0/65 0/66 0/67 0/68 0/133 0/134"},
        KeyCase{"LinuxConsoleF1", {"\x1b[[A"}, "0/59"},
        KeyCase{"ModifiedKeysAsTheKey", {"\x1b[1;5A\x1b[3;2~"}, "0/72 0/83"},
        KeyCase{"SplitSequence", {"\x1b", "[", "2", "4~"}, "0/134"},
        KeyCase{"SplitAfterEscape", {"x\x1b", "[Ay"}, "120 0/72 121"},
        KeyCase{"UnknownSequenceIsDropped", {"\x1b[200~a"}, "97"},
        KeyCase{"UnfinishedSequenceIsDropped", {"\x1b[12"}, ""},
        KeyCase{"AltBracketAfterTimeout", {"\x1b["}, "27 91"},
        KeyCase{"BrokenSequenceRestarts", {"\x1b[1\x1b[B"}, "0/80"},
        // Answers, as the terminals of the field answer device attributes.
        KeyCase{"XtermAnswer", {kXtermAnswer}, "", 1},
        KeyCase{"XtermVt100Answer", {"\x1b[?1;2c"}, "", 1},
        KeyCase{"VteAnswer", {"\x1b[?65;1;9c"}, "", 1},
        KeyCase{"KittyAnswer", {"\x1b[?62;c"}, "", 1},
        KeyCase{"XtermAnswerByteByByte", Bytes(kXtermAnswer), "", 1, false, 1},
        KeyCase{"AnswerOfThreeHundredBytes", {kLongAnswer}, "", 1},
        KeyCase{"AnswerOfFourKilobytesThenAKey", {kHugeAnswer + "x"}, "120", 1},
        KeyCase{"AnswersBesideKeys",
                {"a" + kXtermAnswer + "\x1b[A" + kXtermAnswer + "b"},
                "97 0/72 98",
                2},
        KeyCase{"SecondaryAttributesAnswerIsNoKey", {"\x1b[>41;379;0c"}, ""},
        KeyCase{"UnaskedAnswerIsNoKey", {kXtermAnswer + "x"}, "120"},
        KeyCase{"UnaskedCursorReportIsModifiedF3", {"\x1b[1;2R"}, "0/61"},
        KeyCase{"IntermediateBytesThenFinal", {"\x1b[1 q\x1b[B"}, "0/80"},
        KeyCase{"ParameterAfterIntermediateBreaks", {"\x1b[ 1A"}, "49 65"},
        // The terminal passes an answer on in two reads 200 ms apart.
        KeyCase{"AnswerSplitAfterEscape", {"\x1b", kXtermAnswer.substr(1)}, "", 1, true, 200},
        KeyCase{"AnswerSplitInItsMiddle",
                {kXtermAnswer.substr(0, 9), kXtermAnswer.substr(9)},
                "",
                1,
                true,
                200},
        // What the user typed stays typed, also with an answer right after.
        KeyCase{"AltBracketThenAnswer", {"\x1b[" + kXtermAnswer}, "27 91", 1, true},
        KeyCase{"AltOThenAnswer", {"\x1bO" + kXtermAnswer}, "27 79", 1, true},
        KeyCase{"AltBracketThenAnswerLater", {"\x1b[", kXtermAnswer}, "27 91", 1, true, 100},
        KeyCase{"EscapeThenAnswer", {"\x1b\x1b[?1;2c"}, "27", 1, true},
        KeyCase{"LoneEscapeWhileAwaitingAnswer", {"\x1b"}, "27", 0, true}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The conversation with the terminal as bytes in and events out, in the
// order they came: keys as above, answers as their kind and their bytes.
struct ConversationCase {
  const char* name;
  std::vector<std::pair<AnswerKind, int>> asked;
  std::vector<std::string> pieces;
  std::string expected;
  int64_t gap_ms = 10;
};
void PrintTo(const ConversationCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Describe(const InputEvent& event) {
  if (const Key* key = std::get_if<Key>(&event)) return Describe(std::vector<Key>{*key});
  const Answer& answer = std::get<Answer>(event);
  return std::string(ToString(answer.kind)) + "[" + PrintableText(answer.text()) + "]";
}

class Conversation : public ::testing::TestWithParam<ConversationCase> {};

TEST_P(Conversation, GivesTheEventsInOrder) {
  KeyParser parser;
  for (const auto& [kind, count] : GetParam().asked) parser.ledger().Ask(kind, count);
  parser.SetAwaitingAnswer(parser.ledger().AnyOwed());
  std::string events;
  int64_t now_ms = 1000;
  auto take_all = [&] {
    while (const auto event = parser.TakeEvent(now_ms)) {
      if (!events.empty()) events += ' ';
      events += Describe(*event);
    }
  };
  for (const std::string& piece : GetParam().pieces) {
    parser.Feed(piece, now_ms);
    take_all();
    now_ms += GetParam().gap_ms;
    take_all();
  }
  now_ms += 1000;
  take_all();
  EXPECT_EQ(events, GetParam().expected);
  EXPECT_FALSE(parser.PendingDeadlineMs());
}

constexpr auto kDa1 = AnswerKind::kDeviceAttributes;
constexpr auto kDa2 = AnswerKind::kSecondaryAttributes;
constexpr auto kDecrqss = AnswerKind::kStatusString;
constexpr auto kXtversion = AnswerKind::kVersion;
constexpr auto kXtgettcap = AnswerKind::kTermcap;
constexpr auto kOsc = AnswerKind::kColour;

const std::string kXtermStatus = "\x1bP1$r0;38:2::10:20:30m\x1b\\";
const std::string kXtermAnswerText = "DA1[?64;1;2;6;9;15;16;17;18;21;22;28c]";

INSTANTIATE_TEST_SUITE_P(
    Table, Conversation,
    ::testing::Values(
        // The answers of the terminals of the field, each asked.
        ConversationCase{
            "XtermStatusString", {{kDecrqss, 1}}, {kXtermStatus}, "DECRQSS[1$r0;38:2::10:20:30m]"},
        ConversationCase{
            "VteStatusStringRefused", {{kDecrqss, 1}}, {"\x1bP0$r\x1b\\"}, "DECRQSS[0$r]"},
        ConversationCase{"XtermVersion",
                         {{kXtversion, 1}},
                         {"\x1bP>|XTerm(379)\x1b\\"},
                         "XTVERSION[>|XTerm(379)]"},
        ConversationCase{
            "XtermSecondaryAttributes", {{kDa2, 1}}, {"\x1b[>41;379;0c"}, "DA2[>41;379;0c]"},
        ConversationCase{"OscColourEndedByBel",
                         {{kOsc, 1}},
                         {"\x1b]4;1;rgb:cdcd/0000/0000\x07"},
                         "OSC[4;1;rgb:cdcd/0000/0000]"},
        ConversationCase{"MltermTermcapNameByName",
                         {{kXtgettcap, 2}},
                         {"\x1bP0+r524742\x1b\\\x1bP1+r436f=323536\x1b\\"},
                         "XTGETTCAP[0+r524742] XTGETTCAP[1+r436f=323536]"},
        ConversationCase{
            "EndedByEightBitSt", {{kDecrqss, 1}}, {"\x1bP1$r0m\x9c"}, "DECRQSS[1$r0m]"},
        ConversationCase{"EightBitIntroducers",
                         {{kDa1, 1}, {kXtversion, 1}},
                         {"\x9b?1;2c\x90>|XTerm(379)\x9c"},
                         "DA1[?1;2c] XTVERSION[>|XTerm(379)]"},
        // However split, and however long between the pieces: from ESC [ ?
        // on, and from a string's first byte, it is an answer.
        ConversationCase{"XtermAnswerSplit400MsApart",
                         {{kDa1, 1}},
                         {kXtermAnswer.substr(0, 9), kXtermAnswer.substr(9)},
                         kXtermAnswerText,
                         400},
        ConversationCase{"XtermAnswerSplitASecondBeforeItsLastByte",
                         {{kDa1, 1}},
                         {kXtermAnswer.substr(0, 34), "c", "x"},
                         kXtermAnswerText + " 120",
                         1000},
        ConversationCase{"UnaskedAnswerSplit50MsApart",
                         {},
                         {kXtermAnswer.substr(0, 20), kXtermAnswer.substr(20), "x"},
                         "120",
                         50},
        ConversationCase{"StringSplitASecondApart",
                         {{kDecrqss, 1}},
                         {"\x1bP1", "$r0;38:2::10", ":20:30m\x1b", "\\"},
                         "DECRQSS[1$r0;38:2::10:20:30m]",
                         1000},
        ConversationCase{"StringByteByByte",
                         {{kXtversion, 1}},
                         Bytes("\x1bP>|XTerm(379)\x1b\\"),
                         "XTVERSION[>|XTerm(379)]",
                         1},
        // What was not asked for is dropped; the keys around it stay.
        ConversationCase{"UnaskedAnswersAreDropped",
                         {},
                         {"a" + kXtermAnswer + "b" + kXtermStatus + "c\x1b[>41;379;0c"},
                         "97 98 99"},
        ConversationCase{"EveryKindOfStringIsDropped",
                         {},
                         {"a\x1b]11;rgb:0/0/0\x07"
                          "b\x1b_Gi=1;OK\x1b\\c\x1b^pm\x1b\\d\x1bXsos\x1b\\e"},
                         "97 98 99 100 101"},
        ConversationCase{"StringOfFourKilobytesThenAKey",
                         {{kOsc, 1}},
                         {"\x1b]4;" + std::string(4000, 'x') + "\x07z"},
                         "122"},
        ConversationCase{"AnswerAfterTheFenceIsDropped",
                         {{kDecrqss, 1}, {kXtgettcap, 2}, {kDa1, 1}},
                         {"\x1b[?1;2c" + kXtermStatus},
                         "DA1[?1;2c]"},
        // Garbage in an answer's place never becomes keys.
        ConversationCase{"NulInsideAnAnswer",
                         {{kDa1, 1}},
                         {std::string("\x1b[?64;\0", 7) + "1;2c"},
                         "DA1[?64;1;2c]"},
        ConversationCase{"EightBitCsiIsNoKey",
                         {},
                         {"\x9b"
                          "A\x9b"
                          "1;2R\x9b"
                          "3~x"},
                         "120"},
        ConversationCase{"CanCancelsASequence", {{kDa1, 1}}, {"\x1b[?64;1\x18x"}, "120"},
        ConversationCase{"SubCancelsAString", {{kDecrqss, 1}}, {"\x1bP1$r0m\x1ay"}, "121"},
        ConversationCase{"EscapeCutsAString", {{kDecrqss, 1}}, {"\x1bP1$r0m\x1b[A"}, "0/72"},
        ConversationCase{"StrayStringTerminatorIsDropped",
                         {},
                         {"a\x9c"
                          "b"},
                         "97 98"},
        // Keys that look like introducers stay keys.
        ConversationCase{"Utf8ContinuationsAreKeys", {}, {"\xc4\x9b\xc5\x9c"}, "196 155 197 156"},
        ConversationCase{"AltPAfterTimeout", {}, {"\x1bP"}, "27 80"},
        ConversationCase{"AltRightBracketThenEscape", {}, {"\x1b]\x1b"}, "27 93 27"}),
    [](const ::testing::TestParamInfo<ConversationCase>& info) { return info.param.name; });

TEST(KeyParserTiming, LoneEscapeWaitsForTheTimeout) {
  KeyParser parser;
  parser.Feed("\x1b", 1000);
  EXPECT_EQ(parser.PendingDeadlineMs(), 1000 + KeyParser::kEscapeTimeoutMs);
  EXPECT_FALSE(parser.TakeKey(1000 + KeyParser::kEscapeTimeoutMs - 1));
  EXPECT_EQ(parser.TakeKey(1000 + KeyParser::kEscapeTimeoutMs), (Key{27, 0}));
}

TEST(KeyParserTiming, WhileAnAnswerIsOwedALoneEscapeWaitsLonger) {
  KeyParser parser;
  parser.SetAwaitingAnswer(true);
  parser.Feed("\x1b", 1000);
  EXPECT_EQ(parser.PendingDeadlineMs(), 1000 + KeyParser::kEscapeTimeoutAwaitingAnswerMs);
  EXPECT_FALSE(parser.TakeKey(1000 + KeyParser::kEscapeTimeoutAwaitingAnswerMs - 1));
  EXPECT_EQ(parser.TakeKey(1000 + KeyParser::kEscapeTimeoutAwaitingAnswerMs), (Key{27, 0}));
}

// Cursor position reports, once asked for, are answers: one a question,
// then the same bytes are modified F3 again.
TEST(KeyParserReplies, CursorReportsAreAnswersOnlyWhenAsked) {
  KeyParser parser;
  parser.AwaitCursorReport();
  parser.Feed("x\x1b[12;81R\x1b[1;2R", 1000);
  const std::optional<Answer> answer = parser.TakeAnswer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(CursorReportIn(*answer), (CursorReport{12, 81}));
  EXPECT_FALSE(parser.TakeAnswer());
  std::vector<Key> keys;
  while (const auto key = parser.TakeKey(1100)) keys.push_back(*key);
  EXPECT_EQ(Describe(keys), "120 0/61");
}

// Answers to the display's device attributes queries come in among the keys,
// at any split: they are counted, never typed.
TEST(KeyParserReplies, DeviceAttributesRepliesAreTakenOutAtEverySplit) {
  const std::string bytes = "a\x1b[?62;22cb\x1b[A" + kXtermAnswer;
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    SCOPED_TRACE(split);
    KeyParser parser;
    parser.ledger().Ask(AnswerKind::kDeviceAttributes, 2);
    std::vector<Key> keys;
    parser.Feed(bytes.substr(0, split), 1000);
    while (const auto key = parser.TakeKey(1010)) keys.push_back(*key);
    parser.Feed(bytes.substr(split), 1010);
    while (const auto key = parser.TakeKey(1200)) keys.push_back(*key);
    EXPECT_EQ(Describe(keys), "97 98 0/72");
    EXPECT_EQ(TakeDeviceAttributes(parser), 2);
    EXPECT_EQ(TakeDeviceAttributes(parser), 0);
  }
}

// A paste of any size: the first keys wait, as many as the parser keeps, the
// rest are lost (how many the show sees is the console's rule), and once
// keys are taken there is room again.
TEST(KeyParserBuffer, KeepsItsKeysAndDropsWhatComesWhileFull) {
  KeyParser parser;
  std::string paste;
  for (int i = 0; i < 100'000; ++i) paste += static_cast<char>('a' + i % 26);
  parser.Feed(paste, 0);
  parser.Feed("\x1b[A", 0);
  std::vector<Key> keys;
  while (const auto key = parser.TakeKey(0)) keys.push_back(*key);
  std::vector<Key> first_keys;
  for (std::size_t i = 0; i < KeyParser::kKeysKept; ++i) {
    first_keys.push_back({static_cast<uint8_t>('a' + i % 26), 0});
  }
  EXPECT_EQ(Describe(keys), Describe(first_keys));
  parser.Feed("\x1b[Bz", 0);
  keys.clear();
  while (const auto key = parser.TakeKey(0)) keys.push_back(*key);
  EXPECT_EQ(Describe(keys), "0/80 122");
}

}  // namespace
}  // namespace zizivi
