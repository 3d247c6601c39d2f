/*
 * Validates UTF-8 and rewrites text for XML or a terminal. DecodeUtf8 reads one character at a
 * time; XmlSafeText and ConsoleLine skip printable ASCII without decoding. Any other byte goes
 * through DecodeUtf8, and the code point is then either kept, replaced or escaped. XmlSafeText
 * copies only when something must change; ConsoleLine copies only once a byte outside printable
 * ASCII appears.
 */
#include "engine/SafeText.h"

namespace Urho3D
{

namespace
{

// The defaults are the general continuation range; the second byte of some sequences gets narrower
// bounds.
bool IsContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// Bytes that stand for themselves in both outputs: printable ASCII.
bool IsPrintableAscii(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x7F;
}

void AppendEscape(String& line, char32_t code)
{
    static const char digits[] = "0123456789abcdef";
    switch (code)
    {
    case '\t':
        line += "\\t";
        return;
    case '\n':
        line += "\\n";
        return;
    case '\r':
        line += "\\r";
        return;
    default:
        break;
    }
    if (code < 0x80)
    {
        line += "\\x";
        line += digits[code >> 4];
        line += digits[code & 0xF];
        return;
    }
    line += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        line += digits[(code >> shift) & 0xF];
}

// Characters a terminal acts on rather than shows: the controls (C0, DEL, C1), and those that
// reorder or break the text around them (the bidirectional embeddings, overrides and isolates,
// the line and paragraph separators).
bool IsEscapedOnConsole(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

Utf8Character DecodeUtf8(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = bytes[0];
    // Length 1 makes the caller resume at the very next byte.
    const Utf8Character invalid{0xFFFD, 1, false};
    if (lead < 0x80)
        return {lead, 1, true};
    // The second byte's range excludes overlong forms, surrogates and code points past
    // U+10FFFF.
    unsigned length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code;
    // 0x80 to 0xBF are continuation bytes; 0xC0 and 0xC1 could only start overlong forms of ASCII.
    if (lead < 0xC2)
        return invalid;
    if (lead < 0xE0)
    {
        length = 2;
        code = lead & 0x1F;
    }
    else if (lead < 0xF0)
    {
        length = 3;
        code = lead & 0x0F;
        // E0 needs a second byte from A0 so that no overlong form gets through; ED stops at 9F to
        // exclude the surrogates D800 to DFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead < 0xF5)
    {
        length = 4;
        code = lead & 0x07;
        // F0 needs 90 or more so that no overlong form gets through; F4 stops at 8F, capping the
        // result at U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return invalid;
    // A bad second byte leaves the lead as the whole invalid part, and that byte is decoded
    // afresh.
    if (!IsContinuation(bytes[1], low, high))
        return invalid;
    // For E2 82 AC, the code goes 2, then 0x82, then 0x20AC.
    code = (code << 6) | (bytes[1] & 0x3F);
    for (unsigned i = 2; i < length; ++i)
    {
        if (!IsContinuation(bytes[i]))
            return {0xFFFD, i, false};
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    return {code, length, true};
}

bool IsXmlCharacter(char32_t code)
{
    if (code < 0x20)
        return code == '\t' || code == '\n' || code == '\r';
    // Excludes the surrogates and U+FFFE and U+FFFF; DEL and the C1 controls are allowed.
    return code < 0xD800 || (code >= 0xE000 && code <= 0xFFFD) ||
           (code >= 0x10000 && code <= 0x10FFFF);
}

String XmlSafeText(const String& text)
{
    String safe;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < text.size())
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // This ASCII fast path includes DEL (0x7F), which XML 1.0 allows.
        if (byte >= 0x20 && byte < 0x80)
        {
            ++i;
            continue;
        }
        const Utf8Character character = DecodeUtf8(text.data() + i);
        if (character.valid && IsXmlCharacter(character.code))
        {
            i += character.length;
            continue;
        }
        // Allocates only on the first replacement, with room for two replacements that each grow
        // one byte into three.
        if (safe.empty())
            safe.reserve(text.size() + 2);
        // Copies the unchanged run since the previous replacement.
        safe.append(text, copied, i - copied);
        safe += kReplacementCharacter;
        i += character.length;
        copied = i;
    }
    // Each replacement advances copied to at least 1, so 0 means nothing changed and the input is
    // returned as is.
    if (copied == 0)
        return text;
    safe.append(text, copied, String::npos);
    return safe;
}

String ConsoleLine(const String& text)
{
    std::size_t i = 0;
    // The common all-printable case returns the input without building a copy.
    while (i < text.size() && IsPrintableAscii(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size())
        return text;
    String line(text, 0, i);
    line.reserve(text.size() + 16);
    while (i < text.size())
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (IsPrintableAscii(byte))
        {
            line += static_cast<char>(byte);
            ++i;
            continue;
        }
        const Utf8Character character = DecodeUtf8(text.data() + i);
        // Invalid bytes become U+FFFD rather than an escape.
        if (!character.valid)
            line += kReplacementCharacter;
        else if (IsEscapedOnConsole(character.code))
            AppendEscape(line, character.code);
        else
            line.append(text, i, character.length);
        i += character.length;
    }
    return line;
}

} // namespace Urho3D
