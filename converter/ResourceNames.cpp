#include "converter/ResourceNames.h"

using Urho3D::String;

namespace
{

String Variant(const String& candidate, unsigned n)
{
    const String counter = "_" + std::to_string(n);
    const std::size_t slash = candidate.rfind('/');
    const std::size_t fileStart = slash == String::npos ? 0 : slash + 1;
    String variant = candidate.substr(0, fileStart);
    bool dotted = false;
    for (std::size_t i = fileStart; i < candidate.size(); ++i)
    {
        if (candidate[i] == '.')
        {
            variant += counter;
            dotted = true;
        }
        variant += candidate[i];
    }
    if (!dotted)
        variant += counter;
    return variant;
}

} // namespace

String Utf8Prefix(const String& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // A character has at most three continuation bytes; the cut goes before them.
    std::size_t end = maxBytes;
    for (int back = 0;
         back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back)
        --end;
    return text.substr(0, end);
}

String SanitizeName(const String& name)
{
    String sanitized = name;
    for (char& c : sanitized)
        switch (c)
        {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
        case ';':
        case '.':
            c = '_';
            break;
        default:
            break;
        }
    return sanitized;
}

String ResourceNameSet::MakeUnique(const String& candidate)
{
    if (names_.insert(candidate).second)
        return candidate;
    unsigned& next = nextVariant_.try_emplace(candidate, 1u).first->second;
    for (;; ++next)
    {
        String variant = Variant(candidate, next);
        if (names_.insert(variant).second)
        {
            ++next;
            return variant;
        }
    }
}
