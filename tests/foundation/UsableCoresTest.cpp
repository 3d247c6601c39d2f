#include "foundation/UsableCores.h"

#include "PinnedToOneCore.h"

#include <gtest/gtest.h>

namespace
{

// Pinned to one processor, a process counts one core, whatever the machine has.
TEST(UsableCoresTest, CountsTheAffinityMaskNotTheMachine)
{
    int32_t pinned = 0;
    {
        PinnedToOneCore one;
        ASSERT_TRUE(one.Pinned());
        pinned = kit::UsableCores();
        EXPECT_GE(one.CoresBefore(), 1);
    }
    EXPECT_EQ(pinned, 1);
    cpu_set_t now;
    ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
    EXPECT_EQ(kit::UsableCores(), CPU_COUNT(&now));
}

} // namespace
