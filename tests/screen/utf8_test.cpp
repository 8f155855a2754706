// The one UTF-8 decoder: the shortest form of every scalar value, and
// nothing else, for texts in the source and bytes from outside alike.

#include "screen/utf8.h"

#include <gtest/gtest.h>

namespace zizivi {
namespace {

// Feeds byte strings to DecodeUtf8 and compares the length and value of the first character, then
// checks the replacement of unprintable input by PrintableText. A length of 0 means refusal, and
// the value is then not compared. The case names also become test names, so they must be unique
// and free of spaces.
struct DecodeCase {
  const char* name = "";
  std::string_view bytes = {};
  char32_t value = 0;
  std::size_t length = 0;  // 0: not UTF-8
};
void PrintTo(const DecodeCase& c, std::ostream* out) {
  *out << c.name;
}

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, TakesTheShortestFormOfAScalarValueOnly) {
  const DecodeCase& c = GetParam();
  const Utf8Character character = DecodeUtf8(c.bytes);
  EXPECT_EQ(character.length, c.length);
  if (c.length != 0) {
    EXPECT_EQ(character.value, c.value);
  }
}

// The byte after A shows that decoding stops at one character. Nul is given with its size, since a
// plain literal would end at the zero and give an empty view. The refused forms sit next to the
// limits: ED A0 80 would be U+D800, the first surrogate, and F4 90 80 80 would be U+110000, one
// past the largest value.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decode,
    ::testing::Values(
        DecodeCase{.name = "Ascii", .bytes = "A-", .value = U'A', .length = 1},
        DecodeCase{.name = "Nul", .bytes = {"\0", 1}, .value = 0, .length = 1},
        DecodeCase{.name = "TwoBytes", .bytes = "\xC2\xB7", .value = U'·', .length = 2},
        DecodeCase{.name = "ThreeBytes", .bytes = "\xE2\x96\x88", .value = U'█', .length = 3},
        DecodeCase{
            .name = "FourBytes", .bytes = "\xF0\x9F\x98\x80", .value = U'\U0001F600', .length = 4},
        DecodeCase{
            .name = "Largest", .bytes = "\xF4\x8F\xBF\xBF", .value = U'\U0010FFFF', .length = 4},
        DecodeCase{.name = "StrayContinuation", .bytes = "\x80", .value = 0, .length = 0},
        DecodeCase{.name = "OverlongTwo", .bytes = "\xC0\xAF", .value = 0, .length = 0},
        DecodeCase{.name = "OverlongThree", .bytes = "\xE0\x80\xAF", .value = 0, .length = 0},
        DecodeCase{.name = "OverlongFour", .bytes = "\xF0\x80\x80\xAF", .value = 0, .length = 0},
        DecodeCase{.name = "Surrogate", .bytes = "\xED\xA0\x80", .value = 0, .length = 0},
        DecodeCase{
            .name = "BeyondTheLargest", .bytes = "\xF4\x90\x80\x80", .value = 0, .length = 0},
        DecodeCase{.name = "LeadBeyondF4", .bytes = "\xF5\x80\x80\x80", .value = 0, .length = 0},
        DecodeCase{.name = "CutShort", .bytes = "\xE2\x96", .value = 0, .length = 0},
        DecodeCase{.name = "ContinuationMissing", .bytes = "\xE2\x41\x88", .value = 0, .length = 0},
        DecodeCase{.name = "LastContinuationMissing",
                   .bytes = "\xF0\x9F\x98\x41",
                   .value = 0,
                   .length = 0}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(PrintableText, ControlsAndBytesThatAreNotUtf8BecomeQuestionMarks) {
  // The five marks in a row stand for C2 9B, 07, 7F, C0 and AF. C2 9B is valid UTF-8 for one
  // control character and gives one mark, while the two invalid bytes give one each. Of the colour
  // sequence only the escape is replaced; the rest stays as ordinary text.
  EXPECT_EQ(PrintableText("a\x1b[31mb\xC2\x9B\x07\x7F\xC0\xAF·"), "a?[31mb?????·");
}

}  // namespace
}  // namespace zizivi
