#pragma once
// What the terminal session needs from the machine: the monotonic clock,
// the terminal line, and the events signals bring. Small interfaces, so the
// session runs on a virtual clock with a scripted terminal in tests, as the
// console does.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "terminal/flow_control.h"
#include "terminal/tty_state.h"

namespace zizivi {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual int64_t NowNs() = 0;
  // Blocks until `deadline_ns`, or returns earlier once the terminal has
  // sent bytes or a signal has arrived, or, when asked, once the terminal
  // takes output again. True when the terminal may have sent bytes.
  virtual bool WaitUntilNs(int64_t deadline_ns, bool until_writable = false) = 0;
};

class TerminalLine {
 public:
  virtual ~TerminalLine() = default;
  // Bytes the terminal sent, without waiting: how many were read (0 when
  // none are waiting), or nothing once the terminal has gone.
  virtual std::optional<std::size_t> Read(std::span<char> into) = 0;
  // All of `bytes` in one piece; false once the terminal has gone.
  virtual bool Write(std::string_view bytes) = 0;
  // What the terminal takes of `bytes` now, without waiting: how many bytes
  // that was, or nothing once the terminal has gone.
  virtual std::optional<std::size_t> WriteSome(std::string_view bytes) = 0;
  virtual std::optional<TerminalSize> Size() = 0;
  // The show's input mode again, after the shell had the terminal.
  virtual void EnterShowMode() = 0;
  // The bytes that put the terminal back if a signal ends the program.
  virtual void SetRestoreBytes(std::string_view bytes) = 0;
  // The answers to read and drop before the terminal is given back, however
  // the program ends or stops, so none is left typed at the shell.
  virtual void SetAnswersOwed(const AnswersOwed& owed) = 0;
};

// Each true once per event since the last call.
class SignalEvents {
 public:
  virtual ~SignalEvents() = default;
  virtual bool TakeBreak() = 0;  // Ctrl-C
  virtual bool TakeResized() = 0;
  // A resume after a stop: the monotonic time the stop began when known,
  // 0 when the program was stopped from outside.
  virtual std::optional<int64_t> TakeResumed() = 0;
};

}  // namespace zizivi
