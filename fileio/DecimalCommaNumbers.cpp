#include "fileio/DecimalCommaNumbers.h"

#include "fileio/FieldFile.h"

#include <vector>

namespace kit::DecimalCommaNumbers
{

namespace
{

// A run of digits from position i on; i moves past it. False for none.
bool SkipDigits(std::string_view text, size_t& i)
{
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > start;
}

// What stands before a decimal comma: a sign and digits.
bool IsIntegerPart(std::string_view text)
{
    size_t i = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return SkipDigits(text, i) && i == text.size();
}

// What follows a decimal comma: digits, then perhaps an exponent.
bool IsFractionPart(std::string_view text)
{
    size_t i = 0;
    if (!SkipDigits(text, i))
        return false;
    if (i == text.size())
        return true;
    if (text[i] != 'e' && text[i] != 'E')
        return false;
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    return SkipDigits(text, i) && i == text.size();
}

} // namespace

bool PairUp(const std::string_view* tokens, size_t tokenCount, size_t count)
{
    // Each number takes one token or two.
    if (tokenCount <= count || tokenCount > 2 * count)
        return false;
    // numbers[i * (count + 1) + n]: the first i tokens read as n numbers.
    const size_t width = count + 1;
    std::vector<char> numbers((tokenCount + 1) * width, 0);
    numbers[0] = 1;
    for (size_t i = 0; i < tokenCount; ++i)
    {
        if (!IsIntegerPart(tokens[i]))
            continue;
        const bool paired = i + 1 < tokenCount && IsFractionPart(tokens[i + 1]);
        for (size_t n = 0; n < count; ++n)
        {
            if (!numbers[i * width + n])
                continue;
            numbers[(i + 1) * width + n + 1] = 1;
            if (paired)
                numbers[(i + 2) * width + n + 1] = 1;
        }
    }
    return numbers[tokenCount * width + count] != 0;
}

bool RecordHolds(FieldFile& file, int firstValue)
{
    if (file.IsBinaryFile() || firstValue < 0)
        return false;
    const int values = file.ValueCount();
    const int taken = values - file.ValuesLeft() - firstValue;
    const int held = values - firstValue;
    if (taken <= 0 || held <= taken || held > 2 * taken)
        return false;
    std::vector<std::string_view> tokens;
    tokens.reserve(size_t(held));
    for (int i = firstValue; i < values; ++i)
        tokens.push_back(file.ValueTextAt(i));
    return PairUp(tokens.data(), tokens.size(), size_t(taken));
}

} // namespace kit::DecimalCommaNumbers
