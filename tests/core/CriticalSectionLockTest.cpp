/*
 * Tests that the lock can be entered repeatedly by its holder and keeps other threads out until it
 * has been left as often.
 */
#include "core/CriticalSectionLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
TEST(CriticalSectionLock, OwnerReentersAndOthersWaitUntilEveryEnterIsLeft)
{
    CriticalSectionLock lock;
    lock.Enter();
    lock.Enter(); // the holder enters again without blocking

    std::atomic<bool> entered = false;
    std::thread other(
        [&]
        {
            lock.Enter();
            entered = true;
            lock.Leave();
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The depth drops from 2 to 1, so the other thread must still wait during the next sleep.
    lock.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered) << "one Leave of two released the lock";
    lock.Leave();
    other.join();
    EXPECT_TRUE(entered);
}

TEST(CriticalSectionLock, GuardsSharedDataBetweenThreads)
{
    CriticalSectionLock lock;
    int counter = 0;
    auto work = [&]
    {
        for (int i = 0; i < 20000; ++i)
        {
            lock.Enter();
            lock.Enter();
            // The increment is not atomic; without the lock, updates could be lost and the total
            // fall short of 2 * 20000.
            ++counter;
            lock.Leave();
            lock.Leave();
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
}
} // namespace
