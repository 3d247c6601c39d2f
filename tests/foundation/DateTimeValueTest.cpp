/*
 * Tests a calendar date-and-time value that is read from and written as "dd/mm/yyyy hh:mm:ss.mmm"
 * text, built from fields through checked setters, or taken from the clock. Each parse or setter
 * either stores a whole valid value or reports failure. On failure FromText keeps the old value,
 * while the setters reset it to the default, invalid value.
 */
#include "foundation/DateTimeValue.h"

#include <gtest/gtest.h>

namespace kit
{
namespace
{

TEST(DateTimeValue, TextRoundTrip)
{
    DateTimeValue value;
    ASSERT_TRUE(value.FromText("31/12/2016 23:59:59.999"));
    EXPECT_EQ(value.Day(), 31);
    EXPECT_EQ(value.Month(), 12);
    EXPECT_EQ(value.Year(), 2016);
    EXPECT_EQ(value.Hour(), 23);
    EXPECT_EQ(value.Minute(), 59);
    EXPECT_EQ(value.Second(), 59);
    EXPECT_EQ(value.Millisecond(), 999);
    EXPECT_STREQ(value.ToText(), "31/12/2016 23:59:59.999");

    DateTimeValue padded;
    ASSERT_TRUE(padded.Set(1, 2, 3, 4, 5, 6, 7));
    // Every field is zero padded to its width, the year to four digits, so year 3 prints as 0003
    // and the text parses back to an equal value.
    EXPECT_STREQ(padded.ToText(), "01/02/0003 04:05:06.007");
    DateTimeValue back;
    ASSERT_TRUE(back.FromText(padded.ToText()));
    EXPECT_EQ(back, padded);

    // The default value is not valid and prints as empty text.
    EXPECT_STREQ(DateTimeValue().ToText(), "");
}

TEST(DateTimeValue, FromTextRefusesAndKeepsTheValue)
{
    // Each entry breaks one rule: a field just past its range, a negative field, missing
    // milliseconds, another layout, or no text at all.
    const char* refused[] = {
        "32/12/2016 00:00:00.000",
        "00/12/2016 00:00:00.000",
        "01/13/2016 00:00:00.000",
        "01/01/-016 00:00:00.000",
        "01/01/2016 24:00:00.000",
        "01/01/2016 00:60:00.000",
        "01/01/2016 00:00:60.000",
        "01/01/2016 -1:00:00.000",
        "01/01/2016 00:00:00",
        "2016-01-01 00:00:00.000",
        "",
    };
    DateTimeValue value;
    ASSERT_TRUE(value.FromText("31/12/2016 23:59:59.999"));
    const DateTimeValue before = value;
    for (const char* text : refused)
    {
        EXPECT_FALSE(value.FromText(text)) << text;
        EXPECT_EQ(value, before) << text;
    }
    EXPECT_FALSE(value.FromText(nullptr));
}

TEST(DateTimeValue, SettersGiveTheZeroValueWhenOutOfRange)
{
    DateTimeValue value;
    EXPECT_FALSE(value.IsValid());
    EXPECT_TRUE(value.SetDate(29, 2, 2020));
    EXPECT_TRUE(value.SetTime(12, 30, 15, 500));
    EXPECT_STREQ(value.ToText(), "29/02/2020 12:30:15.500");

    // 1000 milliseconds is one past the range, and the failed setter leaves the default value
    // rather than the earlier date.
    EXPECT_FALSE(value.SetTime(12, 30, 15, 1000));
    EXPECT_EQ(value, DateTimeValue());

    // A year beyond the 16-bit field is refused rather than wrapped into another year.
    EXPECT_TRUE(value.Set(1, 1, 32767, 0, 0, 0, 0));
    EXPECT_FALSE(value.SetDate(1, 1, 32768));
    EXPECT_EQ(value, DateTimeValue());
    // 65536 + 2000 is 67536, which kept in 16 bits would read as year 2000, so the setter has to
    // refuse it.
    EXPECT_FALSE(value.Set(1, 1, 65536 + 2000, 0, 0, 0, 0));
    EXPECT_FALSE(value.IsValid());
}

TEST(DateTimeValue, NowUtcIsValid)
{
    const DateTimeValue now = DateTimeValue::NowUtc();
    EXPECT_TRUE(now.IsValid());
    EXPECT_GE(now.Year(), 2024);
}

} // namespace
} // namespace kit
