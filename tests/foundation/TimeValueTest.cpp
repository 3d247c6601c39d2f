/*
 * Checks TimeValue, a signed 64-bit tick count, against worked numbers. Conversions from seconds
 * and frame numbers round and saturate to Infinite or MinusInfinite, while the arithmetic
 * operators wrap around. The TimeCode tests compose hours, minutes, seconds, frames, field and
 * residual into ticks and split ticks back again, including NTSC drop-frame numbering. The last
 * test converts each frame number in a dense list and then a sparse list, splits the result,
 * composes it and splits it again. It uses the local helpers to predict the next time code and to
 * tell which modes have fields or exact frame lengths.
 */
#include "foundation/TimeValue.h"

#include "ProcessTimeFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kit;

using TimeValueTest = ProcessTimeFixture;
using TimeCodeTest = ProcessTimeFixture;

namespace
{

// Ticks in one second. 3600 * T is 166270168800000, the one-hour case below, and T / 30 is the
// 1539538600-tick frame used throughout.
constexpr int64_t T = TimeValue::TicksPerSecond;
// Ticks in one frame of TimeModeNtscDrop and TimeModeNtscFull; 30 of them make the
// 46232344140-tick NTSC second checked below.
constexpr int64_t NtscFrame = 1541078138;

} // namespace

TEST_F(TimeValueTest, SecondsConversionRoundsAndSaturates)
{
    EXPECT_EQ(TimeValue::FromSeconds(1.0).Ticks(), T);
    EXPECT_EQ(TimeValue::FromSeconds(-0.5).Ticks(), -T / 2);
    // A product 0.004 ticks below a whole count rounds up to it.
    EXPECT_EQ(TimeValue::FromSeconds((1.0 - 0.004) / static_cast<double>(T)).Ticks(), 1);
    EXPECT_EQ(TimeValue::FromSeconds(2.5).ToSeconds(), 2.5);

    EXPECT_EQ(TimeValue::FromSeconds(1e300), TimeValue::Infinite());
    EXPECT_EQ(TimeValue::FromSeconds(-1e300), TimeValue::MinusInfinite());
    // 200000000 s times T is about 9.24e18 ticks, just above INT64_MAX (about 9.22e18), so even
    // this finite value saturates.
    EXPECT_EQ(TimeValue::FromSeconds(200000000.0), TimeValue::Infinite());
    EXPECT_EQ(TimeValue::FromSeconds(1.0 / 0.0), TimeValue::Infinite());
    EXPECT_EQ(TimeValue::FromFrameNumberReal(1e30, TimeModeFrames30), TimeValue::Infinite());
    EXPECT_EQ(TimeValue::FromFrameNumberReal(-1e30, TimeModeFrames30), TimeValue::MinusInfinite());
    // 2.5 frames of 1539538600 ticks give exactly 3848846500.
    EXPECT_EQ(TimeValue::FromFrameNumberReal(2.5, TimeModeFrames30).Ticks(), 3848846500);
}

TEST_F(TimeValueTest, FrameConversions)
{
    EXPECT_EQ(TimeValue::FromFrameNumber(30, TimeModeFrames30).Ticks(), T);
    // With no mode argument the result matches TimeModeFrames30 under this fixture.
    EXPECT_EQ(TimeValue::FromFrameNumber(30).Ticks(), T);
    EXPECT_EQ(TimeValue::FromFrameNumber(96, TimeModeFrames96).Ticks(), T);
    // TimeModeFrames30Drop is not converted: frame 5 yields the zero TimeValue.
    EXPECT_EQ(TimeValue::FromFrameNumber(5, TimeModeFrames30Drop), TimeValue());

    const TimeValue time(T + 769769300); // a second and half a frame at 30 fps
    EXPECT_EQ(time.WholeFrames(TimeModeFrames30), 30);
    EXPECT_EQ(time.FramesReal(TimeModeFrames30), 30.5);
    // Fields count two per frame, so 30.5 frames are 61 whole fields.
    EXPECT_EQ(time.WholeFields(TimeModeFrames30), 61);
    // The drop variant and the out-of-range value 40 give 0 instead of a count.
    EXPECT_EQ(time.WholeFrames(TimeModeFrames30Drop), 0);
    EXPECT_EQ(time.WholeFields(static_cast<TimeMode>(40)), 0);
    // Whole counts truncate toward zero: 30 frames and one tick below zero give -30, not -31, and
    // -3 s plus one tick gives -2 s.
    EXPECT_EQ(TimeValue(-T - 1).WholeFrames(TimeModeFrames30), -30);
    EXPECT_EQ(TimeValue(7 * 3600 * T + 59 * 60 * T).WholeHours(), 7);
    // Minutes are not reduced modulo the hour: 7 * 60 + 59 = 479.
    EXPECT_EQ(TimeValue(7 * 3600 * T + 59 * 60 * T).WholeMinutes(), 479);
    EXPECT_EQ(TimeValue(-3 * T + 1).WholeSeconds(), -2);
}

