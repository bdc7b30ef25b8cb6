#include "engine/core/Thread.h"
#include "engine/core/Mutex.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace LLF;

namespace {
class Worker : public Thread {
public:
    std::atomic<bool> release{false};
    std::atomic<int> units{0};
    ~Worker() override { Terminate(); }

protected:
    intptr_t Run(void* arg) override {
        Wait(); // from inside its own run: returns at once
        while (!release.load() && !StopRequested()) {
            ++units;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return reinterpret_cast<intptr_t>(arg);
    }
};
} // namespace

// On a thread of its own and on a parked pool thread alike.
TEST(Thread, StartRunWaitAndResult) {
    for (const bool pooled : {false, true}) {
        SCOPED_TRACE(pooled ? "pooled" : "own thread");
        Worker w;
        w.SetPooled(pooled);
        w.Wait(); // never started: returns at once
        EXPECT_FALSE(w.IsRunning());
        ASSERT_TRUE(w.Start(reinterpret_cast<void*>(intptr_t(7))));
        EXPECT_TRUE(w.IsRunning());
        EXPECT_FALSE(w.Start(nullptr)); // already running
        w.release = true;
        w.Wait();
        EXPECT_FALSE(w.IsRunning());
        EXPECT_EQ(w.GetResult(), 7);
        // It can run again after it finished by itself.
        w.release = false;
        ASSERT_TRUE(w.Start(reinterpret_cast<void*>(intptr_t(9))));
        w.Terminate();
        EXPECT_FALSE(w.IsRunning());
        EXPECT_EQ(w.GetResult(), 9);
        // Switching while running is refused; after the run it takes effect at the next start.
        w.release = false;
        ASSERT_TRUE(w.Start());
        w.SetPooled(!pooled);
        EXPECT_EQ(w.IsPooled(), pooled);
        w.Terminate();
        w.SetPooled(!pooled);
        w.release = true;
        ASSERT_TRUE(w.Start(reinterpret_cast<void*>(intptr_t(3))));
        w.Wait();
        EXPECT_EQ(w.GetResult(), 3);
    }
}

TEST(Thread, FinishedWorkIsJoinedByWait) {
    Worker w;
    w.release = true;
    ASSERT_TRUE(w.Start());
    while (w.IsRunning())
        std::this_thread::yield();
    EXPECT_TRUE(w.IsStarted()); // finished but not yet joined
    w.Wait();
    EXPECT_FALSE(w.IsStarted());
}

TEST(Mutex, IsRecursive) {
    Mutex m;
    EXPECT_TRUE(m.Lock());
    EXPECT_TRUE(m.Lock());
    EXPECT_TRUE(m.IsLocked());
    std::atomic<bool> got{false};
    std::thread other([&] {
        got = m.try_lock();
        if (got)
            m.unlock();
    });
    other.join();
    EXPECT_FALSE(got);
    m.Unlock();
    m.Unlock();
    EXPECT_FALSE(m.IsLocked());
}
