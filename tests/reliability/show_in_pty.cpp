#include "tests/reliability/show_in_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "terminal/monotonic_ns.h"
#include "tests/support/child_process.h"

namespace zizivi::testing {

namespace {

using namespace std::chrono_literals;

// Written to the terminal beside the program's output, in order with it: once
// it has been read, so has everything written before. An operating system
// command of a number no terminal knows, so it is ignored; left out of
// Output().
constexpr std::string_view kReadMark = "\x1b]7777;zizivi-read-mark\x1b\\";

// The shell's one line to the test: an event and a number (the job's pid,
// or its wait status).
struct Report {
  char kind;  // 'P' pid, 'S' stopped, 'C' continued, 'E' ended
  // Zero for 'S' and 'C'; for 'E' the raw waitpid status, which ShellStatus turns into a shell's
  // number.
  int value;
};

// The job the shell runs, for its hang-up handler; only ever set in the
// shell's own process.
volatile sig_atomic_t shell_job = 0;

// As bash does: the hang-up to every job, and a stopped job woken to get it.
void ForwardHangUp(int) {
  // Until a job is recorded the value is 0, and kill(0, ...) would signal the shell's own process
  // group.
  if (shell_job <= 0) return;
  // The negative pid addresses the job's whole process group. The hang-up goes first, so it is
  // already pending when SIGCONT wakes a stopped job.
  kill(-static_cast<pid_t>(shell_job), SIGHUP);
  kill(-static_cast<pid_t>(shell_job), SIGCONT);
}

// A Report is far below PIPE_BUF, so it enters the pipe in one piece and the test can read whole
// records.
void Tell(int fd, char kind, int value) {
  const Report report{kind, value};
  [[maybe_unused]] ssize_t ignored = write(fd, &report, sizeof report);
}

// Everything below runs between fork and exec, so only async-signal-safe
// calls; the arguments are prepared before the fork.
struct ChildPlan {
  const char* program;
  char* const* argv;
  char* const* envp;
  int slave_fd;
  int stderr_fd;
  int events_fd;
  int commands_fd;
  int dev_null_fd;
  int write_only_fd;            // the terminal opened for writing only, or -1
  std::array<int, 4> test_fds;  // the test's ends, which the shell must not hold
  bool stdin_from_dev_null;
  bool stdout_to_dev_null;
  bool forwards_hang_up;
  bool in_background;
};

[[noreturn]] void RunJob(const ChildPlan& plan) {
  // The signal mask survives both fork and exec; a signal blocked in the test would stay blocked
  // in the program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The shell makes the same call for the job. Whichever process runs first, the group exists
  // before either of them uses it.
  setpgid(0, 0);
  // Take the terminal as the foreground job before the program looks at it.
  if (!plan.in_background) {
    // Calling tcsetpgrp from a background group raises SIGTTOU, which would stop the job here. The
    // default is put back because an ignored signal stays ignored across execve.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(plan.slave_fd, getpid());
    signal(SIGTTOU, SIG_DFL);
  }
  signal(SIGHUP, SIG_DFL);
  int input_fd = plan.stdin_from_dev_null ? plan.dev_null_fd : plan.slave_fd;
  // The write-only terminal wins over /dev/null when both are asked for; the program's reads from
  // it fail with EBADF.
  if (plan.write_only_fd >= 0) input_fd = plan.write_only_fd;
  dup2(input_fd, STDIN_FILENO);
  dup2(plan.stdout_to_dev_null ? plan.dev_null_fd : plan.slave_fd, STDOUT_FILENO);
  dup2(plan.stderr_fd, STDERR_FILENO);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  execve(plan.program, plan.argv, plan.envp);
  // Reached only when execve fails; 127 is what shells give for a command that cannot be run.
  // _exit skips the exit handlers and stdio buffers copied from the test.
  _exit(127);
}

[[noreturn]] void RunShell(const ChildPlan& plan) {
  for (int fd : plan.test_fds) close(fd);
  setsid();
  ioctl(plan.slave_fd, TIOCSCTTY, 0);
  const pid_t job = fork();
  if (job == 0) RunJob(plan);
  setpgid(job, job);
  shell_job = job;
  struct sigaction on_hang_up {};
  on_hang_up.sa_handler = plan.forwards_hang_up ? &ForwardHangUp : SIG_IGN;
  on_hang_up.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &on_hang_up, nullptr);
  signal(SIGTTOU, SIG_IGN);  // for handing the terminal over on `fg`
  close(plan.stderr_fd);
  Tell(plan.events_fd, 'P', job);
  for (;;) {
    int wait_status = 0;
    if (waitpid(job, &wait_status, WUNTRACED | WCONTINUED | WNOHANG) == job) {
      if (WIFSTOPPED(wait_status)) {
        Tell(plan.events_fd, 'S', 0);
      } else if (WIFCONTINUED(wait_status)) {
        Tell(plan.events_fd, 'C', 0);
      } else {
        // As a shell goes on after its job: the terminal stays its session's,
        // and what is typed at it waits for the shell, until the test is done.
        Tell(plan.events_fd, 'E', wait_status);
        char byte = 0;
        while (read(plan.commands_fd, &byte, 1) > 0) {
        }
        _exit(0);
      }
      continue;
    }
    pollfd command{plan.commands_fd, POLLIN, 0};
    if (poll(&command, 1, 10) <= 0) continue;
    char byte = 0;
    if (read(plan.commands_fd, &byte, 1) == 1) {
      tcsetpgrp(plan.slave_fd, job);
      kill(-job, SIGCONT);
    } else {  // the test is gone
      kill(-job, SIGKILL);
      _exit(1);
    }
  }
}

// An exit with 3 gives 3, an end by SIGINT (2) gives 130. Real ends are thus never negative, which
// lets a negative status_ mean "not ended yet".
int ShellStatus(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

}  // namespace

// A terminal that reports no size still has one: the emulator takes the show's.
ShowInPty::ShowInPty(const PtyLaunch& launch)
    : terminal_(launch.columns, launch.rows),
      console_(launch.rows > 0 ? launch.rows : kRows,
               launch.columns > 0 ? launch.columns : kColumns),
      answering_(launch.answers.given),
      answers_(launch.answers.delay_ms, launch.answers.most, launch.answers.split_gap_ms) {
  tcgetattr(terminal_.slave_fd(), &settings_before_);
  Spawn(launch);
  reader_ = std::thread([this] { ReadTerminal(); });
}

void ShowInPty::Spawn(const PtyLaunch& launch) {
  int stderr_pipe[2], events_pipe[2], commands_pipe[2];
  if (pipe2(stderr_pipe, O_CLOEXEC) != 0 || pipe2(events_pipe, O_CLOEXEC) != 0 ||
      pipe2(commands_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make pipes");
  }
  std::vector<std::string> arguments = {launch.program};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<std::string> environment =
      EnvironmentWith(TerminalEnvironment(launch.term, launch.colorterm));
  const std::vector<char*> argv = ExecPointers(arguments);
  const std::vector<char*> envp = ExecPointers(environment);
  const int dev_null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int write_only = launch.stdin_write_only
                             ? open(ttyname(terminal_.slave_fd()), O_WRONLY | O_NOCTTY | O_CLOEXEC)
                             : -1;
  const ChildPlan plan{launch.program.c_str(),
                       argv.data(),
                       envp.data(),
                       terminal_.slave_fd(),
                       stderr_pipe[1],
                       events_pipe[1],
                       commands_pipe[0],
                       dev_null,
                       write_only,
                       {terminal_.master_fd(), stderr_pipe[0], events_pipe[0], commands_pipe[1]},
                       launch.stdin_from_dev_null,
                       launch.stdout_to_dev_null,
                       launch.shell_forwards_hang_up,
                       launch.in_background};
  shell_pid_ = fork();
  if (shell_pid_ < 0) throw std::runtime_error("cannot fork");
  if (shell_pid_ == 0) RunShell(plan);
  close(dev_null);
  if (write_only >= 0) close(write_only);
  close(stderr_pipe[1]);
  close(events_pipe[1]);
  close(commands_pipe[0]);
  stderr_fd_ = stderr_pipe[0];
  events_fd_ = events_pipe[0];
  commands_fd_ = commands_pipe[1];
  Report report{};
  pollfd events{events_fd_, POLLIN, 0};
  if (poll(&events, 1, 10'000) != 1 || read(events_fd_, &report, sizeof report) != sizeof report ||
      report.kind != 'P') {
    throw std::runtime_error("the shell did not start its job");
  }
  job_pid_ = report.value;
}

ShowInPty::~ShowInPty() {
  StopReader();
  if (status_ < 0 && job_pid_ > 0) {
    kill(-job_pid_, SIGKILL);
    kill(-job_pid_, SIGCONT);
  }
  if (shell_pid_ > 0) {
    if (status_ < 0) kill(shell_pid_, SIGKILL);
    close(commands_fd_);  // the shell waits for this once its job has ended
    commands_fd_ = -1;
    waitpid(shell_pid_, nullptr, 0);
  }
  for (int fd : {events_fd_, commands_fd_, stderr_fd_}) {
    if (fd >= 0) close(fd);
  }
}

void ShowInPty::ReadTerminal() {
  std::vector<char> bytes(1 << 16);
  for (;;) {
    bool paused = false;
    {
      std::lock_guard lock(mutex_);
      if (reader_done_) return;
      paused = !reading_;
    }
    if (paused) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    auto wait = 20ms;
    if (const auto next_ns = TypeDueAnswers()) {
      const auto until_next = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::nanoseconds(*next_ns - MonotonicNs()));
      wait = std::clamp(until_next + 1ms, 0ms, wait);
    }
    const std::optional<std::size_t> got = terminal_.Read(bytes, wait);
    if (!got) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    if (*got > 0) Received({bytes.data(), *got}, std::chrono::steady_clock::now());
  }
}

void ShowInPty::StopReader() {
  // CloseTerminal, ReadWhatIsLeft and the destructor may each call this; after the first join the
  // rest do nothing.
  if (!reader_.joinable()) return;
  {
    // The lock is released before the join, because the reader needs it to see the flag.
    std::lock_guard lock(mutex_);
    reader_done_ = true;
  }
  reader_.join();
}

// The program has gone, but its last bytes may still wait in the terminal.
void ShowInPty::ReadWhatIsLeft() {
  StopReader();
  if (terminal_.master_fd() < 0) return;
  char bytes[4096];
  for (;;) {
    const std::optional<std::size_t> got = terminal_.Read(bytes, 100ms);
    if (!got || *got == 0) break;
    Received({bytes, *got}, std::chrono::steady_clock::now());
  }
  // Answers still due reach the shell.
  while (const auto next_ns = TypeDueAnswers()) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(*next_ns - MonotonicNs()));
  }
}

