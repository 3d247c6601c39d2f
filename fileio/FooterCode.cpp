/*
 * Computes the footer code with two chained passes: the file id is first combined with a fixed
 * table, then that result with the 16 characters that render the creation time. ParseCreationTime
 * reads that time from its text.
 */
#include "fileio/FooterCode.h"

#include <cstdio>

namespace kit::FooterCode
{

namespace
{
constexpr uint8_t kTable[kSize] = {0xE2, 0x4F, 0x7B, 0x5F, 0xCD, 0xE4, 0xC8, 0x6D,
                                   0xDB, 0xD8, 0xFB, 0xD7, 0x40, 0x58, 0xC6, 0x78};

// One chained pass: each output byte is the input byte XOR the key byte XOR the previous
// output byte (64 before the first).
void Pass(const uint8_t* input, const uint8_t* key, uint8_t* output)
{
    uint8_t previous = 64;
    for (int i = 0; i < kSize; ++i)
    {
        output[i] = uint8_t(input[i] ^ previous ^ key[i]);
        previous = output[i];
    }
}
} // namespace

int ParseCreationTime(const char* text, LocalTimeStamp& time)
{
    if (!text)
        return 0;
    int read = std::sscanf(text, "%d-%d-%d %d:%d:%d:%d", &time.year, &time.month, &time.day,
                           &time.hour, &time.minute, &time.second, &time.millisecond);
    // sscanf answers a negative EOF for empty text, which becomes 0, the same as no field read.
    return read > 0 ? read : 0;
}

bool Compute(const uint8_t fileId[kSize], const LocalTimeStamp& time, uint8_t code[kSize])
{
    char key[kSize + 1];
    int length = std::snprintf(key, sizeof key, "%02d%02d%02d%02d%02d%04d%02d", time.second,
                               time.month, time.hour, time.day, time.millisecond / 10, time.year,
                               time.minute);
    // A field wider than its slot lengthens the text: year 12345 makes 17 characters, so snprintf
    // cuts the key and reports 17, and the time is refused.
    if (length != kSize)
        return false;
    uint8_t keyed[kSize];
    Pass(fileId, kTable, keyed);
    // The key text's characters are used as the bytes of the second pass.
    Pass(keyed, reinterpret_cast<const uint8_t*>(key), code);
    return true;
}

} // namespace kit::FooterCode
