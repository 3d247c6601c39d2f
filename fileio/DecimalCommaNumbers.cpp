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

// The values a record of the kind holds after its flags: a number's or vector's components, one
// text, time or date, a magnitude and its unit, nothing for a reference.
size_t ValueCountOf(PropertyTypeCode base)
{
    switch (base)
    {
    case TypeCode::String:
    case TypeCode::Time:
    case TypeCode::Blob:
    case TypeCode::DateTime:
        return 1;
    case TypeCode::Distance:
        return 2;
    default:
        return size_t(DataTypeComponentCount(base));
    }
}

// What a user-defined record may hold after its value: the bounds of a number or vector (a
// reader takes them after a number only), the label text of an enum.
size_t LimitCountOf(PropertyTypeCode base)
{
    if (base == TypeCode::Enum || base == TypeCode::StringList)
        return 1;
    return base >= TypeCode::Byte && base <= TypeCode::Matrix ? 2 : 0;
}

// The kinds whose values a writer prints with a decimal separator.
bool HoldsFractions(PropertyTypeCode base)
{
    switch (base)
    {
    case TypeCode::Half:
    case TypeCode::Float:
    case TypeCode::Double:
    case TypeCode::Double2:
    case TypeCode::Double3:
    case TypeCode::Double4:
    case TypeCode::Matrix:
        return true;
    default:
        return false;
    }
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

bool RecordHolds(FieldFile& file, int firstValue, std::span<const PropertyTypeCode> declared,
                 bool userDefined)
{
    if (file.IsBinaryFile() || firstValue < 0 || firstValue >= file.ValueCount())
        return false;
    const size_t held = size_t(file.ValueCount() - firstValue);
    for (const PropertyTypeCode base : declared)
    {
        const size_t value = ValueCountOf(base);
        if (held == value || (userDefined && held == value + LimitCountOf(base)))
            return false;
    }
    std::vector<std::string_view> tokens;
    // Whether the values pair up into count numbers; the texts are taken once, and only for a
    // record that could.
    auto pairsUpInto = [&](size_t count)
    {
        if (held <= count || held > 2 * count)
            return false;
        if (tokens.empty())
        {
            tokens.reserve(held);
            for (int i = firstValue; i < file.ValueCount(); ++i)
                tokens.push_back(file.ValueTextAt(i));
        }
        return PairUp(tokens.data(), tokens.size(), count);
    };
    for (const PropertyTypeCode base : declared)
    {
        if (!HoldsFractions(base))
            continue;
        const size_t value = ValueCountOf(base);
        if (pairsUpInto(value) || (userDefined && pairsUpInto(value + LimitCountOf(base))))
            return true;
    }
    return false;
}

} // namespace kit::DecimalCommaNumbers
