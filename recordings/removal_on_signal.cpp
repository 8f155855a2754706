/*
 * Keeps one path in static storage and points the ending signals at a handler that unlinks it and
 * then ends the process. Watch starts with Forget, so the actions it saves are the ones from
 * before any watch, not its own handler.
 */
#include "recordings/removal_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "posix/ending_signals.h"

namespace zizivi::removal_on_signal {

namespace {

constexpr std::size_t kMostWatchedSignals = 128;

// Written only with every signal blocked.
struct WatchState {
  std::array<char, 4096> path{};
  bool watching = false;
  std::array<int, kMostWatchedSignals> signals{};
  std::array<struct sigaction, kMostWatchedSignals> previous{};
  std::size_t watched_count = 0;
};
WatchState state;

void RemoveAndEnd(int signal_number) {
  unlink(state.path.data());
  posix::EndBySignal(signal_number);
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
  // The terminating null needs a byte too: 4095 characters fit, 4096 do not.
  if (path.size() >= state.path.size()) return;
  WithSignalsBlocked([&] {
    std::memcpy(state.path.data(), path.c_str(), path.size() + 1);
    state.watched_count = 0;
    for (int s : posix::EndingSignals()) {
      if (state.watched_count == state.signals.size()) break;
      const std::size_t slot = state.watched_count++;
      state.signals[slot] = s;
      sigaction(s, nullptr, &state.previous[slot]);
      if (state.previous[slot].sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = &RemoveAndEnd;
      // Blocks other signals while the handler runs, so a second one cannot interrupt the removal.
      sigfillset(&action.sa_mask);
      sigaction(s, &action, nullptr);
    }
    state.watching = true;
  });
}

void Forget() {
  WithSignalsBlocked([] {
    // Makes a repeated call harmless: restoring twice would overwrite handlers installed since
    // with the old saved ones.
    if (!state.watching) return;
    for (std::size_t slot = 0; slot < state.watched_count; ++slot) {
      sigaction(state.signals[slot], &state.previous[slot], nullptr);
    }
    state.watching = false;
  });
}

}  // namespace zizivi::removal_on_signal
