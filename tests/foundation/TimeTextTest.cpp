/*
 * Tests how TimeValue is written as text and read back under the time-code and frame-count
 * protocols, how ToText builds chosen parts, and the list of mode names. From the cases, styles 1
 * to 4 choose how many time-code fields to write, starting with hours. Style 5 adds * off a frame
 * boundary, and style 6 also adds the residual in hundredths of a frame. Expected ticks are built
 * from T, Frame30 and NtscFrame, and the parse tests feed written forms back to ParseText.
 */
#include "foundation/KitString.h"
#include "foundation/TimeValue.h"

#include "ProcessTimeFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kit;

using TimeTextTest = ProcessTimeFixture;

namespace
{

// One second is 30 frames of Frame30 ticks, as the cases below show by writing T as frame 30.
constexpr int64_t T = TimeValue::TicksPerSecond;
constexpr int64_t Frame30 = 1539538600;
constexpr int64_t NtscFrame = 1541078138;

// The ticks of r hundredths of a 30 fps frame, rounded up.
int64_t Hundredths(int64_t r)
{
    // For r = 50 this gives 769769300, exactly half a frame. For r = -70 the sum -107767701901 is
    // divided with truncation toward zero, giving -1077677019.
    return (r * Frame30 + 99) / 100;
}

// The 64-character buffer holds the longest text these cases write.
std::string Write(TimeValue time, int32_t style, TimeMode mode, int32_t protocol)
{
    char buffer[64];
    return time.WriteText(buffer, sizeof(buffer), style, mode, protocol);
}

} // namespace

