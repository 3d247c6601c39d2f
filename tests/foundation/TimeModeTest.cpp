/*
 * Tests the process-wide time mode table and the process's current mode, using ProcessTimeFixture.
 * The table tests compare rows 0 to 18 with expected rates, names, legacy codes, list flags and
 * frame lengths. The lookup tests map names, rates and legacy codes back to modes. The process
 * tests switch the current mode and watch how the custom row's rate and short name follow. Several
 * tests change the custom row or the current mode, and each test expects to start at 30 fps with
 * the custom row at 12.5.
 */
#include "foundation/TimeMode.h"
#include "foundation/TimeValue.h"

#include "ProcessTimeFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kit;

using TimeModeTableTest = ProcessTimeFixture;
using TimeModeLookupTest = ProcessTimeFixture;
using ProcessTimeModeTest = ProcessTimeFixture;

namespace
{

std::string Text(const char* text)
{
    return text != nullptr ? text : "(null)";
}

} // namespace

TEST_F(TimeModeTableTest, RowsHoldNamesRatesCodesAndFrameLengths)
{
    struct Row
    {
        int32_t mode;
        double rate;
        const char* shortName;
        const char* longName;
        int32_t legacyCode;
        int32_t listFlags;
        int64_t ticksPerFrame;
    };
    // Each frame length is 46186158000 ticks divided by the rate, truncated. 30 × 1539538600 and
    // 120 × 384884650 both give 46186158000; 96 fps gives 481105812.5, kept as 481105812; 29.97
    // gives about 1541078138.6, kept as 1541078138. Row 7 exists but is empty, row 12 has list
    // flags 0, and row 14 is the custom row at 12.5 with an empty short name.
    const Row rows[] = {
        {1, 120.0, "120", "120 fps", 8, 3, 384884650},
        {2, 100.0, "100", "100 fps", 7, 3, 461861580},
        {3, 60.0, "60", "60 fps", 6, 3, 769769300},
        {4, 50.0, "50", "50 fps", 5, 3, 923723160},
        {5, 48.0, "48", "48 fps", 0, 3, 962211625},
        {6, 30.0, "30", "30 fps", 3, 3, 1539538600},
        {7, 0.0, nullptr, nullptr, 0, 0, 0},
        {8, 29.97002997002997, "29.97 drop", "NTSC Drop", 4, 3, 1541078138},
        {9, 29.97002997002997, "29.97 full", "NTSC Full", 9, 3, 1541078138},
        {10, 25.0, "25", "PAL", 2, 3, 1847446320},
        {11, 24.0, "24", "24 fps", 1, 3, 1924423250},
        {12, 1000.0, "1000", "1000 fps", 11, 0, 46186158},
        {13, 23.976023976023978, "23.976", "23.976 fps", 0, 3, 1926347673},
        {14, 12.5, "", "Custom", 0, 3, 3694892640},
        {15, 96.0, "96", "96 fps", 0, 3, 481105812},
        {16, 72.0, "72", "72 fps", 0, 3, 641474416},
        {17, 59.94005994005994, "59.94", "59.94 fps", 0, 3, 770539069},
    };
    const TimeModeTable& table = TimeModeTable::Process();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        const TimeMode mode = static_cast<TimeMode>(row.mode);
        const TimeModeRecord* record = table.Row(mode);
        ASSERT_NE(record, nullptr);
        // A record's mode equals its index except for row 7, whose record carries 0 like row 0.
        EXPECT_EQ(record->mode, row.mode == 7 ? 0 : row.mode);
        EXPECT_EQ(record->listFlags, row.listFlags);
        EXPECT_EQ(TimeModeRecordRate(mode), row.rate);
        EXPECT_EQ(Text(TimeModeShortName(mode)), Text(row.shortName));
        EXPECT_EQ(Text(TimeModeLongName(mode)), Text(row.longName));
        EXPECT_EQ(TimeModeLegacyCode(mode), row.legacyCode);
        EXPECT_EQ(TicksPerFrame(mode), row.ticksPerFrame);
    }
    EXPECT_EQ(table.Row(0)->mode, 0);
    EXPECT_EQ(TimeModeShortName(TimeModeCurrent), nullptr);
    // Outside the table there is no row and no frame.
    EXPECT_EQ(table.Row(18), nullptr);
    EXPECT_EQ(table.Row(-1), nullptr);
    EXPECT_EQ(TicksPerFrame(static_cast<TimeMode>(18)), 0);
    EXPECT_EQ(TicksPerFrame(static_cast<TimeMode>(-3)), 0);
    EXPECT_EQ(TimeModeShortName(static_cast<TimeMode>(18)), nullptr);
}

