/*
 * Converts times held as signed 64-bit tick counts to and from seconds, frame counts, time codes
 * and text. Work that depends on the mode goes through ComposeInMode, SplitInMode and
 * TicksPerFrame; these resolve mode 0 to the process-wide mode and dispatch to the TimeCode
 * formulas. Protocol 2 is resolved to the process-wide text protocol. Conversions that can
 * overflow are widened to 128 bits or done in doubles and saturate at the infinite tick values,
 * while the arithmetic operators wrap instead. ParseText cleans and scans text back into ticks and
 * adds any hundredths-of-a-frame residual last.
 */
#include "foundation/TimeValue.h"

#include "foundation/KitString.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit
{

namespace
{

using Wide = __int128;

constexpr int64_t TicksPerMinute = 60 * TimeValue::TicksPerSecond;
constexpr int64_t TicksPerHour = 3600 * TimeValue::TicksPerSecond;

// Largest text a time-code parse accepts, and the room it is cleaned in.
constexpr size_t MaxParsedLength = 18;
// Room for the longest accepted text plus its terminator; the cleaned copy is zero-filled before
// use.
constexpr size_t ParseBufferSize = 25;

// Clamps any widened sum or product to the infinite tick values.
int64_t SaturateWide(Wide ticks)
{
    if (ticks >= TimeValue::InfiniteTicks)
        return TimeValue::InfiniteTicks;
    if (ticks <= TimeValue::MinusInfiniteTicks)
        return TimeValue::MinusInfiniteTicks;
    return static_cast<int64_t>(ticks);
}

// Truncates toward zero; values beyond 64 bits become the infinities, NaN becomes 0.
int64_t SaturateReal(double value)
{
    if (std::isnan(value))
        return 0;
    // 9223372036854775807.0 rounds to 2^63 as a double, so every value from there up clamps, and
    // the cast below only sees values that fit.
    if (value >= 9223372036854775807.0)
        return TimeValue::InfiniteTicks;
    if (value <= -9223372036854775807.0)
        return TimeValue::MinusInfiniteTicks;
    // Passed through SaturateWide so that in-range values at or beyond the infinite ticks also
    // clamp.
    return SaturateWide(static_cast<int64_t>(value));
}

TimeMode ResolveMode(TimeMode mode)
{
    return mode == TimeModeCurrent ? GetProcessTimeMode() : mode;
}

int32_t ResolveProtocol(int32_t protocol)
{
    return protocol == TimeProtocolDefault ? GetTimeTextProtocol() : protocol;
}

bool HasTimeCode(TimeMode mode)
{
    mode = ResolveMode(mode);
    // Only modes 1 to 17 other than 7 have time codes; a mode 0 that resolves to a row without a
    // mode fails too.
    return mode >= TimeModeFrames120 && mode < TimeModeCount && mode != TimeModeFrames30Drop;
}

bool ComposeInMode(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames, int32_t field,
                   TimeMode mode, int64_t& ticks)
{
    mode = ResolveMode(mode);
    // For a mode without frames the result is false and ticks is left untouched.
    switch (mode)
    {
    case TimeModeFrames120:
    case TimeModeFrames100:
    case TimeModeFrames60:
    case TimeModeFrames50:
    case TimeModeFrames48:
    case TimeModeFrames1000:
    case TimeModeCustom:
        ticks = TimeCode::ComposeGeneric(hours, minutes, seconds, frames, TicksPerFrame(mode));
        return true;
    // Example: 3 frames give 3 x 481105812 + trunc(3 x 1 / 2) = 1443317437 ticks, which is the
    // exact 1443317437.5 truncated.
    case TimeModeFrames96: // frames of 481105812.5 ticks
        ticks =
            TimeCode::ComposeGeneric(hours, minutes, seconds, frames, TicksPerFrame(mode), 1, 2);
        return true;
    // Example: 3 frames give 3 x 641474416 + trunc(6 / 3) = 1924423250 ticks, with no loss.
    case TimeModeFrames72: // frames of 641474416 2/3 ticks
        ticks =
            TimeCode::ComposeGeneric(hours, minutes, seconds, frames, TicksPerFrame(mode), 2, 3);
        return true;
    case TimeModeFrames30:
        ticks = TimeCode::Compose30(hours, minutes, seconds, frames, field);
        return true;
    case TimeModePal:
        ticks = TimeCode::ComposePal(hours, minutes, seconds, frames, field);
        return true;
    case TimeModeFrames24:
        ticks = TimeCode::Compose24(hours, minutes, seconds, frames);
        return true;
    case TimeModeNtscFull:
        ticks = TimeCode::ComposeNtscFull(hours, minutes, seconds, frames, field);
        return true;
    case TimeModeFrames5994:
        ticks = TimeCode::Compose5994(hours, minutes, seconds, frames, field);
        return true;
    case TimeModeFilmFull:
        ticks = TimeCode::Compose23976(hours, minutes, seconds, frames, field);
        return true;
    case TimeModeNtscDrop:
        ticks = TimeCode::ComposeNtscDrop(hours, minutes, seconds, frames, field);
        return true;
    default:
        return false;
    }
}

bool SplitInMode(int64_t ticks, TimeMode mode, TimeCode& code)
{
    mode = ResolveMode(mode);
    switch (mode)
    {
    case TimeModeFrames120:
    case TimeModeFrames100:
    case TimeModeFrames60:
    case TimeModeFrames50:
    case TimeModeFrames48:
    case TimeModeFrames1000:
    case TimeModeCustom:
    case TimeModeFrames96:
    case TimeModeFrames72:
        TimeCode::SplitGeneric(ticks, TicksPerFrame(mode), code);
        return true;
    case TimeModeFrames30:
        TimeCode::Split30(ticks, code);
        return true;
    case TimeModePal:
        TimeCode::SplitPal(ticks, code);
        return true;
    case TimeModeFrames24:
        TimeCode::Split24(ticks, code);
        return true;
    case TimeModeNtscFull:
        TimeCode::SplitNtscFull(ticks, code);
        return true;
    case TimeModeFrames5994:
        TimeCode::Split5994(ticks, code);
        return true;
    case TimeModeFilmFull:
        TimeCode::Split23976(ticks, code);
        return true;
    case TimeModeNtscDrop:
        TimeCode::SplitNtscDrop(ticks, code);
        return true;
    default:
        // A failed split still zeroes every field, so FrameResidual reads 0.
        code = TimeCode();
        return false;
    }
}

void WriteFrameCount(const TimeValue& time, char* buffer, uint16_t size, int32_t style,
                     TimeMode mode)
{
    const int64_t ticks = time.Ticks();
    const bool plusInfinite = ticks >= TimeValue::InfiniteTicks;
    const bool minusInfinite = ticks <= TimeValue::MinusInfiniteTicks;
    // Only styles 1 to 6 write anything; other styles leave the buffer as the caller set it.
    if (style < 1 || style > 6)
        return;
    // Infinite times show dashes; styles 5 and 6 add a sign slot, and style 6 adds a residual
    // placeholder.
    if (plusInfinite || minusInfinite)
    {
        const char* text = "---";
        if (style == 5)
            text = plusInfinite ? "  ---" : "- ---";
        else if (style == 6)
            text = plusInfinite ? "  --- (--)" : "- --- (--)";
        std::snprintf(buffer, size, "%s", text);
        return;
    }
    // Whole frames truncate toward zero, so a time 1.5 frames before zero prints as "- 1".
    const int64_t frames = time.WholeFrames(mode);
    const char* sign = ticks < 0 ? "- " : "";
    // SaturatingAbs64 keeps INT64_MIN frames from overflowing when negated.
    const int64_t shown = ticks < 0 ? SaturatingAbs64(frames) : frames;
    if (style <= 4)
        std::snprintf(buffer, size, "%s%" PRId64, sign, shown);
    else if (style == 5)
        std::snprintf(buffer, size, "%s%" PRId64 "%s", sign, shown,
                      time.FrameResidual(mode) != 0 ? "*" : "");
    else
        std::snprintf(buffer, size, "%s%" PRId64 " (%02d)", sign, shown, time.FrameResidual(mode));
}

void WriteTimeCode(const TimeValue& time, char* buffer, uint16_t size, int32_t style, TimeMode mode)
{
    const int64_t ticks = time.Ticks();
    TimeCode code;
    // In a mode without time code nothing is written here, leaving the empty text set by
    // WriteText.
    if (time.ToTimeCode(code, mode))
    {
        const bool plusInfinite = ticks >= TimeValue::InfiniteTicks;
        const bool minusInfinite = ticks <= TimeValue::MinusInfiniteTicks;
        // Drop-frame text separates the frames with ';'.
        const char separator = TimeModeIsDropFrame(mode) ? ';' : ':';
        switch (style)
        {
        case 1:
            std::snprintf(buffer, size, "%03d", code.hours);
            break;
        case 2:
            std::snprintf(buffer, size, "%03d:%02d", code.hours, code.minutes);
            break;
        case 3:
            std::snprintf(buffer, size, "%03d:%02d:%02d", code.hours, code.minutes, code.seconds);
            break;
        case 4:
        case 5:
            // Only style 5 of these two spells infinities with dashes; style 4 prints the split
            // fields of the infinite tick value.
            if (style == 5 && (plusInfinite || minusInfinite))
                std::snprintf(buffer, size, "%s---:--:--%c--", plusInfinite ? "" : "- ", separator);
            else
                std::snprintf(buffer, size, "%03d:%02d:%02d%c%02d%s", code.hours, code.minutes,
                              code.seconds, separator, code.frames,
                              style == 5 && code.residual != 0 ? "*" : "");
            break;
        case 6:
            if (plusInfinite || minusInfinite)
                std::snprintf(buffer, size, "%s---:--:--%c-- (--)", plusInfinite ? "" : "- ",
                              separator);
            else
                std::snprintf(buffer, size, "%03d:%02d:%02d%c%02d (%02d)", code.hours, code.minutes,
                              code.seconds, separator, code.frames, code.residual);
            break;
        default:
            break;
        }
    }
    // Every negative time gets '-' as its first character, whatever was there; when nothing was
    // written, the terminator is first moved to index 1 so the result is "-".
    if (ticks < 0 && size >= 2)
    {
        if (buffer[0] == '\0')
            buffer[1] = '\0';
        buffer[0] = '-';
    }
}

// Reads one "%d" as the C run-time does (white space, sign, digits), clamped to the range
// of a 32-bit count that can still be negated.
bool ScanInt(const char*& p, int32_t& value)
{
    // On failure p is not moved.
    const char* q = p;
    while (*q == ' ' || (*q >= '\t' && *q <= '\r'))
        ++q;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+')
        ++q;
    if (*q < '0' || *q > '9')
        return false;
    int64_t magnitude = 0;
    for (; *q >= '0' && *q <= '9'; ++q)
    {
        // Digits past the 32-bit range are consumed but no longer added, so the 64-bit magnitude
        // cannot overflow; "99999999999" ends as INT32_MAX.
        if (magnitude <= INT32_MAX)
            magnitude = magnitude * 10 + (*q - '0');
    }
    if (magnitude > INT32_MAX)
        magnitude = INT32_MAX;
    // Example: "  -12:" gives -12 and leaves p at ':'.
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    p = q;
    return true;
}

void SkipSpace(const char*& p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
}

// Reads "%d :%d :%d :%d :%d"; returns how many numbers it read.
int ScanTimeCode(const char* p, int32_t (&values)[5])
{
    int count = 0;
    // Example: "001:02 :03" reads 1, 2 and 3 and returns 3; a colon followed by no number ends the
    // scan with the numbers read so far.
    while (count < 5 && ScanInt(p, values[count]))
    {
        ++count;
        SkipSpace(p);
        if (*p != ':')
            break;
        ++p;
    }
    return count;
}

// Reads "(%d)".
bool ScanParenthesised(const char* p, int32_t& value)
{
    // No white space is allowed before '(', and the closing ')' is not checked.
    return *p == '(' && ScanInt(++p, value);
}

} // namespace

TimeValue TimeValue::FromSeconds(double seconds)
{
    const double ticks = seconds * static_cast<double>(TicksPerSecond);
    // Adds 0.005 of a tick away from zero before truncating, so 9.996 ticks become 10 but 9.99
    // stay 9.
    return TimeValue(SaturateReal(seconds >= 0.0 ? ticks + 0.005 : ticks - 0.005));
}

double TimeValue::ToSeconds() const
{
    return static_cast<double>(ticks_) / static_cast<double>(TicksPerSecond);
}

TimeValue TimeValue::FromFrameNumber(int64_t frame, TimeMode mode)
{
    // Goes through the mode's compose formula, so modes with a fractional frame length get their
    // correction ticks; FromFrameNumberReal multiplies by the truncated length instead.
    return FromTimeCode(0, 0, 0, frame, 0, mode);
}

TimeValue TimeValue::FromFrameNumberReal(double frames, TimeMode mode)
{
    return TimeValue(SaturateReal(static_cast<double>(TicksPerFrame(mode)) * frames));
}

int64_t TimeValue::WholeFrames(TimeMode mode) const
{
    const int64_t frameLength = TicksPerFrame(mode);
    // Truncates toward zero, and gives 0 for modes without frames instead of dividing by zero.
    return frameLength != 0 ? ticks_ / frameLength : 0;
}

double TimeValue::FramesReal(TimeMode mode) const
{
    const int64_t frameLength = TicksPerFrame(mode);
    return frameLength != 0 ? static_cast<double>(ticks_) / static_cast<double>(frameLength) : 0.0;
}

int64_t TimeValue::WholeFields(TimeMode mode) const
{
    // The field length is half the truncated frame length, itself truncated.
    const int64_t fieldLength = TicksPerFrame(mode) / 2;
    return fieldLength != 0 ? ticks_ / fieldLength : 0;
}

int64_t TicksToSeconds(int64_t ticks)
{
    // Integer division truncates toward zero, so -1 tick gives 0 seconds.
    return ticks / TimeValue::TicksPerSecond;
}

int64_t TicksToMinutes(int64_t ticks)
{
    return ticks / TicksPerMinute;
}

int64_t TicksToHours(int64_t ticks)
{
    return ticks / TicksPerHour;
}

int64_t TimeValue::WholeSeconds() const
{
    return TicksToSeconds(ticks_);
}

int64_t TimeValue::WholeMinutes() const
{
    return TicksToMinutes(ticks_);
}

int64_t TimeValue::WholeHours() const
{
    return TicksToHours(ticks_);
}

TimeValue TimeValue::SnapToFrame(bool nearest) const
{
    // Uses the process-wide mode.
    const int64_t frame = WholeFrames(TimeModeCurrent);
    TimeValue start = *this;
    // Composed on copies: if the current mode has no frames, ComposeTimeCode fails and both copies
    // keep this time, so it comes back unchanged.
    start.ComposeTimeCode(0, 0, 0, frame, 0, TimeModeCurrent);
    if (!nearest)
        return start;
    TimeValue next = *this;
    next.ComposeTimeCode(0, 0, 0, frame + 1, 0, TimeModeCurrent);
    // Distances are taken in 128 bits so times near the infinities cannot overflow; a tie goes to
    // the next frame.
    const Wide toStart = Wide(ticks_) - start.ticks_;
    const Wide toNext = Wide(next.ticks_) - ticks_;
    const Wide distanceToStart = toStart < 0 ? -toStart : toStart;
    const Wide distanceToNext = toNext < 0 ? -toNext : toNext;
    return distanceToStart < distanceToNext ? start : next;
}

bool TimeValue::ComposeTimeCode(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                                int32_t field, TimeMode mode)
{
    return ComposeInMode(hours, minutes, seconds, frames, field, mode, ticks_);
}

TimeValue TimeValue::FromTimeCode(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                                  int32_t field, TimeMode mode)
{
    TimeValue time;
    time.ComposeTimeCode(hours, minutes, seconds, frames, field, mode);
    return time;
}

TimeValue TimeValue::FromTimeCodeWithResidual(int32_t hours, int32_t minutes, int32_t seconds,
                                              int64_t frames, int32_t field, int32_t residual,
                                              TimeMode mode)
{
    const TimeValue time = FromTimeCode(hours, minutes, seconds, frames, field, mode);
    if (residual == 0)
        return time;
    // residual hundredths of a frame, rounded up to a whole tick
    const Wide residualFrames = FromTimeCode(0, 0, 0, residual, 0, mode).ticks_;
    return TimeValue(SaturateWide(Wide(time.ticks_) + (residualFrames + 99) / 100));
}

bool TimeValue::ToTimeCode(TimeCode& code, TimeMode mode) const
{
    return SplitInMode(ticks_, mode, code);
}

int32_t TimeValue::FrameResidual(TimeMode mode) const
{
    TimeCode code;
    // The split's success is ignored; a failed split leaves a residual of 0.
    ToTimeCode(code, mode);
    return code.residual;
}

char* TimeValue::WriteText(char* buffer, uint16_t size, int32_t style, TimeMode mode,
                           int32_t protocol) const
{
    if (buffer == nullptr || size == 0)
        return buffer;
    // Cleared first so that a style which writes nothing leaves a valid string.
    buffer[0] = '\0';
    if (ResolveProtocol(protocol) == TimeProtocolTimeCode)
        WriteTimeCode(*this, buffer, size, style, mode);
    else
        WriteFrameCount(*this, buffer, size, style, mode);
    return buffer;
}

void TimeValue::ToText(KitString& text, int32_t first, int32_t last, TimeMode mode,
                       int32_t protocol) const
{
    // Room for every part: a sign, a 19-digit count and the time-code fields.
    char buffer[64];
    size_t length = 0;
    buffer[0] = '\0';
    // snprintf may report more than it had room for, so length is clamped to the last byte;
    // truncated output stays terminated, and later appends write nothing.
    const auto append = [&](const char* format, auto... values)
    {
        const int written =
            std::snprintf(buffer + length, sizeof(buffer) - length, format, values...);
        if (written > 0)
            length = std::min(sizeof(buffer) - 1, length + static_cast<size_t>(written));
    };
    // A last part before the first shows only the first part.
    if (last < first)
        last = first;
    protocol = ResolveProtocol(protocol);
    if (protocol == TimeProtocolFrameCount)
    {
        // In whole numbers: past 2^53 ticks a double misplaces the frame boundaries.
        const int64_t frameLength = TicksPerFrame(mode);
        // Only the magnitude is written here; the sign is added at the end, and a time off a frame
        // boundary gets "*".
        append("%" PRId64, SaturatingAbs64(WholeFrames(mode)));
        if (frameLength != 0 && ticks_ % frameLength != 0)
            append("%s", "*");
    }
    else if (protocol == TimeProtocolTimeCode)
    {
        TimeCode code;
        if (ToTimeCode(code, mode))
        {
            // A first part above 5 selects all six parts, 0 to 5.
            if (first > 5)
            {
                first = 0;
                last = 5;
            }
            const char separator = TimeModeIsDropFrame(mode) ? ';' : ':';
            // Part 0 is hours, 1 minutes, 2 seconds, 3 frames, 4 a "*" for a nonzero residual and
            // 5 the residual in parentheses; the range is clipped to 0 to 5. Example: parts 1 to 3
            // give "02:03:04".
            for (int32_t part = std::max(first, 0); part <= std::min(last, 5); ++part)
            {
                // Separators go only between parts, so the first part written has none.
                const char* lead = length != 0 ? ":" : "";
                switch (part)
                {
                case 0:
                    append("%03d", code.hours);
                    break;
                case 1:
                    append("%s%02d", lead, code.minutes);
                    break;
                case 2:
                    append("%s%02d", lead, code.seconds);
                    break;
                case 3:
                    if (length != 0)
                        append("%c", separator);
                    append("%02d", code.frames);
                    break;
                case 4:
                    if (code.residual != 0)
                        append("%s", "*");
                    break;
                default:
                    append("%s(%02d)", length != 0 ? " " : "", code.residual);
                    break;
                }
            }
        }
    }
    // The sign is added only when something was written.
    if (length != 0 && ticks_ < 0)
        text = KitString("-") + buffer;
    else
        text = buffer;
}

bool TimeValue::ParseText(const char* text, TimeMode mode, int32_t protocol)
{
    mode = ResolveMode(mode);
    protocol = ResolveProtocol(protocol);
    if (text == nullptr)
        return false;
    const size_t length = std::strlen(text);
    // Texts longer than 18 characters are refused, which also keeps the cleaned copy and its
    // terminator inside the 25-byte buffer.
    if (length == 0 || length > MaxParsedLength)
        return false;

    if (protocol == TimeProtocolTimeCode)
    {
        char cleaned[ParseBufferSize] = {};
        bool decimalResidual = false;
        for (size_t i = 0; i < length; ++i)
        {
            const char c = text[i];
            // Digits, spaces, '-', colons and ')' pass unchanged; '(', ';' and '.' become colons;
            // any other character rejects the text.
            if (c == ' ' || c == ')' || c == '-' || c == ':' || (c >= '0' && c <= '9'))
                cleaned[i] = c;
            else if (c == '(' || c == ';')
                cleaned[i] = ':';
            else if (c == '.')
            {
                cleaned[i] = ':';
                decimalResidual = true;
            }
            else
                return false;
        }
        int32_t parts[5] = {};
        // Unread parts stay 0 and the first number is the hours, so "12" means 12 hours.
        if (ScanTimeCode(cleaned, parts) < 1)
            return false;
        // The fifth number is the residual in hundredths: "001:02:03:04(25)" gives 25, and a
        // one-digit residual after '.' is scaled, so "00:00:00:04.5" gives 50.
        int32_t residual = parts[4];
        if (decimalResidual && residual < 10)
            residual *= 10;
        // In a mode without time code the text is still accepted, but the value is not changed.
        if (HasTimeCode(mode))
            *this =
                FromTimeCodeWithResidual(parts[0], parts[1], parts[2], parts[3], 0, residual, mode);
        return true;
    }

    // Frame count: "%lf (%d)", or a bare "(%d)" residual.
    int64_t residual = 0;
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (end != text)
    {
        if (std::isnan(number))
            return false;
        // Whole frames go through the mode's formula and the fraction becomes hundredths rounded
        // half up: 12.25 gives 12 frames and residual 25, -12.25 gives -12 and -25. An infinite
        // number keeps residual 0.
        ComposeInMode(0, 0, 0, SaturateReal(number), 0, mode, ticks_);
        if (std::isfinite(number))
            residual = static_cast<int64_t>(std::floor((number - std::trunc(number)) * 100 + 0.5));
        const char* rest = end;
        SkipSpace(rest);
        int32_t given = 0;
        // A parenthesised residual replaces the one taken from the fraction.
        if (ScanParenthesised(rest, given))
        {
            // A written negative time shows its residual counted from the frame before it.
            residual = text[0] == '-' ? -int64_t(given) : given;
            // Example: "-12 (25)" gives -25, then -100 + 25 = -75, so the time is 12.75 frames
            // before zero.
            if (residual < 0)
                residual = -100 - residual;
        }
    }
    else
    {
        int32_t given = 0;
        if (text[0] == '-')
        {
            if (!ScanParenthesised(text + 1, given))
                return false;
            // Example: "-(25)" gives 25 - 100 = -75 hundredths.
            residual = given > 0 ? given - 100 : given + 100;
        }
        else
        {
            if (!ScanParenthesised(text, given))
                return false;
            residual = given;
        }
        // A bare residual starts from zero ticks.
        ticks_ = 0;
    }
    if (residual != 0)
    {
        const TimeValue part =
            FromTimeCodeWithResidual(0, 0, 0, 0, 0, static_cast<int32_t>(residual), mode);
        // Added in 128 bits, then saturated.
        ticks_ = SaturateWide(Wide(ticks_) + part.ticks_);
    }
    return true;
}

TimeValue operator+(TimeValue a, TimeValue b)
{
    // Adding in uint64 wraps modulo 2^64 rather than overflowing signed integers, so results past
    // the range wrap instead of saturating.
    return TimeValue(
        static_cast<int64_t>(static_cast<uint64_t>(a.Ticks()) + static_cast<uint64_t>(b.Ticks())));
}

TimeValue operator-(TimeValue a, TimeValue b)
{
    return TimeValue(
        static_cast<int64_t>(static_cast<uint64_t>(a.Ticks()) - static_cast<uint64_t>(b.Ticks())));
}

TimeValue operator*(TimeValue a, int32_t factor)
{
    // The factor is sign-extended to 64 bits before the unsigned multiply, so a negative factor
    // gives the right product.
    return TimeValue(static_cast<int64_t>(static_cast<uint64_t>(a.Ticks()) *
                                          static_cast<uint64_t>(static_cast<int64_t>(factor))));
}

TimeValue operator*(TimeValue a, TimeValue b)
{
    return TimeValue(
        static_cast<int64_t>(static_cast<uint64_t>(a.Ticks()) * static_cast<uint64_t>(b.Ticks())));
}

TimeValue operator/(TimeValue a, TimeValue b)
{
    // A zero divisor gives a default-constructed value.
    if (b.Ticks() == 0)
        return TimeValue();
    // The one quotient that does not fit wraps, like the other operators.
    if (b.Ticks() == -1)
        return TimeValue() - a;
    // Integer division truncates toward zero.
    return TimeValue(a.Ticks() / b.Ticks());
}

int64_t SaturatingAbs64(int64_t count)
{
    // INT64_MIN has no positive counterpart, so it becomes INT64_MAX.
    if (count == INT64_MIN)
        return INT64_MAX;
    return count < 0 ? -count : count;
}

} // namespace kit
