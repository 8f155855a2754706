#pragma once
// Counts the program's calls of operator new while counting is on: the
// binary that links allocation_count.cpp has its global operator new
// replaced by a counting one.

namespace zizivi::testing {

void StartCountingAllocations();
// The allocations since the start; counting stops.
long StopCountingAllocations();

}  // namespace zizivi::testing
