/*
 * Gives every CallerStream a text reader built on ReadBytes alone, one byte per call, so a stream
 * that reads bytes also serves line and word reads.
 */
#include "foundation/CallerStream.h"

namespace kit
{

char* CallerStream::ReadTextByBytes(char* buffer, int32_t size, bool wordMode)
{
    if (!buffer)
        return nullptr;
    if (size < 2)
    {
        if (size == 1)
            buffer[0] = '\0';
        return size == 1 ? buffer : nullptr;
    }
    int32_t stored = 0;
    bool readAny = false;
    while (stored < size - 1)
    {
        char c;
        if (ReadBytes(&c, 1) != 1)
            break;
        readAny = true;
        if (wordMode)
        {
            // A leading separator gives the empty text rather than null, since a byte was read.
            if (c == ' ' || (c >= 9 && c <= 13))
                break;
            buffer[stored++] = c;
        }
        else
        {
            buffer[stored++] = c;
            if (c == '\r' || c == '\n')
                break;
        }
    }
    if (!readAny)
        return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

} // namespace kit
