#include "tests/terminal/scripted_terminal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace zizivi::testing {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
// A show that waits this long waits for something the script never brings.
constexpr int64_t kHorizonMs = 10 * 60 * 1000;
constexpr char kWipe[] = "\x1b[0m\x1b[H\x1b[2Jshell$ ";
constexpr std::string_view kQuery = "\x1b[c";
constexpr std::string_view kAnswer = "\x1b[?62;22c";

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

void ScriptedTerminal::Answers(int64_t latency_ms, int64_t line_bytes_per_s, bool split) {
  answer_latency_ms_ = latency_ms;
  line_bytes_per_s_ = line_bytes_per_s;
  split_answers_ = split;
}

void ScriptedTerminal::TypeWithAnswer(int64_t at_ms, std::string bytes) {
  typed_with_answer_ = {at_ms, std::move(bytes)};
}

// The line carries `bytes` after what it still carries; the answer to a
// query at their end comes once they are through.
void ScriptedTerminal::Carry(std::size_t bytes, bool query_at_end) {
  if (!answer_latency_ms_) return;
  line_free_at_ms_ = std::max(line_free_at_ms_, static_cast<double>(NowMs())) +
                     1000.0 * static_cast<double>(bytes) / static_cast<double>(line_bytes_per_s_);
  if (!query_at_end) return;
  const auto at_ms = static_cast<int64_t>(line_free_at_ms_) + *answer_latency_ms_;
  std::string answer(kAnswer);
  if (typed_with_answer_ && at_ms >= typed_with_answer_->first) {
    answer = typed_with_answer_->second + answer;
    typed_with_answer_.reset();
  }
  if (!split_answers_) {
    TypeAt(at_ms, answer);
    return;
  }
  const std::size_t half = answer.size() / 2;
  TypeAt(at_ms, answer.substr(0, half));
  TypeAt(at_ms + 1, answer.substr(half));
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
  output_ += bytes;
  std::size_t carried = 0;
  for (std::size_t at = bytes.find(kQuery); at != std::string_view::npos;
       at = bytes.find(kQuery, carried)) {
    Carry(at + kQuery.size() - carried, true);
    carried = at + kQuery.size();
  }
  Carry(bytes.size() - carried, false);
  const auto shown_at_ms = static_cast<int64_t>(line_free_at_ms_);
  writes_.push_back({NowMs(), bytes.size(), std::max(NowMs(), shown_at_ms)});
  if (watch_) watch_();
  return true;
}

}  // namespace zizivi::testing