TEST_F(TimeValueTest, FrameCountsBeyondSixtyFourBitsSaturate)
{
    // Mode 0 is not exercised, and the drop variant is skipped because it never converts.
    for (int32_t mode = 1; mode < TimeModeCount; ++mode)
    {
        if (mode == TimeModeFrames30Drop)
            continue;
        SCOPED_TRACE(mode);
        const TimeMode m = static_cast<TimeMode>(mode);
        EXPECT_EQ(TimeValue::FromFrameNumber(INT64_MAX, m), TimeValue::Infinite());
        EXPECT_EQ(TimeValue::FromFrameNumber(INT64_MIN, m), TimeValue::MinusInfinite());
        // INT32_MAX hours overflow 64 bits in every tested mode, so the time code saturates too.
        EXPECT_EQ(TimeValue::FromTimeCode(INT32_MAX, 59, 59, 0, 0, m), TimeValue::Infinite());
        EXPECT_EQ(TimeValue::FromTimeCode(INT32_MIN, 0, 0, 0, 0, m), TimeValue::MinusInfinite());
    }
}

TEST_F(TimeValueTest, SnapToFrame)
{
    // The 30 fps frame length in ticks; the expected values assume snapping to it.
    const int64_t frame = 1539538600;
    struct Case
    {
        int64_t ticks;
        bool nearest;
        int64_t expected;
    };
    // Without nearest the snap truncates toward zero, so -10 goes to 0. With nearest, a remainder
    // of half a frame or more rounds up, and one tick less rounds down. Infinite snaps down to the
    // last whole frame below it.
    const Case cases[] = {
        {3 * frame + 10, false, 3 * frame},
        {3 * frame + frame - 1, false, 3 * frame},
        {3 * frame + 10, true, 3 * frame},
        {3 * frame + frame / 2, true, 4 * frame},
        {3 * frame + frame / 2 - 1, true, 3 * frame},
        {-10, false, 0},
        {TimeValue::InfiniteTicks, false,
         TimeValue::InfiniteTicks - TimeValue::InfiniteTicks % frame},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeValue(c.ticks).SnapToFrame(c.nearest).Ticks(), c.expected) << c.ticks;
}

TEST_F(TimeValueTest, ArithmeticWrapsAroundInSixtyFourBits)
{
    // Infinite() holds INT64_MAX, which is why adding one wraps to INT64_MIN.
    const TimeValue max = TimeValue::Infinite();
    const TimeValue min(INT64_MIN);
    EXPECT_EQ((TimeValue(5) + TimeValue(-7)).Ticks(), -2);
    EXPECT_EQ((TimeValue(5) - TimeValue(7)).Ticks(), -2);
    EXPECT_EQ((TimeValue(-5) * 3).Ticks(), -15);
    EXPECT_EQ((TimeValue(-5) * TimeValue(4)).Ticks(), -20);
    EXPECT_EQ((TimeValue(-17) / TimeValue(5)).Ticks(), -3);
    EXPECT_EQ((max + TimeValue(1)), min);
    EXPECT_EQ((min - TimeValue(1)), max);
    // Products keep the low 64 bits: (2^63 - 1) * 2 wraps to -2, and (2^63 - 1)^2 leaves 1.
    EXPECT_EQ((max * 2).Ticks(), -2);
    EXPECT_EQ((max * max).Ticks(), 1);
    // Dividing INT64_MIN by -1 gives INT64_MIN back, and dividing by zero gives 0.
    EXPECT_EQ((min / TimeValue(-1)), min);
    EXPECT_EQ((TimeValue(9) / TimeValue(0)).Ticks(), 0);
    // Unlike plain negation, the absolute value of INT64_MIN saturates to INT64_MAX.
    EXPECT_EQ(SaturatingAbs64(INT64_MIN), INT64_MAX);
    EXPECT_EQ(SaturatingAbs64(-4), 4);
    EXPECT_LT(TimeValue::MinusInfinite(), TimeValue(0));
}

