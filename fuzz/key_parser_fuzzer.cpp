// Arbitrary bytes typed at the terminal, as the key parser gets them: split
// across reads anywhere. However they are split, the same keys must come
// out; no key may read as code 0 with no second code; and once the escape
// timeout has passed nothing may be left waiting.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "terminal/key_parser.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key parser fuzzer: %s\n", what);
  std::abort();
}

void TakeAll(zizivi::KeyParser& parser, int64_t now_ms, std::vector<zizivi::Key>& keys) {
  while (const auto key = parser.TakeKey(now_ms)) {
    if (key->code == 0 && key->second_code == 0) Fail("an extended key without its code");
    keys.push_back(*key);
  }
}

// The keys of `typed`, fed in reads of `read_size` bytes at one moment, then
// taken after the escape timeout.
std::vector<zizivi::Key> KeysOf(std::string_view typed, std::size_t read_size) {
  zizivi::KeyParser parser;
  std::vector<zizivi::Key> keys;
  for (std::size_t at = 0; at < typed.size(); at += read_size) {
    parser.Feed(typed.substr(at, read_size), 0);
    TakeAll(parser, 0, keys);
  }
  TakeAll(parser, zizivi::KeyParser::kEscapeTimeoutMs, keys);
  if (parser.PendingDeadlineMs()) Fail("a sequence still waiting after the timeout");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t read_size = data[0] % 7 + 1;
  const std::string_view typed(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<zizivi::Key> at_once = KeysOf(typed, typed.size() + 1);
  if (KeysOf(typed, 1) != at_once) Fail("keys differ when read a byte at a time");
  if (KeysOf(typed, read_size) != at_once) Fail("keys differ when read in pieces");
  return 0;
}
