#include "tests/terminal/scripted_terminal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zizivi::testing {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
// A show that waits this long waits for something the script never brings.
constexpr int64_t kHorizonMs = 10 * 60 * 1000;
constexpr char kWipe[] = "\x1b[0m\x1b[H\x1b[2Jshell$ ";

}  // namespace

void ScriptedTerminal::StopAt(int64_t at_ms, int64_t stopped_ms, bool stopped_by_itself) {
  script_.insert({at_ms, {Event::Kind::kStop, stopped_ms, stopped_by_itself, "", {}}});
}

void ScriptedTerminal::TypeAt(int64_t at_ms, std::string bytes) {
  script_.insert({at_ms, {Event::Kind::kType, 0, true, std::move(bytes), {}}});
}

void ScriptedTerminal::ResizeAt(int64_t at_ms, TerminalSize size) {
  script_.insert({at_ms, {Event::Kind::kResize, 0, true, "", size}});
}

void ScriptedTerminal::WaitUntilNs(int64_t deadline_ns) {
  if (deadline_ns > (kStartMs + kHorizonMs) * kNsPerMs) {
    throw std::runtime_error("the show waits for something the script never brings");
  }
  if (!script_.empty() && (kStartMs + script_.begin()->first) * kNsPerMs <= deadline_ns) {
    const auto [at_ms, event] = *script_.begin();
    script_.erase(script_.begin());
    now_ns_ = std::max(now_ns_, (kStartMs + at_ms) * kNsPerMs);
    Happen(at_ms, event);
    return;
  }
  now_ns_ = std::max(now_ns_, deadline_ns);
}

void ScriptedTerminal::Happen(int64_t at_ms, const Event& event) {
  switch (event.kind) {
    case Event::Kind::kStop:
      screen_.Feed(kWipe);
      now_ns_ += event.stopped_ms * kNsPerMs;
      resumed_ = event.stopped_by_itself ? (kStartMs + at_ms) * kNsPerMs : 0;
      break;
    case Event::Kind::kType:
      typed_ += event.bytes;
      break;
    case Event::Kind::kResize:
      screen_.Feed(kWipe);
      size_ = event.size;
      resized_ = true;
      break;
  }
}

std::optional<std::size_t> ScriptedTerminal::Read(std::span<char> into) {
  const std::size_t count = std::min(into.size(), typed_.size());
  std::memcpy(into.data(), typed_.data(), count);
  typed_.erase(0, count);
  return count;
}

bool ScriptedTerminal::Write(std::string_view bytes) {
  screen_.Feed(bytes);
  writes_.push_back({NowMs(), bytes.size()});
  if (watch_) watch_();
  return true;
}

}  // namespace zizivi::testing
