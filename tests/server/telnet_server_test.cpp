// The packaged telnet service as an admin's machine runs it (see
// tests/support/telnet_service.h), the time limit made short, watched by
// viewers that speak telnet.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "raster_logo/ripple.h"
#include "show/show.h"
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

// The telnet bytes a hostile viewer plays with (RFC 854, 855).
constexpr char kIac = '\xff', kDont = '\xfe', kDo = '\xfd', kWont = '\xfc', kWill = '\xfb',
               kSb = '\xfa', kSe = '\xf0';
constexpr char kTerminalType = 24, kWindowSize = 31;

// Random bytes as typed, a data byte 255 sent twice as telnet wants;
// `but` are left out.
std::string Garbage(unsigned seed, std::size_t size, std::string_view but = {}) {
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < size) {
    const char byte = static_cast<char>(random() & 0xFF);
    if (but.find(byte) != std::string_view::npos) continue;
    bytes += byte;
    if (byte == kIac) bytes += kIac;
  }
  return bytes;
}

// Ctrl-C, which ends a show in a loop, and Ctrl-\\, which ends any
// program; with their eighth bit set too, as the viewer's terminal strips
// it (ISTRIP: telnet is not in binary mode).
constexpr std::string_view kEndingKeys = "\x03\x1c\x83\x9c";

// Sequences a terminal sends and does not: answers never asked for, some
// that never end, a string of kilobytes, 8-bit controls.
std::string EscapeSequences(int round) {
  std::string bytes;
  for (int i = 0; i < 64; ++i) {
    bytes += "\x1b[" + std::to_string(round * 64 + i) + ";" + std::string(300, '9') + "R";
    bytes += "\x1b[?1;2c\x1b[>41;390;0c\x1b[6n\x1b[5n\x1b[8;65535;65535t";
    bytes += "\x1b]11;rgb:ffff/0000/ffff\x07\x1b]0;" + std::string(2000, 'T');
    bytes += "\x1bP1$r0m\x1b\\\x1b_" + std::string(1000, 'A') + "\x1b[1;2R\x1bO";
    bytes +=
        "\x9b"
        "6n\x9d" +
        std::string(100, 'x') + "\x18\x1b[200~\x1b\x1b[";
  }
  return bytes;
}

// DO, DONT, WILL and WONT for every option there is; DO LOGOUT (RFC 727),
// with which telnetd ends the viewer's session, only in the last round.
constexpr char kLogout = 18;
std::string EveryOption(int round, int rounds) {
  std::string bytes;
  for (int option = 0; option < 256; ++option) {
    for (const char verb : {kDo, kWill, kDont, kWont, kDo, kWill}) {
      if (option == kLogout && verb == kDo) continue;
      bytes += {kIac, verb, static_cast<char>(option)};
    }
  }
  if (round + 1 == rounds) bytes += {kIac, kDo, kLogout};
  return bytes;
}

// Subnegotiations begun and never ended, of the options telnetd knows and
// of one it does not, each followed by kilobytes.
std::string UnendedSubnegotiations(int round) {
  const char option = std::array{kTerminalType, kWindowSize, '\x27', '\xc8'}[round % 4];
  return std::string{kIac, kSb, option, '\0'} + std::string(64 * 1024, 'S');
}

// Telnet's commands, each on its own, in a flood: no operation, are you
// there, go ahead, data mark, break, erase character and line, abort output,
// interrupt process (the viewer's own show may take that as Ctrl-C).
std::string CommandFlood() {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) {
    for (const char command :
         {'\xf1', '\xf6', '\xf9', '\xf2', '\xf3', '\xf7', '\xf8', '\xf5', '\xf4', kIac, kSe}) {
      bytes += {kIac, command};
    }
  }
  return bytes;
}

