#include "engine/core/WorkerPool.h"

#include <algorithm>

namespace LLF {

WorkerPool::WorkerPool(unsigned maxThreads) : maxThreads_(maxThreads) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

WorkerPool& WorkerPool::Shared() {
    static WorkerPool* const pool = new WorkerPool(kSharedThreads);
    return *pool;
}

unsigned WorkerPool::GetThreadCount() const {
    std::lock_guard guard(lock_);
    return unsigned(threads_.size());
}

void WorkerPool::ForkJoin(unsigned helpers, const std::function<void()>& work) {
    Join join;
    {
        std::lock_guard guard(lock_);
        helpers = std::min(helpers, maxThreads_);
        for (unsigned i = 0; i < helpers; ++i)
            queue_.push_back(Task{&work, &join});
        // Only the shortfall of parked threads against the waiting copies is made.
        while (idle_ < queue_.size() && threads_.size() < maxThreads_) {
            threads_.emplace_back([this] { Loop(); });
            ++idle_;
        }
    }
    if (helpers > 0)
        wake_.notify_all();
    work();
    std::unique_lock guard(lock_);
    // Copies nobody took are dropped; the started ones are waited for.
    std::erase_if(queue_, [&](const Task& task) { return task.join == &join; });
    join.done.wait(guard, [&] { return join.running == 0; });
}

void WorkerPool::Loop() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return quit_ || !queue_.empty(); });
        if (quit_)
            return;
        const Task task = queue_.front();
        queue_.pop_front();
        --idle_;
        ++task.join->running;
        guard.unlock();
        (*task.work)();
        guard.lock();
        ++idle_;
        if (--task.join->running == 0)
            task.join->done.notify_all();
    }
}

} // namespace LLF