TEST_F(TimeCodeTest, WorkedValues)
{
    struct Case
    {
        TimeMode mode;
        int32_t hours, minutes, seconds;
        int64_t frames;
        int32_t field;
        int64_t ticks;
    };
    // Drop-frame skips frames 0 and 1 of every minute not divisible by ten. Ten minutes therefore
    // hold 18000 - 9 * 2 = 17982 frames and an hour 6 * 17982 = 107892, which times NtscFrame is
    // 166270002465096. Frames96 and Frames72 truncate the frame length (T / 96 ends in .5, T / 72
    // in .67) and add 48 ticks per second back. Frames24 and Frames120 have no fields, so field 1
    // adds nothing, and 25 frames at 24 fps simply run into the next second.
    const Case cases[] = {
        {TimeModeFrames30, 1, 0, 0, 0, 0, 166270168800000},
        {TimeModeFrames30, 0, 0, 0, 30, 0, T},
        {TimeModeFrames30, 0, 0, 0, 1, 1, 1539538600LL + 769769300},
        {TimeModeNtscDrop, 0, 1, 0, 2, 0, 1800 * NtscFrame},
        {TimeModeNtscDrop, 0, 10, 0, 0, 0, 17982 * NtscFrame},
        {TimeModeNtscDrop, 0, 1, 0, 0, 0, 1800 * NtscFrame}, // dropped frame: the next one
        {TimeModeNtscDrop, 1, 0, 0, 0, 0, 166270002465096},
        {TimeModeFrames96, 0, 0, 0, 96, 0, 96 * 481105812LL + 48},
        {TimeModeFrames72, 0, 0, 0, 72, 0, 72 * 641474416LL + 48},
        {TimeModeNtscFull, 0, 0, 1, 0, 0, 46232344140},
        {TimeModeFrames5994, 0, 0, 0, 1, 1, 770539069 + 385269534},
        {TimeModeFilmFull, 0, 0, 0, 4, 1, 4 * 1926347673LL + 963173836 + 1},
        {TimeModePal, 0, 0, 2, 1, 0, 2 * T + 1847446320},
        {TimeModeFrames24, 0, 0, 0, 25, 1, 25 * 1924423250LL},
        {TimeModeFrames120, 0, 1, 0, 3, 1, 60 * T + 3 * 384884650LL},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TimeValue::FromTimeCode(c.hours, c.minutes, c.seconds, c.frames, c.field, c.mode)
                      .Ticks(),
                  c.ticks)
            << c.mode << " " << c.minutes << " " << c.frames;
    }
}

