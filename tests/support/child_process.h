#pragma once
// Another program started by a test or a benchmark and watched until it
// ends: its arguments and environment, where its standard streams go, and
// how it ended, as a shell would report it.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zizivi::testing {

struct ChildLaunch {
  std::vector<std::string> argv = {};  // argv[0] is looked up in PATH
  // "NAME=value" sets a variable of this process's environment for the
  // child; a bare "NAME" leaves it out.
  std::vector<std::string> environment_changes = {};
  std::string folder = {};  // to start in; "" for this process's own
  // The slave side of a pseudo-terminal: the child's standard streams and
  // controlling terminal, in a session of its own. Without one, standard
  // input is /dev/null and the output goes to the files named.
  int terminal_fd = -1;
  std::string stdout_path = "/dev/null";
  std::string stderr_path = "/dev/null";
  int inherited_fd = -1;  // left open in the child (Xvfb's -displayfd)
};

// The child starts with every signal at its default and none blocked, as
// from a shell, and dumps no core. A child still running when the object
// goes is killed and reaped.
class ChildProcess {
 public:
  explicit ChildProcess(const ChildLaunch& launch);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void Signal(int signal_number) const;

  // Waits at most `limit` for the child to end: then how it ended as a
  // shell's $? shows it (128 + N when signal N ended it); nothing while it
  // still runs.
  std::optional<int> Wait(std::chrono::milliseconds limit);

  // Once ended: the wait status as the kernel gave it, and what it used.
  int wait_status() const { return wait_status_; }
  bool ended_by_signal() const;
  const rusage& usage() const { return usage_; }

 private:
  bool Reap(int options);

  pid_t pid_ = -1;
  int pid_fd_ = -1;  // readable once the child has ended
  bool ended_ = false;
  int wait_status_ = 0;
  rusage usage_{};
};

// This process's environment with `changes` made, as ChildLaunch's.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes);

// The argument or environment list as exec wants it: pointers into
// `strings`, ended by a null pointer. Made before fork, since the child may
// not allocate.
std::vector<char*> ExecPointers(std::vector<std::string>& strings);

}  // namespace zizivi::testing
