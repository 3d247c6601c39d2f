// How a level files each record under the entry of its name while it parses: inline, for the
// parsers of the level call it for every record of a file, and a call per record costs about as
// much as its work. Names compare ignoring ASCII case and end at their first NUL. Included only
// by the parts of FieldScope.
#pragma once

#include "fileio/FieldNameKey.h"
#include "fileio/FieldScope.h"
#include "fileio/RecordNameHash.h"
#include "foundation/SipHash.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kit
{

namespace scope_names
{
// Levels of up to this many names (nearly all of them: an object's records, a mesh, a property
// block) are searched name by name: comparing a few heads costs less than hashing the name.
constexpr int kNamesSearchedInTurn = 32;
static_assert(kNamesSearchedInTurn <= INT8_MAX, "entries searched in turn are chained by int8_t");

// The zero bytes among the first count (at most eight) bytes of a little-endian word, each
// flagged by its high bit: the lowest flag marks the first zero byte (flags above it may be
// false).
[[gnu::always_inline]] inline uint64_t ZeroBytes(uint64_t word, size_t count)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    // The bytes past count are made non-zero.
    if (count < 8)
        word |= ~uint64_t(0) << (8 * count);
    return (word - kOnes) & ~word & (0x80 * kOnes);
}

// The first NUL among length bytes (eight at a time, without a call), or null; reads no byte
// past them.
inline const char* FirstNul(const char* bytes, size_t length)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    const auto nulAt = [bytes](size_t at, uint64_t zeros)
    { return bytes + at + size_t(__builtin_ctzll(zeros)) / 8; };
    size_t at = 0;
    for (; at + 8 <= length; at += 8)
        if (const uint64_t zeros = ZeroBytes(sip_detail::LoadLittle(data + at, 8), 8))
            return nulAt(at, zeros);
    const size_t rest = length - at;
    if (rest == 0)
        return nullptr;
    const uint64_t zeros = ZeroBytes(sip_detail::LoadLittle(data + at, rest), rest);
    return zeros ? nulAt(at, zeros) : nullptr;
}

// Whether a name's bytes hold a NUL, its first eight bytes (fewer when it is shorter) read
// already as firstWord. Names of up to sixteen bytes take one more load, which ends at the name's
// end and may take bytes again that were tested already.
[[gnu::always_inline]] inline bool HoldsNul(const char* name, size_t length, uint64_t firstWord)
{
    if (length <= 8)
        return ZeroBytes(firstWord, length) != 0;
    if (ZeroBytes(firstWord, 8) != 0)
        return true;
    if (length <= 16)
        return ZeroBytes(sip_detail::LoadLittle(
                             reinterpret_cast<const unsigned char*>(name + length - 8), 8),
                         8) != 0;
    return FirstNul(name + 8, length - 8) != nullptr;
}

// Whether two names of this length (more than eight bytes) whose heads are equal are equal
// ignoring case. Eight bytes at a time, without a call, each load of a fixed size: these are
// names whose heads matched, mostly a few bytes longer, and readers mostly ask with the file's
// own spelling. The last load ends at the names' end, so it may take bytes again that compared
// equal already.
inline bool SameTailIgnoringCase(const char* a, const char* b, uint32_t length)
{
    const auto* first = reinterpret_cast<const unsigned char*>(a);
    const auto* second = reinterpret_cast<const unsigned char*>(b);
    for (uint32_t at = 8; at < length; at += 8)
    {
        const uint32_t from = std::min(at, length - 8);
        const uint64_t x = sip_detail::LoadLittle(first + from, 8);
        const uint64_t y = sip_detail::LoadLittle(second + from, 8);
        if (x != y && LowerLetters(x) != LowerLetters(y))
            return false;
    }
    return true;
}