// Stamped as read, before the emulator takes the bytes: drawing a large
// frame into it is the test's time, not the program's.
void ShowInPty::Received(std::string_view bytes, std::chrono::steady_clock::time_point arrived_at) {
  std::lock_guard lock(mutex_);
  console_.Feed(bytes);
  Answer(console_.screen().TakeAnswers());
  // A mark may have begun in the bytes before these.
  std::size_t look_from = output_.size() - std::min(output_.size(), kReadMark.size() - 1);
  output_ += bytes;
  // Count the marks that have come whole, and leave them out of the output.
  while (marks_read_ < marks_written_) {
    const std::size_t at = output_.find(kReadMark, look_from);
    if (at == std::string::npos) break;
    output_.erase(at, kReadMark.size());
    look_from = at;
    ++marks_read_;
  }
  if (watched_ && !watched_seen_at_ && watched_(console_.screen())) watched_seen_at_ = arrived_at;
}

// Called with the mutex held.
void ShowInPty::Answer(std::string_view answers) {
  static constexpr std::string_view kVtermAttributes = "\x1b[?1;2c";
  static constexpr std::string_view kXtermAttributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  if (!answering_) return;
  const int64_t now_ns = MonotonicNs();
  while (!answers.empty()) {
    const std::size_t next = answers.find('\x1b', 1);
    const std::string_view answer = answers.substr(0, next);
    answers.remove_prefix(std::min(next, answers.size()));
    answers_.Give(answer == kVtermAttributes ? kXtermAttributes : answer, now_ns);
  }
}

