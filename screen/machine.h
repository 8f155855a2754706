#pragma once
// The three machine-facing sides of the console: time, keys and the display.
// The terminal, the window and the recorder each provide them; tests use a
// virtual clock and scripted keys.

#include <cstdint>
#include <optional>

namespace zizivi {

class TextScreen;

// Milliseconds of show time since the show started.
using ShowTimeMs = int64_t;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ShowTimeMs NowMs() = 0;
  // Blocks until show time reaches `deadline_ms`, or returns earlier when
  // something arrives that the machine side had to handle (a key, a signal,
  // a window event). Callers check the time and wait again.
  virtual void WaitUntil(ShowTimeMs deadline_ms) = 0;
};

// A key as the keyboard BIOS reports it: an ordinary key has a non-zero
// code; an extended key (arrows, function keys) has code 0 and its scan code
// as the second code.
struct Key {
  uint8_t code = 0;
  uint8_t second_code = 0;
  friend constexpr bool operator==(Key, Key) = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The oldest key that has arrived by now, without waiting.
  virtual std::optional<Key> TakeKey() = 0;
  // True once for each Ctrl-Break pressed since the last call.
  virtual bool TakeBreak() = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the screen as it stands at show time `at_ms`.
  virtual void Present(const TextScreen& screen, ShowTimeMs at_ms) = 0;
  // The pacing this display wants: at most this many frames a second, or 0
  // for a present at every point where show time passes (a display that
  // takes its own frames, or looks at each). The console keeps to it.
  virtual int frames_per_second() const = 0;
};

}  // namespace zizivi
