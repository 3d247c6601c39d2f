// The range checks of file indices: every value inside [low, limit), including at the ends of
// the int range and for ranges that hold nothing.
#include "fileio/IndexRangeChecks.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace kit;

TEST(IndexRangeChecks, ValuesWithinTakesTheLowEndAndRefusesTheLimit)
{
    const struct
    {
        std::vector<int32_t> values;
        int32_t low;
        int32_t limit;
        bool within;
    } rows[] = {
        {{}, 0, 0, true},
        {{0, 1, 2, 2, 1, 0, 2, 1, 0}, 0, 3, true},
        {{0, 1, 2, 2, 1, 0, 2, 1, 3}, 0, 3, false},
        {{0, 1, 2, 2, 1, -1, 2, 1, 0}, 0, 3, false},
        {{-1, 0, -1, 4}, -1, 5, true},
        {{-1, 0, -2, 4}, -1, 5, false},
        {{-1}, -1, 0, true},
        {{5}, 5, 5, false},
        {{2}, 3, 1, false},
        {{INT32_MIN}, 0, 5, false},
        {{INT32_MAX}, -1, INT32_MAX, false},
        {{INT32_MAX - 1, INT32_MIN}, INT32_MIN, INT32_MAX, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ValuesWithin(row.values.data(), int32_t(row.values.size()), row.low, row.limit),
                  row.within)
            << "low " << row.low << ", limit " << row.limit;
}
