// The scene kit's text: one pointer, either to a heap block of exactly length + 1 bytes or to
// one shared empty text that is never freed. The length is not stored: the first NUL ends the
// text for every operation. Bytes compare as unsigned values; case rules are ASCII-only.
// When memory runs out an operation leaves the shared empty text.
#pragma once

#include <compare>
#include <cstddef>

namespace kit
{

class KitString
{
public:
    KitString() noexcept : data_(sEmptyText) {}
    KitString(const KitString& other);
    // Leaves the other string as the shared empty text.
    KitString(KitString&& other) noexcept : data_(other.data_) { other.data_ = sEmptyText; }
    // A null text gives the empty string.
    KitString(const char* text);
    KitString(size_t count, char fill);
    // The first length bytes of a buffer, copied as they are.
    KitString(const char* buffer, size_t length);
    explicit KitString(int value);
    explicit KitString(float value);
    explicit KitString(double value);
    ~KitString() { ReleaseBuffer(); }

    KitString& Reset();
    // Hands the block to the caller (null for the empty text; release it with KitFree) and
    // leaves the string empty.
    char* Detach();
    void ExchangeWith(KitString& other) noexcept;

    size_t Length() const;
    size_t LengthCopy() const { return Length(); }
    bool IsEmptyText() const { return !data_ || !*data_; }
    // Never null; writable only within the current length.
    char* Chars() { return data_; }
    const char* ConstChars() const { return data_; }
    operator const char*() const { return data_; }
    // 0, or the shared empty text, for an index outside [0, length).
    char CharAt(int index) const;
    const char* CharPtrAt(int index) const;

    // Makes the string a block of length + 1 bytes whose terminator is written; the caller
    // fills the length bytes before. Null (and the empty string) when memory runs out or
    // length is 0.
    char* AllocBuffer(size_t length);

    KitString& operator=(const KitString& other);
    KitString& operator=(KitString&& other) noexcept;
    KitString& operator=(const char* text);
    KitString& operator=(char c);
    KitString& operator=(int value);
    KitString& operator=(float value);
    KitString& operator=(double value);
    // The first min(count, strlen) bytes; a null text empties the string.
    KitString& AssignN(const char* text, size_t count);

    // A null text leaves the string as it is.
    KitString& operator+=(const KitString& other);
    KitString& operator+=(const char* text);
    KitString& operator+=(char c);
    KitString& operator+=(int value);
    KitString& operator+=(float value);
    KitString& operator+=(double value);
    // Appends the text up to count bytes or its first NUL; a null text or count 0 changes nothing.
    KitString& AppendN(const char* text, size_t count);

    // -1, 0 or 1 in unsigned byte order; null counts as "".
    int Collate(const char* text) const;
    // -1, 0 or 1 ignoring ASCII case; null counts as "".
    int CollateNoCase(const char* text) const;

    KitString ToUpperCopy() const;
    KitString ToLowerCopy() const;
    // Ranges are clipped to the text; a start beyond the end gives the empty text, and so does
    // a count above INT32_MAX (a negative 32-bit count).
    KitString Substring(size_t start, size_t count) const;
    KitString SubstringToEnd(size_t start) const;
    KitString Prefix(size_t count) const;
    KitString Suffix(size_t count) const;

    // FillToLength modes: fill behind, in front, or half in front and the rest behind. Any other
    // mode only cuts.
    static constexpr int kFillRight = 0;
    static constexpr int kFillLeft = 1;
    static constexpr int kFillCentre = 2;
    // The text cut or padded with fill to exactly length bytes.
    KitString FillToLength(int mode, size_t length, char fill) const;
    // Trim modes: the right end only, the left end only, any other value both ends.
    static constexpr int kTrimRight = 0;
    static constexpr int kTrimLeft = 1;
    static constexpr int kTrimBoth = 2;
    // Strips c, or ASCII white space when c is 0.
    KitString Trim(int mode, char c) const;

    // Searches start at min(start, length) and return -1 when nothing is found; searching for
    // the character 0 finds the terminator.
    int IndexOf(char c, size_t start = 0) const;
    // A null pattern yields 0.
    int IndexOf(const char* pattern, size_t start = 0) const;
    int LastIndexOf(char c) const;
    // A null set yields -1.
    int IndexOfAny(const char* set, size_t start = 0) const;
    // Replaces the first occurrence of pattern at or after position and moves position past the
    // inserted replacement; false (nothing changed) when there is none or pattern is null.
    bool ReplaceFirst(const char* pattern, const char* replacement, size_t& position);
    // Replaces every occurrence left to right, never inside an inserted replacement; true when
    // any was replaced. An empty or null pattern changes nothing and gives false; when memory
    // runs out the string is left empty and the result is false.
    bool ReplaceEvery(const char* pattern, const char* replacement);
    bool SubstituteChar(char from, char to);
    // Tokens are maximal runs of bytes outside the delimiter set.
    int CountTokens(const char* delimiters) const;
    KitString TokenAt(int index, const char* delimiters) const;
    // Whether c occurs in the NUL-terminated set (the character 0 always does).
    static bool CharInSet(char c, const char* set);

    friend bool operator==(const KitString& a, const KitString& b);
    friend bool operator==(const KitString& a, const char* b);
    friend std::strong_ordering operator<=>(const KitString& a, const KitString& b);
    friend std::strong_ordering operator<=>(const KitString& a, const char* b);

private:
    static char sEmptyText[1];

    void ReleaseBuffer();
    void SetEmpty();
    KitString& AssignBytes(const char* bytes, size_t count);
    KitString& AppendBytes(const char* bytes, size_t count);
    KitString& AssignNumber(const char* text) { return AssignBytes(text, TextLength(text)); }
    static size_t TextLength(const char* text);

    char* data_;
};

KitString operator+(const KitString& a, const KitString& b);
KitString operator+(const KitString& a, char b);
KitString operator+(char a, const KitString& b);
// A null text gives a copy of the string.
KitString operator+(const KitString& a, const char* b);
KitString operator+(const char* a, const KitString& b);
KitString operator+(const KitString& a, int b);
KitString operator+(int a, const KitString& b);
KitString operator+(const KitString& a, float b);
KitString operator+(float a, const KitString& b);
KitString operator+(const KitString& a, double b);

} // namespace kit
