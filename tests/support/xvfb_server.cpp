/*
 * Starts an Xvfb child that reports its display number through a pipe, and finds windows on that
 * display by running xdotool with its output sent to a temporary file. The constructor leaves the
 * number in display_, which WaitForWindow hands to its search. Stop ends the child but leaves
 * display_ as it was.
 */
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace zizivi::testing {

namespace {

using namespace std::chrono_literals;

// Generous: a loaded machine may take seconds to start a server.
constexpr auto kStartLimit = 30s;

// Xvfb writes its display number and a newline once it accepts clients.
std::string ReadDisplayNumber(int ready_fd) {
  const auto until = std::chrono::steady_clock::now() + kStartLimit;
  std::string number;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd ready{ready_fd, POLLIN, 0};
    char digit = 0;
    // The time left is worked out again for each byte, so the limit covers the whole number. End
    // of file gives "" at once.
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1 ||
        read(ready_fd, &digit, 1) != 1) {
      return "";
    }
    if (digit == '\n') return number;
    number += digit;
  }
}

}  // namespace

XvfbServer::XvfbServer() {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  server_.emplace(ChildLaunch{.argv = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen",
                                       "0", "1024x768x24", "-nolisten", "tcp"},
                              .inherited_fd = ready[1]});
  // While this copy of the write end is open, an Xvfb that exits early gives no end of file and
  // the read waits out the limit.
  close(ready[1]);
  const std::string number = ReadDisplayNumber(ready[0]);
  close(ready[0]);
  if (!number.empty()) display_ = ":" + number;
}

std::string XvfbServer::WaitForWindow(const std::string& name_pattern,
                                      std::chrono::milliseconds limit) {
  char path[] = "/tmp/zizivi-window-ids-XXXXXX";
  const int ids_fd = mkstemp(path);
  if (ids_fd < 0) return "";
  close(ids_fd);
  ChildProcess search({.argv = {"xdotool", "search", "--sync", "--name", name_pattern},
                       .environment_changes = {"DISPLAY=" + display_},
                       .stdout_path = path});
  std::string id;
  // A search with several matches prints one id a line; the first is taken.
  if (search.Wait(limit) == 0) std::getline(std::ifstream(path), id);
  unlink(path);
  return id;
}

void XvfbServer::Stop() {
  if (!server_) return;
  server_->Signal(SIGTERM);
  server_->Wait(kStartLimit);
  server_.reset();
}

}  // namespace zizivi::testing