TEST_F(TimeModeTableTest, RateFractions)
{
    struct Case
    {
        int32_t mode;
        uint32_t numerator;
        uint32_t denominator;
    };
    // Whole rates come back as n/1. Other rates come over 10^8, so 12.5 gives
    // 1250000000/100000000. 59.94 comes over 5×10^7, because 59.94005994 × 10^8 would not fit a
    // uint32_t numerator.
    const Case cases[] = {{8, 2997002997u, 100000000u},
                          {9, 2997002997u, 100000000u},
                          {13, 2397602397u, 100000000u},
                          {17, 2997002997u, 50000000u},
                          {6, 30, 1},
                          {12, 1000, 1},
                          {14, 1250000000u, 100000000u}};
    for (const Case& c : cases)
    {
        uint32_t numerator = 0;
        uint32_t denominator = 0;
        TimeModeTable::Process().Row(c.mode)->GetRateFraction(numerator, denominator);
        EXPECT_EQ(numerator, c.numerator) << c.mode;
        EXPECT_EQ(denominator, c.denominator) << c.mode;
    }
}

TEST_F(TimeModeLookupTest, FromName)
{
    struct Case
    {
        const char* text;
        TimeMode mode;
    };
    // Only an exact, case-sensitive match of a short or long name finds a row, so "pal" does not.
    // Any text that matches nothing gives TimeModeCustom, including "7", since row 7 has no names.
    const Case cases[] = {{"PAL", TimeModePal},
                          {"25", TimeModePal},
                          {"29.97 drop", TimeModeNtscDrop},
                          {"NTSC Drop", TimeModeNtscDrop},
                          {"NTSC Full", TimeModeNtscFull},
                          {"23.976", TimeModeFilmFull},
                          {"59.94 fps", TimeModeFrames5994},
                          {"120", TimeModeFrames120},
                          {"pal", TimeModeCustom},
                          {"", TimeModeCustom},
                          {"abc", TimeModeCustom},
                          {"7", TimeModeCustom}};
    for (const Case& c : cases)
        EXPECT_EQ(TimeModeFromName(c.text), c.mode) << c.text;
    // None of those texts was a usable custom rate.
    EXPECT_EQ(TimeModeRecordRate(TimeModeCustom), 12.5);
    EXPECT_STREQ(TimeModeShortName(TimeModeCustom), "");
}

TEST_F(TimeModeLookupTest, FromNameTakesUsableRateAsCustomRate)
{
    // "40" names no row but is a usable rate: 46186158000 / 40 = 1154653950 exactly. So the custom
    // row takes rate 40 and the short name "40".
    EXPECT_EQ(TimeModeFromName("40"), TimeModeCustom);
    EXPECT_EQ(TimeModeRecordRate(TimeModeCustom), 40.0);
    EXPECT_STREQ(TimeModeShortName(TimeModeCustom), "40");
    EXPECT_EQ(TicksPerFrame(TimeModeCustom), 1154653950);
    // The custom name now names the custom mode; an infinite rate is no rate.
    EXPECT_EQ(TimeModeFromName("40"), TimeModeCustom);
    EXPECT_EQ(TimeModeFromName("inf"), TimeModeCustom);
    EXPECT_EQ(TimeModeRecordRate(TimeModeCustom), 40.0);
}

