/*
 * Tests the kit's threading primitives: the atomic operations on AtomicWord, the spin lock, the
 * locked stack, the reentrant mutex, the semaphore, the manual-reset event, KitThread's run
 * control and the high-resolution clock. The multi-thread tests start worker threads on shared
 * locals captured by reference and join them before asserting. Where a test checks that a thread
 * is still blocked, it sleeps with KitSleep first. Such a check only shows that the thread had not
 * got through yet.
 */
#include "foundation/AtomicOps.h"
#include "foundation/HighResClock.h"
#include "foundation/KitThread.h"
#include "foundation/LockedStack.h"
#include "foundation/Mutex.h"
#include "foundation/Semaphore.h"
#include "foundation/SpinLock.h"
#include "foundation/SyncEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace kit;

TEST(AtomicOps, ResultsOfEachForm)
{
    // 12 & 10 is 8, so NAND gives ~8; NandFetch returns the new value, while FetchNand returns the
    // old 12 and leaves ~8 behind.
    AtomicWord word{12};
    EXPECT_EQ(AtomicOps::NandFetch(word, 10), ~int64_t{8});
    word = 12;
    EXPECT_EQ(AtomicOps::FetchNand(word, 10), 12);
    EXPECT_EQ(word.load(), ~int64_t{8});

    word = 5;
    EXPECT_FALSE(AtomicOps::CompareExchange(word, 4, 9));
    EXPECT_EQ(word.load(), 5);
    EXPECT_TRUE(AtomicOps::CompareExchange(word, 5, 9));
    EXPECT_EQ(word.load(), 9);

    // Trace of the chain: 9 | 6 = 15 (9 returned), 15 & 12 = 12, 12 ^ 5 = 9, 9 - 10 = -1.
    // TestAndSet returns the old -1 and leaves 1, which Exchange then returns.
    EXPECT_EQ(AtomicOps::FetchOr(word, 6), 9);
    EXPECT_EQ(AtomicOps::AndFetch(word, 12), 15 & 12);
    EXPECT_EQ(AtomicOps::XorFetch(word, 5), 12 ^ 5);
    EXPECT_EQ(AtomicOps::SubtractFetch(word, 10), (12 ^ 5) - 10);
    EXPECT_EQ(AtomicOps::TestAndSet(word), (12 ^ 5) - 10);
    EXPECT_EQ(AtomicOps::Exchange(word, 7), 1);
    // IncrementFetch takes 7 to 8 and returns 8; FetchDecrement returns that 8 and leaves 7.
    EXPECT_EQ(AtomicOps::IncrementFetch(word), 8);
    EXPECT_EQ(AtomicOps::FetchDecrement(word), 8);
}

TEST(SpinLock, GuardsACounterAcrossThreads)
{
    SpinLock lock;
    int64_t counter = 0;
    std::vector<std::thread> workers;
    // Six workers each add 20000 to a plain int64_t, and only the spin lock orders the increments.
    // A lost update would leave the total below 120000.
    for (int t = 0; t < 6; ++t)
        workers.emplace_back(
            [&]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    lock.Lock();
                    ++counter;
                    lock.Unlock();
                }
            });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(counter, 6 * 20000);
}

