#include "converter/ScratchRoom.h"

#include <gtest/gtest.h>

TEST(ScratchRoomTest, GivesBackOnlyRoomFarBeyondWhatIsNeeded)
{
    struct Case
    {
        std::size_t held;
        std::size_t needed;
        bool givenBack;
    };
    const Case cases[] = {
        {1 << 20, 10, true},                           // a large model, then a small one
        {1 << 20, (1 << 20) / 4, false},               // within four times the need
        {kScratchRoomKept, 0, false},                  // small room always stays
        {4 * 1000 + kScratchRoomKept + 1, 1000, true}, // just beyond
    };
    for (const Case& c : cases)
    {
        std::vector<int> values;
        values.reserve(c.held);
        values.push_back(7);
        const std::size_t held = values.capacity();
        FitScratchRoom(values, c.needed);
        EXPECT_EQ(values.capacity() == 0, c.givenBack) << c.held << " for " << c.needed;
        if (!c.givenBack)
        {
            EXPECT_EQ(values.capacity(), held);
        }
    }
}
