#pragma once
#include <cstdint>

namespace LLF {

// The one millisecond clock every timer reads. Tests replace it to drive time by hand.
using ClockSource = uint32_t (*)();

// Milliseconds since an arbitrary start, unsigned 32-bit, wrapping.
uint32_t GetTickMs();
// Installs a replacement clock (null restores the system clock).
void SetClockSource(ClockSource source);

} // namespace LLF
