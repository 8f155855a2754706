// The CP437 glyph table and texts written in the source as UTF-8.

#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cwchar>
#include <set>

#include "screen/text.h"

namespace zizivi {
namespace {

// Checks the table from codes to Unicode in both directions, then the Text type that turns UTF-8
// source text into codes. The table must give one printable column for every code, with no glyph
// used twice except the space, because the way back relies on that. The Text tests compare whole
// code sequences and the length limit.
TEST(Cp437, EveryCodeIsOnePrintableColumnWideAndOnlyTheBlanksRepeat) {
  // wcwidth depends on the locale; in the default "C" locale it need not know the characters
  // beyond ASCII.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t character = kCp437ToUnicode[code];
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(character)), 1) << "code " << code;
    EXPECT_FALSE(character < 0x20 || (character >= 0x7F && character < 0xA0)) << "code " << code;
    if (code != 0 && code != 255) {
      EXPECT_TRUE(seen.insert(character).second) << "code " << code;
    }
  }
  EXPECT_EQ(kCp437ToUnicode[0], U' ');
  EXPECT_EQ(kCp437ToUnicode[255], U' ');
}

TEST(Cp437, GlyphsOfTheControlCodesAndTheDotsAreTheVgaOnes) {
  EXPECT_EQ(kCp437ToUnicode[1], U'☺');
  EXPECT_EQ(kCp437ToUnicode[16], U'►');
  EXPECT_EQ(kCp437ToUnicode[17], U'◄');
  EXPECT_EQ(kCp437ToUnicode[127], U'⌂');
  EXPECT_EQ(kCp437ToUnicode[249], U'∙');
  EXPECT_EQ(kCp437ToUnicode[250], U'·');
}

TEST(Cp437, EveryGlyphMapsBackToItsCode) {
  // Codes 0 and 255 are left out: both show a space, as does 32, so a space cannot lead back to
  // them.
  for (int code = 1; code < 255; ++code) {
    EXPECT_EQ(Cp437FromUnicode(kCp437ToUnicode[code]), code);
  }
  EXPECT_EQ(Cp437FromUnicode(U'€'), std::nullopt);
}

TEST(Text, SourceTextBecomesCp437Codes) {
  constexpr Text text = "-|░▒▓│┤┐└├─┘┌█▄▀·■";
  const std::vector<uint8_t> expected = {45,  124, 176, 177, 178, 179, 180, 191, 192,
                                         195, 196, 217, 218, 219, 220, 223, 250, 254};
  EXPECT_EQ(std::vector<uint8_t>(text.codes().begin(), text.codes().end()), expected);
  // A character CP437 cannot show fails the build: see text_build_check.cpp.
}

TEST(Text, IsCutAt255Codes) {
  static constexpr auto kThreeHundredXs = [] {
    std::array<char, 300> xs{};
    xs.fill('x');
    return xs;
  }();
  // The array has no closing zero, so the length has to be passed along with the pointer.
  constexpr Text text = std::string_view(kThreeHundredXs.data(), kThreeHundredXs.size());
  EXPECT_EQ(text.length(), 255);
  // 256 codes are one more than fits, the smallest input that is cut.
  const std::vector<uint8_t> codes(256, 7);
  EXPECT_EQ(Text::FromCodes(codes).length(), 255);
}

}  // namespace
}  // namespace zizivi
