#pragma once
#include "engine/core/Object.h"

#include <cstdint>

namespace LLF {

// Millisecond timer over the engine clock; all arithmetic is unsigned 32-bit and wraps.
class Timer : public Object {
    LLF_OBJECT(Timer, Object)
public:
    WString Dump() const override;

    void Start(bool keepStartTime = false);
    void Stop();
    uint32_t GetElapsed();
    uint32_t GetFrameDelta();
    bool IsStarted() const { return started_; }

private:
    uint32_t current_ = 0;
    uint32_t start_ = 0;
    uint32_t lastFrame_ = 0;
    bool started_ = false;
};

} // namespace LLF
