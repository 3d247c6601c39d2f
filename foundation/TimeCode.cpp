/*
 * Converts between tick counts and hours, minutes, seconds, frames and fields for a set of frame
 * modes. Each Compose function builds the total in 128-bit arithmetic and clamps it to plus or
 * minus MaxTicks. Each Split function peels units off a tick count from largest to smallest
 * through Split, SplitHours and SplitFrameAndField, fills the TimeCode and returns the ticks left
 * below the last unit. Drop-frame splitting has its own path, which adds back the frames skipped
 * at the start of each dropped minute before dividing.
 */
#include "foundation/TimeCode.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kit
{

namespace
{

// Time codes of huge frame counts overflow 64 bits before they are saturated.
using Wide = __int128;

constexpr int64_t MaxTicks = std::numeric_limits<int64_t>::max();

constexpr int64_t Second = 46186158000;
// 30 Frame30, 25 FramePal or 24 Frame24 each make exactly one Second, so Split30, SplitPal and
// Split24 divide a second into whole frames with no remainder.
constexpr int64_t Minute = 60 * Second;
constexpr int64_t Hour = 3600 * Second;

// NTSC-based modes count 30 (or 60) truncated frame lengths to the time-code second.
constexpr int64_t NtscFrame = 1541078138;
constexpr int64_t NtscField = 770539069;
constexpr int64_t NtscSecond = 30 * NtscFrame;
constexpr int64_t NtscMinute = 60 * NtscSecond;
constexpr int64_t NtscHour = 3600 * NtscSecond;

constexpr int64_t FilmFrame = 1926347673;
constexpr int64_t FilmField = 963173836;
constexpr int64_t FilmSecond = 24 * FilmFrame;
constexpr int64_t FilmMinute = 60 * FilmSecond;
constexpr int64_t FilmHour = 3600 * FilmSecond;

constexpr int64_t Frame30 = 1539538600;
constexpr int64_t Field30 = 769769300;
constexpr int64_t FramePal = 1847446320;
constexpr int64_t FieldPal = 923723160;
constexpr int64_t Frame24 = 1924423250;
constexpr int64_t Frame5994 = 770539069;
constexpr int64_t Field5994 = 385269534;

// Drop-frame: ten minutes hold 17982 frames, a full minute 1800, a dropped minute 1798.
constexpr int64_t DropFieldsPerTenMinutes = 35964;
constexpr int64_t DropTenMinutes = 17982 * NtscFrame;
constexpr int64_t DropHour = 6 * DropTenMinutes;
constexpr int64_t DropFullMinute = 1800 * NtscFrame;
constexpr int64_t DropMinute = 1798 * NtscFrame;
constexpr int64_t DroppedFrames = 2 * NtscFrame;

static_assert(NtscMinute == 2773940648400 && NtscHour == 166436438904000);
static_assert(FilmSecond == 46232344152 && FilmHour == 166436438947200);
static_assert(DropTenMinutes == 27711667077516 && DropHour == 166270002465096);

int64_t Saturate(Wide ticks)
{
    // The negative bound is -MaxTicks, not the lowest int64_t, so the clamp is symmetric: a result
    // of -2^70 ticks becomes -MaxTicks.
    if (ticks >= MaxTicks)
        return MaxTicks;
    if (ticks <= -MaxTicks)
        return -MaxTicks;
    return static_cast<int64_t>(ticks);
}

Wide WholeSeconds(int32_t hours, int32_t minutes, int32_t seconds)
{
    return (Wide(hours) * 60 + minutes) * 60 + seconds;
}

struct SplitUnits
{
    int64_t hour;
    int64_t minute;
    int64_t second;
    int64_t frame;
    int64_t field; // 0 for modes without fields
};

int32_t ResidualOf(int64_t rest, int64_t frameLength, int32_t field)
{
    const int64_t hundredths = rest * 100 / frameLength;
    // Gives hundredths of a frame: for Split30, field 1 with 10 ticks left gives 0 + 50 = 50, and
    // the modulo keeps the result below 100.
    return static_cast<int32_t>((hundredths + (field == 1 ? 50 : 0)) % 100);
}

// Splits the hours off with floor division, so the rest is never negative.
int64_t SplitHours(int64_t ticks, int64_t hour, TimeCode& code)
{
    int64_t hours = ticks / hour;
    int64_t rest = ticks % hour;
    if (rest < 0)
    {
        rest += hour;
        // With Hour as the unit, -1 tick gives hours -1 and a rest of Hour - 1, instead of hours 0
        // and a rest of -1.
        --hours;
    }
    code.hours = static_cast<int32_t>(hours);
    return rest;
}

int64_t SplitFrameAndField(int64_t rest, int64_t frame, int64_t field, TimeCode& code)
{
    code.frames = static_cast<int32_t>(rest / frame);
    rest %= frame;
    code.field = 0;
    if (field != 0)
    {
        // A frame one tick longer than two fields leaves a last tick in the second field.
        code.field = static_cast<int32_t>(std::min<int64_t>(rest / field, 1));
        rest -= code.field * field;
    }
    code.residual = ResidualOf(rest, frame, code.field);
    return rest;
}

int64_t Split(int64_t ticks, const SplitUnits& units, TimeCode& code)
{
    int64_t rest = SplitHours(ticks, units.hour, code);
    code.minutes = static_cast<int32_t>(rest / units.minute);
    rest %= units.minute;
    code.seconds = static_cast<int32_t>(rest / units.second);
    rest %= units.second;
    return SplitFrameAndField(rest, units.frame, units.field, code);
}

} // namespace

int64_t TimeCode::ComposeGeneric(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                                 int64_t ticksPerFrame, int64_t correctionNumerator,
                                 int64_t correctionDenominator)
{
    const Wide f = frames;
    // The correction adds frames x numerator / denominator ticks, truncated toward zero once over
    // the whole product.
    return Saturate(WholeSeconds(hours, minutes, seconds) * Second + f * ticksPerFrame +
                    f * correctionNumerator / correctionDenominator);
}

int64_t TimeCode::Compose30(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                            int32_t field)
{
    return Saturate(((WholeSeconds(hours, minutes, seconds) * 30 + frames) * 2 + field) * Field30);
}

int64_t TimeCode::ComposePal(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                             int32_t field)
{
    return Saturate(((WholeSeconds(hours, minutes, seconds) * 25 + frames) * 2 + field) * FieldPal);
}

int64_t TimeCode::Compose24(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames)
{
    return Saturate((WholeSeconds(hours, minutes, seconds) * 24 + frames) * Frame24);
}

int64_t TimeCode::ComposeNtscFull(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                                  int32_t field)
{
    const Wide f = frames;
    // Adds 6 ticks per 10 frames, rounded down: 10 frames add 6 and 9 frames add 5.
    return Saturate(((WholeSeconds(hours, minutes, seconds) * 30 + f) * 2 + field) * NtscField +
                    6 * f / 10);
}

int64_t TimeCode::Compose5994(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                              int32_t field)
{
    const Wide f = frames;
    return Saturate(WholeSeconds(hours, minutes, seconds) * NtscSecond +
                    Wide(field) * NtscField / 2 + (6 * f / 10) / 2 + f * NtscFrame / 2);
}

int64_t TimeCode::Compose23976(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                               int32_t field)
{
    const Wide f = frames;
    // Adds one tick per four frames, rounded down, on top of whole film frames.
    return Saturate((WholeSeconds(hours, minutes, seconds) * 24 + f) * FilmFrame +
                    Wide(field) * FilmField + f / 4);
}

int64_t TimeCode::ComposeNtscDrop(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                                  int32_t field)
{
    const int32_t tens = minutes / 10;
    const int32_t ones = minutes - 10 * tens;
    Wide framePart;
    if (ones == 0)
    {
        const Wide f = frames;
        // Minute 0 of each ten holds all 1800 frames, so second and frame simply count at 30 per
        // second.
        framePart = (Wide(seconds) * 30 + f) * NtscFrame + 6 * f / 10;
    }
    else
    {
        // Frames 0 and 1 of second 0 do not exist in this minute.
        const Wide f = seconds == 0 ? Wide(frames) - 2 : Wide(frames);
        const Wide inMinute =
            (seconds >= 1 ? Wide(seconds) * 30 - 2 : Wide(0)) + std::max(f, Wide(0));
        // Worked example: minute 1, second 0, frame 2 gives inMinute 0 and a frame part of 1800
        // frames. Minute 1, second 1, frame 0 gives inMinute 28, since second 0 of that minute
        // holds only frames 2 to 29.
        framePart = (1800 + Wide(ones - 1) * 1798 + inMinute) * NtscFrame + 6 * inMinute / 10;
    }
    // The field counts in fields of NtscField ticks, on top of whole ten-minute blocks of 35964
    // fields.
    return Saturate(((Wide(hours) * 6 + tens) * DropFieldsPerTenMinutes + field) * NtscField +
                    framePart);
}

int64_t TimeCode::SplitGeneric(int64_t ticks, int64_t ticksPerFrame, TimeCode& code)
{
    if (ticksPerFrame <= 0)
    {
        // A zero or negative frame length would be divided by; instead the code is reset and no
        // ticks are returned.
        code = TimeCode();
        return 0;
    }
    return Split(ticks, {Hour, Minute, Second, ticksPerFrame, 0}, code);
}

int64_t TimeCode::Split30(int64_t ticks, TimeCode& code)
{
    return Split(ticks, {Hour, Minute, Second, Frame30, Field30}, code);
}

int64_t TimeCode::SplitPal(int64_t ticks, TimeCode& code)
{
    return Split(ticks, {Hour, Minute, Second, FramePal, FieldPal}, code);
}

int64_t TimeCode::Split24(int64_t ticks, TimeCode& code)
{
    return Split(ticks, {Hour, Minute, Second, Frame24, 0}, code);
}

int64_t TimeCode::SplitNtscFull(int64_t ticks, TimeCode& code)
{
    return Split(ticks, {NtscHour, NtscMinute, NtscSecond, NtscFrame, NtscField}, code);
}

int64_t TimeCode::Split5994(int64_t ticks, TimeCode& code)
{
    // Frame5994 equals NtscField, so sixty such frames fill an NtscSecond. Field5994 is one tick
    // short of half of it, which the field clamp in SplitFrameAndField covers.
    return Split(ticks, {NtscHour, NtscMinute, NtscSecond, Frame5994, Field5994}, code);
}

int64_t TimeCode::Split23976(int64_t ticks, TimeCode& code)
{
    return Split(ticks, {FilmHour, FilmMinute, FilmSecond, FilmFrame, FilmField}, code);
}

int64_t TimeCode::SplitNtscDrop(int64_t ticks, TimeCode& code)
{
    int64_t rest = SplitHours(ticks, DropHour, code);
    const int64_t tens = rest / DropTenMinutes;
    rest -= tens * DropTenMinutes;
    // Two frames put back for every dropped minute passed.
    rest += (rest - DroppedFrames) / DropMinute * DroppedFrames;
    code.minutes = static_cast<int32_t>(10 * tens + rest / DropFullMinute);
    rest %= DropFullMinute;
    code.seconds = static_cast<int32_t>(rest / NtscSecond);
    rest %= NtscSecond;
    return SplitFrameAndField(rest, NtscFrame, NtscField, code);
}

} // namespace kit
