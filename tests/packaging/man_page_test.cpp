// The man page cannot fall behind the program: its OPTIONS are the options
// --help lists, in the same order, with the same value names.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/command.h"

namespace zizivi::testing {
namespace {

// "  --fps N           most frames..." gives "--fps N".
std::vector<std::string> OptionsInHelp(const std::string& help) {
  std::vector<std::string> options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    options.push_back(line.substr(2, line.find("  ", 2) - 2));
  }
  return options;
}

// A font macro line of roff as the text it sets: ".BR \-h ", " \-\-help"
// gives "-h, --help". .B joins its words with spaces; the alternating
// macros (.BI, .BR, .IR ...) join them without.
std::string RoffText(const std::string& line) {
  const std::size_t macro_end = line.find(' ');
  const bool alternating = macro_end == 3;
  std::string text;
  bool quoted = false;
  for (std::size_t at = macro_end + 1; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && at + 1 < line.size() && line[at + 1] == '-') {
      text += '-';
      ++at;
    } else if (c != ' ' || quoted || !alternating) {
      text += c;
    }
  }
  return text;
}

// The tag line after each .TP of the OPTIONS section.
std::vector<std::string> OptionsInManPage(const std::string& man_page) {
  std::vector<std::string> options;
  std::istringstream lines(man_page);
  bool in_options = false;
  bool tag_next = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH", 0) == 0) in_options = line == ".SH OPTIONS";
    if (!in_options) continue;
    if (tag_next) options.push_back(RoffText(line));
    tag_next = line == ".TP";
  }
  return options;
}

TEST(ManPage, ListsTheOptionsOfHelpInItsOrder) {
  const std::string man_page = ReadFile(ZIZIVI_MAN_PAGE);
  ASSERT_FALSE(man_page.empty()) << ZIZIVI_MAN_PAGE;
  const CommandResult help = RunCommand(ShellQuoted(ZIZIVI97_BINARY) + " --help", "/");
  ASSERT_EQ(help.exit_code, 0);
  const std::vector<std::string> in_help = OptionsInHelp(help.out);
  EXPECT_GT(in_help.size(), 5u) << help.out;
  EXPECT_EQ(OptionsInManPage(man_page), in_help);
}

}  // namespace
}  // namespace zizivi::testing
