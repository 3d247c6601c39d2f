// Binary levels: record headers of 13 + name bytes (32-bit words) or 25 + name bytes (64-bit
// words), each followed by its value list and its nested records; a level ends with a null
// record (a header of zeros) or at the end of its bytes.
#include "fileio/ByteOrder.h"
#include "fileio/FieldArray.h"
#include "fileio/FieldBytes.h"
#include "fileio/FieldScope.h"
#include "fileio/FieldScopeNames.h"
#include "fileio/TailWarmer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kit
{

namespace
{
struct RecordHeader
{
    uint64_t end;
    uint64_t valueCount;
    uint64_t listLength;
    unsigned nameLength;
};

// Levels of at least this many bytes whose first kTailProbeRecords records average at most
// kTailRecordSize bytes (so that nearly every page holds a record header) have their pages
// touched from the back while they are counted.
constexpr uint64_t kTailWarmedLevel = uint64_t(32) << 20;
constexpr uint64_t kTailProbeRecords = 64;
constexpr uint64_t kTailRecordSize = 4096;
// Levels of up to this many bytes (an object's records, a property block) are parsed in one
// pass: their arrays are kept from one level to the next, so sizing them first saves nothing.
constexpr uint64_t kCountedLevel = uint64_t(64) << 10;

// Where a large level of small records is walked, its bytes are asked for as one stream this far
// ahead of the walk: each hop from a record to the next is a cache and address-translation miss
// that the next hop waits for, while a stream has many lines on the way at once.
constexpr uint64_t kStreamAhead = uint64_t(256) << 10;
constexpr uint64_t kCacheLine = 64;

// Prefetches a level's bytes up to kStreamAhead past the walk's position, once started (a line
// apart, which reaches every line of the bytes whatever their alignment).
class StreamAhead
{
public:
    StreamAhead(const FieldBytes& bytes, uint64_t limit) : bytes_(bytes), limit_(limit) {}
    void Start(uint64_t position)
    {
        next_ = position;
        started_ = true;
    }
    void WalkAt(uint64_t position)
    {
        if (!started_)
            return;
        const uint64_t until = std::min(position + kStreamAhead, limit_);
        for (; next_ < until; next_ += kCacheLine)
            __builtin_prefetch(bytes_.At(next_));
    }
    bool Started() const { return started_; }

private:
    const FieldBytes& bytes_;
    const uint64_t limit_;
    uint64_t next_ = 0;
    bool started_ = false;
};

// The header layout of one record width and byte order; the parse loop is built once per
// layout, so that no record pays for choosing its loads.
template <bool Wide, bool Swap> struct HeaderLayout
{
    static constexpr uint64_t kSize = Wide ? 25 : 13;
    static RecordHeader Read(const uint8_t* bytes)
    {
        if constexpr (Wide)
            return {ByteOrder::Load64(bytes, Swap), ByteOrder::Load64(bytes + 8, Swap),
                    ByteOrder::Load64(bytes + 16, Swap), bytes[24]};
        else
            return {ByteOrder::Load32(bytes, Swap), ByteOrder::Load32(bytes + 4, Swap),
                    ByteOrder::Load32(bytes + 8, Swap), bytes[12]};
    }
};

uint64_t HeaderSize(uint32_t width)
{
    return width == FieldScope::kWidth64 ? HeaderLayout<true, false>::kSize
                                         : HeaderLayout<false, false>::kSize;
}

RecordHeader ReadHeader(const uint8_t* bytes, uint32_t width, bool swap)
{
    if (width == FieldScope::kWidth64)
        return swap ? HeaderLayout<true, true>::Read(bytes)
                    : HeaderLayout<true, false>::Read(bytes);
    return swap ? HeaderLayout<false, true>::Read(bytes) : HeaderLayout<false, false>::Read(bytes);
}

// How a value's payload size follows from its type letter: a fixed size (1 to 8 bytes), or a
// uint32 length that ends the kind's low bits of bytes into the payload (texts and raw bytes: 4,
// arrays: 12, after their count and encoding words), the prefix counted in the size. 0: no value
// type.
constexpr uint8_t kLengthWord = 0x80;

constexpr std::array<uint8_t, 256> PayloadKinds()
{
    std::array<uint8_t, 256> kinds{};
    kinds['C'] = kinds['Z'] = 1;
    kinds['Y'] = 2;
    kinds['I'] = kinds['F'] = 4;
    kinds['D'] = kinds['L'] = 8;
    kinds['S'] = kinds['R'] = kLengthWord | 4;
    for (char letter : {'b', 'c', 'd', 'f', 'h', 'i', 'l'})
        kinds[uint8_t(letter)] = kLengthWord | 12;
    return kinds;
}

constexpr std::array<uint8_t, 256> kPayloadKinds = PayloadKinds();

// Records every value of a value list: its letter and where its payload lies. Each payload,
// the length words of texts and arrays included, must end inside the list.
template <bool Swap>
[[gnu::always_inline]] inline bool IndexValues(FieldScope& scope, const uint8_t* list,
                                               uint64_t listStart, uint32_t length, uint32_t count)
{
    // Every value takes at least two bytes.
    if (count > length / 2)
        return false;
    FieldValue* values = scope.AppendValues(count);
    if (!values)
        return false;
    uint64_t offset = 0;
    for (FieldValue* value = values; value != values + count; ++value)
    {
        if (offset >= length)
            return false;
        const char letter = char(list[offset]);
        const uint64_t payload = offset + 1;
        const uint64_t room = length - payload;
        const uint8_t kind = kPayloadKinds[uint8_t(letter)];
        uint64_t size = kind;
        if (kind & kLengthWord)
        {
            const uint64_t prefix = kind & ~kLengthWord;
            if (room < prefix)
                return false;
            size = prefix + uint64_t(ByteOrder::Load32(list + payload + prefix - 4, Swap));
        }
        if (size == 0 || size > room)
            return false;
        *value = FieldValue{listStart + payload, uint32_t(size), letter, 0};
        offset = payload + size;
    }
    return true;
}

// Where a level's record walk stopped: at its null record (endedByNull) or at its limit.
struct WalkEnd
{
    uint64_t position;
    bool endedByNull;
};

// Adds the records of [position, limit) to the level; false when its bytes are corrupt or
// memory runs out. Every offset and count a header states is checked before it is used.
template <bool Wide, bool Swap>
bool AddRecords(FieldScope& scope, const FieldBytes& bytes, uint64_t position, uint64_t limit,
                StreamAhead& stream, WalkEnd& end)
{
    using Layout = HeaderLayout<Wide, Swap>;
    end.endedByNull = false;
    while (position < limit)
    {
        stream.WalkAt(position);
        if (limit - position < Layout::kSize)
            return false;
        const uint8_t* header = bytes.At(position);
        const RecordHeader record = Layout::Read(header);
        if (record.end == 0)
        {
            end.endedByNull = true;
            break;
        }
        const uint64_t listStart = position + Layout::kSize + record.nameLength;
        if (record.end <= position || record.end > limit || listStart > record.end ||
            record.listLength > record.end - listStart)
            return false;
        // Value counts and list lengths are 32-bit numbers in both record widths.
        if (Wide && ((record.valueCount | record.listLength) >> 32) != 0)
            return false;
        const int index = scope.AddRecord(reinterpret_cast<const char*>(header + Layout::kSize),
                                          record.nameLength);
        if (index < 0)
            return false;
        // A record without values has none, whatever its list length says.
        if (record.valueCount != 0 &&
            !IndexValues<Swap>(scope, bytes.At(listStart), listStart, uint32_t(record.listLength),
                               uint32_t(record.valueCount)))
            return false;
        const uint64_t listEnd = listStart + record.listLength;
        if (listEnd < record.end)
        {
            FieldRecord& parsed = scope.RecordAt(index);
            parsed.nestedOffset = listEnd;
            parsed.nestedEnd = record.end;
        }
        position = record.end;
    }
    end.position = position;
    return true;
}
} // namespace

bool FieldScope::ParseBinary()
{
    const FieldBytes& bytes = *bytes_;
    const uint64_t headerSize = HeaderSize(width_);
    if (start_ > limit_ || !bytes.Holds(start_, limit_ - start_))
        return false;
    // Count the level's records and values first, so that their arrays are allocated once at
    // their size: fresh memory is costly to touch, and growth by doubling touches up to twice
    // what a level needs. Counts are bounded by the bytes that hold them.
    uint64_t records = 0;
    uint64_t values = 0;
    // This pass is the first touch of a level's pages, which costs far more than reading them.
    // Where they are all touched (a large level of small records, such as "Objects" in a file
    // of many small objects) a thread touches them from the back meanwhile, and the walk asks
    // for the bytes ahead of it as a stream.
    TailWarmer tail;
    StreamAhead stream(bytes, limit_);
    const bool warmTail = limit_ - start_ >= kTailWarmedLevel && bytes.IsMapped();
    const bool counted = limit_ - start_ > kCountedLevel;
    for (uint64_t position = start_; counted && limit_ - position >= headerSize;)
    {
        if (warmTail && records == kTailProbeRecords &&
            (position - start_) / records <= kTailRecordSize)
        {
            tail.Start(bytes.At(position), bytes.At(limit_));
            stream.Start(position);
        }
        tail.ReaderAt(bytes.At(position));
        stream.WalkAt(position);
        RecordHeader record = ReadHeader(bytes.At(position), width_, swap_);
        // The bounds of the pass below, so that a value list longer than its record cannot
        // announce more values than its bytes hold.
        uint64_t listStart = position + headerSize + record.nameLength;
        if (record.end <= position || record.end > limit_ || listStart > record.end ||
            record.listLength > record.end - listStart)
            break;
        ++records;
        values += std::min(record.valueCount, record.listLength / 2);
        position = record.end;
    }
    tail.Stop();
    if (counted && (!ReserveRecords(records, true) || !ReserveValues(values, true)))
        return false;
    // Streamed again: the level is larger than the caches.
    StreamAhead again(bytes, limit_);
    if (stream.Started())
        again.Start(start_);
    const auto addRecords = width_ == kWidth64
                                ? (swap_ ? AddRecords<true, true> : AddRecords<true, false>)
                                : (swap_ ? AddRecords<false, true> : AddRecords<false, false>);
    WalkEnd end{};
    if (!addRecords(*this, bytes, start_, limit_, again, end))
        return false;
    endedByNull_ = end.endedByNull;
    levelEnd_ = end.position;
    return GroupRecords();
}

bool FieldScope::FindBinaryTopRecord(const char* name, uint64_t* nextOffset)
{
    const FieldBytes& bytes = *bytes_;
    const uint64_t headerSize = HeaderSize(width_);
    if (!bytes.Holds(start_, headerSize))
        return false;
    const uint8_t* header = bytes.At(start_);
    RecordHeader record = ReadHeader(header, width_, swap_);
    size_t nameLength = std::strlen(name);
    // The name is compared only where the file holds all of it: a short file may end inside it.
    if (record.end == 0 || record.nameLength != nameLength ||
        !bytes.Holds(start_, headerSize + nameLength) ||
        std::memcmp(header + headerSize, name, nameLength) != 0)
        return false;
    uint64_t listStart = start_ + headerSize + record.nameLength;
    if (record.end > bytes.End() || listStart > record.end ||
        record.listLength >= record.end - listStart)
        return false;
    start_ = listStart + record.listLength;
    limit_ = record.end;
    uint64_t next = record.end;
    // Step over the null record when the level ends right after this record.
    if (bytes.Holds(next, headerSize) && ReadHeader(bytes.At(next), width_, swap_).end == 0)
        next += headerSize;
    if (nextOffset)
        *nextOffset = next;
    return true;
}

} // namespace kit
