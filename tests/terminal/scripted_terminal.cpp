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
// The leftover prompt makes the screen differ from the show's until it is repainted.
constexpr char kWipe[] = "\x1b[0m\x1b[H\x1b[2Jshell$ ";
constexpr std::string_view kQuery = "\x1b[c";
constexpr std::string_view kAnswer = "\x1b[?62;22c";

}  // namespace

ScriptedTerminal::ScriptedTerminal(TerminalSize size)
    : size_(size), screen_(DrawnSize(size).rows, DrawnSize(size).columns) {}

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
  // Setting the latency, even to 0, is what switches the line model on; the speed is a divisor
  // from then on, so it must be above zero.
  answer_latency_ms_ = latency_ms;
  line_bytes_per_s_ = line_bytes_per_s;
  split_answers_ = split;
}

void ScriptedTerminal::TypeWithAnswer(int64_t at_ms, std::string bytes) {
  // Holds one entry: a second call before an answer has taken the first replaces it.
  typed_with_answer_ = {at_ms, std::move(bytes)};
}

// The line carries `bytes` after what it still carries; the answer to a
// query at their end comes once they are through.
void ScriptedTerminal::Carry(std::size_t bytes, bool query_at_end) {
  if (!answer_latency_ms_) return;
  // Kept as a double so that fractions of a millisecond add up over small writes. At 30,000 bytes
  // a second, 3000 bytes on an idle line free it 100 ms from now.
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

bool ScriptedTerminal::WaitUntilNs(int64_t deadline_ns, bool until_writable) {
  if (until_writable && QueuedBytes() >= kPtyBytes) {
    const double room_at_ms =
        line_free_at_ms_ - kPtyBytes * 1000 / static_cast<double>(line_bytes_per_s_) + 1;
    // The extra millisecond makes up for the cut to whole ones, so the wait doesn't end with the
    // pty still full.
    deadline_ns = std::min(deadline_ns, (kStartMs + static_cast<int64_t>(room_at_ms)) * kNsPerMs);
  }
  if (deadline_ns > (kStartMs + kHorizonMs) * kNsPerMs) {
    throw std::runtime_error("the show waits for something the script never brings");
  }
  if (!script_.empty() && (kStartMs + script_.begin()->first) * kNsPerMs <= deadline_ns) {
    // A copy, since the erase destroys the entry. Only one event happens per wait, and max keeps
    // the clock from going back for one already overdue.
    const auto [at_ms, event] = *script_.begin();
    script_.erase(script_.begin());
    now_ns_ = std::max(now_ns_, (kStartMs + at_ms) * kNsPerMs);
    Happen(at_ms, event);
    return true;
  }
  now_ns_ = std::max(now_ns_, deadline_ns);
  return !typed_.empty();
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
      // Wiped first, so the terminal's own resize scrolls nothing away.
      screen_.Feed(kWipe);
      screen_.Resize(DrawnSize(event.size).rows, DrawnSize(event.size).columns);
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

// The bytes go to the screen at once (it is only looked at for the final
// picture); their time on the line is what the moments are taken by.
void ScriptedTerminal::Take(std::string_view bytes) {
  screen_.Feed(bytes);
  // Of libvterm's answers only the cursor reports are passed on: device
  // attributes are answered as set up above.
  const std::string answers = screen_.TakeAnswers();
  for (std::size_t at = answers.find("\x1b["); cursor_report_latency_ms_ && at != std::string::npos;
       at = answers.find("\x1b[", at + 1)) {
    const std::size_t end = answers.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && answers[end] == 'R') {
      TypeAt(NowMs() + *cursor_report_latency_ms_, answers.substr(at, end + 1 - at));
    }
  }
  const std::size_t looked_from = output_.size() - std::min(output_.size(), kQuery.size() - 1);
  output_ += bytes;
  std::size_t carried = output_.size() - bytes.size();
  int queries = 0;
  for (std::size_t at = output_.find(kQuery, looked_from); at != std::string::npos;
       at = output_.find(kQuery, at + 1)) {
    const std::size_t end = at + kQuery.size();
    Carry(end - std::min(end, carried), true);
    carried = std::max(carried, end);
    ++queries;
  }
  Carry(output_.size() - carried, false);
  const auto shown_at_ms = static_cast<int64_t>(line_free_at_ms_);
  writes_.push_back({NowMs(), bytes.size(), std::max(NowMs(), shown_at_ms), queries});
  if (watch_) watch_();
}

// Bytes the line still has to carry, as the pty holds them.
double ScriptedTerminal::QueuedBytes() const {
  if (!answer_latency_ms_) return 0;
  return std::max(line_free_at_ms_ - static_cast<double>(NowMs()), 0.0) *
         static_cast<double>(line_bytes_per_s_) / 1000;
}

// A write that does not fit in the pty waits until the line has made room.
bool ScriptedTerminal::Write(std::string_view bytes) {
  Take(bytes);
  const double over_bytes = QueuedBytes() - kPtyBytes;
  if (over_bytes > 0) {
    // Scripted events falling due during this delay happen at the next wait.
    now_ns_ += static_cast<int64_t>(over_bytes * 1e9 / static_cast<double>(line_bytes_per_s_));
  }
  return true;
}

std::optional<std::size_t> ScriptedTerminal::WriteSome(std::string_view bytes) {
  const auto room = static_cast<std::size_t>(std::max(kPtyBytes - QueuedBytes(), 0.0));
  const std::size_t taken = std::min(room, bytes.size());
  // A full pty takes nothing and leaves no entry in writes_.
  if (taken > 0) Take(bytes.substr(0, taken));
  return taken;
}

}  // namespace zizivi::testing