TEST_F(TimeCodeTest, SplitWorkedValues)
{
    TimeCode code;
    // Both the raw tick count and the frame-number conversion of frame 1800 split to 0:01:00:02,
    // the first frame after the skip.
    ASSERT_TRUE(TimeValue(1800 * NtscFrame).ToTimeCode(code, TimeModeNtscDrop));
    EXPECT_EQ(code, (TimeCode{0, 1, 0, 2, 0, 0}));
    ASSERT_TRUE(
        TimeValue::FromFrameNumber(1800, TimeModeNtscDrop).ToTimeCode(code, TimeModeNtscDrop));
    EXPECT_EQ(code, (TimeCode{0, 1, 0, 2, 0, 0}));

    // A negative time borrows from the hours: one frame before zero is -1:59:59:29, with every
    // other part non-negative.
    ASSERT_TRUE(TimeValue(-1539538600).ToTimeCode(code, TimeModeFrames30));
    EXPECT_EQ(code, (TimeCode{-1, 59, 59, 29, 0, 0}));

    // The residual is in hundredths of a frame: half a frame past frame 12 is field 1 with
    // residual 50, and a quarter frame gives 25.
    ASSERT_TRUE(TimeValue(12 * 1539538600LL + 769769300).ToTimeCode(code, TimeModeFrames30));
    EXPECT_EQ(code, (TimeCode{0, 0, 0, 12, 1, 50}));
    EXPECT_EQ(TimeValue(12 * 1539538600LL + 384884650).FrameResidual(TimeModeFrames30), 25);

    // Mode 17's frame is one tick longer than its two fields: the last tick stays in field 1.
    ASSERT_TRUE(TimeValue(770539068).ToTimeCode(code, TimeModeFrames5994));
    EXPECT_EQ(code.frames, 0);
    EXPECT_EQ(code.field, 1);

    // On failure ToTimeCode resets the whole code to its default, as the prefilled values show.
    code = TimeCode{1, 2, 3, 4, 1, 5};
    EXPECT_FALSE(TimeValue(T).ToTimeCode(code, TimeModeFrames30Drop));
    EXPECT_EQ(code, TimeCode());
    code = TimeCode{1, 2, 3, 4, 1, 5};
    EXPECT_FALSE(TimeValue(T).ToTimeCode(code, static_cast<TimeMode>(18)));
    EXPECT_EQ(code, TimeCode());

    // ComposeTimeCode rejects the drop variant and out-of-range modes and leaves the stored ticks
    // untouched.
    TimeValue kept(77);
    EXPECT_FALSE(kept.ComposeTimeCode(1, 0, 0, 0, 0, TimeModeFrames30Drop));
    EXPECT_FALSE(kept.ComposeTimeCode(1, 0, 0, 0, 0, static_cast<TimeMode>(-2)));
    EXPECT_EQ(kept.Ticks(), 77);
}

TEST_F(TimeCodeTest, ResidualAddsHundredthsOfAFrameRoundedUp)
{
    // 50 hundredths at 30 fps add half a frame, 769769300 ticks.
    EXPECT_EQ(TimeValue::FromTimeCodeWithResidual(0, 0, 1, 2, 0, 50, TimeModeFrames30).Ticks(),
              T + 2 * 1539538600LL + 769769300);
    // 1/100 of an NTSC frame is 15410781.38 ticks: rounded up.
    EXPECT_EQ(TimeValue::FromTimeCodeWithResidual(0, 0, 0, 0, 0, 1, TimeModeNtscFull).Ticks(),
              15410782);
    // A zero residual adds nothing.
    EXPECT_EQ(TimeValue::FromTimeCodeWithResidual(0, 0, 0, 3, 0, 0, TimeModeFrames24).Ticks(),
              3 * 1924423250LL);
}

namespace
{

// Frames counted per second of time code in each mode. Frames5994 counts 60, Custom counts 25 to
// match the rate the round-trip test sets, and the default of 30 covers Frames30 and both NTSC
// modes, among others.
int32_t FramesPerSecond(TimeMode mode)
{
    switch (mode)
    {
    case TimeModeFrames120:
        return 120;
    case TimeModeFrames100:
        return 100;
    case TimeModeFrames60:
    case TimeModeFrames5994:
        return 60;
    case TimeModeFrames50:
        return 50;
    case TimeModeFrames48:
        return 48;
    case TimeModeFrames1000:
        return 1000;
    case TimeModeFrames96:
        return 96;
    case TimeModeFrames72:
        return 72;
    case TimeModePal:
    case TimeModeCustom:
        return 25;
    case TimeModeFrames24:
    case TimeModeFilmFull:
        return 24;
    default:
        return 30;
    }
}

// The time code of the frame after the given one, with the frames that drop-frame skips.
TimeCode NextFrame(TimeCode code, TimeMode mode)
{
    code.residual = 0;
    // Carries frames into seconds, seconds into minutes and minutes into hours; the hours are not
    // wrapped.
    if (++code.frames == FramesPerSecond(mode))
    {
        code.frames = 0;
        if (++code.seconds == 60)
        {
            code.seconds = 0;
            if (++code.minutes == 60)
            {
                code.minutes = 0;
                ++code.hours;
            }
        }
    }
    // Drop-frame numbering jumps from the end of such a minute straight to frame 2.
    if (mode == TimeModeNtscDrop && code.seconds == 0 && code.minutes % 10 != 0 && code.frames < 2)
        code.frames = 2;
    return code;
}

// Modes in which field 1 starts half a frame in, so composing field 1 must split back to the same
// frame with field 1.
bool HasFields(TimeMode mode)
{
    return mode == TimeModeFrames30 || mode == TimeModeNtscDrop || mode == TimeModeNtscFull ||
           mode == TimeModePal || mode == TimeModeFilmFull || mode == TimeModeFrames5994;
}

// Modes whose frame length is a whole number of ticks compose frames without correction.
bool HasExactFrames(TimeMode mode)
{
    return mode <= TimeModeFrames30 || mode == TimeModePal || mode == TimeModeFrames24 ||
           mode == TimeModeFrames1000 || mode == TimeModeCustom;
}

// Composes the code without its residual.
TimeValue Compose(const TimeCode& code, TimeMode mode)
{
    return TimeValue::FromTimeCode(code.hours, code.minutes, code.seconds, code.frames, code.field,
                                   mode);
}

} // namespace

