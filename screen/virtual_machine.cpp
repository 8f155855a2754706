/*
 * Advances show time only through waits and releases scripted input once that time reaches its
 * stamp. The keyboard keeps a reference to the clock, which must outlive it.
 */
#include "screen/virtual_machine.h"

#include <algorithm>
#include <stdexcept>

namespace zizivi {

void VirtualClock::WaitUntil(ShowTimeMs deadline_ms) {
  if (deadline_ms > horizon_ms_) {
    throw std::runtime_error("the show waited past the end of virtual time (a key never came)");
  }
  // A deadline already passed changes nothing, so time never runs backwards.
  now_ms_ = std::max(now_ms_, deadline_ms);
}

ScriptedKeyboard::ScriptedKeyboard(Clock& clock, std::vector<ScriptedKey> script) : clock_(clock) {
  // The take methods look only at the next entry, so order matters; entries with equal times keep
  // their script order.
  std::stable_sort(script.begin(), script.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.at_ms < b.at_ms; });
  for (const ScriptedKey& entry : script) (entry.is_break ? breaks_ : keys_).push_back(entry);
}

std::optional<Key> ScriptedKeyboard::TakeKey() {
  if (next_key_ == keys_.size() || keys_[next_key_].at_ms > clock_.NowMs()) return std::nullopt;
  return keys_[next_key_++].key;
}

bool ScriptedKeyboard::TakeBreak() {
  if (next_break_ == breaks_.size() || breaks_[next_break_].at_ms > clock_.NowMs()) return false;
  ++next_break_;
  return true;
}

}  // namespace zizivi