TEST(LockedStack, LastInFirstOutAndEmpty)
{
    LockedStack stack;
    // Popping an empty stack gives nullptr. The stack stores only the pointers; the one-element
    // arrays just supply two distinct addresses.
    EXPECT_EQ(stack.Pop(), nullptr);
    void* a[1];
    void* b[1];
    stack.Push(a);
    stack.Push(b);
    EXPECT_EQ(stack.Pop(), static_cast<void*>(b));
    EXPECT_EQ(stack.Pop(), static_cast<void*>(a));
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(Mutex, IsReentrantAndExcludesOtherThreads)
{
    // The test locks once, unlocks twice, and expects the other thread to stay out after the first
    // Unlock. So a Mutex built with true starts already held by the thread that built it, and each
    // Unlock undoes one hold.
    Mutex mutex(true);
    mutex.Lock();
    std::atomic<bool> entered{false};
    std::thread other(
        [&]
        {
            mutex.LockSpinning();
            entered = true;
            mutex.Unlock();
        });
    KitSleep(20);
    EXPECT_FALSE(entered.load());
    mutex.Unlock();
    KitSleep(5);
    EXPECT_FALSE(entered.load());
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST(Semaphore, AcquireWaitsForEveryUnit)
{
    Semaphore semaphore;
    // Releasing zero units is reported as a failure.
    EXPECT_FALSE(semaphore.Release(0));
    std::atomic<bool> done{false};
    std::thread taker(
        [&]
        {
            semaphore.Acquire(3);
            done = true;
        });
    // Two units are not enough for Acquire(3), so the taker must still be waiting after the sleep.
    semaphore.Release(2);
    KitSleep(20);
    EXPECT_FALSE(done.load());
    semaphore.Release(1);
    taker.join();
    EXPECT_TRUE(done.load());
    // All three units were taken, so the count is back to zero: releasing 2147483647 succeeds, and
    // one more is refused because the count would pass that limit.
    EXPECT_TRUE(semaphore.Release(2147483647));
    EXPECT_FALSE(semaphore.Release(1));
}

TEST(SyncEvent, ManualResetReleasesEveryWaiter)
{
    SyncEvent event;
    EXPECT_FALSE(event.IsSet());
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back(
            [&]
            {
                event.Wait();
                ++woken;
            });
    // A single Set wakes all three waiters and stays set until Reset, as a manual-reset event
    // does.
    event.Set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 3);
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

namespace
{
void* MarkRun(void* argument)
{
    static_cast<std::atomic<int>*>(argument)->fetch_add(1);
    return nullptr;
}

void* WaitForEvent(void* argument)
{
    static_cast<SyncEvent*>(argument)->Wait();
    return nullptr;
}

// Polls up to 5000 times with KitSleep(1) in between and reports whether the state was reached, so
// a thread that never gets there fails the test instead of hanging it.
bool WaitForRunState(const KitThread& thread, int state)
{
    for (int i = 0; i < 5000 && thread.RunState() != state; ++i)
        KitSleep(1);
    return thread.RunState() == state;
}
} // namespace

TEST(KitThread, RunsTheRoutineAndReportsItsEnd)
{
    std::atomic<int> runs{0};
    KitThread thread(MarkRun, &runs);
    // State 0 is reached once the routine has returned. ForceEnd then succeeds and moves the state
    // to 2, and a second ForceEnd finds nothing to end.
    EXPECT_TRUE(WaitForRunState(thread, 0));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(thread.ForceEnd());
    EXPECT_EQ(thread.RunState(), 2);
    EXPECT_FALSE(thread.ForceEnd());
    EXPECT_EQ(thread.PriorityLevel(), 0);
}

TEST(KitThread, HeldBackRoutineRunsOnlyAfterContinue)
{
    std::atomic<int> runs{0};
    {
        // A thread built held back reports state 1 and does not run its routine until Continue;
        // WaitEnd then waits for it.
        KitThread held(MarkRun, &runs, true);
        EXPECT_EQ(held.RunState(), 1);
        KitSleep(10);
        EXPECT_EQ(runs.load(), 0);
        EXPECT_TRUE(held.Continue());
        EXPECT_TRUE(held.WaitEnd());
        EXPECT_EQ(runs.load(), 1);
    }
    {
        // Destroyed without being released: the routine never runs and nothing hangs.
        KitThread never(MarkRun, &runs, 4, true);
        EXPECT_EQ(never.RunState(), 1);
    }
    EXPECT_EQ(runs.load(), 1);
}

TEST(KitThread, UnsafeControlReportsFailure)
{
    SyncEvent release;
    // While the routine is blocked in Wait, Pause, ForceEnd and every SetPriorityLevel attempt
    // report failure and the priority stays 4. Setting the event then lets the routine return, and
    // WaitEnd sees state 2.
    KitThread thread(WaitForEvent, &release);
    EXPECT_FALSE(thread.Pause());
    EXPECT_FALSE(thread.ForceEnd()); // still running: no termination
    EXPECT_EQ(thread.RunState(), 1);
    for (int level : {0, 4, 8})
        EXPECT_FALSE(thread.SetPriorityLevel(level));
    EXPECT_EQ(thread.PriorityLevel(), 4);
    release.Set();
    EXPECT_TRUE(thread.WaitEnd());
    EXPECT_EQ(thread.RunState(), 2);
}

TEST(HighResClock, CountsForwards)
{
    // The frequency must be positive and the same on every call, and the tick count must rise
    // across a short sleep.
    EXPECT_GT(HighResClock::Frequency(), 0);
    EXPECT_EQ(HighResClock::Frequency(), HighResClock::Frequency());
    int64_t before = HighResClock::Ticks();
    KitSleep(2);
    EXPECT_GT(HighResClock::Ticks(), before);
}
