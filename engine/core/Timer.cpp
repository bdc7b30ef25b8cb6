/*
 * Keeps three millisecond ticks from GetTickMs: the start, the latest reading and the last frame
 * mark. Readings refresh only while the timer is started, so a stopped timer keeps reporting
 * frozen values.
 */
#include "engine/core/Timer.h"

#include "engine/core/Clock.h"
#include "engine/core/Strings.h"

namespace LLF {

WString Timer::Dump() const {
    return WFormat("Timer: Start Time: %u Current Time: %u Last Frame Time: %u Started: %s", start_, current_,
                   lastFrame_, started_ ? "true" : "false");
}

void Timer::Start(bool keepStartTime) {
    started_ = true;
    current_ = GetTickMs();
    if (!keepStartTime)
        start_ = lastFrame_ = current_;
}

void Timer::Stop() {
    current_ = GetTickMs();
    started_ = false;
}

uint32_t Timer::GetElapsed() {
    if (started_)
        current_ = GetTickMs();
    // Unsigned wrap keeps this right across rollover: start 0xFFFFFFF0 and current 0x10 give 0x20.
    return current_ - start_;
}

uint32_t Timer::GetFrameDelta() {
    if (started_)
        current_ = GetTickMs();
    uint32_t d = current_ - lastFrame_;
    lastFrame_ = current_;
    return d;
}

} // namespace LLF