TEST_F(TimeModeLookupTest, FromFrameRate)
{
    struct Case
    {
        double rate;
        double tolerance;
        TimeMode mode;
    };
    // Both NTSC rows share one rate, and the expected answer is the drop row. 12.5 with zero
    // tolerance finds the custom row through its current rate. A rate with no row within tolerance
    // gives TimeModeCurrent.
    const Case cases[] = {{29.97, 0.01, TimeModeNtscDrop},   {25.0, 0.0, TimeModePal},
                          {24.0, 0.0, TimeModeFrames24},     {23.976, 0.001, TimeModeFilmFull},
                          {59.94, 0.01, TimeModeFrames5994}, {12.5, 0.0, TimeModeCustom},
                          {120.0, 0.0, TimeModeFrames120},   {1000.0, 0.5, TimeModeFrames1000},
                          {1234.0, 0.5, TimeModeCurrent},    {29.5, 0.1, TimeModeCurrent}};
    for (const Case& c : cases)
        EXPECT_EQ(TimeModeFromFrameRate(c.rate, c.tolerance), c.mode) << c.rate;
}

TEST_F(TimeModeLookupTest, FromLegacyCode)
{
    // Codes with no row, such as 10 and -5, give 30 fps. Code 0 gives TimeModeCurrent even though
    // several rows carry legacy code 0.
    EXPECT_EQ(TimeModeFromLegacyCode(10), TimeModeFrames30);
    EXPECT_EQ(TimeModeFromLegacyCode(0), TimeModeCurrent);
    EXPECT_EQ(TimeModeFromLegacyCode(4), TimeModeNtscDrop);
    EXPECT_EQ(TimeModeFromLegacyCode(11), TimeModeFrames1000);
    EXPECT_EQ(TimeModeFromLegacyCode(-5), TimeModeFrames30);
}

TEST_F(ProcessTimeModeTest, StartsAtThirtyFrames)
{
    EXPECT_EQ(GetProcessTimeMode(), TimeModeFrames30);
    EXPECT_EQ(TimeModeFrameRate(TimeModeCurrent), 30.0);
    EXPECT_EQ(TicksPerFrame(TimeModeCurrent), 1539538600);
    EXPECT_FALSE(TimeModeIsDropFrame(TimeModeCurrent));
    EXPECT_EQ(GetTimeTextProtocol(), TimeProtocolFrameCount);

    // After the switch the current frame is the NTSC row's 1541078138 ticks, so frame 1 starts
    // there.
    EXPECT_TRUE(SetProcessTimeMode(TimeModeNtscDrop, 0.0));
    EXPECT_EQ(GetProcessTimeMode(), TimeModeNtscDrop);
    EXPECT_TRUE(TimeModeIsDropFrame(TimeModeCurrent));
    EXPECT_EQ(TimeValue::FromFrameNumber(1).Ticks(), 1541078138);
}

TEST_F(ProcessTimeModeTest, CustomRateIsTakenOnlyWhenUsableAndOnlyOnChange)
{
    // 12 fps is usable because 46186158000 / 12 = 3848846500 exactly, so the custom row takes 12
    // and the name "12".
    EXPECT_TRUE(SetProcessTimeMode(TimeModeCustom, 12.0));
    EXPECT_EQ(GetProcessTimeMode(), TimeModeCustom);
    EXPECT_EQ(TimeModeFrameRate(TimeModeCurrent), 12.0);
    EXPECT_STREQ(TimeModeShortName(TimeModeCustom), "12");
    // Already the current mode: the new rate is not looked at.
    SetProcessTimeMode(TimeModeCustom, 24.0);
    EXPECT_EQ(TimeModeRecordRate(TimeModeCustom), 12.0);
    // The by-number form repeats the custom mode and takes the rate.
    SetProcessTimeModeByNumber(TimeModeCustom, 24.0);
    EXPECT_EQ(TimeModeRecordRate(TimeModeCustom), 24.0);
    // Asking for TimeModeCurrent by number leaves the custom mode in place.
    SetProcessTimeModeByNumber(TimeModeCurrent, 0.0);
    EXPECT_EQ(GetProcessTimeMode(), TimeModeCustom);
}

