// Time texts: writing stays inside the given buffer, parsing takes any text, and a whole frame
// written as a frame count or a time code reads back as the same time. The input is a mode, a
// protocol, a style, a buffer size, two part numbers and a tick count, then a text to parse.

#include "FuzzInput.h"

#include "foundation/KitString.h"
#include "foundation/TimeValue.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

using namespace kit;

namespace
{

// Modes whose frames are a whole number of ticks that divides a second, where every whole
// frame has an exact text.
bool HasWholeFrames(TimeMode mode)
{
    const int64_t frameLength = TicksPerFrame(mode);
    return frameLength > 0 && TimeValue::TicksPerSecond % frameLength == 0;
}

void CheckFrameCountRoundTrip(int64_t ticks, TimeMode mode)
{
    const TimeValue frame = TimeValue::FromFrameNumber(TimeValue(ticks).WholeFrames(mode), mode);
    KitString text;
    frame.ToText(text, 0, 0, mode, TimeProtocolFrameCount);
    FUZZ_CHECK(std::strchr(text, '*') == nullptr);
    TimeValue parsed(1);
    FUZZ_CHECK(parsed.ParseText(text, mode, TimeProtocolFrameCount));
    FUZZ_CHECK(parsed == frame);
}

void CheckTimeCodeRoundTrip(int64_t ticks, TimeMode mode)
{
    const int64_t frames = TimeValue(ticks < 0 ? -(ticks + 1) : ticks).WholeFrames(mode);
    const TimeValue frame = TimeValue::FromFrameNumber(frames, mode);
    char text[32];
    frame.WriteText(text, sizeof(text), 4, mode, TimeProtocolTimeCode);
    TimeValue parsed(1);
    if (std::strlen(text) <= 18)
    {
        FUZZ_CHECK(parsed.ParseText(text, mode, TimeProtocolTimeCode));
        FUZZ_CHECK(parsed == frame);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    // A few values past each range, so that invalid modes, protocols and styles are tried.
    const auto mode = static_cast<TimeMode>(input.Take<uint8_t>() % (TimeModeCount + 2));
    const int32_t protocol = input.Take<uint8_t>() % 4;
    const int32_t style = input.Take<uint8_t>() % 8;
    const uint16_t bufferSize = input.Take<uint8_t>() % 40;
    const int32_t first = static_cast<int8_t>(input.Take<uint8_t>()) % 8;
    const int32_t last = static_cast<int8_t>(input.Take<uint8_t>()) % 8;
    const int64_t ticks = input.Take<int64_t>();
    const std::string text = input.Rest().c_str();

    const TimeValue time(ticks);
    std::unique_ptr<char[]> buffer(new char[std::max<uint16_t>(bufferSize, 1)]);
    time.WriteText(buffer.get(), bufferSize, style, mode, protocol);
    if (bufferSize != 0)
        FUZZ_CHECK(std::strlen(buffer.get()) < bufferSize);
    KitString written;
    time.ToText(written, first, last, mode, protocol);

    TimeValue parsed(ticks);
    if (!parsed.ParseText(text.c_str(), mode, protocol))
        FUZZ_CHECK(parsed == time);

    if (HasWholeFrames(mode))
    {
        CheckFrameCountRoundTrip(ticks, mode);
        CheckTimeCodeRoundTrip(ticks, mode);
    }
    return 0;
}