std::optional<int64_t> ShowInPty::TypeDueAnswers() {
  std::lock_guard lock(mutex_);
  return answers_.TypeDue(terminal_, MonotonicNs());
}

bool ShowInPty::WaitUntilAsked(std::chrono::milliseconds limit) {
  return WaitForScreen([this](const VtermScreen&) { return answers_.given() > 0; }, limit);
}

bool ShowInPty::WaitUntilAnswered(std::chrono::milliseconds limit) {
  return WaitForScreen([this](const VtermScreen&) { return answers_.all_typed(); }, limit);
}

int ShowInPty::answers_given() {
  std::lock_guard lock(mutex_);
  return answers_.given();
}

bool ShowInPty::WaitUntilReadSoFar(std::chrono::milliseconds limit) {
  int mark = 0;
  {
    std::lock_guard lock(mutex_);
    mark = ++marks_written_;
  }
  // The slave side's output, as the program's own, goes to the master side.
  if (write(terminal_.slave_fd(), kReadMark.data(), kReadMark.size()) !=
      static_cast<ssize_t>(kReadMark.size())) {
    return false;
  }
  return WaitForScreen([&](const VtermScreen&) { return marks_read_ >= mark; }, limit);
}

std::optional<std::chrono::steady_clock::time_point> ShowInPty::WaitForScreenAt(
    const std::function<bool(const VtermScreen&)>& shows, std::chrono::milliseconds limit) {
  {
    // Setting the watch and taking the first look under one lock lets no chunk slip in between.
    std::lock_guard lock(mutex_);
    watched_ = shows;
    watched_seen_at_.reset();
    if (shows(console_.screen())) watched_seen_at_ = std::chrono::steady_clock::now();
  }
  // This waits for the recorded time, not the screen, so a picture that came and went between two
  // polls still counts.
  WaitForScreen([this](const VtermScreen&) { return watched_seen_at_.has_value(); }, limit);
  std::lock_guard lock(mutex_);
  // The condition may refer to the caller's locals, so it must not outlive this call.
  watched_ = nullptr;
  return watched_seen_at_;
}

