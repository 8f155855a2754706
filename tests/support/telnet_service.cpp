/*
 * Runs the service unit's command behind systemd-socket-activate on a free loopback port. The
 * constructor takes the words from ExecStartOf, swaps in the caller's program and time limit,
 * starts the activator and then polls Listening until the port takes a connection or the start
 * limit runs out. Apart from that, ProcFile and DescendantsOf read /proc, the second building the
 * process tree from the stat files it gets through the first.
 */
#include "tests/support/telnet_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <thread>

#include "tests/support/loopback.h"

namespace zizivi::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kInstalledProgram[] = "/usr/games/zizivi97";
constexpr std::string_view kTimeLimitOption = "--time-limit ";
constexpr auto kStartLimit = 10s;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Going on after the replacement matters when the new path contains the old one, as
    // /tmp/stage/usr/games/zizivi97 does: searching from the same place would find it again for
    // ever.
    at += to.size();
  }
}

// The number after --time-limit in a word of the command, made `seconds`.
void ReplaceTimeLimit(std::string& word, int seconds) {
  // The option searched for ends in a space, so it matches only inside a quoted word that holds
  // the number as well: with 5 seconds, "--time-limit 600 -x" becomes "--time-limit 5 -x".
  const std::size_t option = word.find(kTimeLimitOption);
  if (option == std::string::npos) return;
  const std::size_t from = option + kTimeLimitOption.size();
  const std::size_t to = word.find_first_not_of("0123456789", from);
  word.replace(from, (to == std::string::npos ? word.size() : to) - from, std::to_string(seconds));
}

}  // namespace

// Read with read(): a process may end while its file is read, and the
// streams' iterators throw on that.
std::string ProcFile(const fs::path& file) {
  std::string text;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

std::optional<std::string> UnitSetting(const fs::path& unit, const std::string& key) {
  std::ifstream file(unit);
  const std::string prefix = key + "=";
  for (std::string line; std::getline(file, line);) {
    // The prefix includes the equals sign, so asking for ExecStart does not pick up an
    // ExecStartPre= line.
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return std::nullopt;
}

std::vector<std::string> ExecStartOf(const fs::path& unit) {
  std::string command = UnitSetting(unit, "ExecStart").value_or("");
  if (!command.empty() && command[0] == '-') command.erase(0, 1);
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, in_word = false;
  for (const char c : command) {
    // A quote starts a word even when nothing follows it, so "" gives an empty word. The command a
    // "b c" d gives three words: a, b c and d.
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

std::vector<pid_t> DescendantsOf(pid_t pid) {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = ProcFile(entry.path() / "stat");
    // The process name stands in brackets and may itself hold spaces or brackets, so the last one
    // is sought: 12 (a) b) S 7 gives state S and parent 7.
    const std::size_t after_name = text.rfind(')');
    if (after_name == std::string::npos) continue;
    std::istringstream fields(text.substr(after_name + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    children.emplace(parent, std::stoi(name));
  }
  std::vector<pid_t> found;
  // Walks down from pid with a list of processes still to expand; pid itself is not in the result.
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

TelnetService::TelnetService(const TelnetServiceSetup& setup) : port_(FreeLoopbackPort()) {
  std::vector<std::string> argv{"systemd-socket-activate", "-l",
                                "127.0.0.1:" + std::to_string(port_), "--inetd", "-a"};
  if (geteuid() == 0) {
    // Each of these tools runs the rest of the line as its command. unshare comes first because it
    // needs the root rights that setpriv then gives up.
    for (const char* word : {"unshare", "--net", "setpriv", "--reuid=65534", "--regid=65534",
                             "--clear-groups", "--no-new-privs"}) {
      argv.push_back(word);
    }
  }
  for (std::string word : ExecStartOf(setup.unit)) {
    ReplaceAll(word, kInstalledProgram, setup.program);
    if (setup.time_limit_s) ReplaceTimeLimit(word, *setup.time_limit_s);
    argv.push_back(word);
  }
  command_ = argv;
  activator_ = std::make_unique<ChildProcess>(ChildLaunch{.argv = argv});
  const auto until = std::chrono::steady_clock::now() + kStartLimit;
  // Running out of time throws nothing; a caller learns of it by asking Listening().
  while (!Listening() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(20ms);
  }
}

bool TelnetService::Listening() const {
  return TakesConnections(port_);
}

}  // namespace zizivi::testing
