// Arbitrary bytes typed at the terminal, as the key parser gets them: split
// across reads anywhere, with time passing between reads or not. However
// they are split, the same keys must come out when they are taken after
// each read; taken only at the end, the first 15 of them (the rest were
// lost to the full buffer); no key may read as code 0 with no second code;
// never more than 15 keys wait; and once the escape timeout has passed
// nothing may be left waiting.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "terminal/key_parser.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key parser fuzzer: %s\n", what);
  std::abort();
}

void TakeAll(zizivi::KeyParser& parser, int64_t now_ms, std::vector<zizivi::Key>& keys) {
  std::size_t taken = 0;
  while (const auto key = parser.TakeKey(now_ms)) {
    if (key->code == 0 && key->second_code == 0) Fail("an extended key without its code");
    if (++taken > zizivi::KeyParser::kKeysKept) Fail("more keys kept than the buffer holds");
    keys.push_back(*key);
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
std::vector<zizivi::Key> KeysOf(std::string_view typed, std::size_t read_size, int64_t gap_ms,
                                bool take_after_each_read = true) {
  zizivi::KeyParser parser;
  std::vector<zizivi::Key> keys;
  int64_t now_ms = 0;
  for (std::size_t at = 0; at < typed.size(); at += read_size, now_ms += gap_ms) {
    parser.Feed(typed.substr(at, read_size), now_ms);
    if (take_after_each_read) TakeAll(parser, now_ms, keys);
    if (parser.PendingDeadlineMs() && *parser.PendingDeadlineMs() > now_ms + 1000) {
      Fail("a sequence waits beyond the timeout");
    }
  }
  TakeAll(parser, now_ms + zizivi::KeyParser::kEscapeTimeoutMs, keys);
  if (parser.PendingDeadlineMs()) Fail("a sequence still waiting after the timeout");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t read_size = data[0] % 7 + 1;
  const int64_t gap_ms = kGapsMs[data[1] % std::size(kGapsMs)];
  const std::string_view typed(reinterpret_cast<const char*>(data) + 2, size - 2);
  // At most 8 keys come of 7 bytes, so taken after each read none are lost.
  const std::vector<zizivi::Key> byte_by_byte = KeysOf(typed, 1, 0);
  if (KeysOf(typed, read_size, 0) != byte_by_byte) Fail("keys differ when read in pieces");
  std::vector<zizivi::Key> at_once = KeysOf(typed, typed.size() + 1, 0, false);
  const std::size_t kept = std::min(byte_by_byte.size(), zizivi::KeyParser::kKeysKept);
  if (at_once != std::vector<zizivi::Key>(byte_by_byte.begin(), byte_by_byte.begin() + kept)) {
    Fail("a full buffer lost other keys than the last");
  }
  // With time passing, a lone Escape becomes a key; what is split then
  // differs, but every rule above about what is kept still holds.
  KeysOf(typed, read_size, gap_ms);
  KeysOf(typed, read_size, gap_ms, false);
  return 0;
}
