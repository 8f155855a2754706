#pragma once
// A real sshd on 127.0.0.1, for the slow-line benchmark and the ssh
// drop-in's test: started on a free port with its own host key, client key
// and config, which lets the current user in with that key, and stopped
// when the object goes.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace zizivi::testing {

class LocalSshd {
 public:
  // Keys and config go into `folder`; `more_config` ends the config (an
  // Include of a drop-in, say). Throws std::runtime_error when sshd cannot
  // be started or does not take connections.
  explicit LocalSshd(const std::filesystem::path& folder, const std::string& more_config = "");

  int port() const { return port_; }
  // Where sshd writes its log.
  std::filesystem::path log() const { return folder_ / "sshd.log"; }

  // The ssh command that runs `program` behind it in a pseudo-terminal,
  // passing TERM and COLORTERM on.
  std::vector<std::string> CommandFor(const std::string& program) const;

 private:
  std::filesystem::path folder_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> sshd_;
};

}  // namespace zizivi::testing
