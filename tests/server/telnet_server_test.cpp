// The packaged telnet service as an admin's machine runs it (see
// tests/support/telnet_service.h), the time limit made short, watched by
// viewers that speak telnet.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "terminal/run_in_terminal.h"
#include "tests/support/telnet_service.h"
#include "tests/support/telnet_viewer.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kTelnetd[] = "/usr/sbin/telnetd";
constexpr auto kStartLimit = 10s;

TelnetServiceSetup Service(int time_limit_s) {
  return {.unit = fs::path(ZIZIVI_SERVER_FILES) / "zizivi97-telnet@.service",
          .program = ZIZIVI97_BINARY,
          .time_limit_s = time_limit_s};
}

// Runs every viewer's side until `done` holds for all of them or the
// deadline passes; true when they all got there.
template <class Done>
bool RunViewers(std::vector<std::unique_ptr<TelnetViewer>>& viewers, Done done,
                std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    std::vector<pollfd> fds;
    bool all_done = true;
    for (auto& viewer : viewers) {
      viewer->TakeArrived();
      all_done = done(*viewer) && all_done;
      if (viewer->fd() >= 0) fds.push_back({viewer->fd(), POLLIN, 0});
    }
    if (all_done) return true;
    poll(fds.data(), fds.size(), 50);
  }
  return false;
}

bool NothingLeftBelow(pid_t pid, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (!DescendantsOf(pid).empty()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class TelnetServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kTelnetd, X_OK) != 0) GTEST_SKIP() << "inetutils-telnetd is not installed";
    if (std::system("command -v systemd-socket-activate >/dev/null") != 0) {
      GTEST_SKIP() << "systemd-socket-activate is not installed";
    }
  }
};

const std::u32string kTitle = U"PROUDLY PRESENTS";
const std::u32string kCredits = U"Main Coding";

// A few viewers at once, one on a terminal that never answers the show's
// queries, one whose size comes only after the show has started (its
// pseudo-terminal is 0 x 0 until then): each sees the title, presses a key in the logo, sees the
// credits, and when the time is up reads the goodbye line and is let go,
// with nothing left running.
TEST_F(TelnetServer, ViewersWatchToTheCreditsThenAreSaidGoodbyeAtTheTimeLimit) {
  constexpr int kTimeLimitS = 14;
  TelnetService service(Service(kTimeLimitS));
  ASSERT_TRUE(service.Listening());
  ASSERT_TRUE(NothingLeftBelow(service.pid(), kStartLimit));
  std::vector<std::unique_ptr<TelnetViewer>> viewers;
  for (const ViewerTerminal& terminal :
       {ViewerTerminal{}, ViewerTerminal{.term = "xterm", .columns = 100, .rows = 30},
        ViewerTerminal{.answers_queries = false}, ViewerTerminal{.offers_size_unasked = false}}) {
    viewers.push_back(std::make_unique<TelnetViewer>(service.port(), terminal));
    ASSERT_TRUE(viewers.back()->connected());
  }
  std::map<const TelnetViewer*, bool> typed, saw_credits;
  const bool all_done = RunViewers(
      viewers,
      [&](TelnetViewer& viewer) {
        if (!typed[&viewer] && viewer.Shows(kTitle)) {
          viewer.Type("x");  // waits, and ends the logo after its first cycle
          typed[&viewer] = true;
        }
        if (viewer.Shows(kCredits)) saw_credits[&viewer] = true;
        return viewer.closed_by_server();
      },
      std::chrono::seconds(kTimeLimitS + 30));
  ASSERT_TRUE(all_done) << "a show did not end by itself";
  const std::u32string goodbye(std::begin(kGoodbyeLine), std::end(kGoodbyeLine) - 1);
  for (const auto& viewer : viewers) {
    SCOPED_TRACE("viewer " + std::to_string(&viewer - viewers.data()));
    EXPECT_TRUE(typed[viewer.get()]) << "no title";
    EXPECT_TRUE(saw_credits[viewer.get()]) << "no credits";
    EXPECT_TRUE(viewer->Shows(goodbye)) << "no goodbye line";
    EXPECT_GE(viewer->closed_at() - viewer->connected_at(), std::chrono::seconds(kTimeLimitS));
  }
  EXPECT_TRUE(NothingLeftBelow(service.pid(), 5s));
}

// A viewer who hangs up in the middle of the show ends it at once: its
// telnetd and its show are gone, and the service takes the next viewer.
TEST_F(TelnetServer, AViewerWhoHangsUpLeavesNothingRunning) {
  TelnetService service(Service(600));
  ASSERT_TRUE(service.Listening());
  ASSERT_TRUE(NothingLeftBelow(service.pid(), kStartLimit));
  std::vector<std::unique_ptr<TelnetViewer>> viewers;
  viewers.push_back(std::make_unique<TelnetViewer>(service.port(), ViewerTerminal{}));
  ASSERT_TRUE(RunViewers(
      viewers, [](TelnetViewer& viewer) { return viewer.Shows(kTitle); }, 20s));
  EXPECT_FALSE(DescendantsOf(service.pid()).empty());
  viewers.front()->HangUp();
  EXPECT_TRUE(NothingLeftBelow(service.pid(), 5s)) << "the show outlived its viewer";
  viewers.push_back(std::make_unique<TelnetViewer>(service.port(), ViewerTerminal{}));
  EXPECT_TRUE(RunViewers(
      viewers, [](TelnetViewer& viewer) { return viewer.fd() < 0 || viewer.Shows(kTitle); }, 20s));
}

}  // namespace
}  // namespace zizivi::testing