bool ShowInPty::WaitForScreen(const std::function<bool(const VtermScreen&)>& shows,
                              std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      // The condition is tried before the deadline, so even a limit of zero gets one look. It must
      // not call methods that lock mutex_, which is not recursive.
      if (shows(console_.screen())) return true;
    }
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
}

void ShowInPty::LookAtScreen(const std::function<void(VtermScreen&)>& look) {
  std::lock_guard lock(mutex_);
  look(console_.screen());
}

bool ShowInPty::ConsolePaletteAsReset() {
  std::lock_guard lock(mutex_);
  return console_.palette_as_reset() && console_.unexpected().empty();
}

std::string ShowInPty::Output() {
  std::lock_guard lock(mutex_);
  return output_;
}

void ShowInPty::Type(std::string_view bytes) {
  terminal_.Type(bytes);
}

bool ShowInPty::Paste(std::string_view bytes, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!bytes.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd master{terminal_.master_fd(), POLLOUT, 0};
    if (left.count() <= 0 || poll(&master, 1, static_cast<int>(left.count())) != 1) return false;
    const ssize_t written =
        write(terminal_.master_fd(), bytes.data(), std::min<std::size_t>(bytes.size(), 4096));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void ShowInPty::Signal(int signal_number) {
  kill(-job_pid_, signal_number);
}

void ShowInPty::StopReading() {
  std::lock_guard lock(mutex_);
  // The reader checks this at the top of its loop, so a round already begun may still take up to
  // 65536 bytes.
  reading_ = false;
}

void ShowInPty::ResumeReading() {
  std::lock_guard lock(mutex_);
  reading_ = true;
}

// The program writes on the slave side; once nothing more fits there, the
// slave side no longer polls writable.
bool ShowInPty::WaitUntilTerminalFull(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    pollfd slave{terminal_.slave_fd(), POLLOUT, 0};
    if (poll(&slave, 1, 0) == 0) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

void ShowInPty::Resize(int columns, int rows) {
  terminal_.Resize(columns, rows);
}

void ShowInPty::CloseTerminal() {
  StopReader();
  terminal_.CloseMaster();
}

void ShowInPty::Continue() {
  const char byte = 'c';
  [[maybe_unused]] ssize_t ignored = write(commands_fd_, &byte, 1);
}

std::optional<JobEvent> ShowInPty::WaitForJob(std::chrono::milliseconds limit) {
  if (status_ >= 0) return JobEvent::kEnded;
  pollfd events{events_fd_, POLLIN, 0};
  Report report{};
  if (poll(&events, 1, static_cast<int>(limit.count())) != 1 ||
      read(events_fd_, &report, sizeof report) != sizeof report) {
    return std::nullopt;
  }
  switch (report.kind) {
    case 'S':
      return JobEvent::kStopped;
    case 'C':
      return JobEvent::kContinued;
    default:
      status_ = ShellStatus(report.value);
      ReadWhatIsLeft();
      return JobEvent::kEnded;
  }
}

std::optional<termios> ShowInPty::SettingsNow() const {
  termios now{};
  if (tcgetattr(terminal_.slave_fd(), &now) != 0) return std::nullopt;
  return now;
}

// In canonical mode the tty counts only whole lines, but a shell's line
// editor reads a part of one too: the count is taken out of it.
int ShowInPty::QueuedInputBytes() const {
  termios settings{};
  const bool canonical =
      tcgetattr(terminal_.slave_fd(), &settings) == 0 && (settings.c_lflag & ICANON);
  if (canonical) {
    termios raw = settings;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    tcsetattr(terminal_.slave_fd(), TCSANOW, &raw);
  }
  int queued = -1;
  ioctl(terminal_.slave_fd(), FIONREAD, &queued);
  if (canonical) tcsetattr(terminal_.slave_fd(), TCSANOW, &settings);
  return queued;
}

std::string ShowInPty::ErrorOutput() {
  std::string text;
  char bytes[4096];
  pollfd error{stderr_fd_, POLLIN, 0};
  // End-of-file ends the loop at once, a silent but open pipe after one second. What is read is
  // consumed, so a second call does not return it again.
  while (poll(&error, 1, 1000) == 1) {
    const ssize_t got = read(stderr_fd_, bytes, sizeof bytes);
    if (got <= 0) break;
    text.append(bytes, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace zizivi::testing
