#include "foundation/UsableCores.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace
{

// Pinned to one processor, a process counts one core, whatever the machine has.
TEST(UsableCoresTest, CountsTheAffinityMaskNotTheMachine)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(kit::UsableCores(), CPU_COUNT(&before));
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int32_t pinned = kit::UsableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(pinned, 1);
}

} // namespace
