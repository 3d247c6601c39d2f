/*
 * Implements the reversible name tags and escapes declared for NameRenaming, all on KitString
 * values. Letter and digit tests are ASCII-only, except the first-unit letter test of EscapeWide,
 * which goes through a UTF-8 locale. Encoding writes clash counts with AppendClashCount and case
 * masks with MakeCaseTags; decoding reads them back with StripClashCount and ApplyCaseTags. Masks
 * travel as signed decimal text that MaskAfter parses back to 32 bits. The escape functions work
 * per byte, or per UTF-16 unit through TextCodec, whose buffers are released with KitFree;
 * UnescapeCodes reverses either kind in one in-place pass.
 */
#include "scene/NameRenaming.h"

#include "foundation/KitArray.h"
#include "foundation/KitFormat.h"
#include "foundation/KitMemory.h"
#include "foundation/TextCodec.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace kit
{

namespace NameRenaming
{

namespace
{

constexpr const char kByteEscape[] = "FBXASC";
constexpr const char kWideEscape[] = "FBXCHR";
// Both escape tags are six characters long, so one length serves either.
constexpr size_t kEscapeTagLength = 6;

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Takes unsigned so that a UTF-16 unit is compared by its value, without narrowing to char.
bool IsAsciiLetter(unsigned c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ASCII-only case mapping: other bytes, including those of UTF-8 sequences, pass through
// unchanged.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The case mask after a tag letter pair, read as a decimal integer that keeps its low 32 bits.
uint32_t MaskAfter(const char* tail, const char* pair)
{
    // The pair is searched anywhere in the tail, and digits are read right after its two letters;
    // no pair or no digits gives 0. Going through int32_t makes "-2147483648" set bit 31, matching
    // how MakeCaseTags prints masks with %d.
    const char* at = std::strstr(tail, pair);
    if (!at)
        return 0;
    return uint32_t(int32_t(std::strtoll(at + 2, nullptr, 10)));
}

bool InSet(unsigned c, const char* set)
{
    // A null set holds nothing. Byte 0 is excluded because strchr would match the set's
    // terminator.
    return set && c != 0 && std::strchr(set, int(c)) != nullptr;
}

bool InSet(char16_t unit, const char16_t* set)
{
    for (; set && *set; ++set)
        if (*set == unit)
            return true;
    return false;
}

// A letter of any script, as the UTF-8 locale classifies it; ASCII letters when the locale is
// missing.
bool IsLetterOfAnyScript(char16_t unit)
{
    // The locale is made once per process, on first use, and kept. When the system lacks
    // "C.UTF-8", the result is null and only ASCII letters count.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!utf8)
        return IsAsciiLetter(unit);
    return iswalpha_l(wint_t(unit), utf8) != 0;
}

// The value of count digits in the base, or -1 when one is missing or is no digit.
long DigitsValue(const char* digits, size_t count, int base)
{
    // Stops at the first non-digit, the terminator included, so it never reads past a short text.
    // "065" in base 10 gives 65; "00E9" in base 16 gives 233.
    long value = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const char c = digits[i];
        int digit;
        if (IsAsciiDigit(c))
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return -1;
        value = value * base + digit;
    }
    return value;
}

// The UTF-8 form of one UTF-16 unit (a lone surrogate becomes U+FFFD).
KitString Utf8OfUnit(char16_t unit)
{
    // A one-unit, terminated UTF-16 text; the converted buffer is copied into the result and then
    // freed.
    const char16_t units[2] = {unit, 0};
    char* converted = nullptr;
    TextCodec::Utf16ToUtf8(units, &converted);
    KitString text(converted);
    KitFree(converted);
    return text;
}

} // namespace

bool AppendClashCount(KitString& text, int32_t count)
{
    // Twenty-four bytes hold the six-character tag and any int32: "Box" with 2 becomes
    // "Box_ncl1_2".
    char tail[24];
    KitFormatText(tail, sizeof tail, "%s%d", kClashTag, count);
    text += tail;
    return true;
}

bool StripClashCount(KitString& text)
{
    int clash = text.IndexOf(kClashTag);
    const int caseTags = text.IndexOf(kCaseTag);
    if (clash < 0)
    {
        const int close = text.LastIndexOf(')');
        // Without a tag, the last ')' must stand beyond index 1, and the text between the last '('
        // and it must hold only digits.
        if (close <= 1)
            return false;
        clash = text.LastIndexOf('(');
        if (clash < 0)
            return false;
        for (int i = clash + 1; i < close; ++i)
            if (!IsAsciiDigit(text.CharAt(i)))
                return false;
    }
    // Everything from the clash on is dropped, and case tags that came after it are appended back.
    // "Box_ncl1_2_ncl2_lu6" gives "Box_ncl2_lu6", and "Box(3)" gives "Box".
    KitString stripped = text.Prefix(size_t(clash));
    if (caseTags > clash)
        stripped += text.CharPtrAt(caseTags);
    text = stripped;
    return true;
}

bool ApplyCaseTags(KitString& text)
{
    const int tags = text.IndexOf(kCaseTag);
    if (tags < 0)
        return false;
    const char* tail = text.CharPtrAt(tags);
    const uint32_t toLower = MaskAfter(tail, "ul");
    const uint32_t toUpper = MaskAfter(tail, "lu");
    char* chars = text.Chars();
    // Masks address only the first 32 characters, and never the tag itself. Lower-casing runs
    // first, so a bit set in both masks ends upper-case. For "Box_ncl2_lu6", mask 6 sets bits 1
    // and 2, giving "BOX".
    const int marked = tags < 32 ? tags : 32;
    for (int i = 0; i < marked; ++i)
        if (toLower & (1u << i))
            chars[i] = AsciiLower(chars[i]);
    for (int i = 0; i < marked; ++i)
        if (toUpper & (1u << i))
            chars[i] = AsciiUpper(chars[i]);
    text = text.Prefix(size_t(tags));
    return true;
}

bool MakeCaseTags(KitString& text, const KitString& reference)
{
    // Texts of another length, equal texts, and texts that differ in anything but letter case stay
    // unchanged and give false.
    const size_t length = text.Length();
    if (length != reference.Length())
        return false;
    uint32_t toLower = 0;
    uint32_t toUpper = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text.ConstChars()[i];
        const char r = reference.ConstChars()[i];
        if (c == r)
            continue;
        // A text letter that upper-cases to the reference needs lower-casing on decoding (ul); the
        // reverse needs upper-casing (lu). Text "BOX" against "Box" gives an lu mask of 6.
        if (AsciiUpper(c) == r)
            toLower |= 1u << (i % 32);
        else if (AsciiLower(c) == r)
            toUpper |= 1u << (i % 32);
        else
            return false;
    }
    if (toLower == 0 && toUpper == 0)
        return false;
    KitString tagged = reference;
    tagged += kCaseTag;
    char mask[16];
    if (toLower != 0)
    {
        // Masks are printed as signed int32, which MaskAfter reads back to the same bits; 16 bytes
        // hold "ul" and any int32.
        KitFormatText(mask, sizeof mask, "ul%d", int32_t(toLower));
        tagged += mask;
    }
    if (toUpper != 0)
    {
        KitFormatText(mask, sizeof mask, "lu%d", int32_t(toUpper));
        tagged += mask;
    }
    text = tagged;
    return true;
}

bool EscapeBytes(KitString& text, bool firstMustBeLetter, const char* allowed)
{
    KitString escaped;
    bool changed = false;
    const char* chars = text.ConstChars();
    for (size_t i = 0; chars[i]; ++i)
    {
        // Each byte is judged alone, so each byte of a UTF-8 sequence gets its own escape. With
        // firstMustBeLetter, a first digit is escaped: "1a" becomes "FBXASC049a". A space anywhere
        // becomes "FBXASC032".
        const unsigned c = static_cast<unsigned char>(chars[i]);
        const bool ascii = c < 0x80;
        const bool stays =
            i == 0 && firstMustBeLetter
                ? (ascii && IsAsciiLetter(c)) || InSet(c, allowed)
                : InSet(c, allowed) || (ascii && (IsAsciiLetter(c) || IsAsciiDigit(char(c))));
        if (stays)
        {
            escaped += chars[i];
            continue;
        }
        char code[16];
        KitFormatText(code, sizeof code, "%s%.3u", kByteEscape, c);
        escaped += code;
        changed = true;
    }
    // The text is replaced only when some byte was escaped.
    if (changed)
        text = escaped;
    return changed;
}

bool EscapeWide(KitString& text, bool firstMustBeLetter, const char* allowed, bool narrow)
{
    if (narrow)
        return EscapeBytes(text, firstMustBeLetter, allowed);
    // Both texts are converted to UTF-16 so that allowed characters match per unit. A failed
    // conversion leaves units null, and the loop then does nothing.
    char16_t* units = nullptr;
    char16_t* allowedUnits = nullptr;
    TextCodec::Utf8ToUtf16(text.ConstChars(), &units);
    TextCodec::Utf8ToUtf16(allowed, &allowedUnits);
    KitArray<char16_t> escaped;
    bool changed = false;
    for (size_t i = 0; units && units[i]; ++i)
    {
        const char16_t unit = units[i];
        const bool ascii = unit < 0x80;
        // Only the first unit may be a letter of any script; later units must be ASCII letters,
        // digits or allowed characters.
        const bool stays = i == 0 && firstMustBeLetter
                               ? IsLetterOfAnyScript(unit) || InSet(unit, allowedUnits)
                               : InSet(unit, allowedUnits) ||
                                     (ascii && (IsAsciiLetter(unit) || IsAsciiDigit(char(unit))));
        if (stays)
        {
            escaped.Append(unit);
            continue;
        }
        char code[16];
        // Five uppercase hex digits: U+00E9 becomes "FBXCHR000E9". The escape's ASCII characters
        // are widened into the UTF-16 result, and a surrogate pair gives two escapes.
        KitFormatText(code, sizeof code, "%s%.5X", kWideEscape, unsigned(unit));
        for (const char* c = code; *c; ++c)
            escaped.Append(char16_t(*c));
        changed = true;
    }
    KitFree(units);
    KitFree(allowedUnits);
    if (!changed)
        return false;
    escaped.Append(char16_t(0));
    char* converted = nullptr;
    TextCodec::Utf16ToUtf8(escaped.Items(), &converted);
    text = converted;
    KitFree(converted);
    return true;
}

bool UnescapeCodes(KitString& text)
{
    // Only one kind is undone per call: byte escapes when any exist, else wide ones.
    const bool bytes = text.IndexOf(kByteEscape) >= 0;
    if (!bytes && text.IndexOf(kWideEscape) < 0)
        return false;
    const char* tag = bytes ? kByteEscape : kWideEscape;
    const size_t digits = bytes ? 3 : 5;
    const size_t tagged = kEscapeTagLength + digits;
    const long largest = bytes ? 0xFF : 0xFFFF;

    // One pass: every escape is replaced as soon as its last digit is read, and the text
    // written so far is read again with the replacement in it, so a replacement may complete
    // an escape in front of it. Linear however many escapes a name holds.
    // A replacement is never longer than its escape, so the text is rewritten in place.
    KitString out = text;
    char* chars = out.Chars();
    size_t written = 0;
    bool changed = false;
    for (const char* c = text.ConstChars(); *c; ++c)
    {
        chars[written++] = *c;
        // Several escapes may end at the same point once replacements join up, hence the loop. In
        // "aFBXASC032b", once the '2' is copied, the last nine characters form an escape of 32 and
        // are replaced by a space. That leaves "a " before 'b' is copied.
        while (written >= tagged)
        {
            const char* tail = chars + written - tagged;
            if (std::memcmp(tail, tag, kEscapeTagLength) != 0)
                break;
            const long value = DigitsValue(tail + kEscapeTagLength, digits, bytes ? 10 : 16);
            // A value of 0, a value beyond the kind's range, or -1 for a bad digit leaves the
            // characters as copied.
            if (value <= 0 || value > largest)
                break;
            written -= tagged;
            if (bytes)
            {
                chars[written++] = char(value);
            }
            else
            {
                // A unit's UTF-8 form has at most three bytes, which is shorter than its
                // eleven-character escape.
                const KitString unit = Utf8OfUnit(char16_t(value));
                for (const char* u = unit.ConstChars(); *u; ++u)
                    chars[written++] = *u;
            }
            changed = true;
        }
    }
    // AssignN takes only the written length, since the buffer still holds the longer copied text
    // beyond it.
    if (changed)
        text.AssignN(chars, written);
    return changed;
}

KitString CleanName(const char* name)
{
    if (!name)
        return KitString();
    // Only the first "::" counts: "Model::Box" gives "Box", and "a::b::c" gives "b::c".
    const char* separator = std::strstr(name, "::");
    return KitString(separator ? separator + 2 : name);
}

} // namespace NameRenaming

} // namespace kit
