#include "geomproc/ReducedOutline.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;

// Corners at the position of the one before and the tips of spikes go, also where dropping
// one makes another, and across the place where the outline closes; the corners left name the
// polygon's corners they were. A spike whose sides are one unit in the last place off one
// line is a spike within a slack of rounding, and a corner all the same without one.
TEST(ReducedOutline, DropsCornersThatBoundNoArea)
{
    const struct
    {
        const char* name;
        std::vector<Vec2d> points;
        std::vector<int32_t> kept;
        double slack = 0.0;
    } cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 3}},
        {"corner listed twice", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 3, 4}},
        {"first corner listed again last", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {0, 1, 2, 3}},
        {"spike out and back", {{0, 0}, {1, 0}, {3, 0.5}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 4, 5}},
        // Out to (1, 1.5) and back to (1, 0.5), on the side up from (1, 0).
        {"spike back part of the way",
         {{0, 0}, {1, 0}, {1, 1.5}, {1, 0.5}, {1, 1}, {0, 1}},
         {0, 1, 3, 4, 5}},
        // A spike with a branch: out to (2, 0), on to (2, 1) and back, back to (1, 0).
        {"spike with a branch",
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 0}, {1, 0}, {1, 1}, {0, 1}},
         {0, 1, 6, 7}},
        {"spike where the outline closes",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {0, 1}},
         {0, 1, 2, 3}},
        {"spike from the first corner",
         {{-1, -1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
         {1, 2, 3, 4}},
        {"all spikes", {{0, 0}, {1, 0}, {2, 0}, {1, 0}}, {}},
        {"a point listed three times", {{2, 3}, {2, 3}, {2, 3}}, {}},
        {"spike off a line by rounding",
         {{0, 0}, {1, 0}, {3, 0.5}, {1.0000000000000002, 0}, {1, 1}, {0, 1}},
         {0, 1, 2, 3, 4, 5}},
        {"spike off a line within the slack",
         {{0, 0}, {1, 0}, {3, 0.5}, {1.0000000000000002, 0}, {1, 1}, {0, 1}},
         {0, 1, 4, 5},
         1e-12},
    };
    for (const auto& test : cases)
    {
        ReducedOutline outline;
        ASSERT_TRUE(outline.Reduce(test.points, test.slack)) << test.name;
        std::vector<int32_t> kept;
        for (int32_t k = 0; k < outline.Count(); ++k)
        {
            kept.push_back(outline.CornerOf(k));
            EXPECT_EQ(outline.Points()[size_t(k)], test.points[size_t(kept.back())]) << test.name;
        }
        EXPECT_EQ(kept, test.kept) << test.name;
    }
}
