/*
 * Tests that TimeSpan containment is half-open for spans given in either order, how widening and
 * overlap combine spans, and that LocalTimeStamp captures plausible clock fields and zeroes them.
 */
#include "foundation/TimeSpan.h"
#include "foundation/LocalTimeStamp.h"

#include <gtest/gtest.h>

using namespace kit;

namespace
{

TimeSpan Span(int64_t start, int64_t stop)
{
    return TimeSpan(TimeValue(start), TimeValue(stop));
}

} // namespace

TEST(TimeSpan, ContainsIsHalfOpenInBothDirections)
{
    // Whichever end is larger, the span holds 10 through 19: the lower end is included and the
    // upper end is not.
    for (const TimeSpan& span : {Span(10, 20), Span(20, 10)})
    {
        EXPECT_TRUE(span.Contains(TimeValue(10)));
        EXPECT_TRUE(span.Contains(TimeValue(19)));
        EXPECT_FALSE(span.Contains(TimeValue(20)));
        EXPECT_FALSE(span.Contains(TimeValue(9)));
    }
    EXPECT_FALSE(Span(10, 10).Contains(TimeValue(10)));
}

TEST(TimeSpan, WidenAndOverlap)
{
    TimeSpan span = Span(10, 20);
    // Flag 1 gives the union, (5, 20); flag 0 leaves exactly (8, 12).
    span.Widen(Span(5, 15), 1);
    EXPECT_EQ(span, Span(5, 20));
    span.Widen(Span(8, 12), 0);
    EXPECT_EQ(span, Span(8, 12));

    struct Case
    {
        TimeSpan a, b, overlap;
    };
    // An overlap keeps the direction of its inputs, so two reversed spans give (20, 15). Spans
    // that only touch, and spans of opposite direction, give Span(0, 0) even where their ranges
    // meet. Every case is checked in both argument orders.
    const Case cases[] = {
        {Span(10, 20), Span(15, 30), Span(15, 20)}, {Span(20, 10), Span(30, 15), Span(20, 15)},
        {Span(10, 20), Span(20, 30), Span(0, 0)},   {Span(10, 20), Span(30, 15), Span(0, 0)},
        {Span(10, 20), Span(12, 14), Span(12, 14)}, {Span(20, 10), Span(5, 1), Span(0, 0)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a.Overlap(c.b), c.overlap);
        EXPECT_EQ(c.b.Overlap(c.a), c.overlap);
    }
    EXPECT_NE(Span(1, 2), Span(1, 3));
}

TEST(LocalTimeStamp, CaptureAndZero)
{
    LocalTimeStamp stamp;
    stamp.CaptureNow();
    // The captured values are unknown, so only their ranges are checked.
    EXPECT_GE(stamp.year, 2020);
    EXPECT_GE(stamp.month, 1);
    EXPECT_LE(stamp.month, 12);
    EXPECT_GE(stamp.day, 1);
    EXPECT_LE(stamp.day, 31);
    EXPECT_LE(stamp.hour, 23);
    EXPECT_LE(stamp.millisecond, 999);
    stamp.Zero();
    EXPECT_EQ(stamp.year, 0);
    EXPECT_EQ(stamp.month, 0);
    EXPECT_EQ(stamp.millisecond, 0);
}
