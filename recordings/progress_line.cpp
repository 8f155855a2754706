/*
 * Rewrites one terminal line with the show time reached, at most ten times a second after a quiet
 * first second. Update sets shown_ and Clear resets it, so a second Clear, such as the
 * destructor's, prints nothing.
 */
#include "recordings/progress_line.h"

#include <cinttypes>

namespace zizivi {

namespace {

constexpr auto kQuietFor = std::chrono::seconds(1);
constexpr auto kUpdateEvery = std::chrono::milliseconds(100);

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, bool enabled, std::string what)
    : out_(out),
      enabled_(enabled),
      what_(std::move(what)),
      started_(WallClock::now()),
      next_update_(started_ + kQuietFor) {}

void ProgressLine::Update(ShowTimeMs show_ms) {
  if (!enabled_) return;
  const WallClock::time_point now = WallClock::now();
  if (now < next_update_) return;
  next_update_ = now + kUpdateEvery;
  // Tenths are cut off, not rounded: 12345 ms prints as 12.3 s.
  std::fprintf(out_, "\rzizivi97: recording %s: %" PRId64 ".%" PRId64 " s of the show",
               what_.c_str(), show_ms / 1000, show_ms % 1000 / 100);
  std::fflush(out_);
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", out_);  // back to the line's start, erase it
  std::fflush(out_);
  shown_ = false;
}

}  // namespace zizivi
