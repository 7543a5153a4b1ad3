#include "platform/semaphore.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace ravelin {
namespace {

TEST(Semaphore, ReleaseAtTheMaximumFailsAndChangesNothing)
{
    CSemaphore stop(0, 1);
    EXPECT_TRUE(stop.Release());
    EXPECT_FALSE(stop.Release());
    EXPECT_EQ(stop.Count(), 1);
    EXPECT_TRUE(stop.Wait(0));
    EXPECT_FALSE(stop.Wait(0));
}

TEST(Semaphore, RunLockIsTakenOnceUntilReleased)
{
    CSemaphore runLock(1, 1);
    EXPECT_TRUE(runLock.Wait(0));
    EXPECT_FALSE(runLock.Wait(0));
    EXPECT_TRUE(runLock.Release());
    EXPECT_TRUE(runLock.Wait(0));
}

TEST(Semaphore, AWaitEndsWhenAnotherThreadReleases)
{
    CSemaphore signal(0, 1);
    std::thread releaser([&] { signal.Release(); });
    // Generous timeout: the wait returns as soon as the count arrives.
    EXPECT_TRUE(signal.Wait(10000));
    releaser.join();
    EXPECT_EQ(signal.Count(), 0);
}

// The hand-off of a sent notice: the sender lets its semaphore go the moment its wait succeeds,
// while the receiver's thread may still be returning from Release. The thread-checker build
// reports any touch of the semaphore after that point.
TEST(Semaphore, AWaiterMayDestroyItAsSoonAsItsWaitSucceeds)
{
    for (int round = 0; round < 200; ++round) {
        auto handled = std::make_unique<CSemaphore>(0, 1);
        std::thread receiver([semaphore = handled.get()] { semaphore->Release(); });
        ASSERT_TRUE(handled->Wait(10000));
        handled.reset();
        receiver.join();
    }
}

} // namespace
} // namespace ravelin
