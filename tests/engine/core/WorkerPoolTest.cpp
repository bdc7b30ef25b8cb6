// The parked-thread pool: every item handed to ForkJoin is done exactly once, whoever takes it;
// a caller never waits for a pool thread that is busy elsewhere; threads are made on demand and
// kept for the next call.
#include "engine/core/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

using LLF::WorkerPool;

namespace {

// A loop over `count` items that records which thread did each one.
struct Items {
    explicit Items(size_t count) : done(count) {}
    std::atomic<size_t> next{0};
    std::vector<std::atomic<int>> done;
    std::vector<std::thread::id> by = std::vector<std::thread::id>(done.size());
    void Work(std::chrono::microseconds each = {}) {
        for (size_t i = next++; i < done.size(); i = next++) {
            if (each.count() > 0)
                std::this_thread::sleep_for(each);
            by[i] = std::this_thread::get_id();
            ++done[i];
        }
    }
    bool AllOnce() const {
        for (const auto& d : done)
            if (d.load() != 1)
                return false;
        return true;
    }
};

} // namespace

TEST(WorkerPool, EveryItemIsDoneOnceAndHelpersShareTheWork) {
    WorkerPool pool(3);
    Items items(200);
    const std::function<void()> work = [&] { items.Work(std::chrono::microseconds(100)); };
    pool.ForkJoin(3, work);
    EXPECT_TRUE(items.AllOnce());
    const std::set<std::thread::id> workers(items.by.begin(), items.by.end());
    EXPECT_GT(workers.size(), 1u) << "the pool threads took no item";
    EXPECT_LE(pool.GetThreadCount(), 3u);
}

TEST(WorkerPool, ThreadsAreKeptForTheNextCallAndNeverExceedTheSize) {
    WorkerPool pool(2);
    for (int call = 0; call < 20; ++call) {
        Items items(16);
        const std::function<void()> work = [&] { items.Work(); };
        pool.ForkJoin(5, work); // more than the pool holds
        ASSERT_TRUE(items.AllOnce()) << "call " << call;
    }
    EXPECT_LE(pool.GetThreadCount(), 2u);
    Items none(0);
    const std::function<void()> idle = [&] { none.Work(); };
    WorkerPool empty(0);
    empty.ForkJoin(4, idle); // no pool threads at all: the caller alone
    EXPECT_EQ(empty.GetThreadCount(), 0u);
}

// A pool thread that itself forks (a loader inside a loader's run) and several callers at once
// all finish: nobody waits for a copy no thread has taken.
TEST(WorkerPool, NestedAndConcurrentCallersNeverWaitForABusyPool) {
    WorkerPool pool(1);
    Items outer(4);
    std::atomic<int> innerDone{0};
    const std::function<void()> outerWork = [&] {
        for (size_t i = outer.next++; i < outer.done.size(); i = outer.next++) {
            Items inner(8);
            const std::function<void()> innerWork = [&] { inner.Work(); };
            pool.ForkJoin(1, innerWork);
            innerDone += inner.AllOnce() ? 1 : 0;
            ++outer.done[i];
        }
    };
    pool.ForkJoin(1, outerWork);
    EXPECT_TRUE(outer.AllOnce());
    EXPECT_EQ(innerDone.load(), 4);

    std::vector<std::thread> callers;
    std::atomic<int> complete{0};
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            Items items(50);
            const std::function<void()> work = [&] { items.Work(std::chrono::microseconds(20)); };
            pool.ForkJoin(1, work);
            complete += items.AllOnce() ? 1 : 0;
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(complete.load(), 4);
}

// Posted tasks run once each, on pool threads, also more of them than the pool has threads; the
// pool going away runs what is still waiting first; a pool of no threads runs them on the caller.
TEST(WorkerPool, PostedTasksAllRunBeforeThePoolGoesAway) {
    std::atomic<int> ran{0};
    std::atomic<bool> onCaller{false};
    const std::thread::id caller = std::this_thread::get_id();
    {
        WorkerPool pool(2);
        for (int i = 0; i < 30; ++i)
            pool.Post([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                onCaller = onCaller || std::this_thread::get_id() == caller;
                ++ran;
            });
        EXPECT_LE(pool.GetThreadCount(), 2u);
    }
    EXPECT_EQ(ran.load(), 30);
    EXPECT_FALSE(onCaller.load());
    WorkerPool none(0);
    none.Post([&] { onCaller = std::this_thread::get_id() == caller; });
    EXPECT_TRUE(onCaller.load());
}