TEST_F(TimeCodeTest, ComposeSplitComposeRoundTripInEveryMode)
{
    // Custom mode is given 25 fps, the rate FramesPerSecond assumes for it.
    SetProcessTimeMode(TimeModeCustom, 25.0);
    std::vector<int64_t> frames;
    for (int64_t n = -4000; n <= 120000; ++n) // beyond an hour at 30 fps, both signs
        frames.push_back(n);
    // Past the dense range, steps of a factor of 1.37 reach toward 1e9 frames in both signs
    // without testing every value.
    for (double n = 120001; n < 1e9; n *= 1.37)
    {
        frames.push_back(static_cast<int64_t>(n));
        frames.push_back(-static_cast<int64_t>(n));
    }

    for (int32_t m = 1; m < TimeModeCount; ++m)
    {
        const TimeMode mode = static_cast<TimeMode>(m);
        if (mode == TimeModeFrames30Drop)
            continue;
        SCOPED_TRACE(m);
        TimeCode previous;
        bool havePrevious = false;
        int failures = 0;
        for (const int64_t n : frames)
        {
            const TimeValue time = TimeValue::FromFrameNumber(n, mode);
            TimeCode code;
            ASSERT_TRUE(time.ToTimeCode(code, mode));
            const TimeValue composed = Compose(code, mode);
            TimeCode again;
            composed.ToTimeCode(again, mode);
            // Only the residual may differ after the second split, so it is copied before
            // comparing, and composing the second split must give the same ticks.
            TimeCode expected = code;
            expected.residual = again.residual;
            bool ok = again == expected && Compose(again, mode) == composed;
            // The corrections of the truncated frame lengths round toward zero, so a negative
            // frame of those modes starts in the last field of the frame before.
            const bool onFrameStart = HasExactFrames(mode) || n >= 0;
            if (onFrameStart)
                ok = ok && again.field == 0;
            // Only exact-frame modes must return to the very tick of the frame-number conversion
            // and leave no residual.
            if (HasExactFrames(mode))
                ok = ok && composed == time && code.residual == 0;
            // Consecutive dense frame numbers must give consecutive time codes, drop-frame skips
            // included. Sparse samples are not consecutive, so havePrevious is cleared for them.
            if (havePrevious && onFrameStart && n <= 120000)
                ok = ok && (TimeCode{code.hours, code.minutes, code.seconds, code.frames, 0, 0} ==
                            NextFrame(previous, mode));
            if (HasFields(mode))
            {
                TimeCode second = code;
                second.field = 1;
                TimeCode split;
                Compose(second, mode).ToTimeCode(split, mode);
                ok = ok && split.field == 1 && split.frames == code.frames &&
                     split.seconds == code.seconds && split.minutes == code.minutes &&
                     split.hours == code.hours;
            }
            // At most five failures are printed per mode; the first one already fails the test.
            if (!ok && ++failures <= 5)
                ADD_FAILURE() << "frame " << n << ": " << code.hours << ":" << code.minutes << ":"
                              << code.seconds << ":" << code.frames << " field " << code.field;
            previous = code;
            havePrevious = n <= 120000;
        }
    }
}
