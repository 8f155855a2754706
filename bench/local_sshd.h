#pragma once
// A real sshd on 127.0.0.1 for the slow-line benchmark: started on a free
// port with its own host key, client key and config, for the current user,
// and stopped when the object goes.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace zizivi::bench {

class LocalSshd {
 public:
  // Keys and config go into `folder`. Throws std::runtime_error when sshd
  // cannot be started or does not take connections.
  explicit LocalSshd(const std::filesystem::path& folder);

  // The ssh command that runs `program` behind it in a pseudo-terminal,
  // passing TERM and COLORTERM on.
  std::vector<std::string> CommandFor(const std::string& program) const;

 private:
  std::filesystem::path folder_;
  int port_ = 0;
  std::unique_ptr<testing::ChildProcess> sshd_;
};

}  // namespace zizivi::bench