TEST_F(ProcessTimeModeTest, FractionalFrameLengthKeepsCustomRate)
{
    // 7 fps would make a frame of about 6598022571.43 ticks. The mode still becomes Custom, but
    // the row keeps 12.5.
    SetProcessTimeMode(TimeModeCustom, 7.0);
    EXPECT_EQ(GetProcessTimeMode(), TimeModeCustom);
    EXPECT_EQ(TimeModeRecordRate(TimeModeCustom), 12.5);
    // 0.5 is refused even though it divides the tick count evenly.
    EXPECT_FALSE(IsUsableCustomRate(0.5));
    double rate = 7.0;
    // FindUsableCustomRate moves 7 to 8, whose frame is exactly 5773269750 ticks, and reports
    // success.
    EXPECT_TRUE(FindUsableCustomRate(rate));
    EXPECT_EQ(rate, 8.0);
}

TEST_F(ProcessTimeModeTest, CodesOutsideTheTableAreRefused)
{
    SetProcessTimeMode(TimeModePal, 0.0);
    // Both setters refuse every out-of-table code and leave PAL in place, whose frame is
    // 46186158000 / 25 = 1847446320 ticks.
    for (int32_t code : {18, 19, -1, 1000, INT32_MIN})
    {
        EXPECT_FALSE(SetProcessTimeMode(static_cast<TimeMode>(code), 0.0)) << code;
        EXPECT_FALSE(SetProcessTimeModeByNumber(static_cast<TimeMode>(code), 0.0)) << code;
        EXPECT_EQ(GetProcessTimeMode(), TimeModePal);
        EXPECT_EQ(TicksPerFrame(TimeModeCurrent), 1847446320);
    }
}

TEST_F(ProcessTimeModeTest, ModeWithoutFramesMakesFrameConversionsZero)
{
    // Choosing row 7 leaves the current mode reported as TimeModeCurrent with zero-length frames.
    // Every frame conversion then gives zero, snapping returns the time unchanged, and frame 5
    // maps to the default TimeValue.
    SetProcessTimeMode(TimeModeFrames30Drop, 0.0);
    EXPECT_EQ(GetProcessTimeMode(), TimeModeCurrent);
    EXPECT_EQ(TicksPerFrame(TimeModeCurrent), 0);
    EXPECT_EQ(TimeModeFrameRate(TimeModeCurrent), 0.0);
    const TimeValue time(123456789);
    EXPECT_EQ(time.WholeFrames(), 0);
    EXPECT_EQ(time.FramesReal(), 0.0);
    EXPECT_EQ(time.SnapToFrame(true), time);
    EXPECT_EQ(TimeValue::FromFrameNumber(5), TimeValue());
}

TEST_F(TimeModeTableTest, RebuildRestoresTheCustomRow)
{
    SetProcessTimeMode(TimeModeCustom, 40.0);
    ASSERT_STREQ(TimeModeShortName(TimeModeCustom), "40");
    // The rebuild puts the custom row back to 12.5 with an empty short name, but the process mode
    // stays Custom.
    InitTimeModeTableStatic();
    EXPECT_EQ(TimeModeRecordRate(TimeModeCustom), 12.5);
    EXPECT_STREQ(TimeModeShortName(TimeModeCustom), "");
    EXPECT_EQ(GetProcessTimeModeCopy(), TimeModeCustom);
    EXPECT_STREQ(TimeModeLongNameCopy(TimeModeCustom), "Custom");
}
