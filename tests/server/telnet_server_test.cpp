// The packaged telnet service as an admin's machine runs it: the service
// unit's own command line (the program's path made this build's, the time
// limit made short), each connection accepted by systemd-socket-activate
// as the socket unit's Accept=yes does, the real telnetd giving each viewer
// a pseudo-terminal. Run as root, it also goes without a network and as
// nobody, as the unit's PrivateNetwork= and DynamicUser= make it.

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "terminal/run_in_terminal.h"
#include "tests/server/telnet_viewer.h"
#include "tests/support/child_process.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kTelnetd[] = "/usr/sbin/telnetd";
constexpr char kInstalledProgram[] = "/usr/games/zizivi97";
constexpr auto kStartLimit = 10s;

// The words of the unit's ExecStart= as systemd splits them: at spaces,
// with double quotes around a word that holds spaces; its "-" prefix (a
// failure is not the unit's) dropped.
std::vector<std::string> ExecStartOf(const fs::path& unit) {
  std::ifstream file(unit);
  std::string line;
  while (std::getline(file, line) && line.rfind("ExecStart=", 0) != 0) {
  }
  std::string command = line.substr(std::string_view("ExecStart=").size());
  if (!command.empty() && command[0] == '-') command.erase(0, 1);
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, in_word = false;
  for (const char c : command) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Every process below `pid`, from /proc.
std::vector<pid_t> DescendantsOf(pid_t pid) {
  std::multimap<pid_t, pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t after_name = text.rfind(')');
    if (after_name == std::string::npos) continue;
    std::istringstream fields(text.substr(after_name + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    children.emplace(parent, std::stoi(name));
  }
  std::vector<pid_t> found;
  std::vector<pid_t> todo{pid};
  while (!todo.empty()) {
    const pid_t next = todo.back();
    todo.pop_back();
    for (auto [it, end] = children.equal_range(next); it != end; ++it) {
      found.push_back(it->second);
      todo.push_back(it->second);
    }
  }
  return found;
}

// The service on a free port of 127.0.0.1, its show ending after
// `time_limit_s`.
class TelnetService {
 public:
  explicit TelnetService(int time_limit_s) : port_(FreePort()) {
    std::vector<std::string> argv{"systemd-socket-activate", "-l",
                                  "127.0.0.1:" + std::to_string(port_), "--inetd", "-a"};
    if (geteuid() == 0) {
      for (const char* word : {"unshare", "--net", "setpriv", "--reuid=65534", "--regid=65534",
                               "--clear-groups", "--no-new-privs"}) {
        argv.push_back(word);
      }
    }
    for (std::string word :
         ExecStartOf(fs::path(ZIZIVI_SERVER_FILES) / "zizivi97-telnet@.service")) {
      ReplaceAll(word, kInstalledProgram, ZIZIVI97_BINARY);
      ReplaceAll(word, "--time-limit 600", "--time-limit " + std::to_string(time_limit_s));
      argv.push_back(word);
    }
    command_ = argv;
    activator_ = std::make_unique<ChildProcess>(ChildLaunch{.argv = argv});
    const auto until = Clock::now() + kStartLimit;
    while (!Listening() && Clock::now() < until) std::this_thread::sleep_for(20ms);
  }

  bool Listening() const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A probe that connects is a viewer who hangs up at once: telnetd
    // starts and ends for it, which is harmless.
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
  }

  int port() const { return port_; }
  pid_t pid() const { return activator_->pid(); }
  const std::vector<std::string>& command() const { return command_; }

 private:
  int port_;
  std::vector<std::string> command_;
  std::unique_ptr<ChildProcess> activator_;
};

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
  TelnetService service(kTimeLimitS);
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
  TelnetService service(600);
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
