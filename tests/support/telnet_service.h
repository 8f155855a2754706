#pragma once
// The packaged telnet service as an admin's machine runs it, for the tests
// and the load benchmark: the service unit's own command line (the
// program's path made this build's), each connection accepted by
// systemd-socket-activate as the socket unit's Accept=yes does, the real
// telnetd giving each viewer a pseudo-terminal. Run as root, it also goes
// without a network and as nobody, as the unit's PrivateNetwork= and
// DynamicUser= make it.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace zizivi::testing {

// The words of the unit's ExecStart= as systemd splits them: at spaces,
// with double quotes around a word that holds spaces; its "-" prefix (a
// failure is not the unit's) dropped.
std::vector<std::string> ExecStartOf(const std::filesystem::path& unit);

// The value of the unit's first `key`= line, if it has one.
std::optional<std::string> UnitSetting(const std::filesystem::path& unit, const std::string& key);

// A file of /proc as it is read, empty when its process has ended.
std::string ProcFile(const std::filesystem::path& file);

// Every process below `pid`, from /proc.
std::vector<pid_t> DescendantsOf(pid_t pid);

struct TelnetServiceSetup {
  std::filesystem::path unit;                      // the service unit run for each connection
  std::string program;                             // run for the installed /usr/games/zizivi97
  std::optional<int> time_limit_s = std::nullopt;  // instead of the unit's
};

// The service on a free port of 127.0.0.1, stopped when the object goes.
class TelnetService {
 public:
  explicit TelnetService(const TelnetServiceSetup& setup);

  // Whether a connection is taken. A probe that connects is a viewer who
  // hangs up at once: telnetd starts and ends for it, which is harmless.
  bool Listening() const;

  int port() const { return port_; }
  pid_t pid() const { return activator_->pid(); }
  const std::vector<std::string>& command() const { return command_; }

 private:
  int port_;
  std::vector<std::string> command_;
  std::unique_ptr<ChildProcess> activator_;
};

}  // namespace zizivi::testing
