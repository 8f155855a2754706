/*
 * Forks a child to do the work and reads its outcome back from the exit status and the usage that
 * wait4 hands over.
 */
#include "tests/support/peak_memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>

namespace zizivi::testing {

ChildPeak RunInAChild(const std::function<bool()>& work) {
  ChildPeak result;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    bool succeeded = false;
    try {
      succeeded = work();
    } catch (const std::exception&) {
    }
    // _exit skips the atexit handlers and stdio flushing, so text buffered before the fork is not
    // written a second time.
    _exit(succeeded ? 0 : 1);
  }
  if (child < 0) return result;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.peak_kib = usage.ru_maxrss;
  return result;
}

}  // namespace zizivi::testing
