#include "recordings/removal_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "screen/signal_exit.h"

namespace zizivi::removal_on_signal {

namespace {

constexpr std::array kEndingSignals = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM,
                                       SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

// Written only with every signal blocked.
struct WatchState {
  std::array<char, 4096> path{};
  bool watching = false;
  std::array<struct sigaction, kEndingSignals.size()> previous{};
};
WatchState state;

void RemoveAndEnd(int signal_number) {
  unlink(state.path.data());
  EndBySignal(signal_number);
}

// Runs `change` with every signal blocked, so no handler sees it half done.
template <typename Change>
void WithSignalsBlocked(Change change) {
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  change();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void Watch(const std::string& path) {
  Forget();
  if (path.size() >= state.path.size()) return;
  WithSignalsBlocked([&] {
    std::memcpy(state.path.data(), path.c_str(), path.size() + 1);
    for (std::size_t slot = 0; slot < kEndingSignals.size(); ++slot) {
      sigaction(kEndingSignals[slot], nullptr, &state.previous[slot]);
      if (state.previous[slot].sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = &RemoveAndEnd;
      sigfillset(&action.sa_mask);
      sigaction(kEndingSignals[slot], &action, nullptr);
    }
    state.watching = true;
  });
}

void Forget() {
  WithSignalsBlocked([] {
    if (!state.watching) return;
    for (std::size_t slot = 0; slot < kEndingSignals.size(); ++slot) {
      sigaction(kEndingSignals[slot], &state.previous[slot], nullptr);
    }
    state.watching = false;
  });
}

}  // namespace zizivi::removal_on_signal
