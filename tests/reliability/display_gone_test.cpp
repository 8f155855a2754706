// The X server under the window goes away in the middle of the show (the
// session ends, a remote display drops): the program must end at once with
// a one-line message and a failure status, not hang or crash.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/command.h"

namespace zizivi::testing {
namespace {

using namespace std::chrono_literals;

// Runs `argv` with stdin and stdout on /dev/null and stderr to `stderr_path`,
// keeping `keep_fd` open; extra environment entries are "NAME=value".
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> environment,
            const std::string& stderr_path, int keep_fd = -1) {
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  for (std::string& entry : environment) putenv(entry.data());
  const int null_fd = open("/dev/null", O_RDWR);
  const int error_fd = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  dup2(error_fd, 2);
  if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
  execvp(args[0], args.data());
  _exit(127);
}

// Starts Xvfb on a display it picks; "" when it did not come up.
std::string StartXvfb(pid_t& server) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return "";
  server = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24",
                  "-nolisten", "tcp"},
                 {}, "/dev/null", ready[1]);
  close(ready[1]);
  std::string number;
  char digit = 0;
  pollfd readable{ready[0], POLLIN, 0};
  while (poll(&readable, 1, 20'000) == 1 && read(ready[0], &digit, 1) == 1 && digit != '\n') {
    number += digit;
  }
  close(ready[0]);
  return number.empty() ? "" : ":" + number;
}

// The exit status once `child` ends within `limit`, as a shell shows it.
std::optional<int> WaitFor(pid_t child, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

TEST(DisplayGone, DuringTheShowEndsItWithOneLineAndAFailure) {
  pid_t server = -1;
  const std::string display = StartXvfb(server);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start (package xvfb)";
  const std::string stderr_path =
      ::testing::TempDir() + "zizivi-display-gone-" + std::to_string(getpid());
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The libraries behind SDL's X11 session leave allocations LeakSanitizer
  // cannot attribute; every other check stays on.
  const std::string asan_options = std::string("ASAN_OPTIONS=") +
                                   (asan && *asan ? std::string(asan) + ":" : "") +
                                   "detect_leaks=0";
  const pid_t show =
      Spawn({ZIZIVI97_PATH, "--window", "--scale", "1"},
            {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", asan_options}, stderr_path);
  std::this_thread::sleep_for(2s);  // the window is up, the title held
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);

  const std::optional<int> status = WaitFor(show, 20s);
  if (!status) {
    kill(show, SIGKILL);
    waitpid(show, nullptr, 0);
  }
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
