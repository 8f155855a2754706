/*
 * Runs one program in a forked child and follows it until it is reaped. The constructor prepares
 * the argument and environment arrays, then forks; the child side sets signals, streams and folder
 * before exec, while the parent keeps the pid and, if the kernel gives one, a pidfd. Wait and the
 * destructor both collect the status through Reap, which sets ended_; from then on nothing is sent
 * to the pid, which the kernel may give to another process.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

extern char** environ;

namespace zizivi::testing {

namespace {

// Without a '=' find returns npos and substr keeps the whole entry, so "TERM=xterm" and a bare
// "TERM" both give "TERM".
std::string_view NameOf(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// Between fork and exec only async-signal-safe calls: everything the child
// needs is prepared before the fork.
struct ChildPlan {
  char* const* argv;
  char* const* envp;
  const char* folder;  // nullptr: stay
  int terminal_fd;
  const char* stdout_path;
  const char* stderr_path;
  int dev_null_fd;
  int inherited_fd;
};

void DefaultSignals() {
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  // Ignored signals and the blocked mask survive exec, so both are reset here. The calls for
  // SIGKILL and SIGSTOP fail, which does no harm.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    sigaction(signal_number, &by_default, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void StartChild(const ChildPlan& plan) {
  DefaultSignals();
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (plan.terminal_fd >= 0) {
    // TIOCSCTTY works only for a session leader that has no controlling terminal yet, so setsid
    // comes first.
    setsid();
    ioctl(plan.terminal_fd, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(plan.terminal_fd, fd);
    if (plan.terminal_fd > STDERR_FILENO) close(plan.terminal_fd);
  } else {
    // dup2 does not copy the close-on-exec flag: the standard streams stay open over exec while
    // the descriptors opened here go away.
    constexpr int kCreate = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    const int out_fd = open(plan.stdout_path, kCreate, 0644);
    const int error_fd = open(plan.stderr_path, kCreate, 0644);
    dup2(plan.dev_null_fd, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(error_fd, STDERR_FILENO);
  }
  if (plan.inherited_fd >= 0) fcntl(plan.inherited_fd, F_SETFD, 0);
  // _exit leaves the parent's stdio buffers and exit handlers, copied by fork, alone. The parent
  // sees a failed start as exit code 127, with started() still true.
  if (plan.folder != nullptr && chdir(plan.folder) != 0) _exit(127);
  execvpe(plan.argv[0], plan.argv, plan.envp);
  _exit(127);
}

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    bool changed = false;
    for (const std::string& change : changes) changed |= NameOf(change) == NameOf(*entry);
    if (!changed) environment.emplace_back(*entry);
  }
  // Every entry a change names is already gone, so a bare name simply adds nothing: A=1, B=2 with
  // the changes A=3 and B leaves A=3.
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  return environment;
}

// The pointers hold only while the strings are neither changed nor moved, so the vector must
// outlive their use.
std::vector<char*> ExecPointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

ChildProcess::ChildProcess(const ChildLaunch& launch) {
  // pid_ stays -1, so started() is false and Wait returns nothing.
  if (launch.argv.empty()) return;
  std::vector<std::string> arguments = launch.argv;
  std::vector<std::string> environment = EnvironmentWith(launch.environment_changes);
  const std::vector<char*> argv = ExecPointers(arguments);
  const std::vector<char*> envp = ExecPointers(environment);
  const int dev_null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const ChildPlan plan{.argv = argv.data(),
                       .envp = envp.data(),
                       .folder = launch.folder.empty() ? nullptr : launch.folder.c_str(),
                       .terminal_fd = launch.terminal_fd,
                       .stdout_path = launch.stdout_path.c_str(),
                       .stderr_path = launch.stderr_path.c_str(),
                       .dev_null_fd = dev_null,
                       .inherited_fd = launch.inherited_fd};
  pid_ = fork();
  if (pid_ == 0) StartChild(plan);
  close(dev_null);
  // If this fails, pid_fd_ is negative and Wait falls back to short sleeps.
  if (pid_ > 0) pid_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
  if (started() && !ended_) {
    kill(pid_, SIGKILL);
    Reap(0);
  }
  if (pid_fd_ >= 0) close(pid_fd_);
}

void ChildProcess::Signal(int signal_number) const {
  if (started() && !ended_) kill(pid_, signal_number);
}

bool ChildProcess::Reap(int options) {
  for (;;) {
    // With WNOHANG wait4 returns 0 while the child runs, which leaves ended_ false; with options 0
    // it blocks until the child ends.
    const pid_t reaped = wait4(pid_, &wait_status_, options, &usage_);
    if (reaped < 0 && errno == EINTR) continue;
    ended_ = reaped == pid_;
    return ended_;
  }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (!started()) return std::nullopt;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!ended_ && !Reap(WNOHANG)) {
    // Rounded up, so 0.4 ms left still polls for 1 ms instead of counting as run out. Reap comes
    // before this check, so a limit of 0 still notices a child that has ended.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    if (pid_fd_ >= 0) {
      pollfd ended{pid_fd_, POLLIN, 0};
      poll(&ended, 1, static_cast<int>(left.count()));
    } else {  // no pidfd on this kernel: look again shortly
      poll(nullptr, 0, static_cast<int>(std::min<long>(left.count(), 5)));
    }
  }
  if (WIFEXITED(wait_status_)) return WEXITSTATUS(wait_status_);
  return 128 + WTERMSIG(wait_status_);
}

bool ChildProcess::ended_by_signal() const {
  return ended_ && WIFSIGNALED(wait_status_);
}

}  // namespace zizivi::testing
