// The X server under the window goes away in the middle of the show (the
// session ends, a remote display drops): the program must end at once with
// a one-line message and a failure status, not hang or crash.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/command.h"
#include "tests/support/xvfb_server.h"

namespace zizivi::testing {
namespace {

using namespace std::chrono_literals;

TEST(DisplayGone, DuringTheShowEndsItWithOneLineAndAFailure) {
  XvfbServer server;
  const std::string display = server.display();
  ASSERT_FALSE(display.empty()) << "Xvfb did not start (package xvfb)";
  const std::string stderr_path =
      ::testing::TempDir() + "zizivi-display-gone-" + std::to_string(getpid());
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The libraries behind SDL's X11 session leave allocations LeakSanitizer
  // cannot attribute; every other check stays on.
  const std::string asan_options = std::string("ASAN_OPTIONS=") +
                                   (asan && *asan ? std::string(asan) + ":" : "") +
                                   "detect_leaks=0";
  ChildProcess show(
      {.argv = {ZIZIVI97_PATH, "--window", "--scale", "1"},
       .environment_changes = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", asan_options},
       .stderr_path = stderr_path});
  // The window is up, the title held.
  ASSERT_FALSE(server.WaitForWindow("^zizivi97$", 30s).empty()) << "no zizivi97 window appeared";
  server.Stop();

  const std::optional<int> status = show.Wait(20s);
  ASSERT_TRUE(status.has_value()) << "the show went on without its display";
  EXPECT_NE(*status, 0);
  EXPECT_LT(*status, 128) << "it crashed";
  const std::string message = ReadFile(stderr_path);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_NE(message.find(display), std::string::npos) << message;
  unlink(stderr_path.c_str());
}

}  // namespace
}  // namespace zizivi::testing
