#include "converter/ResourceNames.h"

#include "engine/SafeText.h"

#include <algorithm>
#include <cstring>

using Urho3D::String;

namespace
{

// Where the candidate's file part starts, and its extension (at the file part's last ".", or
// at the end when it has none).
struct FileParts
{
    std::size_t fileStart;
    std::size_t extension;
};

FileParts PartsOf(const String& name)
{
    const std::size_t slash = name.rfind('/');
    const std::size_t fileStart = slash == String::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    return {fileStart, dot == String::npos || dot < fileStart ? name.size() : dot};
}

// Variant n of the candidate (n = 0: the candidate itself), its file part cut to fit with its
// own extension and with one of extensionBytes instead.
String Variant(const String& candidate, unsigned n, std::size_t extensionBytes)
{
    const FileParts parts = PartsOf(candidate);
    const std::size_t extensionRoom = std::max(candidate.size() - parts.extension, extensionBytes);
    if (n == 0 && parts.extension - parts.fileStart + extensionRoom <= kMaxFileNameBytes)
        return candidate;
    const String counter = n == 0 ? String() : "_" + std::to_string(n);
    String front;
    for (std::size_t i = parts.fileStart; i < parts.extension; ++i)
    {
        if (candidate[i] == '.')
            front += counter;
        front += candidate[i];
    }
    const String tail = counter + candidate.substr(parts.extension);
    const std::size_t tailBytes = counter.size() + extensionRoom;
    if (front.size() + tailBytes > kMaxFileNameBytes)
        front = Utf8Prefix(front, kMaxFileNameBytes - std::min(tailBytes, kMaxFileNameBytes));
    return candidate.substr(0, parts.fileStart) + front + tail;
}

String Companion(const String& name, const char* extension)
{
    return name.substr(0, PartsOf(name).extension) + extension;
}

// The candidate with its file part under the XML text rule; the directory part is the run's
// own and names a folder that exists as it is.
String WithSafeFilePart(const String& candidate)
{
    const std::size_t fileStart = PartsOf(candidate).fileStart;
    const String filePart = candidate.substr(fileStart);
    const String safe = Urho3D::XmlSafeText(filePart);
    return safe == filePart ? candidate : candidate.substr(0, fileStart) + safe;
}

bool IsHidden(const String& name)
{
    return name[PartsOf(name).fileStart] == '.';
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
    String sanitized = Urho3D::XmlSafeText(name);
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

String ResourceNameSet::MakeUnique(const String& given, const char* companionExtension)
{
    const String candidate = WithSafeFilePart(given);
    const std::size_t companionBytes = companionExtension ? std::strlen(companionExtension) : 0;
    const auto take = [&](const String& name)
    {
        if (IsHidden(name) || names_.count(name) != 0 ||
            (companionExtension && !names_.insert(Companion(name, companionExtension)).second))
            return false;
        names_.insert(name);
        return true;
    };
    String name = Variant(candidate, 0, companionBytes);
    if (take(name))
        return name;
    // Variants of distinct n differ in their last "_n" and never start with ".", so the search
    // ends.
    unsigned& next = nextVariant_.try_emplace(candidate, 1u).first->second;
    for (;; ++next)
    {
        name = Variant(candidate, next, companionBytes);
        if (take(name))
        {
            ++next;
            return name;
        }
    }
}
