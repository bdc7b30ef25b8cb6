/*
 * Serves the millisecond tick from an installed replacement clock when one is set, else from the
 * system steady clock.
 */
#include "engine/core/Clock.h"

#include <atomic>
#include <chrono>

namespace LLF {

namespace {
std::atomic<ClockSource> g_source{nullptr};

uint32_t SystemTick() {
    using namespace std::chrono;
    // Truncating to 32 bits makes the count wrap about every 49.7 days (2^32 ms).
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

uint32_t GetTickMs() {
    ClockSource s = g_source.load(std::memory_order_acquire);
    return s ? s() : SystemTick();
}

void SetClockSource(ClockSource source) {
    g_source.store(source, std::memory_order_release);
}

} // namespace LLF
