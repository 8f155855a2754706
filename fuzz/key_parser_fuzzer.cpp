// Arbitrary bytes typed at the terminal, as the key parser gets them, with
// two answers of every kind owed: split across reads anywhere, with time
// passing between reads or not. However they are split, the same events
// (keys and answers, in order) must come out when they are taken after
// each read; taken only at the end, the first 15 keys (the rest were lost
// to the full buffer) and the same answers; no key may read as code 0 with
// no second code; never more than 15 keys wait, nor more answers of a kind
// come than were owed; and once the escape timeout has passed nothing may
// be left waiting that could still become keys.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "terminal/key_parser.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key parser fuzzer: %s\n", what);
  std::abort();
}

constexpr int kOwedOfEachKind = 2;

// An event as compared: a key's codes, or an answer's kind and bytes.
struct Event {
  int key = -1;  // code * 256 + second code; -1 for an answer
  int kind = -1;
  std::string text;
  friend bool operator==(const Event&, const Event&) = default;
};
struct Events {
  std::vector<Event> all;  // in order
  std::vector<zizivi::Key> keys;
  std::vector<Event> answers;
};

zizivi::KeyParser OwingEveryKind() {
  zizivi::KeyParser parser;
  for (zizivi::AnswerKind kind : zizivi::kEveryAnswerKind)
    parser.ledger().Ask(kind, kOwedOfEachKind);
  return parser;
}

void TakeAll(zizivi::KeyParser& parser, int64_t now_ms, Events& events) {
  std::size_t keys_taken = 0;
  while (const auto event = parser.TakeEvent(now_ms)) {
    if (const auto* key = std::get_if<zizivi::Key>(&*event)) {
      if (key->code == 0 && key->second_code == 0) Fail("an extended key without its code");
      if (++keys_taken > zizivi::KeyParser::kKeysKept) Fail("more keys kept than the buffer holds");
      events.keys.push_back(*key);
      events.all.push_back({key->code * 256 + key->second_code, -1, {}});
      continue;
    }
    const auto& answer = std::get<zizivi::Answer>(*event);
    if (answer.length > zizivi::Answer::kBytesKept) Fail("an answer longer than is kept");
    const Event taken{-1, static_cast<int>(answer.kind), std::string(answer.text())};
    events.answers.push_back(taken);
    events.all.push_back(taken);
  }
}

void CheckAnswersOwed(const Events& events) {
  for (zizivi::AnswerKind kind : zizivi::kEveryAnswerKind) {
    const auto count =
        std::count_if(events.answers.begin(), events.answers.end(),
                      [&](const Event& e) { return e.kind == static_cast<int>(kind); });
    if (count > kOwedOfEachKind) Fail("more answers of a kind than were owed");
  }
}

// Milliseconds between reads, around the escape timeout.
constexpr int64_t kGapsMs[] = {0,
                               1,
                               zizivi::KeyParser::kEscapeTimeoutMs - 1,
                               zizivi::KeyParser::kEscapeTimeoutMs,
                               zizivi::KeyParser::kEscapeTimeoutMs + 1,
                               200};

// The keys of `typed`, fed in reads of `read_size` bytes with `gap_ms`
// between them, taken after each read (or only at the end), and once more
// after the escape timeout.
Events EventsOf(std::string_view typed, std::size_t read_size, int64_t gap_ms,
                bool take_after_each_read = true) {
  zizivi::KeyParser parser = OwingEveryKind();
  Events events;
  int64_t now_ms = 0;
  for (std::size_t at = 0; at < typed.size(); at += read_size, now_ms += gap_ms) {
    parser.Feed(typed.substr(at, read_size), now_ms);
    if (take_after_each_read) TakeAll(parser, now_ms, events);
    if (parser.PendingDeadlineMs() && *parser.PendingDeadlineMs() > now_ms + 1000) {
      Fail("a sequence waits beyond the timeout");
    }
  }
  TakeAll(parser, now_ms + zizivi::KeyParser::kEscapeTimeoutMs, events);
  if (parser.PendingDeadlineMs()) Fail("a sequence still waiting after the timeout");
  CheckAnswersOwed(events);
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t read_size = data[0] % 7 + 1;
  const int64_t gap_ms = kGapsMs[data[1] % std::size(kGapsMs)];
  const std::string_view typed(reinterpret_cast<const char*>(data) + 2, size - 2);
  // At most 8 keys come of 7 bytes, so taken after each read none are lost;
  // at most 14 answers are owed, fewer than are kept.
  const Events byte_by_byte = EventsOf(typed, 1, 0);
  if (EventsOf(typed, read_size, 0).all != byte_by_byte.all) {
    Fail("events differ when read in pieces");
  }
  const Events at_once = EventsOf(typed, typed.size() + 1, 0, false);
  const std::size_t kept = std::min(byte_by_byte.keys.size(), zizivi::KeyParser::kKeysKept);
  if (at_once.keys !=
      std::vector<zizivi::Key>(byte_by_byte.keys.begin(), byte_by_byte.keys.begin() + kept)) {
    Fail("a full buffer lost other keys than the last");
  }
  if (at_once.answers != byte_by_byte.answers) Fail("answers lost to a full keyboard buffer");
  // With time passing, a lone Escape becomes a key; what is split then
  // differs, but every rule above about what is kept still holds.
  EventsOf(typed, read_size, gap_ms);
  EventsOf(typed, read_size, gap_ms, false);
  return 0;
}
