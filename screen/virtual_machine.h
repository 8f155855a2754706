#pragma once
// A machine without hardware: show time that passes only when waited for,
// keys that arrive at scripted show times, and a display that keeps nothing.
// Tests and the recorder run the whole show on it, exactly and fast.

#include <cstdint>
#include <optional>
#include <vector>

#include "screen/machine.h"

namespace zizivi {

class VirtualClock final : public Clock {
 public:
  // Waiting past `horizon_ms` means the show waits for something that never
  // comes (a key nobody scripted): that is reported instead of spinning.
  explicit VirtualClock(ShowTimeMs horizon_ms = 24LL * 60 * 60 * 1000) : horizon_ms_(horizon_ms) {}

  ShowTimeMs NowMs() override { return now_ms_; }
  void WaitUntil(ShowTimeMs deadline_ms) override;

 private:
  ShowTimeMs now_ms_ = 0;
  ShowTimeMs horizon_ms_;
};

struct ScriptedKey {
  ShowTimeMs at_ms = 0;
  Key key{};
  bool is_break = false;  // Ctrl-Break instead of a key
};

class ScriptedKeyboard final : public Keyboard {
 public:
  ScriptedKeyboard(Clock& clock, std::vector<ScriptedKey> script);

  std::optional<Key> TakeKey() override;
  bool TakeBreak() override;

 private:
  Clock& clock_;
  std::vector<ScriptedKey> keys_;    // in order of arrival
  std::vector<ScriptedKey> breaks_;  // in order of arrival
  std::size_t next_key_ = 0;
  std::size_t next_break_ = 0;
};

class NullDisplay final : public Display {
 public:
  explicit NullDisplay(int frames_per_second) : frames_per_second_(frames_per_second) {}
  void Present(const TextScreen&, ShowTimeMs) override {}
  int frames_per_second() const override { return frames_per_second_; }

 private:
  int frames_per_second_;
};

}  // namespace zizivi
