#pragma once
// Threads that stay parked between uses, for work split across cores.
//
// A thread made for each piece of work can wait milliseconds before the scheduler first runs it
// while the other cores are busy; a parked thread woken through a condition variable starts at
// once. The pool makes its threads on demand, up to its size, and keeps them until it goes away.
//
// Threads: ForkJoin may be called from any thread, several at a time, also from a pool thread
// (the caller always works itself, so nothing waits for a free pool thread).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace LLF {

class WorkerPool {
public:
    // At most `maxThreads` pool threads (the callers' own threads not counted).
    explicit WorkerPool(unsigned maxThreads);
    // Runs the posted tasks still waiting, then joins the threads; must not run while a ForkJoin
    // is in progress.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process's pool of up to kSharedThreads threads (made only as callers ask for them). It is
    // never destroyed, so work may still use it while static objects are torn down.
    static constexpr unsigned kSharedThreads = 7;
    static WorkerPool& Shared();

    // Runs `work` on the calling thread and, at the same time, on up to `helpers` pool threads;
    // returns when every copy that started has returned. Copies that no pool thread has taken by
    // the time the caller's own copy returns are dropped, so `work` must be a loop that takes the
    // next item until none is left (and it must not throw).
    void ForkJoin(unsigned helpers, const std::function<void()>& work);

    // Runs `task` once on a pool thread, made if none is parked and the pool is not full (else the
    // task waits for one). Returns at once, unless the pool has no thread and can make none: then
    // the caller runs the task itself.
    void Post(std::function<void()> task);

    // Threads made so far.
    unsigned GetThreadCount() const;

private:
    struct Join {
        unsigned running = 0;
        std::condition_variable done;
    };
    // A copy of a ForkJoin's work (`work` and `join` set) or a posted task (`owned`).
    struct Task {
        const std::function<void()>* work = nullptr;
        Join* join = nullptr;
        std::function<void()> owned;
    };

    void WakeFor(size_t waiting); // lock_ held: makes threads for the waiting tasks no one takes
    void Loop();

    const unsigned maxThreads_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::vector<std::thread> threads_;
    unsigned idle_ = 0;
    bool quit_ = false;
};

} // namespace LLF
