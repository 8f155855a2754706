// The window is a module zizivi97 loads only for --window: the program
// alone loads no SDL2, and without its module it says so and exits with 2.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exit_code = -1;
  std::string output;  // standard output and error together
};

Outcome RunShell(const std::string& command) {
  Outcome outcome;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe))
    outcome.output.append(buffer, got);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

TEST(WindowModule, TheProgramAloneLoadsNoSdl) {
  // The dynamic loader names every library it loads.
  const Outcome run = RunShell("LD_DEBUG=files '" + std::string(ZIZIVI97_PATH) + "' --version");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("zizivi97 "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("libSDL2"), std::string::npos) << "SDL2 loaded without --window";
}

TEST(WindowModule, WithoutItsModuleTheWindowIsRefusedInOneLine) {
  char pattern[] = "/tmp/zizivi-module-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const fs::path program = dir / "zizivi97";
  fs::copy_file(ZIZIVI97_PATH, program);
  const Outcome run = RunShell("'" + program.string() + "' --window");
  fs::remove_all(dir);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.output.rfind("zizivi97: cannot open a window: ", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("zizivi97-window.so"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

}  // namespace
