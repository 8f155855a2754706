#include "posix/poll_with_mask.h"

#include <sys/select.h>

namespace zizivi::posix {

#if __linux__

int PollWithMask(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  return ppoll(fds, count, timeout, mask);
}

#else

// POSIX has no ppoll, but pselect, on descriptors below FD_SETSIZE (a
// terminal's are). A descriptor that hung up shows as readable here, and its
// read says the rest.
int PollWithMask(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  fd_set readable, writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  int highest = -1;
  for (nfds_t i = 0; i < count; ++i) {
    fds[i].revents = 0;
    if (fds[i].fd < 0) continue;
    if (fds[i].events & POLLIN) FD_SET(fds[i].fd, &readable);
    if (fds[i].events & POLLOUT) FD_SET(fds[i].fd, &writable);
    if (fds[i].fd > highest) highest = fds[i].fd;
  }
  const int ready = pselect(highest + 1, &readable, &writable, nullptr, timeout, mask);
  if (ready <= 0) return ready;
  int ready_fds = 0;
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].fd < 0) continue;
    if (FD_ISSET(fds[i].fd, &readable)) fds[i].revents |= POLLIN;
    if (FD_ISSET(fds[i].fd, &writable)) fds[i].revents |= POLLOUT;
    if (fds[i].revents != 0) ++ready_fds;
  }
  return ready_fds;
}

#endif

}  // namespace zizivi::posix
