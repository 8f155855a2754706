#pragma once
// A slow line's reading side: at most so many bytes a second, carried in
// slices of 1/200 s, and no more than one slice saved up while there is
// nothing to carry (a line does not get faster for having been idle).

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zizivi::testing {

class LineRate {
 public:
  static constexpr int64_t kSlicesPerSecond = 200;

  // `bytes_per_s` 0: as fast as the bytes come.
  LineRate(int64_t bytes_per_s, int64_t now_ns)
      : bytes_per_s_(bytes_per_s),
        slice_(std::max<int64_t>(bytes_per_s / kSlicesPerSecond, 1)),
        allowance_(slice_),
        allowance_at_ns_(now_ns) {}

  // How many bytes may be read now: 0 until a whole slice is due.
  int64_t Room(int64_t now_ns) {
    if (bytes_per_s_ == 0) return std::numeric_limits<int64_t>::max();
    allowance_ =
        std::min(allowance_ + bytes_per_s_ * (now_ns - allowance_at_ns_) / 1'000'000'000, slice_);
    allowance_at_ns_ = now_ns;
    return allowance_ < slice_ ? 0 : allowance_;
  }
  // When Room() is next more than 0, as of the last call to it.
  int64_t RoomAtNs() const {
    if (bytes_per_s_ == 0 || allowance_ >= slice_) return allowance_at_ns_;
    return allowance_at_ns_ + (slice_ - allowance_) * 1'000'000'000 / bytes_per_s_;
  }
  void Took(int64_t bytes) { allowance_ -= bytes; }

 private:
  int64_t bytes_per_s_;
  int64_t slice_;
  int64_t allowance_;
  int64_t allowance_at_ns_;
};

}  // namespace zizivi::testing
