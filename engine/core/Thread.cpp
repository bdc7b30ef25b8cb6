/*
 * Runs the virtual Run either on a std::thread owned by the object or, when pooled, as a task
 * posted to the shared WorkerPool. lock_ guards running_, result_, runner_ and pooled_. Start
 * marks the run before launching it, and the run body stores the result, clears running_ and
 * signals finished_. Wait joins an owned thread; for a pooled run it waits on finished_ unless the
 * caller is the pool thread doing that run.
 */
#include "engine/core/Thread.h"

#include "engine/core/Strings.h"
#include "engine/core/WorkerPool.h"

#include <functional>

namespace LLF {

Thread::~Thread() {
    Terminate();
}

WString Thread::Dump() const {
    if (!thread_.joinable())
        return u"Thread: Handle - Invalid.";
    return WFormat("Thread: Handle - 0x%08X",
                   unsigned(std::hash<std::thread::id>()(thread_.get_id()) & 0xFFFFFFFFu));
}

bool Thread::IsRunning() const {
    MutexLock guard(lock_);
    return running_;
}

intptr_t Thread::GetResult() const {
    MutexLock guard(lock_);
    return result_;
}

void Thread::SetPooled(bool pooled) {
    MutexLock guard(lock_);
    if (!running_)
        pooled_ = pooled;
}

bool Thread::Start(void* argument) {
    {
        MutexLock guard(lock_);
        if (running_)
            return false;
        // Set before anything is launched, so a second Start, even one racing from another thread,
        // returns false.
        running_ = true;
    }
    // A previous run on a thread of its own that finished by itself is joined first.
    if (thread_.joinable())
        thread_.join();
    stop_.store(false);
    auto body = [this, argument] {
        {
            MutexLock guard(lock_);
            runner_ = std::this_thread::get_id();
        }
        const intptr_t r = Run(argument);
        MutexLock guard(lock_);
        result_ = r;
        running_ = false;
        runner_ = {};
        finished_.notify_all();
    };
    if (pooled_) {
        WorkerPool::Shared().Post(std::move(body));
        return true;
    }
    try {
        thread_ = std::thread(std::move(body));
    } catch (const std::system_error&) {
        MutexLock guard(lock_);
        running_ = false;
        return false;
    }
    return true;
}

void Thread::Terminate() {
    RequestStop();
    Wait();
}

void Thread::Wait() {
    // Joining a thread from itself throws, so a Wait from inside Run skips the join.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
    std::unique_lock guard(lock_);
    if (pooled_ && runner_ != std::this_thread::get_id())
        finished_.wait(guard, [this] { return !running_; });
}

intptr_t Thread::Run(void*) {
    return 0;
}

} // namespace LLF
