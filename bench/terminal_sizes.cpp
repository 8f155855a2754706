// What the show costs in terminals of sizes people really have: the real
// program on a pseudo-terminal of each size, a key ending the logo, and
// the bytes it writes, its peak memory and its run time. A size not known
// yet (0 x 0) costs what 80 x 25 does, and any size beyond 500 x 200 what
// 500 x 200 does.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/pty_run.h"

namespace zizivi::bench {
namespace {

constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kRunLimitMs = 60'000;

struct Size {
  const char* name;
  unsigned short columns, rows;
};

constexpr Size kSizes[] = {
    {"80 x 24", 80, 24},
    {"80 x 25", 80, 25},
    {"0 x 0 (not known yet)", 0, 0},
    {"200 x 60", 200, 60},
    {"500 x 200", 500, 200},
    {"65535 x 200", 65535, 200},
    {"65535 x 65535", 65535, 65535},
};

int Run() {
  std::printf("%-24s %10s %9s %8s %s\n", "terminal", "bytes", "peak MiB", "seconds", "status");
  for (const Size& size : kSizes) {
    std::size_t bytes = 0;
    PtyLine line;
    line.columns = size.columns;
    line.rows = size.rows;
    line.typed_at_ms = {{7000, "x"}};
    const PtyRunResult result = RunInPty(
        {ZIZIVI97_PATH},
        [&bytes](std::string_view chunk, int64_t) {
          bytes += chunk.size();
          return std::string();
        },
        kRunLimitMs, line);
    std::printf("%-24s %10zu %9.1f %8.1f %d%s\n", size.name, bytes,
                static_cast<double>(result.usage.ru_maxrss) / 1024.0,
                static_cast<double>(result.exited_ns - result.started_ns) / 1e3 / kNsPerMs,
                result.exit_status, result.timed_out ? " (timed out)" : "");
  }
  return 0;
}

}  // namespace
}  // namespace zizivi::bench

int main() {
  return zizivi::bench::Run();
}
