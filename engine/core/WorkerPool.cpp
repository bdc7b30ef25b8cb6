#include "engine/core/WorkerPool.h"

#include <algorithm>
#include <system_error>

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
            queue_.push_back(Task{&work, &join, {}});
        WakeFor(queue_.size());
    }
    if (helpers > 0)
        wake_.notify_all();
    work();
    std::unique_lock guard(lock_);
    // Copies nobody took are dropped; the started ones are waited for.
    std::erase_if(queue_, [&](const Task& task) { return task.join == &join; });
    join.done.wait(guard, [&] { return join.running == 0; });
}

void WorkerPool::Post(std::function<void()> task) {
    std::function<void()> here;
    {
        std::lock_guard guard(lock_);
        queue_.push_back(Task{nullptr, nullptr, std::move(task)});
        WakeFor(queue_.size());
        if (threads_.empty()) {
            // No thread to hand it to (a pool of none, or none could be made): the caller runs it.
            here = std::move(queue_.back().owned);
            queue_.pop_back();
        }
    }
    if (here) {
        here();
        return;
    }
    wake_.notify_one();
}

void WorkerPool::WakeFor(size_t waiting) {
    // Only the shortfall of parked threads against the waiting tasks is made.
    // A thread that cannot be made leaves the work to the threads there are, or to the caller.
    try {
        while (idle_ < waiting && threads_.size() < maxThreads_) {
            threads_.emplace_back([this] { Loop(); });
            ++idle_;
        }
    } catch (const std::system_error&) {
    }
}

void WorkerPool::Loop() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return quit_ || !queue_.empty(); });
        if (queue_.empty())
            return; // quitting, with every posted task done
        Task task = std::move(queue_.front());
        queue_.pop_front();
        --idle_;
        if (task.join)
            ++task.join->running;
        guard.unlock();
        if (task.work)
            (*task.work)();
        else
            task.owned();
        task.owned = nullptr; // what the task holds goes before the thread counts as parked
        guard.lock();
        ++idle_;
        if (task.join && --task.join->running == 0)
            task.join->done.notify_all();
    }
}

} // namespace LLF
