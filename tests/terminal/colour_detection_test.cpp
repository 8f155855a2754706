// Which colours the terminal is sent, by what its environment and its
// terminfo entry say. Entries are compiled by the system's own tic.

#include "terminal/colour_detection.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace zizivi {
namespace {

struct ColourCase {
  const char* colorterm;  // null: unset
  const char* term_program;
  bool terminfo_has_rgb;
  ColourMode expected;
};
void PrintTo(const ColourCase& c, std::ostream* out) {
  *out << (c.colorterm ? c.colorterm : "unset") << "_"
       << (c.term_program ? c.term_program : "unset") << (c.terminfo_has_rgb ? "_rgb" : "");
}

class ColourDetection : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourDetection, TrustsWhatTheTerminalSaysExceptAppleTerminal) {
  const ColourCase& c = GetParam();
  EXPECT_EQ(DetectColourMode(c.colorterm, c.term_program, c.terminfo_has_rgb), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColourDetection,
    ::testing::Values(ColourCase{"truecolor", nullptr, false, ColourMode::kTrueColour},
                      ColourCase{"24bit", "iTerm.app", false, ColourMode::kTrueColour},
                      ColourCase{nullptr, nullptr, true, ColourMode::kTrueColour},
                      ColourCase{"truecolor", "Apple_Terminal", false, ColourMode::kIndexed256},
                      ColourCase{nullptr, "Apple_Terminal", true, ColourMode::kIndexed256},
                      ColourCase{nullptr, nullptr, false, ColourMode::kIndexed256},
                      ColourCase{"", nullptr, false, ColourMode::kIndexed256},
                      ColourCase{"yes", nullptr, false, ColourMode::kIndexed256}));

struct TerminfoCase {
  const char* name;
  const char* capabilities;  // terminfo source after the name line
  bool has_rgb;
};
void PrintTo(const TerminfoCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminfoRgb : public ::testing::TestWithParam<TerminfoCase> {};

TEST_P(TerminfoRgb, FoundInTheCompiledEntry) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/zizivi-terminfo-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const std::string term = std::string("zz-") + GetParam().name;
  std::ofstream(dir / "source") << term << "|test entry,\n\t" << GetParam().capabilities << "\n";
  const std::string tic =
      "tic -x -o " + (dir / "db").string() + " " + (dir / "source").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(tic.c_str()), 0);
  setenv("TERMINFO", (dir / "db").c_str(), 1);
  const std::optional<std::string> entry = ReadTerminfo(term);
  unsetenv("TERMINFO");
  fs::remove_all(dir);
  ASSERT_TRUE(entry);
  EXPECT_EQ(TerminfoHasRgb(*entry), GetParam().has_rgb);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminfoRgb,
    ::testing::Values(
        TerminfoCase{"plain", "am, colors#256, cup=\\E[%i%p1%d;%p2%dH,", false},
        TerminfoCase{"rgb", "am, colors#256, RGB, cup=\\E[%i%p1%d;%p2%dH,", true},
        TerminfoCase{"tc", "am, Tc, XT, colors#256,", true},
        TerminfoCase{"other-flags", "am, XT, AX, Ss=\\E[%p1%d q,", false},
        TerminfoCase{"rgb-number", "am, colors#256, RGB#8, AX,", true},
        // 32-bit numbers make tic write the wide format.
        TerminfoCase{"direct", "am, colors#0x1000000, RGB, AX, Ms=\\E]52;%p1%s;%p2%s\\007,", true},
        TerminfoCase{"direct-no-rgb", "am, colors#0x1000000, AX,", false}),
    [](const ::testing::TestParamInfo<TerminfoCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

TEST(TerminfoRgbInput, NoEntryOrNotAnEntryIsNoRgb) {
  EXPECT_FALSE(TerminfoHasRgb(""));
  EXPECT_FALSE(TerminfoHasRgb("not a terminfo entry at all"));
  EXPECT_FALSE(TerminfoHasRgb(std::string("\x1a\x01\xff\x7f\x01\x00", 6)));  // sizes past the end
  EXPECT_FALSE(ReadTerminfo("../../etc/passwd"));                            // a name, not a path
  EXPECT_FALSE(ReadTerminfo(""));
  EXPECT_FALSE(ReadTerminfo("no-such-terminal-anywhere"));
}

}  // namespace
}  // namespace zizivi
