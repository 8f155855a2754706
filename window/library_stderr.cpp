/*
 * Points standard error at /dev/null and keeps a duplicate descriptor from which Stop restores it.
 */
#include "window/library_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace zizivi {

LibraryStderrKeptOff::LibraryStderrKeptOff() {
  std::fflush(stderr);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  saved_stderr_fd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_stderr_fd_ >= 0) dup2(nowhere, STDERR_FILENO);
  close(nowhere);
}

void LibraryStderrKeptOff::Stop() {
  if (saved_stderr_fd_ < 0) return;
  std::fflush(stderr);
  dup2(saved_stderr_fd_, STDERR_FILENO);
  close(saved_stderr_fd_);
  // Marks it restored, so the destructor's Stop after an explicit one does nothing.
  saved_stderr_fd_ = -1;
}

}  // namespace zizivi