// What a hostile viewer does: round after round, it sends what `next`
// gives, as fast as its line takes it or one round each `every`, until
// `rounds` are sent, from the start or once its own title shows; or it
// stops reading once its title shows. Whether its own show is to go on
// through it all (else it may end).
struct Hostile {
  const char* name;
  std::function<std::string(int round)> next;
  int rounds = 0;
  std::chrono::milliseconds every{0};
  bool after_title = false;
  ViewerTerminal terminal{};
  bool stops_reading = false;
  bool show_goes_on = true;
};

void PrintTo(const Hostile& hostile, std::ostream* out) {
  *out << hostile.name;
}

const Hostile kHostiles[] = {
    {.name = "TypesMegabytesOfGarbage",
     .next = [](int round) { return Garbage(round, 64 * 1024); },
     .rounds = 64,
     .show_goes_on = false},
    {.name = "TypesMegabytesIntoItsShow",
     .next = [](int round) { return Garbage(round, 64 * 1024, kEndingKeys); },
     .rounds = 64,
     .after_title = true},
    {.name = "SendsEscapeSequencesAndAnswersNeverAsked",
     .next = EscapeSequences,
     .rounds = 16,
     .after_title = true},
    {.name = "AsksAndOffersEveryOption",
     .next = [](int round) { return EveryOption(round, 64); },
     .rounds = 64,
     .show_goes_on = false},
    {.name = "NeverEndsASubnegotiation", .next = UnendedSubnegotiations, .rounds = 64},
    {.name = "FloodsTelnetCommands",
     .next = [](int) { return CommandFlood(); },
     .rounds = 64,
     .show_goes_on = false},
    {.name = "SaysItsWindowIs65535By65535",
     .next = [](int) { return WindowSizeBytes(65535, 65535); },
     .rounds = 4,
     .every = 1000ms},
    {.name = "SaysItsWindowIs0By0",
     .next = [](int) { return WindowSizeBytes(0, 0); },
     .rounds = 4,
     .every = 1000ms},
    {.name = "ChangesItsWindowSizeHundredsOfTimesASecond",
     .next =
         [](int round) {
           constexpr int kSizes[][2] = {{1, 1},     {80, 25}, {300, 100}, {65535, 1},
                                        {1, 65535}, {0, 0},   {132, 43},  {65535, 65535}};
           const auto& size = kSizes[round % 8];
           return WindowSizeBytes(size[0], size[1]);
         },
     .rounds = 4000,
     .every = 2ms},
    {.name = "StopsReading",
     .next = nullptr,
     .terminal = {.receive_buffer_bytes = 1},
     .stops_reading = true},
};

// The resident memory of these processes, from /proc.
long ResidentKib(const std::vector<pid_t>& pids) {
  long total = 0;
  for (const pid_t pid : pids) {
    std::istringstream status(ProcFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) total += std::atol(line.c_str() + 6);
    }
  }
  return total;
}

// The unit's MemoryMax=, in KiB.
long MemoryMaxKib() {
  const std::string value =
      UnitSetting(fs::path(ZIZIVI_SERVER_FILES) / "zizivi97-telnet@.service", "MemoryMax")
          .value_or("0");
  return std::atol(value.c_str()) * (value.back() == 'M' ? 1024 : 1);
}

class HostileViewer : public TelnetServer, public ::testing::WithParamInterface<Hostile> {};

