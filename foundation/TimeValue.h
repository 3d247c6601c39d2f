#pragma once

#include "foundation/TimeCode.h"
#include "foundation/TimeMode.h"

#include <compare>
#include <cstdint>

namespace kit
{

class KitString;

// A time of the scene kit: a signed 64-bit count of ticks, 46186158000 per second, so that
// every common frame length is a whole number of ticks. The largest count is plus infinity and
// counts at or below its negation are minus infinity. Mode arguments of 0 mean the process-wide
// current mode; protocol arguments take a TimeProtocol.
class TimeValue
{
public:
    static constexpr int64_t TicksPerSecond = 46186158000;
    static constexpr int64_t InfiniteTicks = INT64_MAX;
    static constexpr int64_t MinusInfiniteTicks = -INT64_MAX;

    constexpr TimeValue() = default;
    constexpr explicit TimeValue(int64_t ticks) : ticks_(ticks) {}

    static constexpr TimeValue Infinite() { return TimeValue(InfiniteTicks); }
    static constexpr TimeValue MinusInfinite() { return TimeValue(MinusInfiniteTicks); }

    constexpr int64_t Ticks() const { return ticks_; }
    constexpr void SetTicks(int64_t ticks) { ticks_ = ticks; }

    // Truncated after adding 0.005 ticks away from zero, so a product a hair below a whole count
    // reaches it; saturates to the infinities (NaN gives 0).
    static TimeValue FromSeconds(double seconds);
    double ToSeconds() const;

    // The start of a frame (saturating); 0 in a mode without frames.
    static TimeValue FromFrameNumber(int64_t frame, TimeMode mode = TimeModeCurrent);
    // Frames times the truncated frame length, saturating.
    static TimeValue FromFrameNumberReal(double frames, TimeMode mode = TimeModeCurrent);
    // Frame-based results are 0 in a mode without frames.
    int64_t WholeFrames(TimeMode mode = TimeModeCurrent) const;
    double FramesReal(TimeMode mode = TimeModeCurrent) const;
    int64_t WholeFields(TimeMode mode = TimeModeCurrent) const;
    int64_t WholeSeconds() const;
    int64_t WholeMinutes() const;
    int64_t WholeHours() const;
    // Start of the frame holding the time in the current mode (frames truncated toward zero);
    // with nearest, whichever of that start and the next is nearer, the later on a tie.
    TimeValue SnapToFrame(bool nearest) const;

    // Sets the time of a time code; in a mode without time code nothing is written (false).
    bool ComposeTimeCode(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                         int32_t field, TimeMode mode);
    // The time of a time code, 0 in a mode without time code.
    static TimeValue FromTimeCode(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                                  int32_t field, TimeMode mode);
    // As FromTimeCode, plus residual hundredths of a frame rounded up to a whole tick.
    static TimeValue FromTimeCodeWithResidual(int32_t hours, int32_t minutes, int32_t seconds,
                                              int64_t frames, int32_t field, int32_t residual,
                                              TimeMode mode);
    // False, with every part 0, in a mode without time code.
    bool ToTimeCode(TimeCode& code, TimeMode mode) const;
    int32_t FrameResidual(TimeMode mode) const;

    // Writes the text of style 1 to 6 into the buffer, never more than size bytes with the
    // terminator (27 hold every text), and returns the buffer.
    char* WriteText(char* buffer, uint16_t size, int32_t style, TimeMode mode,
                    int32_t protocol) const;
    // Builds the text of the parts first to last (0 hours, 1 minutes, 2 seconds, 3 frames,
    // 4 a "*" when between frames, 5 the residual) or, for the frame-count protocol, the
    // unsigned frame count; a "-" goes in front of a negative time.
    void ToText(KitString& text, int32_t first, int32_t last, TimeMode mode,
                int32_t protocol) const;
    // Reads a time-code or frame-count text; false leaves the time unchanged.
    bool ParseText(const char* text, TimeMode mode, int32_t protocol);

    friend constexpr bool operator==(TimeValue, TimeValue) = default;
    friend constexpr auto operator<=>(TimeValue, TimeValue) = default;

private:
    int64_t ticks_ = 0;
};

// Tick arithmetic wraps around in 64 bits; the quotient of two times is their truncated tick
// quotient, 0 for a zero divisor.
TimeValue operator+(TimeValue a, TimeValue b);
TimeValue operator-(TimeValue a, TimeValue b);
TimeValue operator*(TimeValue a, int32_t factor);
TimeValue operator*(TimeValue a, TimeValue b);
TimeValue operator/(TimeValue a, TimeValue b);

// |count|, the most negative count giving the largest positive one.
int64_t SaturatingAbs64(int64_t count);
// A tick count in whole seconds, minutes or hours, truncated toward zero.
int64_t TicksToSeconds(int64_t ticks);
int64_t TicksToMinutes(int64_t ticks);
int64_t TicksToHours(int64_t ticks);

} // namespace kit
