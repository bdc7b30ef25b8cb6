#pragma once
#include "engine/core/Mutex.h"
#include "engine/core/Object.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>

namespace LLF {

// Runs one virtual function on a new thread (or on a parked pool thread, see SetPooled). Threads
// stop cooperatively: `Terminate` raises the stop flag, which `Run` is expected to check between
// units of work, and then joins. No thread is ever killed. A derived class must call `Terminate` in
// its own destructor, before its members go away; the base destructor does it too as a last resort.
class Thread : public Object {
    LLF_OBJECT(Thread, Object)
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() override;

    WString Dump() const override;

    // A thread of its own that has not been joined yet (never true of a pooled run).
    bool IsStarted() const { return thread_.joinable(); }
    virtual bool IsRunning() const;
    virtual intptr_t GetResult() const;
    // False when the thread is already running.
    virtual bool Start(void* argument = nullptr);
    // Asks the thread to stop, then waits for it.
    virtual void Terminate();
    // Waits for the run to end and joins its thread (also when its work already finished); at once
    // when called from inside the run.
    virtual void Wait();

    void RequestStop() { stop_.store(true); }
    bool StopRequested() const { return stop_.load(); }

    // Runs the next starts on a parked thread of the shared WorkerPool instead of a new thread:
    // for short work started often, which should not wait for a new thread to be first scheduled.
    // Work that blocks for long keeps its own thread. Not while running.
    void SetPooled(bool pooled);
    bool IsPooled() const { return pooled_; }

protected:
    virtual intptr_t Run(void* argument);

private:
    std::thread thread_;
    mutable Mutex lock_;
    std::condition_variable_any finished_; // with lock_: a pooled run ended
    std::thread::id runner_;               // the pool thread of the current pooled run
    bool pooled_ = false;
    bool running_ = false;
    intptr_t result_ = 0;
    std::atomic<bool> stop_{false};
};

} // namespace LLF
