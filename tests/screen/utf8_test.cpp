// The one UTF-8 decoder: the shortest form of every scalar value, and
// nothing else, for texts in the source and bytes from outside alike.

#include "screen/utf8.h"

#include <gtest/gtest.h>

namespace zizivi {
namespace {

// Runs the decoder over a table of byte strings, one character at a time, and then checks the
// function that makes text from outside printable. A row gives the bytes, the expected character
// and the number of bytes used. Length 0 stands for a refusal, and the value is compared only when
// the length is not 0.
struct DecodeCase {
  const char* name;
  std::string_view bytes;
  char32_t value;
  std::size_t length;  // 0: not UTF-8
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

// The refused rows sit just past a limit. C0 AF would spell '/' (2F) in two bytes where one is
// enough, ED A0 80 would be the surrogate D800, and F4 90 80 80 would be 110000, one above the
// largest. "Nul" gives its length because a plain literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decode,
    ::testing::Values(DecodeCase{"Ascii", "A-", U'A', 1}, DecodeCase{"Nul", {"\0", 1}, 0, 1},
                      DecodeCase{"TwoBytes", "\xC2\xB7", U'·', 2},
                      DecodeCase{"ThreeBytes", "\xE2\x96\x88", U'█', 3},
                      DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
                      DecodeCase{"Largest", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
                      DecodeCase{"StrayContinuation", "\x80", 0, 0},
                      DecodeCase{"OverlongTwo", "\xC0\xAF", 0, 0},
                      DecodeCase{"OverlongThree", "\xE0\x80\xAF", 0, 0},
                      DecodeCase{"OverlongFour", "\xF0\x80\x80\xAF", 0, 0},
                      DecodeCase{"Surrogate", "\xED\xA0\x80", 0, 0},
                      DecodeCase{"BeyondTheLargest", "\xF4\x90\x80\x80", 0, 0},
                      DecodeCase{"LeadBeyondF4", "\xF5\x80\x80\x80", 0, 0},
                      DecodeCase{"CutShort", "\xE2\x96", 0, 0},
                      DecodeCase{"ContinuationMissing", "\xE2\x41\x88", 0, 0},
                      DecodeCase{"LastContinuationMissing", "\xF0\x9F\x98\x41", 0, 0}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(PrintableText, ControlsAndBytesThatAreNotUtf8BecomeQuestionMarks) {
  // ESC becomes one mark and the "[31m" after it stays as plain text. C2 9B is valid UTF-8 for one
  // control character, so it gives one mark, while C0 and AF are not UTF-8 and give one each. With
  // 07 and 7F that makes the five marks.
  EXPECT_EQ(PrintableText("a\x1b[31mb\xC2\x9B\x07\x7F\xC0\xAF·"), "a?[31mb?????·");
}

}  // namespace
}  // namespace zizivi