// Whether a name of this length and head is the key's name, ignoring case: the heads decide
// names of up to eight bytes, the bytes after them the others.
template <class Key>
[[gnu::always_inline]] inline bool NamesKey(const Key& key, const char* name, uint32_t length,
                                            uint64_t head)
{
    return key.head == head && key.length == length &&
           (length <= 8 || SameTailIgnoringCase(key.name, name, length));
}
} // namespace scope_names

[[gnu::always_inline]] inline int FieldScope::AddEntry(const EntryKey& key, unsigned bit)
{
    const int entry = entries_.Count();
    if ((entry == entries_.Capacity() || entry == keys_.Capacity()) && !GrowEntries())
        return -1;
    entries_.SetAt(entry, FieldEntry{records_.Count(), 0, 0});
    keys_.SetAt(entry, key);
    nameFilter_ |= uint64_t(1) << bit;
    return entry;
}

[[gnu::always_inline]] inline int FieldScope::FindKeyInTurn(const char* name, uint32_t length,
                                                            uint64_t head, unsigned bit) const
{
    if (((nameFilter_ >> bit) & 1) == 0)
        return -1;
    for (int entry = newestWithBit_[bit]; entry >= 0; entry = keys_[entry].olderWithBit)
        if (scope_names::NamesKey(keys_[entry], name, length, head))
            return entry;
    return -1;
}

[[gnu::always_inline]] inline int FieldScope::FindOrAddEntry(const char* name, uint32_t length,
                                                             uint64_t head, int last)
{
    // A name outside the filter is new to the level.
    const unsigned bit = RecordNameBit(name, length);
    if (hashed_)
        return FindOrAddHashedEntry(name, length, head, bit, last);
    if (int found = FindKeyInTurn(name, length, head, bit); found >= 0)
    {
        // A name met again after other names: the records of an entry no longer form one run,
        // so they are grouped when the level is complete.
        if (found != last)
            contiguous_ = false;
        return found;
    }
    if (keys_.Count() >= scope_names::kNamesSearchedInTurn)
        return HashKeys() ? FindOrAddHashedEntry(name, length, head, bit, last) : -1;
    const int8_t older = (nameFilter_ >> bit) & 1 ? newestWithBit_[bit] : int8_t(-1);
    const int entry = AddEntry(EntryKey{name, length, 0, older, head}, bit);
    if (entry >= 0)
        newestWithBit_[bit] = int8_t(entry);
    return entry;
}

[[gnu::always_inline]] inline int FieldScope::AddRecord(const char* name, size_t length)
{
    // Records of one name usually come in runs: the newest record's name is tried first. A key
    // holds no NUL, so bytes that match it are its name whole.
    const int last = records_.IsEmpty() ? -1 : int(records_.Last().entry);
    // The first eight bytes are read once: they give the head and, for most names, the NUL test.
    const size_t headLength = std::min<size_t>(length, 8);
    const uint64_t firstWord =
        sip_detail::LoadLittle(reinterpret_cast<const unsigned char*>(name), headLength);
    uint64_t head = LowerLetters(firstWord);
    int entry = last >= 0 && length == keys_[last].length &&
                        scope_names::NamesKey(keys_[last], name, uint32_t(length), head)
                    ? last
                    : -1;
    if (entry < 0)
    {
        // A name ends at its first NUL.
        if (scope_names::HoldsNul(name, length, firstWord))
        {
            length = size_t(scope_names::FirstNul(name, length) - name);
            head = RecordNameHead(name, uint32_t(std::min<size_t>(length, 8)));
        }
        entry = FindOrAddEntry(name, uint32_t(std::min<size_t>(length, UINT32_MAX)), head, last);
    }
    const int index = records_.Count();
    if (entry < 0 || (index == records_.Capacity() && !ReserveRecords(1)))
        return -1;
    records_.SetAt(index,
                   FieldRecord{uint32_t(values_.Count()), 0, 0, uint32_t(entry), 0, 0});
    ++entries_[entry].recordCount;
    return index;
}

} // namespace kit
