// Which colours the terminal is sent, by what its environment says.

#include "terminal/colour_detection.h"

#include <gtest/gtest.h>

namespace zizivi {
namespace {

struct ColourCase {
  const char* colorterm;  // null: unset
  const char* term_program;
  ColourMode expected;
};
void PrintTo(const ColourCase& c, std::ostream* out) {
  *out << (c.colorterm ? c.colorterm : "unset") << "_"
       << (c.term_program ? c.term_program : "unset");
}

class ColourDetection : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourDetection, TrustsColortermExceptInAppleTerminal) {
  EXPECT_EQ(DetectColourMode(GetParam().colorterm, GetParam().term_program), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColourDetection,
    ::testing::Values(ColourCase{"truecolor", nullptr, ColourMode::kTrueColour},
                      ColourCase{"24bit", "iTerm.app", ColourMode::kTrueColour},
                      ColourCase{"truecolor", "Apple_Terminal", ColourMode::kIndexed256},
                      ColourCase{nullptr, nullptr, ColourMode::kIndexed256},
                      ColourCase{"", nullptr, ColourMode::kIndexed256},
                      ColourCase{"yes", nullptr, ColourMode::kIndexed256}));

}  // namespace
}  // namespace zizivi
