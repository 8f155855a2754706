// The ssh drop-in tried once through a real sshd on 127.0.0.1, for a
// throw-away account made the way the drop-in's own comment tells an admin
// to make the account "show" (a shell, no password): `ssh -tt` in a
// pseudo-terminal of the test's own brings the show's title, and a port
// forwarding the client asks for is refused by the server.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/command.h"
#include "tests/support/local_sshd.h"
#include "tests/support/loopback.h"
#include "tests/support/telnet_service.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vterm_screen.h"

namespace zizivi::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kSshd[] = "/usr/sbin/sshd";
constexpr char kInstalledProgram[] = "/usr/games/zizivi97";
constexpr char kDropInAccount[] = "Match User show";

// An account of the test's own, removed with its home when the test ends.
class ThrowAwayAccount {
 public:
  ThrowAwayAccount() : name_("zizivi-ssh-" + std::to_string(getpid())) {
    created_ = RunCommand("useradd --create-home --shell /bin/sh " + name_ +
                              " && passwd --delete " + name_ + " >/dev/null",
                          "/")
                   .exit_code == 0;
  }
  ~ThrowAwayAccount() {
    if (created_) RunCommand("userdel --force --remove " + name_ + " 2>/dev/null", "/");
  }
  ThrowAwayAccount(const ThrowAwayAccount&) = delete;
  ThrowAwayAccount& operator=(const ThrowAwayAccount&) = delete;

  bool created() const { return created_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  bool created_ = false;
};

// The drop-in with its account and program made the test's.
std::string DropInFor(const std::string& account, const std::string& program) {
  std::ifstream file(fs::path(ZIZIVI_SERVER_FILES) / "zizivi97-ssh.conf");
  std::ostringstream adapted;
  for (std::string line; std::getline(file, line);) {
    if (line == kDropInAccount) line = "Match User " + account;
    if (const std::size_t at = line.find(kInstalledProgram); at != std::string::npos) {
      line.replace(at, std::string_view(kInstalledProgram).size(), program);
    }
    adapted << line << '\n';
  }
  return adapted.str();
}

// The ssh client in an 80 x 25 pseudo-terminal of the test's own, its
// output read by libvterm, which answers the show's queries.
class SshInPty {
 public:
  explicit SshInPty(const std::vector<std::string>& argv) {
    winsize size{25, 80, 0, 0};
    if (openpty(&master_fd_, &slave_fd_, nullptr, nullptr, &size) != 0) return;
    child_ = std::make_unique<ChildProcess>(ChildLaunch{
        .argv = argv, .environment_changes = {"TERM=xterm-256color"}, .terminal_fd = slave_fd_});
    close(slave_fd_);
  }
  ~SshInPty() {
    if (master_fd_ >= 0) close(master_fd_);
  }
  SshInPty(const SshInPty&) = delete;
  SshInPty& operator=(const SshInPty&) = delete;

  // Reads the terminal (and answers it) until `done` holds or `limit`
  // passes; false then.
  bool ReadUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > until || master_fd_ < 0) return false;
      pollfd readable{master_fd_, POLLIN, 0};
      if (poll(&readable, 1, 50) <= 0) continue;
      char buffer[16384];
      const ssize_t got = read(master_fd_, buffer, sizeof buffer);
      if (got <= 0) return done();  // the client is gone
      screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      const std::string answers = screen_.TakeAnswers();
      if (!answers.empty() && write(master_fd_, answers.data(), answers.size()) < 0) return false;
    }
    return true;
  }

  bool Shows(std::u32string_view text) const {
    std::u32string all;
    for (int row = 1; row <= screen_.rows(); ++row) {
      for (int column = 1; column <= screen_.columns(); ++column) {
        all += screen_.Glyph(column, row);
      }
    }
    return all.find(text) != std::u32string::npos;
  }

 private:
  int master_fd_ = -1;
  int slave_fd_ = -1;
  std::unique_ptr<ChildProcess> child_;
  VtermScreen screen_;
};

int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const sockaddr_in address = LoopbackAddress(port);
  connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return fd;
}

// The account gets the show in its pty, and a local forwarding (to sshd's
// own port, which would answer with its banner) opens no channel: the
// client closes the forwarded connection and logs the server's refusal.
TEST(SshSession, TheShowAccountGetsTheShowAndNoPortForwarding) {
  if (access(kSshd, X_OK) != 0) GTEST_SKIP() << "openssh-server is not installed";
  if (geteuid() != 0) GTEST_SKIP() << "making a throw-away account needs root";
  const ThrowAwayAccount account;
  ASSERT_TRUE(account.created());
  const TempFolder folder("ssh-session");
  // The account reaches the program wherever the build is.
  chmod(folder.path().c_str(), 0755);
  const fs::path program = folder / "zizivi97";
  fs::copy_file(ZIZIVI97_BINARY, program);
  {
    std::ofstream drop_in(folder / "zizivi97.conf");
    drop_in << DropInFor(account.name(), program.string());
  }
  const LocalSshd sshd(folder.path(), "Include " + (folder / "zizivi97.conf").string() + "\n");
  const int forwarded_port = FreeLoopbackPort();
  const fs::path client_log = folder / "ssh.log";
  SshInPty ssh(
      {"ssh", "-tt", "-F", "/dev/null", "-p", std::to_string(sshd.port()), "-o",
       "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes",
       "-E", client_log.string(), "-L",
       "127.0.0.1:" + std::to_string(forwarded_port) + ":127.0.0.1:" + std::to_string(sshd.port()),
       account.name() + "@127.0.0.1"});

  ASSERT_TRUE(ssh.ReadUntil([&] { return ssh.Shows(U"PROUDLY PRESENTS"); }, 30s))
      << "no title; sshd: " << ReadFile(sshd.log().string())
      << " ssh: " << ReadFile(client_log.string());

  const int forwarded = ConnectTo(forwarded_port);
  std::string through_forwarding;
  bool closed = false;
  EXPECT_TRUE(ssh.ReadUntil(
      [&] {
        char buffer[256];
        const ssize_t got = recv(forwarded, buffer, sizeof buffer, 0);
        if (got > 0) through_forwarding.append(buffer, static_cast<std::size_t>(got));
        closed = closed || got == 0 || (got < 0 && errno != EAGAIN);
        return closed && ReadFile(client_log.string()).find("administratively prohibited") !=
                             std::string::npos;
      },
      20s))
      << "ssh: " << ReadFile(client_log.string());
  close(forwarded);
  EXPECT_EQ(through_forwarding.find("SSH-"), std::string::npos) << "the forwarding reached sshd";
}

}  // namespace
}  // namespace zizivi::testing
