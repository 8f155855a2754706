#pragma once
// Ending the process by a signal after our own handler has cleaned up, so
// the parent sees the true status (143 for SIGTERM, say). Async-signal-safe.

#include <signal.h>

namespace zizivi {

inline void EndBySignal(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
}

}  // namespace zizivi
