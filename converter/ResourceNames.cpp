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
