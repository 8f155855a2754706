/*
 * Sets up a private sshd in one folder and starts it as a child process. The constructor makes the
 * keys, writes the config that names them, launches sshd and returns only once the port takes
 * connections. CommandFor then builds an ssh call from the same client key and port.
 */
#include "tests/support/local_sshd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/loopback.h"

namespace zizivi::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kSshd[] = "/usr/sbin/sshd";  // sshd must be started by its full path
constexpr auto kStartLimit = 10s;

void MakeKey(const fs::path& path) {
  ChildProcess keygen(
      {.argv = {"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", path.string()}});
  // A timeout gives an empty optional, which also differs from 0, so it throws just as a failing
  // exit code does.
  if (keygen.Wait(kStartLimit) != 0) throw std::runtime_error("ssh-keygen failed");
}

std::string UserName() {
  const passwd* user = getpwuid(getuid());
  if (user == nullptr) throw std::runtime_error("the current user has no name");
  return user->pw_name;
}

}  // namespace

LocalSshd::LocalSshd(const fs::path& folder, const std::string& more_config)
    : folder_(folder), port_(FreeLoopbackPort()) {
  MakeKey(folder_ / "host_key");
  MakeKey(folder_ / "client_key");
  // ssh-keygen writes the public half beside the key as .pub. copy_file throws if authorized_keys
  // already exists, so each server needs a fresh folder.
  fs::copy_file(folder_ / "client_key.pub", folder_ / "authorized_keys");
  // sshd started as root checks for its privilege separation folder.
  if (geteuid() == 0) mkdir("/run/sshd", 0755);
  std::ofstream config(folder_ / "sshd_config");
  config << "Port " << port_ << "\nListenAddress 127.0.0.1\n"
         << "HostKey " << (folder_ / "host_key").string() << "\n"
         << "AuthorizedKeysFile " << (folder_ / "authorized_keys").string() << "\n"
         << "PidFile " << (folder_ / "sshd.pid").string() << "\n"
         << "StrictModes no\nUsePAM no\nPasswordAuthentication no\n"
         << "KbdInteractiveAuthentication no\nAcceptEnv COLORTERM\n"
         << "PrintMotd no\nPrintLastLog no\n"
         << more_config;
  // Closing flushes the config to disk before sshd reads it.
  config.close();
  // -D keeps sshd in the foreground, so the child's pid is the server itself and destroying sshd_
  // kills it; -e sends its log to stderr, here the log file.
  sshd_ = std::make_unique<ChildProcess>(
      ChildLaunch{.argv = {kSshd, "-D", "-e", "-f", (folder_ / "sshd_config").string()},
                  .stderr_path = log().string()});
  const auto until = std::chrono::steady_clock::now() + kStartLimit;
  // Wait(0ms) holds a value as soon as sshd has exited, which ends the loop early, on a bad config
  // for example. On a throw the sshd_ member is still destroyed, and with it the child.
  while (!TakesConnections(port_)) {
    if (!sshd_->started() || sshd_->Wait(0ms) || std::chrono::steady_clock::now() > until) {
      throw std::runtime_error("sshd did not start; see " + (folder_ / "sshd.log").string());
    }
    std::this_thread::sleep_for(20ms);
  }
}

std::vector<std::string> LocalSshd::CommandFor(const std::string& program) const {
  // -tt asks for a pseudo-terminal even when ssh's own input is not one. COLORTERM arrives only
  // because SendEnv here matches AcceptEnv in the config.
  return {"ssh",
          "-tt",
          "-F",
          "/dev/null",
          "-i",
          (folder_ / "client_key").string(),
          "-p",
          std::to_string(port_),
          "-o",
          "StrictHostKeyChecking=no",
          "-o",
          "UserKnownHostsFile=/dev/null",
          "-o",
          "BatchMode=yes",
          "-o",
          "LogLevel=ERROR",
          "-o",
          "SendEnv=COLORTERM",
          UserName() + "@127.0.0.1",
          program};
}

}  // namespace zizivi::testing
