#pragma once
// Work run in a forked child of its own, for the memory it alone needs: the
// kernel reports the child's largest resident set when it is waited for.

#include <functional>

namespace zizivi::testing {

struct ChildPeak {
  bool succeeded = false;  // the work returned true
  double seconds = 0;      // wall time, fork to exit
  long peak_kib = 0;       // the child's largest resident set
};

ChildPeak RunInAChild(const std::function<bool()>& work);

}  // namespace zizivi::testing
