#pragma once
#include "engine/core/Object.h"

#include <atomic>
#include <mutex>

namespace LLF {

// The engine's lock type: recursive, so the owning thread may take it again.
// Also satisfies the standard Lockable requirements (lock/unlock/try_lock).
class Mutex : public Object {
    LLF_OBJECT(Mutex, Object)
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    WString Dump() const override;

    bool Lock() {
        m_.lock();
        ++depth_;
        return true;
    }
    bool Unlock() {
        --depth_;
        m_.unlock();
        return true;
    }
    bool IsLocked() const { return depth_.load() > 0; }

    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() {
        if (!m_.try_lock())
            return false;
        ++depth_;
        return true;
    }

private:
    std::recursive_mutex m_;
    std::atomic<int> depth_{0};
};

using MutexLock = std::lock_guard<Mutex>;

} // namespace LLF
