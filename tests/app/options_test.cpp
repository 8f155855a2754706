// The command line as a user types it: help, version, and every way of
// getting it wrong ends with one line of error, the usage, and exit code 2.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/command.h"

namespace zizivi {
namespace {

using testing::CommandResult;
using testing::RunCommand;

CommandResult RunZizivi(const std::string& arguments) {
  // Standard output is not a terminal here, so nothing can start a show.
  char folder[] = "/tmp/zizivi-options-XXXXXX";
  if (mkdtemp(folder) == nullptr) return {};
  CommandResult result = RunCommand(std::string(ZIZIVI97_BINARY) + " " + arguments, folder);
  std::filesystem::remove_all(folder);
  return result;
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

TEST(Options, HelpAndVersionPrintToStandardOutputAndSucceed) {
  const CommandResult help = RunZizivi("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--record FILE"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const CommandResult version = RunZizivi("--version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "zizivi97 1.0.0\n");
}

struct UsageErrorCase {
  const char* name;
  const char* arguments;
  friend void PrintTo(const UsageErrorCase& c, std::ostream* out) { *out << c.arguments; }
};

class OptionsUsageError : public ::testing::TestWithParam<UsageErrorCase> {};

TEST_P(OptionsUsageError, IsOneLineOfErrorThenTheUsageAndExitCode2) {
  const CommandResult result = RunZizivi(GetParam().arguments);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(FirstLine(result.err).rfind("zizivi97: ", 0), 0u) << result.err;
  const std::string rest = result.err.substr(result.err.find('\n') + 1);
  EXPECT_EQ(rest.rfind("usage: zizivi97 ", 0), 0u) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Table, OptionsUsageError,
                         ::testing::Values(UsageErrorCase{"unknown_option", "--bogus"},
                                           UsageErrorCase{"stray_argument", "stray"},
                                           UsageErrorCase{"fps_zero", "--fps 0"},
                                           UsageErrorCase{"fps_not_a_number", "--fps fast"},
                                           UsageErrorCase{"fps_without_value", "--fps"},
                                           UsageErrorCase{"scale_without_window", "--scale 2"},
                                           UsageErrorCase{"window_and_record",
                                                          "--window --record x.gif"},
                                           UsageErrorCase{"key_at_without_record", "--key-at 5"},
                                           UsageErrorCase{"negative_at", "--record x.png --at -1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zizivi
