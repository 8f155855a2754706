// A module file cut short by an interrupted copy or install, or something
// else in its place: the program says so in one line and exits with 2,
// instead of being killed by SIGBUS when the loader touches what is not
// there, or waiting for ever on a FIFO.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/command.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using zizivi::testing::CommandResult;
using zizivi::testing::ReadFile;
using zizivi::testing::RunCommand;
using zizivi::testing::ShellQuoted;
using zizivi::testing::TempFolder;

// How the module in place of the real one is made, from the real one.
struct DamageCase {
  const char* name;
  void (*make)(const fs::path& module, const std::string& whole);
};
void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

template <int kPercentKept>
void CutShort(const fs::path& module, const std::string& whole) {
  std::ofstream(module, std::ios::binary) << whole.substr(0, whole.size() * kPercentKept / 100);
}

void AllButTheLastByte(const fs::path& module, const std::string& whole) {
  std::ofstream(module, std::ios::binary) << whole.substr(0, whole.size() - 1);
}

void HeaderOnly(const fs::path& module, const std::string& whole) {
  std::ofstream(module, std::ios::binary) << whole.substr(0, 64);
}

void Empty(const fs::path& module, const std::string&) {
  std::ofstream{module};
}

void Fifo(const fs::path& module, const std::string&) {
  ASSERT_EQ(mkfifo(module.c_str(), 0600), 0);
}

void Folder(const fs::path& module, const std::string&) {
  fs::create_directory(module);
}

class DamagedModule : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedModule, IsRefusedInOneLine) {
  const TempFolder folder("damaged-module");
  const fs::path& dir = folder.path();
  // The program and its modules' folder, as the build lays them out.
  const fs::path program = dir / "app" / "zizivi97";
  const fs::path module =
      (program.parent_path() / ZIZIVI_MODULE_DIR_FROM_PROGRAM / "zizivi97-window.so")
          .lexically_normal();
  fs::create_directories(program.parent_path());
  fs::create_directories(module.parent_path());
  fs::copy_file(ZIZIVI97_PATH, program);
  GetParam().make(module, ReadFile(ZIZIVI_WINDOW_MODULE_PATH));
  const CommandResult run = RunCommand(
      "timeout 20 " + ShellQuoted(program.string()) + " --window </dev/null", dir.string());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zizivi97: cannot open a window: " + module.string() +
                         " is cut short or damaged; reinstall the zizivi97-window package\n");
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedModule,
                         ::testing::Values(DamageCase{"HeaderOnly", &HeaderOnly},
                                           DamageCase{"CutAtATenth", &CutShort<10>},
                                           DamageCase{"CutInHalf", &CutShort<50>},
                                           DamageCase{"AllButTheLastByte", &AllButTheLastByte},
                                           DamageCase{"Empty", &Empty}, DamageCase{"Fifo", &Fifo},
                                           DamageCase{"Folder", &Folder}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