TEST_F(TimeTextTest, WriteTimeCodes)
{
    struct Case
    {
        int64_t ticks;
        int32_t style;
        TimeMode mode;
        const char* text;
    };
    // Twelve and a half frames, which sits off a frame boundary with a residual of 50.
    const int64_t halfPastTwelve = 12 * Frame30 + Frame30 / 2;
    // Drop-frame mode puts ';' before the frames, and 1800 NTSC frames show as 00;02 because
    // drop-frame numbering skips frames 0 and 1 at the minute. Infinite times print dashes, and
    // minus infinity is prefixed "- ". Style 7, or a mode with no frames, writes nothing except a
    // '-' for a negative time.
    const Case cases[] = {
        {T, 1, TimeModeFrames30, "000"},
        {61 * T, 2, TimeModeFrames30, "000:01"},
        {61 * T, 3, TimeModeFrames30, "000:01:01"},
        {T, 4, TimeModeFrames30, "000:00:01:00"},
        {1800 * NtscFrame, 4, TimeModeNtscDrop, "000:01:00;02"},
        {-Frame30, 4, TimeModeFrames30, "-01:59:59:29"},
        {halfPastTwelve, 5, TimeModeFrames30, "000:00:00:12*"},
        {12 * Frame30, 5, TimeModeFrames30, "000:00:00:12"},
        {halfPastTwelve, 6, TimeModeFrames30, "000:00:00:12 (50)"},
        {TimeValue::InfiniteTicks, 5, TimeModeFrames30, "---:--:--:--"},
        {TimeValue::MinusInfiniteTicks, 5, TimeModeNtscDrop, "- ---:--:--;--"},
        {TimeValue::InfiniteTicks, 6, TimeModeNtscDrop, "---:--:--;-- (--)"},
        {TimeValue::MinusInfiniteTicks, 6, TimeModeFrames30, "- ---:--:--:-- (--)"},
        {T, 7, TimeModeFrames30, ""},
        {T, 4, TimeModeFrames30Drop, ""},
        {-T, 4, TimeModeFrames30Drop, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Write(TimeValue(c.ticks), c.style, c.mode, TimeProtocolTimeCode), c.text)
            << c.ticks << " style " << c.style;
}

TEST_F(TimeTextTest, WriteFrameCounts)
{
    struct Case
    {
        int64_t ticks;
        int32_t style;
        const char* text;
    };
    const int64_t halfPastTwelve = 12 * Frame30 + Frame30 / 2;
    // A frame count ignores the field choice of styles 1 to 4, and a negative count gets a space
    // after its minus. Styles 5 and 6 pad the infinite dashes with two spaces where the sign would
    // go.
    const Case cases[] = {
        {halfPastTwelve, 1, "12"},
        {halfPastTwelve, 4, "12"},
        {halfPastTwelve, 5, "12*"},
        {12 * Frame30, 5, "12"},
        {halfPastTwelve, 6, "12 (50)"},
        {-12 * Frame30, 4, "- 12"},
        {TimeValue::InfiniteTicks, 3, "---"},
        {TimeValue::MinusInfiniteTicks, 1, "---"},
        {TimeValue::InfiniteTicks, 5, "  ---"},
        {TimeValue::MinusInfiniteTicks, 5, "- ---"},
        {TimeValue::InfiniteTicks, 6, "  --- (--)"},
        {TimeValue::MinusInfiniteTicks, 6, "- --- (--)"},
        {T, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Write(TimeValue(c.ticks), c.style, TimeModeFrames30, TimeProtocolFrameCount),
                  c.text)
            << c.ticks << " style " << c.style;
    // The default selector follows the process-wide protocol.
    EXPECT_EQ(Write(TimeValue(T), 4, TimeModeCurrent, TimeProtocolDefault), "30");
    SetTimeTextProtocol(TimeProtocolTimeCode);
    EXPECT_EQ(Write(TimeValue(T), 4, TimeModeCurrent, TimeProtocolDefault), "000:00:01:00");
}

TEST_F(TimeTextTest, WriteStaysInsideTheGivenSize)
{
    // A long text, a negative frame count with a residual, and every shorter size.
    const TimeValue time(-(INT64_MAX / 2));
    const std::string full = Write(time, 6, TimeModeFrames1000, TimeProtocolFrameCount);
    ASSERT_EQ(full, "- 99849959774 (74)");
    for (uint16_t size = 0; size <= full.size() + 1; ++size)
    {
        char buffer[40];
        std::memset(buffer, '#', sizeof(buffer));
        time.WriteText(buffer, size, 6, TimeModeFrames1000, TimeProtocolFrameCount);
        // Every byte from size onward must still hold '#', so the write never goes past the given
        // size; size 0 writes nothing at all.
        for (size_t i = size; i < sizeof(buffer); ++i)
        {
            ASSERT_EQ(buffer[i], '#') << "size " << size;
        }
        if (size > 0)
        {
            // A short buffer receives the first size - 1 characters followed by a terminator.
            EXPECT_EQ(std::string(buffer), full.substr(0, size - 1));
        }
    }
    // A one-character buffer gets only the terminator, even when a sign is waiting to be written.
    char one[1] = {'#'};
    TimeValue(-T).WriteText(one, 1, 4, TimeModeFrames30, TimeProtocolTimeCode);
    EXPECT_EQ(one[0], '\0');
}

TEST_F(TimeTextTest, ParseTimeCodes)
{
    struct Case
    {
        const char* text;
        TimeMode mode;
        int64_t ticks;
    };
    // Fields fill from hours, so "1:30" is one hour thirty minutes, and " 2", with its leading
    // space, is two hours. A decimal or a bracketed residual adds part of a frame. Eighteen digits
    // are accepted while nineteen are refused below, and an hour count too large to hold gives
    // InfiniteTicks.
    const Case cases[] = {
        {"1:30", TimeModeFrames30, 3600 * T + 30 * 60 * T},
        {"000:00:01:02.5", TimeModeFrames30, T + 2 * Frame30 + Frame30 / 2},
        {"000:00:01:02.25", TimeModeFrames30, T + 2 * Frame30 + Frame30 / 4},
        {"000:00:01:02 (50)", TimeModeFrames30, T + 2 * Frame30 + Frame30 / 2},
        {"000:01:00;02", TimeModeNtscDrop, 1800 * NtscFrame},
        {" 2", TimeModeFrames30, 2 * 3600 * T},
        {"-01:59:59:29", TimeModeFrames30, -Frame30},
        {"000000000000000001", TimeModeFrames30, 3600 * T},
        {"99999999999:0", TimeModeFrames30, TimeValue::InfiniteTicks},
    };
    for (const Case& c : cases)
    {
        TimeValue time(5);
        EXPECT_TRUE(time.ParseText(c.text, c.mode, TimeProtocolTimeCode)) << c.text;
        EXPECT_EQ(time.Ticks(), c.ticks) << c.text;
    }
}

TEST_F(TimeTextTest, ParseRejectsAndLeavesTheTime)
{
    // Each refused text must leave the time at 5. A tab, a comma, trailing spaces, a lone sign or
    // colon, and stray characters are all refused.
    const char* rejected[] = {
        "",    "0000000000000000001", "00/01", "00:01+2", "1:2*", "12a", "-", ":", "\t1",
        "1,5", "000:00:01:02 (50)  "};
    for (const char* text : rejected)
    {
        TimeValue time(5);
        EXPECT_FALSE(time.ParseText(text, TimeModeFrames30, TimeProtocolTimeCode)) << text;
        EXPECT_EQ(time.Ticks(), 5) << text;
    }
    // Under the frame-count protocol, text that is not a number, a sign with a space, and nineteen
    // digits are all refused.
    const char* rejectedCounts[] = {"abc", "nan", "- 12", "-(x)", "(", "0000000000000000012"};
    for (const char* text : rejectedCounts)
    {
        TimeValue time(5);
        EXPECT_FALSE(time.ParseText(text, TimeModeFrames30, TimeProtocolFrameCount)) << text;
        EXPECT_EQ(time.Ticks(), 5) << text;
    }
    TimeValue time(5);
    EXPECT_FALSE(time.ParseText(nullptr, TimeModeFrames30, TimeProtocolTimeCode));
}

TEST_F(TimeTextTest, ParseFrameCounts)
{
    struct Case
    {
        const char* text;
        int64_t ticks;
    };
    // A residual alone is a part of frame 0. "-(30)" is 0.30 past frame -1, that is -0.70 frames,
    // which is Hundredths(-70). Exponents beyond the range saturate to the infinite values.
    const Case cases[] = {
        {"12", 12 * Frame30},
        {"12.5", 12 * Frame30 + Frame30 / 2},
        {"12 (25)", 12 * Frame30 + Frame30 / 4},
        {"12*", 12 * Frame30},
        {"(50)", Frame30 / 2},
        {"-(30)", Hundredths(-70)},
        {"-12", -12 * Frame30},
        // Negative decimals keep their fraction; a given residual counts from the frame before.
        {"-12.25", -12 * Frame30 + Hundredths(-25)},
        {"-12.5", -12 * Frame30 + Hundredths(-50)},
        {"-12 (30)", -12 * Frame30 + Hundredths(-70)},
        {"1e30", TimeValue::InfiniteTicks},
        {"-1e30", TimeValue::MinusInfiniteTicks},
    };
    for (const Case& c : cases)
    {
        TimeValue time(5);
        EXPECT_TRUE(time.ParseText(c.text, TimeModeFrames30, TimeProtocolFrameCount)) << c.text;
        EXPECT_EQ(time.Ticks(), c.ticks) << c.text;
    }
}

TEST_F(TimeTextTest, WrittenTextsParseBack)
{
    // Negative frame counts are written with a space after the sign, which no reader takes.
    const int64_t times[] = {0,
                             T,
                             12 * Frame30 + Frame30 / 2,
                             3723 * T + 7 * Frame30,
                             -Frame30,
                             -T - Frame30 / 2,
                             1799 * Frame30 + Frame30 / 4};
    for (const int64_t ticks : times)
    {
        const TimeValue time(ticks);
        for (int32_t protocol : {TimeProtocolTimeCode, TimeProtocolFrameCount})
        {
            if (ticks < 0 && protocol == TimeProtocolFrameCount)
                continue;
            TimeValue parsed;
            const std::string text = Write(time, 6, TimeModeFrames30, protocol);
            ASSERT_TRUE(parsed.ParseText(text.c_str(), TimeModeFrames30, protocol)) << text;
            // Each time lies on a whole, half or quarter frame, so the hundredths of style 6 carry
            // it exactly and the frame counts compare equal.
            EXPECT_EQ(parsed.FramesReal(TimeModeFrames30), time.FramesReal(TimeModeFrames30))
                << text;
        }
    }
}

TEST_F(TimeTextTest, ToTextBuildsTheChosenParts)
{
    struct Case
    {
        int64_t ticks;
        int32_t first, last;
        TimeMode mode;
        int32_t protocol;
        const char* text;
    };
    const int64_t code = 3723 * T + 4 * Frame30; // 1:02:03:04 at 30 fps
    const int64_t halfPastTwelve = 12 * Frame30 + Frame30 / 2;
    // From the cases, parts 0 to 3 are hours to frames, 4 is the star and 5 is the residual. A
    // last part below the first gives only the first part, as (3, 1) gives "04", yet (6, 0) gives
    // every part. A frame count ignores the part range and writes "-12" with no space. The
    // infinite value comes out as a large finite count with a star, and an unknown protocol gives
    // an empty text.
    const Case cases[] = {
        {code, 0, 3, TimeModeFrames30, TimeProtocolTimeCode, "001:02:03:04"},
        {code, 1, 3, TimeModeFrames30, TimeProtocolTimeCode, "02:03:04"},
        {code, 3, 3, TimeModeFrames30, TimeProtocolTimeCode, "04"},
        {code, 3, 1, TimeModeFrames30, TimeProtocolTimeCode, "04"},
        {halfPastTwelve, 0, 5, TimeModeFrames30, TimeProtocolTimeCode, "000:00:00:12* (50)"},
        {halfPastTwelve, 6, 0, TimeModeFrames30, TimeProtocolTimeCode, "000:00:00:12* (50)"},
        {halfPastTwelve, 5, 5, TimeModeFrames30, TimeProtocolTimeCode, "(50)"},
        {12 * Frame30, 3, 4, TimeModeFrames30, TimeProtocolTimeCode, "12"},
        {1800 * NtscFrame, 2, 3, TimeModeNtscDrop, TimeProtocolTimeCode, "00;02"},
        {-Frame30, 1, 3, TimeModeFrames30, TimeProtocolTimeCode, "-59:59:29"},
        {code, 0, 3, TimeModeFrames30Drop, TimeProtocolTimeCode, ""},
        {halfPastTwelve, 0, 0, TimeModeFrames30, TimeProtocolFrameCount, "12*"},
        {-12 * Frame30, 0, 0, TimeModeFrames30, TimeProtocolFrameCount, "-12"},
        {TimeValue::InfiniteTicks, 0, 0, TimeModeFrames30, TimeProtocolFrameCount, "5990997586*"},
        // Frame counts past 2^53 ticks, where a double misplaces the frame boundary.
        {48999605 * Frame30, 0, 0, TimeModeFrames30, TimeProtocolFrameCount, "48999605"},
        {54999955 * Frame30, 0, 0, TimeModeFrames30, TimeProtocolFrameCount, "54999955"},
        {54999955 * Frame30 + 1, 0, 0, TimeModeFrames30, TimeProtocolFrameCount, "54999955*"},
        {-48999605 * Frame30, 0, 0, TimeModeFrames30, TimeProtocolFrameCount, "-48999605"},
        {code, 0, 3, TimeModeFrames30, 7, ""},
    };
    for (const Case& c : cases)
    {
        // Starting from "old" shows that ToText replaces earlier contents, leaving the text empty
        // when nothing is written.
        KitString text("old");
        TimeValue(c.ticks).ToText(text, c.first, c.last, c.mode, c.protocol);
        EXPECT_STREQ(text, c.text) << c.ticks << " parts " << c.first << "-" << c.last;
    }
}

TEST_F(TimeTextTest, ModeNameLists)
{
    // The list holds the long names of the rows with nonzero list flags, in mode order and joined
    // by '~', so rows 0, 7 and 12 are left out.
    const char* listed = "120 fps~100 fps~60 fps~50 fps~48 fps~30 fps~NTSC Drop~NTSC Full~PAL~"
                         "24 fps~23.976 fps~Custom~96 fps~72 fps~59.94 fps";
    KitString list("old");
    TimeModeNameList(list, TimeProtocolTimeCode);
    EXPECT_STREQ(list, listed);
    TimeModeNameList(list, TimeProtocolFrameCount);
    EXPECT_STREQ(list, listed);
    // The default selector gives an empty list rather than following the process-wide protocol.
    TimeModeNameList(list, TimeProtocolDefault);
    EXPECT_STREQ(list, "");
}
