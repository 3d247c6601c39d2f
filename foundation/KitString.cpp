/*
 * Implements a heap-backed text that holds one pointer, either to a block of length + 1 bytes or
 * to the static sEmptyText, which ReleaseBuffer never frees. Assignment goes through AssignBytes
 * and appending through AppendBytes; both resize the existing block with KitRealloc and handle a
 * source range that lies inside the string itself. Operations that build new text, such as
 * Substring, FillToLength, the replace methods and the operator+ family, fill a separate KitString
 * through AllocBuffer and then return it or move it in. Most size sums go through KitSizeAdd or
 * KitSizeMul, and an overflow or failed allocation there leaves the empty text.
 */
#include "foundation/KitString.h"

#include "foundation/KitFormat.h"
#include "foundation/KitMemory.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>

namespace kit
{

// Every string without a heap block points here; ReleaseBuffer and Detach compare data_ against
// it, so it is never freed or handed out.
char KitString::sEmptyText[1] = {0};

namespace
{

// "%f" of the largest double needs 317 characters; the buffer holds every value whole.
constexpr size_t kNumberBufferSize = 400;

// Returned by value, so the formatted digits live in the caller's frame for the copy that follows,
// with no heap block for the scratch text.
struct NumberText
{
    char text[kNumberBufferSize];
};

NumberText FormatInt(int value)
{
    NumberText number;
    KitFormatText(number.text, sizeof number.text, "%d", value);
    return number;
}

NumberText FormatDouble(double value)
{
    NumberText number;
    KitFormatText(number.text, sizeof number.text, "%f", value);
    return number;
}

bool IsAsciiSpace(unsigned char c)
{
    // Bytes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return; no locale is
    // consulted.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

unsigned char AsciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

unsigned char AsciiUpper(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// Whether p points into [first, last].
bool PointsInto(const char* p, const char* first, const char* last)
{
    // std::less_equal gives a total order over any pointers, where the built-in <= on unrelated
    // pointers is unspecified; last is included, so the terminator counts as inside.
    std::less_equal<const char*> lessEqual;
    return lessEqual(first, p) && lessEqual(p, last);
}

// Counts above INT32_MAX are negative 32-bit counts: they make no range.
bool IsNegativeCount(size_t count)
{
    return count > size_t(INT32_MAX);
}

// A new string holding a and b in order, made in one block.
KitString Concatenate(const char* a, size_t lengthA, const char* b, size_t lengthB)
{
    KitString result;
    size_t length;
    // Two empty parts, or a sum that overflows, give the empty text without allocating; a failed
    // AllocBuffer also leaves it empty and skips the copies.
    if (!KitSizeAdd(lengthA, lengthB, &length) || length == 0)
        return result;
    char* block = result.AllocBuffer(length);
    if (block)
    {
        std::memcpy(block, a, lengthA);
        std::memcpy(block + lengthA, b, lengthB);
    }
    return result;
}

} // namespace

// Starting from the shared empty text makes AssignBytes take its fresh malloc path.
KitString::KitString(const KitString& other) : data_(sEmptyText)
{
    AssignBytes(other.data_, other.Length());
}

KitString::KitString(const char* text) : data_(sEmptyText)
{
    AssignBytes(text, TextLength(text));
}

KitString::KitString(size_t count, char fill) : data_(sEmptyText)
{
    if (IsNegativeCount(count))
        return;
    if (char* block = AllocBuffer(count))
        std::memset(block, fill, count);
}

// A null buffer gives the empty text whatever the length; the bytes are copied as given, but
// Length later stops at the first NUL among them.
KitString::KitString(const char* buffer, size_t length) : data_(sEmptyText)
{
    if (buffer)
        AssignBytes(buffer, length);
}

KitString::KitString(int value) : data_(sEmptyText)
{
    AssignNumber(FormatInt(value).text);
}

KitString::KitString(float value) : data_(sEmptyText)
{
    AssignNumber(FormatDouble(value).text);
}

KitString::KitString(double value) : data_(sEmptyText)
{
    AssignNumber(FormatDouble(value).text);
}

void KitString::ReleaseBuffer()
{
    if (data_ != sEmptyText)
        KitFree(data_);
    data_ = sEmptyText;
}

void KitString::SetEmpty()
{
    data_ = sEmptyText;
}

size_t KitString::TextLength(const char* text)
{
    return text ? std::strlen(text) : 0;
}

KitString& KitString::Reset()
{
    ReleaseBuffer();
    return *this;
}

char* KitString::Detach()
{
    char* block = data_ == sEmptyText ? nullptr : data_;
    SetEmpty();
    return block;
}

// Only the pointers swap, so no block is copied or freed.
void KitString::ExchangeWith(KitString& other) noexcept
{
    char* data = data_;
    data_ = other.data_;
    other.data_ = data;
}

size_t KitString::Length() const
{
    // Not stored: each call rescans with strlen, which is why methods here call it once and keep
    // the result.
    return std::strlen(data_);
}

char KitString::CharAt(int index) const
{
    if (index < 0 || size_t(index) >= Length())
        return 0;
    return data_[index];
}

const char* KitString::CharPtrAt(int index) const
{
    if (index < 0 || size_t(index) >= Length())
        return sEmptyText;
    return data_ + index;
}

char* KitString::AllocBuffer(size_t length)
{
    // The old block goes first, so on any failure below the string is already the empty text.
    ReleaseBuffer();
    size_t size;
    if (length == 0 || !KitSizeAdd(length, 1, &size))
        return nullptr;
    char* block = static_cast<char*>(KitMalloc(size));
    if (!block)
        return nullptr;
    block[length] = 0;
    data_ = block;
    return block;
}

KitString& KitString::AssignBytes(const char* bytes, size_t count)
{
    size_t size;
    // Count 0, or a count + 1 that overflows, empties the string.
    if (count == 0 || !KitSizeAdd(count, 1, &size))
    {
        ReleaseBuffer();
        return *this;
    }
    if (data_ == sEmptyText)
    {
        // A fresh buffer: malloc, not realloc of nothing, which costs more per string.
        char* block = static_cast<char*>(KitMalloc(size));
        if (!block)
            return *this;
        std::memcpy(block, bytes, count);
        block[count] = 0;
        data_ = block;
        return *this;
    }
    // Same length: the block is reused and only the bytes are moved in.
    size_t length = Length();
    if (length != count)
    {
        // A source inside the block is moved to its front before the block shrinks.
        if (PointsInto(bytes, data_, data_ + length))
        {
            // Example: assigning the tail "cd" of "abcd" (bytes = data_ + 2, count 2) moves "cd"
            // to the front before the block shrinks to 3 bytes.
            std::memmove(data_, bytes, count);
            bytes = data_;
        }
        char* block = static_cast<char*>(KitRealloc(data_, size));
        if (!block)
        {
            // A failed realloc leaves the string as the empty text.
            ReleaseBuffer();
            return *this;
        }
        // A source moved to the front sits at offset 0, so it follows the block wherever realloc
        // put it.
        if (bytes == data_)
            bytes = block;
        data_ = block;
    }
    // memmove, because the source may be the block itself.
    std::memmove(data_, bytes, count);
    data_[count] = 0;
    return *this;
}

KitString& KitString::AppendBytes(const char* bytes, size_t count)
{
    if (count == 0)
        return *this;
    size_t length = Length();
    size_t size;
    // An overflow of length + count + 1 empties the string instead of leaving it unchanged.
    if (!KitSizeAdd(length, count, &size) || !KitSizeAdd(size, 1, &size))
    {
        ReleaseBuffer();
        return *this;
    }
    bool own = data_ != sEmptyText;
    // Appending a range of the string itself: the range moves with the block.
    bool inside = own && PointsInto(bytes, data_, data_ + length);
    // The offset is taken before the realloc, since the old address is stale once the block moves.
    // Example: appending data_ + 1 of "abc" records offset 1 and copies from block + 1 after
    // growth.
    size_t offset = inside ? size_t(bytes - data_) : 0;
    // The shared empty text is passed as null, so it is never given to the allocator.
    char* block = static_cast<char*>(KitRealloc(own ? data_ : nullptr, size));
    if (!block)
    {
        ReleaseBuffer();
        return *this;
    }
    data_ = block;
    std::memmove(block + length, inside ? block + offset : bytes, count);
    block[length + count] = 0;
    return *this;
}

KitString& KitString::operator=(const KitString& other)
{
    if (this != &other)
        AssignBytes(other.data_, other.Length());
    return *this;
}

KitString& KitString::operator=(KitString&& other) noexcept
{
    // Moving from itself must not release the block it would then take over.
    if (this != &other)
    {
        ReleaseBuffer();
        data_ = other.data_;
        other.data_ = sEmptyText;
    }
    return *this;
}

KitString& KitString::operator=(const char* text)
{
    return AssignBytes(text, TextLength(text));
}

KitString& KitString::operator=(char c)
{
    // The new block is allocated before the old one is released; a failed allocation still leaves
    // the string empty.
    char* block = static_cast<char*>(KitMalloc(2));
    ReleaseBuffer();
    if (block)
    {
        block[0] = c;
        block[1] = 0;
        data_ = block;
    }
    return *this;
}

KitString& KitString::operator=(int value)
{
    return AssignNumber(FormatInt(value).text);
}

KitString& KitString::operator=(float value)
{
    return AssignNumber(FormatDouble(value).text);
}

KitString& KitString::operator=(double value)
{
    return AssignNumber(FormatDouble(value).text);
}

KitString& KitString::AssignN(const char* text, size_t count)
{
    if (!text)
        return Reset();
    // strnlen stops at the first NUL within count bytes, so text need not be terminated past
    // count.
    return AssignBytes(text, strnlen(text, count));
}

KitString& KitString::operator+=(const KitString& other)
{
    return AppendBytes(other.data_, other.Length());
}

KitString& KitString::operator+=(const char* text)
{
    return AppendBytes(text, TextLength(text));
}

KitString& KitString::operator+=(char c)
{
    // Appending the character 0 adds a byte that ends the text: the text is unchanged.
    return AppendBytes(&c, 1);
}

KitString& KitString::operator+=(int value)
{
    NumberText number = FormatInt(value);
    return AppendBytes(number.text, std::strlen(number.text));
}

KitString& KitString::operator+=(float value)
{
    return *this += double(value);
}

KitString& KitString::operator+=(double value)
{
    NumberText number = FormatDouble(value);
    return AppendBytes(number.text, std::strlen(number.text));
}

KitString& KitString::AppendN(const char* text, size_t count)
{
    if (!text || count == 0)
        return *this;
    return AppendBytes(text, strnlen(text, count));
}

int KitString::Collate(const char* text) const
{
    // strcmp compares bytes as unsigned char; the result is folded to -1, 0 or 1.
    int result = std::strcmp(data_, text ? text : "");
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int KitString::CollateNoCase(const char* text) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(data_);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;; ++a, ++b)
    {
        // Both bytes are lowered before comparing, so "ABC" and "abc" give 0; a text that ends
        // first compares lower at its terminator, so "ab" against "abc" gives -1.
        unsigned char ca = AsciiLower(*a), cb = AsciiLower(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}

KitString KitString::ToUpperCopy() const
{
    KitString result(*this);
    // A failed copy leaves the shared empty text, where this loop ends at once without writing.
    for (char* p = result.data_; *p; ++p)
        *p = char(AsciiUpper(static_cast<unsigned char>(*p)));
    return result;
}

KitString KitString::ToLowerCopy() const
{
    KitString result(*this);
    for (char* p = result.data_; *p; ++p)
        *p = char(AsciiLower(static_cast<unsigned char>(*p)));
    return result;
}

KitString KitString::Substring(size_t start, size_t count) const
{
    KitString result;
    size_t length = Length();
    // Example: Substring(2, 10) of "hello" clips count to 3 and gives "llo"; start 6 gives the
    // empty text; start 5 gives count 0, where AllocBuffer returns null and the result stays
    // empty.
    if (start > length || IsNegativeCount(count))
        return result;
    if (count > length - start)
        count = length - start;
    if (char* block = result.AllocBuffer(count))
        std::memcpy(block, data_ + start, count);
    return result;
}

KitString KitString::SubstringToEnd(size_t start) const
{
    size_t length = Length();
    // A start past the end maps to count 0, which Substring turns into the empty text.
    return Substring(start, start > length ? 0 : length - start);
}

KitString KitString::Prefix(size_t count) const
{
    return Substring(0, count);
}

KitString KitString::Suffix(size_t count) const
{
    size_t length = Length();
    // Example: Suffix(2) of "hello" starts at 3 and gives "lo"; Suffix(9) starts at 0 and is
    // clipped to the whole text.
    return Substring(count > length ? 0 : length - count, count);
}

KitString KitString::FillToLength(int mode, size_t length, char fill) const
{
    size_t kept = Length();
    // A text already long enough, or an unknown mode, is cut by Prefix instead of padded.
    if (kept >= length || (mode != kFillRight && mode != kFillLeft && mode != kFillCentre))
        return Prefix(length);
    KitString result;
    if (IsNegativeCount(length))
        return result;
    char* block = result.AllocBuffer(length);
    if (!block)
        return result;
    size_t missing = length - kept;
    // Example: "ab" filled with '*' to length 7 lacks 5 bytes; right puts 0 in front, left 5, and
    // centre 5 / 2 = 2 in front and 3 behind, giving "**ab***".
    size_t front = mode == kFillRight ? 0 : (mode == kFillLeft ? missing : missing / 2);
    std::memset(block, fill, front);
    std::memcpy(block + front, data_, kept);
    std::memset(block + front + kept, fill, missing - front);
    return result;
}

KitString KitString::Trim(int mode, char c) const
{
    auto strip = [c](char byte)
    { return c == 0 ? IsAsciiSpace(static_cast<unsigned char>(byte)) : byte == c; };
    size_t first = 0;
    size_t last = Length();
    // The right end is cut first, then the left within what remains; first never passes last, so
    // an all-stripped text gives count 0. Example: Trim(kTrimBoth, 0) of "  ab " gives "ab".
    if (mode != kTrimLeft)
        while (last > first && strip(data_[last - 1]))
            --last;
    if (mode != kTrimRight)
        while (first < last && strip(data_[first]))
            ++first;
    return Substring(first, last - first);
}

int KitString::IndexOf(char c, size_t start) const
{
    size_t length = Length();
    // The terminator sits at index length, returned before start is checked.
    if (c == 0)
        return int(length);
    if (start >= length)
        return -1;
    // memchr is bounded to the bytes from start to the end of the text.
    const char* found = static_cast<const char*>(std::memchr(data_ + start, c, length - start));
    return found ? int(found - data_) : -1;
}

int KitString::IndexOf(const char* pattern, size_t start) const
{
    if (!pattern)
        return 0;
    size_t length = Length();
    if (start > length)
        start = length;
    // An empty pattern matches at the clipped start; the found address minus data_ is the index.
    const char* found = std::strstr(data_ + start, pattern);
    return found ? int(found - data_) : -1;
}

int KitString::LastIndexOf(char c) const
{
    // strrchr finds the terminator for the character 0, giving length.
    const char* found = std::strrchr(data_, c);
    return found ? int(found - data_) : -1;
}

int KitString::IndexOfAny(const char* set, size_t start) const
{
    if (!set)
        return -1;
    size_t length = Length();
    if (start > length)
        start = length;
    const char* found = std::strpbrk(data_ + start, set);
    return found ? int(found - data_) : -1;
}

bool KitString::ReplaceFirst(const char* pattern, const char* replacement, size_t& position)
{
    if (!pattern)
        return false;
    if (!replacement)
        replacement = "";
    size_t length = Length();
    // A position past the end is clipped, so the search runs on the empty tail.
    size_t start = position < length ? position : length;
    const char* found = std::strstr(data_ + start, pattern);
    if (!found)
        return false;
    size_t at = size_t(found - data_);
    size_t patternLength = std::strlen(pattern);
    size_t replacementLength = std::strlen(replacement);
    // The bytes after the match, copied unchanged into the new block.
    size_t tailLength = length - at - patternLength;
    size_t newLength;
    KitString result;
    // Built in a new block, since the replacement may lie inside this string.
    if (KitSizeAdd(at + tailLength, replacementLength, &newLength) && newLength > 0)
        if (char* out = result.AllocBuffer(newLength))
        {
            std::memcpy(out, data_, at);
            std::memcpy(out + at, replacement, replacementLength);
            std::memcpy(out + at + replacementLength, found + patternLength, tailLength);
        }
    *this = static_cast<KitString&&>(result);
    // Example: "abcabc" with pattern "bc", replacement "X" and position 2 finds the match at 4,
    // gives "abcaX" and sets position to 5, past the X, so a following call does not search inside
    // it.
    position = at + replacementLength;
    return true;
}

bool KitString::ReplaceEvery(const char* pattern, const char* replacement)
{
    // An empty pattern matches everywhere, and repeating it would never end.
    if (!pattern || !*pattern)
        return false;
    if (!replacement)
        replacement = "";
    size_t patternLength = std::strlen(pattern);
    size_t replacementLength = std::strlen(replacement);
    size_t length = Length();

    // One pass: searches resume after each occurrence, which is where a repeated replace-first
    // would resume after its inserted text.
    size_t occurrences = 0;
    // Example: "aaaa" with pattern "aa" counts 2, not 3, since each search restarts after the
    // whole match; the copy loop below resumes the same way, so both agree on the count.
    for (const char* p = std::strstr(data_, pattern); p;
         p = std::strstr(p + patternLength, pattern))
        ++occurrences;
    if (occurrences == 0)
        return false;

    // removed never exceeds length, because the counted matches do not overlap.
    size_t added, removed = occurrences * patternLength, newLength;
    if (!KitSizeMul(occurrences, replacementLength, &added) ||
        !KitSizeAdd(length - removed, added, &newLength))
    {
        Reset();
        return false;
    }
    KitString result;
    // When every byte is removed and nothing inserted, newLength is 0: the result stays the empty
    // text and the call still returns true.
    if (newLength > 0)
    {
        char* out = result.AllocBuffer(newLength);
        if (!out)
        {
            Reset();
            return false;
        }
        const char* from = data_;
        for (const char* p = std::strstr(from, pattern); p; p = std::strstr(from, pattern))
        {
            std::memcpy(out, from, size_t(p - from));
            out += p - from;
            std::memcpy(out, replacement, replacementLength);
            out += replacementLength;
            from = p + patternLength;
        }
        // Copies the tail after the last match, up to the terminator.
        std::memcpy(out, from, std::strlen(from));
    }
    *this = static_cast<KitString&&>(result);
    return true;
}

bool KitString::SubstituteChar(char from, char to)
{
    bool changed = false;
    size_t length = Length();
    // The loop runs over the length taken before any change, so a to of 0 still replaces every
    // later from byte, while the text then ends at the first one.
    for (size_t i = 0; i < length; ++i)
        if (data_[i] == from)
        {
            data_[i] = to;
            changed = true;
        }
    return changed;
}

bool KitString::CharInSet(char c, const char* set)
{
    if (c == 0)
        return true;
    return set && std::strchr(set, c) != nullptr;
}

int KitString::CountTokens(const char* delimiters) const
{
    // A null set means no delimiters, so the whole text is one token.
    if (!delimiters)
        delimiters = "";
    int count = 0;
    const char* p = data_;
    while (*p)
    {
        // Skips a run of delimiters, then counts one token and skips it. Example: " a,,b " with
        // delimiters " ," counts 2.
        p += std::strspn(p, delimiters);
        if (!*p)
            break;
        ++count;
        p += std::strcspn(p, delimiters);
    }
    return count;
}

KitString KitString::TokenAt(int index, const char* delimiters) const
{
    if (!delimiters)
        delimiters = "";
    if (index < 0)
        return KitString();
    const char* p = data_;
    for (;;)
    {
        p += std::strspn(p, delimiters);
        if (!*p)
            return KitString();
        size_t tokenLength = std::strcspn(p, delimiters);
        // Example: TokenAt(1, " ,") of " a,,b " passes "a" and returns "b"; an index past the last
        // token reaches the terminator and returns the empty text.
        if (index-- == 0)
            return KitString(p, tokenLength);
        p += tokenLength;
    }
}

bool operator==(const KitString& a, const KitString& b)
{
    // Equality and ordering all go through Collate, so null and the empty text compare equal.
    return a.Collate(b.data_) == 0;
}

bool operator==(const KitString& a, const char* b)
{
    return a.Collate(b) == 0;
}

std::strong_ordering operator<=>(const KitString& a, const KitString& b)
{
    // Collate's -1, 0 or 1 compared with 0 gives the matching strong_ordering.
    return a.Collate(b.data_) <=> 0;
}

std::strong_ordering operator<=>(const KitString& a, const char* b)
{
    return a.Collate(b) <=> 0;
}

KitString operator+(const KitString& a, const KitString& b)
{
    return Concatenate(a.ConstChars(), a.Length(), b.ConstChars(), b.Length());
}

KitString operator+(const KitString& a, char b)
{
    // The block has room for the character even when it is 0.
    KitString result;
    size_t length = a.Length();
    // No overflow check here; AllocBuffer returns null and the result stays empty if memory runs
    // out.
    if (char* block = result.AllocBuffer(length + 1))
    {
        std::memcpy(block, a.ConstChars(), length);
        block[length] = b;
    }
    return result;
}

KitString operator+(char a, const KitString& b)
{
    KitString result;
    size_t length = b.Length();
    if (char* block = result.AllocBuffer(length + 1))
    {
        block[0] = a;
        std::memcpy(block + 1, b.ConstChars(), length);
    }
    return result;
}

KitString operator+(const KitString& a, const char* b)
{
    // A null b gives a copy of a, without calling strlen on it.
    if (!b)
        return a;
    return Concatenate(a.ConstChars(), a.Length(), b, std::strlen(b));
}

KitString operator+(const char* a, const KitString& b)
{
    if (!a)
        return b;
    return Concatenate(a, std::strlen(a), b.ConstChars(), b.Length());
}

KitString operator+(const KitString& a, int b)
{
    NumberText number = FormatInt(b);
    return Concatenate(a.ConstChars(), a.Length(), number.text, std::strlen(number.text));
}

KitString operator+(int a, const KitString& b)
{
    NumberText number = FormatInt(a);
    return Concatenate(number.text, std::strlen(number.text), b.ConstChars(), b.Length());
}

KitString operator+(const KitString& a, float b)
{
    // Widened to double and formatted with "%f", so 1.5f appends "1.500000".
    return a + double(b);
}

KitString operator+(float a, const KitString& b)
{
    NumberText number = FormatDouble(a);
    return Concatenate(number.text, std::strlen(number.text), b.ConstChars(), b.Length());
}

KitString operator+(const KitString& a, double b)
{
    NumberText number = FormatDouble(b);
    return Concatenate(a.ConstChars(), a.Length(), number.text, std::strlen(number.text));
}

} // namespace kit
