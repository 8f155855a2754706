#include "posix/ending_signals.h"

#include <array>
#include <cstddef>

namespace zizivi::posix {

namespace {

// The signals POSIX gives a default action of ending the process ("T" and
// "A" in <signal.h>), but for SIGKILL.
constexpr std::array kPosixEndingSignals = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
};

#if __linux__
// Linux's own that end the process too (signal(7)): a stack fault of the
// coprocessor, I/O possible, power failing. (On the BSDs SIGIO is ignored by
// default and these others do not exist; their own, such as SIGEMT, would go
// in a list of theirs.)
constexpr std::array kSystemEndingSignals = {SIGSTKFLT, SIGIO, SIGPWR};
#else
constexpr std::array<int, 0> kSystemEndingSignals = {};
#endif

constexpr std::size_t kMostSignals = 128;

struct SignalList {
  SignalList() {
    for (int s : kPosixEndingSignals) signals[count++] = s;
    for (int s : kSystemEndingSignals) signals[count++] = s;
#ifdef SIGRTMIN
    // The real-time signals, where the system has them (an option of
    // POSIX's; macOS has none). SIGRTMIN is known only at run time: the C
    // library keeps the first few for itself.
    for (int s = SIGRTMIN; s <= SIGRTMAX && count < signals.size(); ++s) signals[count++] = s;
#endif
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
