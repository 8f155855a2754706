#include "posix/ending_signals.h"

#include <array>
#include <cstddef>

namespace zizivi::posix {

namespace {

// Linux's signals whose default action is to end the process (signal(7):
// "Term" and "Core"), but for SIGKILL.
constexpr std::array kClassicEndingSignals = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
};

constexpr std::size_t kMostSignals = 128;

struct SignalList {
  SignalList() {
    for (int s : kClassicEndingSignals) signals[count++] = s;
    // SIGRTMIN is known only at run time: the C library keeps the first
    // few real-time signals for itself.
    for (int s = SIGRTMIN; s <= SIGRTMAX && count < signals.size(); ++s) signals[count++] = s;
  }
  std::array<int, kMostSignals> signals{};
  std::size_t count = 0;
};

}  // namespace

std::span<const int> EndingSignals() {
  static const SignalList list;
  return {list.signals.data(), list.count};
}

bool IsFault(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGTRAP:
    case SIGSYS:
      return true;
    default:
      return false;
  }
}

void EndBySignal(int signal_number) {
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

}  // namespace zizivi::posix