// A viewer watching the show while another does all it can over telnet:
// the first sees the title, presses a key and sees the credits when they
// are due, as if alone. Whatever the second's show does with it, its
// telnetd and show stay within the service's memory; when it hangs up,
// nothing of it is left, and the first viewer's show goes on.
TEST_P(HostileViewer, EndsAtMostItsOwnShow) {
  const Hostile& hostile = GetParam();
  TelnetService service(Service(600));
  ASSERT_TRUE(service.Listening());
  ASSERT_TRUE(NothingLeftBelow(service.pid(), kStartLimit));
  std::vector<std::unique_ptr<TelnetViewer>> calm;
  calm.push_back(std::make_unique<TelnetViewer>(service.port(), ViewerTerminal{}));
  ASSERT_TRUE(RunViewers(
      calm, [](TelnetViewer& viewer) { return viewer.Shows(kTitle); }, 20s));
  const auto title_at = Clock::now();
  calm.front()->Type("x");  // the credits are due after the logo's first cycle
  const std::vector<pid_t> calm_processes = DescendantsOf(service.pid());
  const std::set<pid_t> calm_set(calm_processes.begin(), calm_processes.end());
  const auto hostile_processes = [&] {
    std::vector<pid_t> others;
    for (const pid_t pid : DescendantsOf(service.pid())) {
      if (!calm_set.contains(pid)) others.push_back(pid);
    }
    return others;
  };

  TelnetViewer attacker(service.port(), hostile.terminal);
  ASSERT_TRUE(attacker.connected());
  int round = 0;
  std::string unsent;
  auto next_round_at = Clock::now();
  long long sent = 0;
  long peak_kib = 0;
  std::optional<Clock::time_point> credits_at;
  const auto until = Clock::now() + 60s;
  const auto attacking = [&] {
    return attacker.fd() >= 0 && (round < hostile.rounds || !unsent.empty());
  };
  while (Clock::now() < until && (!credits_at || attacking())) {
    const bool started = !hostile.after_title || attacker.Shows(kTitle) || round > 0;
    if (started && unsent.empty() && round < hostile.rounds && Clock::now() >= next_round_at) {
      unsent = hostile.next(round++);
      next_round_at += hostile.every;
    }
    const std::size_t took = attacker.SendWhatFits(unsent);
    unsent.erase(0, took);
    sent += static_cast<long long>(took);
    attacker.TakeArrived();
    if (hostile.stops_reading && attacker.MayRead() && attacker.Shows(kTitle)) {
      attacker.StopReading();
    }
    calm.front()->TakeArrived();
    if (!credits_at && calm.front()->Shows(kCredits)) credits_at = Clock::now();
    peak_kib = std::max(peak_kib, ResidentKib(hostile_processes()));
    std::vector<pollfd> fds{{calm.front()->fd(), POLLIN, 0}};
    if (!unsent.empty()) fds.push_back({attacker.fd(), POLLOUT, 0});
    if (attacker.MayRead()) fds.push_back({attacker.fd(), POLLIN, 0});
    poll(fds.data(), fds.size(), unsent.empty() && hostile.every > 0ms ? 1 : 20);
  }
  const auto due = std::chrono::milliseconds(kAct1Ms + kRippleCycleMs);
  ASSERT_TRUE(credits_at) << "the calm viewer never saw the credits";
  const auto late = *credits_at - title_at - due;
  EXPECT_LT(late, 1s) << "the credits came "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(late).count()
                      << " ms late";
  EXPECT_FALSE(calm.front()->closed_by_server());
  if (hostile.show_goes_on) {
    EXPECT_FALSE(attacker.closed_by_server()) << "its own show ended";
    EXPECT_EQ(round, hostile.rounds);
  }
  EXPECT_LE(peak_kib, MemoryMaxKib()) << "the hostile viewer's telnetd and show";
  std::cout << hostile.name << ": " << sent << " bytes sent, its show "
            << (attacker.closed_by_server() ? "ended" : "went on") << " ("
            << attacker.bytes_received() << " bytes to it), " << peak_kib
            << " KiB at most, the credits "
            << std::chrono::duration_cast<std::chrono::milliseconds>(late).count() << " ms late\n";

  attacker.HangUp();
  const auto gone_until = Clock::now() + 5s;
  while (!hostile_processes().empty() && Clock::now() < gone_until) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(hostile_processes().empty()) << "the hostile viewer's show outlived it";
  EXPECT_EQ(DescendantsOf(service.pid()), calm_processes);
  calm.front()->HangUp();
  EXPECT_TRUE(NothingLeftBelow(service.pid(), 5s));
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileViewer, ::testing::ValuesIn(kHostiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zizivi::testing
