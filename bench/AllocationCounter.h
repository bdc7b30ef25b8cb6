#pragma once
// Counts heap allocations: linking AllocationCounter.cpp into a benchmark replaces the global
// operator new, so a benchmark can report allocations per frame.
#include <cstdint>

namespace Bench {

// Allocations through operator new since the program started.
uint64_t AllocationCount();

} // namespace Bench
