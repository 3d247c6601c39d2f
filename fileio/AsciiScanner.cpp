#include "fileio/AsciiScanner.h"

namespace kit::AsciiScanner
{

size_t SkipBlock(const char* text, size_t position, size_t end)
{
    // Agrees with ScanLevel on what is quoted and what is a comment, so that a block found here
    // ends where the scan of its own level ends.
    size_t depth = 0;
    bool lineStart = false;
    while (position < end)
    {
        char c = text[position];
        if (IsLineEnd(c))
        {
            lineStart = true;
            ++position;
            continue;
        }
        if (lineStart)
        {
            if (IsBlank(c))
            {
                ++position;
                continue;
            }
            lineStart = false;
            if (c == ';')
            {
                position = LineEnd(text, position, end);
                continue;
            }
        }
        if (c == '"')
        {
            position = AfterQuote(text, position, end);
            continue;
        }
        if (c == '{')
        {
            ++depth;
        }
        else if (c == '}')
        {
            if (depth == 0)
                return position;
            --depth;
        }
        ++position;
    }
    return end;
}

} // namespace kit::AsciiScanner
