// The window is a module zizivi97 loads only for --window: the program
// alone loads no SDL2, and without its module it names the package that
// brings it and exits with 2.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using zizivi::testing::CommandResult;
using zizivi::testing::RunCommand;
using zizivi::testing::ShellQuoted;

// Standard output and error together, as a user sees them.
std::string Output(const CommandResult& run) {
  return run.out + run.err;
}

TEST(WindowModule, TheProgramAloneLoadsNoSdl) {
  // The dynamic loader names every library it loads.
  const zizivi::testing::TempFolder dir("module");
  const CommandResult run =
      RunCommand("LD_DEBUG=files " + ShellQuoted(ZIZIVI97_PATH) + " --version", dir.string());
  const std::string output = Output(run);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(output.find("zizivi97 "), std::string::npos) << output;
  EXPECT_EQ(output.find("libSDL2"), std::string::npos) << "SDL2 loaded without --window";
}

TEST(WindowModule, WithoutItsModuleTheWindowIsRefusedInOneLine) {
  const zizivi::testing::TempFolder dir("module");
  const fs::path program = dir / "zizivi97";
  fs::copy_file(ZIZIVI97_PATH, program);
  const CommandResult run = RunCommand(ShellQuoted(program.string()) + " --window", dir.string());
  const std::string output = Output(run);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(output,
            "zizivi97: cannot open a window: the zizivi97-window package is not installed\n");
}

}  // namespace
