// The built program in a real xterm on a private X server, run under the C
// locale, as it often is over ssh: the locale says nothing of the terminal,
// so the program asks the terminal itself. An xterm that decodes UTF-8 (one
// started in a UTF-8 locale) gets the show; one that does not (started in
// the C locale, when it takes bytes as Latin-1) gets one line that says how
// to fix it and exit code 2, never the glyphs as mojibake.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/command.h"
#include "tests/support/xvfb_server.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program run to its end; its exit status.
int RunToEnd(const std::vector<std::string>& argv, const std::string& display) {
  ChildProcess child({.argv = argv, .environment_changes = {"DISPLAY=" + display}});
  return child.Wait(30s).value_or(-1);
}

struct XtermCase {
  const char* name;
  const char* xterm_locale;  // LC_ALL for xterm itself
  int expected_status;
  const char* message;  // on standard error
};
void PrintTo(const XtermCase& c, std::ostream* out) {
  *out << c.name;
}

class XtermCharacterSet : public ::testing::TestWithParam<XtermCase> {};

TEST_P(XtermCharacterSet, TheShowOrOneLineThatSaysHowToFixIt) {
  const XtermCase& c = GetParam();
  XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start (package xvfb)";
  char pattern[] = "/tmp/zizivi-xterm-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const std::string d = dir.string();
  const std::string run = std::string("LC_ALL=C ") + ZIZIVI97_PATH + " 2>" + d +
                          "/stderr; echo $? >" + d + "/status.tmp; mv " + d + "/status.tmp " + d +
                          "/status";
  // -hold: the window stays after the program, however soon it ends.
  ChildProcess xterm(
      {.argv = {"xterm", "-hold", "-geometry", "80x25+0+0", "-title", "zizivi-xterm", "-e", "sh",
                "-c", run},
       .environment_changes = {"DISPLAY=" + server.display(),
                               std::string("LC_ALL=") + c.xterm_locale, "LC_CTYPE", "LANG", "TERM"},
       .stderr_path = d + "/xterm-errors"});
  const std::string window = server.WaitForWindow("^zizivi-xterm$", 30s);
  ASSERT_FALSE(window.empty()) << "no xterm window appeared (packages xterm, xfonts-base): "
                               << ReadFile(d + "/xterm-errors");
  ASSERT_EQ(RunToEnd({"xdotool", "windowfocus", "--sync", window}, server.display()), 0);
  // A key typed early waits and ends the logo after its first ripple; it
  // is typed again until the show is over, in case the first came before
  // the show read keys.
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!fs::exists(dir / "status") && std::chrono::steady_clock::now() < until) {
    RunToEnd({"xdotool", "key", "x"}, server.display());
    for (int i = 0; i < 20 && !fs::exists(dir / "status"); ++i) {
      std::this_thread::sleep_for(50ms);
    }
  }
  ASSERT_TRUE(fs::exists(dir / "status")) << "the show did not end";
  EXPECT_EQ(ReadFile((dir / "status").string()), std::to_string(c.expected_status) + "\n");
  EXPECT_EQ(ReadFile((dir / "stderr").string()), c.message);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Table, XtermCharacterSet,
    ::testing::Values(XtermCase{"Utf8", "C.UTF-8", 0, ""},
                      XtermCase{"NotUtf8", "C", 2,
                                "zizivi97: this terminal does not decode UTF-8 (one glyph took 2 "
                                "cells): set its character set to UTF-8 (for xterm, start it "
                                "with LC_ALL=C.UTF-8)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zizivi::testing
