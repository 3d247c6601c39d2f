#pragma once

#include <cstdint>

namespace kit
{

// A time code (hours, minutes, seconds, frames, field, residual in hundredths of a frame) and
// the per-mode formulas between time codes and ticks. Composing saturates to the infinite
// times; splitting floors the hours, so a negative time has negative hours and a positive rest.
struct TimeCode
{
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
    int32_t field = 0; // half of the frame, for the field-based modes
    int32_t residual = 0;

    bool operator==(const TimeCode&) const = default;

    // Whole seconds plus frames of the given length; the correction adds back
    // trunc(frames x correctionNumerator / correctionDenominator) ticks lost by a truncated
    // frame length. The field is ignored.
    static int64_t ComposeGeneric(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                                  int64_t ticksPerFrame, int64_t correctionNumerator = 0,
                                  int64_t correctionDenominator = 1);
    static int64_t Compose30(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                             int32_t field);
    static int64_t ComposePal(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                              int32_t field);
    static int64_t Compose24(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames);
    static int64_t ComposeNtscFull(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                                   int32_t field);
    static int64_t Compose5994(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                               int32_t field);
    static int64_t Compose23976(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                                int32_t field);
    // Drop-frame NTSC: frames 0 and 1 of every minute but each tenth do not exist.
    static int64_t ComposeNtscDrop(int32_t hours, int32_t minutes, int32_t seconds, int64_t frames,
                                   int32_t field);

    // Each split fills every field of the code and returns the ticks below its field or frame.
    static int64_t SplitGeneric(int64_t ticks, int64_t ticksPerFrame, TimeCode& code);
    static int64_t Split30(int64_t ticks, TimeCode& code);
    static int64_t SplitPal(int64_t ticks, TimeCode& code);
    static int64_t Split24(int64_t ticks, TimeCode& code);
    static int64_t SplitNtscFull(int64_t ticks, TimeCode& code);
    static int64_t Split5994(int64_t ticks, TimeCode& code);
    static int64_t Split23976(int64_t ticks, TimeCode& code);
    static int64_t SplitNtscDrop(int64_t ticks, TimeCode& code);
};

} // namespace kit
