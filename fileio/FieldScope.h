// One parsed level of an FBX file: the records of a section's top level, or the nested records
// of one record. Records are parsed in place from the file's bytes (FieldBytes), binary (32- or
// 64-bit record headers, either byte order) or ASCII; no name or value is copied. Records are
// grouped by name into entries, which are ordered by name ignoring ASCII case, so an entry index
// counts names in that order; the records of an entry keep their file order. Readers mostly find
// entries by name: a level orders its names (and copies them, for EntryNameAt) only when an
// entry is first asked for by index.
//
// Parsing is lazy: a level is parsed only when a reader enters it, and a level has at most one
// child level at a time. A child that is dropped is kept for the next child, so walking a file
// allocates almost nothing once the levels have grown. Every offset and count that the file
// states is checked against the bytes of the level before use; a level nested deeper than
// kMaxDepth, or whose bytes contradict themselves, fails to parse (the caller reports the file
// as corrupt).
#pragma once

#include "fileio/AsciiScanner.h"
#include "fileio/FieldBytes.h"
#include "fileio/FieldNameKey.h"
#include "fileio/FieldRecord.h"
#include "fileio/LevelArray.h"
#include "foundation/BlockArena.h"
#include "foundation/KitArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kit
{

class FieldValues;

class FieldScope
{
public:
    // Levels below the top level that may be entered.
    static constexpr int kMaxDepth = 64;
    // Record widths: 32-bit or 64-bit header words.
    static constexpr uint32_t kWidth32 = 0;
    static constexpr uint32_t kWidth64 = 1;

    // A level whose records start at `start` and must end by `limit` (exclusive), read from
    // bytes that outlive the scope. ASCII levels ignore swap and width.
    FieldScope(const FieldBytes* bytes, uint64_t start, uint64_t limit, bool binary, bool swap,
               uint32_t width);
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;
    ~FieldScope();

    // Parses the level once; false when its bytes are corrupt or it lies too deep. A scope
    // over bytes that were never loaded (a closed stream) parses as an empty level.
    bool Parse();
    // Checks, without parsing the level, that its first record has exactly this name
    // (case-sensitive) and nested records, and moves the level's start to them (its limit to
    // the record's end). For binary levels nextOffset receives the offset after that record,
    // past the level's null record when the level ends there.
    bool FindTopRecord(const char* name, uint64_t* nextOffset);

    int EntryCount() const { return entries_.Count(); }
    // Null out of range (or when memory for the order runs out).
    FieldEntry* EntryAt(int index);
    const char* EntryNameAt(int index);
    // The entry of a name (ignoring case), or null; index, when asked for, receives its index
    // (-1 without an entry). A null name has none.
    FieldEntry* FindEntry(const FieldNameKey& name, int* index = nullptr);
    FieldEntry* FindEntry(const char* name, int* index = nullptr);
    FieldEntry* FindEntry(std::string_view name, int* index = nullptr)
    {
        return FindEntry(FieldNameKey::Of(name), index);
    }
    // The entry the cursor is on: the one selected last, else (after a parse or Rewind) the
    // first in name order; null in a level without entries.
    FieldEntry* CurrentEntry()
    {
        if (currentEntry_ == kFirstByName)
            SelectFirstByName();
        return currentEntry_ >= 0 ? &entries_[currentEntry_] : nullptr;
    }
    // The current entry's record at its read cursor, or null: the record readers read.
    FieldRecord* CurrentRecord()
    {
        if (currentEntry_ == kFirstByName)
            SelectFirstByName();
        return currentRecord_;
    }
    // Puts the cursor on an entry of this level, at its read cursor.
    void SelectEntry(FieldEntry& entry)
    {
        currentEntry_ = int32_t(&entry - entries_.Items());
        currentRecord_ = RecordOf(entry, entry.readCursor);
    }
    // Puts the cursor on an entry and moves its read cursor to record `index`; false, the read
    // cursor kept, when the entry has no such record.
    bool SelectRecord(FieldEntry& entry, int index);
    // Moves the current entry's read cursor one record on (up to one past its last record).
    void PassRecord();
    // The index-th record of an entry in file order, or null.
    FieldRecord* RecordOf(const FieldEntry& entry, int index)
    {
        if (index < 0 || index >= entry.recordCount)
            return nullptr;
        const int record = entry.firstRecord + index;
        return &records_[contiguous_ ? record : grouped_[record]];
    }
    int RecordCount() const { return records_.Count(); }
    // The stages of a look-ahead over an entry's records (see FieldFile::LookAhead): each asks
    // the processor to load one thing of the entry's index-th record, if there is one, and
    // reads only what the stage before loaded. Always inline: a function that only prefetches
    // looks free of effects to the compiler, which drops its calls unless they are inlined
    // first.
    // The record itself.
    [[gnu::always_inline]] void PrefetchRecordOf(const FieldEntry& entry, int index)
    {
        if (const FieldRecord* record = RecordOf(entry, index))
            __builtin_prefetch(record);
    }
    // Its first value.
    [[gnu::always_inline]] void PrefetchFirstValueOf(const FieldEntry& entry, int index)
    {
        const FieldRecord* record = RecordOf(entry, index);
        if (record && record->valueCount != 0)
            __builtin_prefetch(&values_[int(record->firstValue)]);
    }
    // The file's bytes from its first value on (or its nested records, without values): their
    // first `lines` cache lines, as far as the bytes go.
    [[gnu::always_inline]] void PrefetchBytesOf(const FieldEntry& entry, int index, int lines)
    {
        constexpr uint64_t kLine = 64;
        const FieldRecord* record = RecordOf(entry, index);
        if (!record || !bytes_)
            return;
        const uint64_t start = record->valueCount != 0 ? values_[int(record->firstValue)].offset
                                                       : record->nestedOffset;
        if (!bytes_->Holds(start, 1))
            return;
        const uint64_t end = std::min(start + uint64_t(lines) * kLine, bytes_->End());
        for (uint64_t at = start; at < end; at += kLine)
            __builtin_prefetch(bytes_->At(at));
    }
    // The values of a record of this level.
    FieldValues ValuesOf(FieldRecord& record);
    // The bytes [begin, end) that a record's values and nested records lie in (its header
    // aside, which is not read again once the level is parsed); false when it has neither.
    bool RecordSpan(const FieldRecord& record, uint64_t& begin, uint64_t& end) const;

    // The unparsed child level at a record's nested records (which must exist); it replaces
    // any child there was.
    FieldScope* OpenChild(const FieldRecord& record);
    FieldScope* Child() const { return child_; }
    FieldScope* Parent() const { return parent_; }
    // Forgets the child level and everything read from it; its arrays are kept for the next
    // child unless they are large (a section's level), which is rare and cheaper to allocate
    // again than to keep resident. Inline: a level's child mostly has no child of its own.
    void DropChild()
    {
        if (child_)
            DropPresentChild();
    }
    // Back to the just-parsed reading state: no child, first entry, every record cursor 0.
    void Rewind();

    const FieldBytes& Bytes() const { return *bytes_; }
    bool IsBinary() const { return binary_; }
    bool Swaps() const { return swap_; }
    uint32_t Width() const { return width_; }
    // 0 for a top level, its parent's depth + 1 for a child.
    int Depth() const { return depth_; }
    uint64_t Start() const { return start_; }
    uint64_t Limit() const { return limit_; }
    // After a binary parse: where the level's null record starts (or its limit, when the level
    // ran up to it without one), and whether it ended with a null record.
    uint64_t LevelEnd() const { return levelEnd_; }
    bool EndsWithNullRecord() const { return endedByNull_; }

    // For FieldValues: the values of the level and the level's text store.
    const FieldValue* Values() const { return values_.Items(); }
    BlockArena& Arena() { return arena_; }

    // Used by the parsers: adds a record named by length bytes (cut at a NUL) to the entry of
    // its name; its index, or -1 when memory runs out. Inline (FieldScopeNames.h).
    int AddRecord(const char* name, size_t length);
    FieldRecord& RecordAt(int index) { return records_[index]; }
    // Appends a value to the newest record; false when memory runs out or the record would
    // hold more values than a record can count.
    bool AddValue(const FieldValue& value);
    // Room for n more values or records without further allocation, exactly n more when the
    // level's final count is known.
    bool ReserveValues(uint64_t n, bool exact = false);
    bool ReserveRecords(uint64_t n, bool exact = false);
    // Gives the newest record count (> 0) more values, which the caller writes; null when
    // memory runs out. Inline: the binary parse calls it for nearly every record.
    [[gnu::always_inline]] FieldValue* AppendValues(uint32_t count)
    {
        const int first = values_.Count();
        if (count == 0 ||
            (uint64_t(first) + count > uint64_t(values_.Capacity()) && !ReserveValues(count)))
            return nullptr;
        records_.Last().valueCount += count;
        values_.GrowCount(first + int(count));
        return values_.Items() + first;
    }
    // Keeps a record's latest array or raw-bytes conversion (a KitMalloc block) until its next
    // one or until the level is emptied, and frees the one before; false, the block freed, when
    // memory runs out.
    bool KeepConversion(const FieldRecord& record, void* block);

private:
    // The name of an entry (the file's bytes until the names are ordered, the level's copy with
    // a NUL after), its hash (in hashed levels), the next older entry whose name takes the same
    // filter bit, or -1 (in levels searched in turn) and its head (RecordNameHead).
    struct EntryKey
    {
        const char* name;
        uint32_t length;
        uint32_t hash;
        int32_t olderWithBit;
        uint64_t head;
    };

    bool ParseBinary();
    bool ParseAscii();
    bool FindBinaryTopRecord(const char* name, uint64_t* nextOffset);
    bool FindAsciiTopRecord(const char* name);
    // The block closes of an ASCII text, kept by the top level for every level below it.
    AsciiScanner::BlockCloses& AsciiBlockCloses();
    // FindEntry for every name and level, the index too when asked for. Out of line: the
    // common look-ups then need no registers saved.
    [[gnu::noinline]] FieldEntry* FindEntryIndexed(const FieldNameKey& name, int* index);
    // Puts the cursor on the first entry in name order, if there is one.
    void SelectFirstByName();
    // DropChild of a level that has a child.
    void DropPresentChild();
    // Groups the records by entry once the level is complete, where an entry's records do not
    // form one run. Inline: in nearly every level they do.
    bool GroupRecords() { return contiguous_ || GroupScatteredRecords(); }
    bool GroupScatteredRecords();
    // Copies the names and orders the entries by name, once per level; false when memory runs
    // out.
    bool OrderNames();
    // The entry of a name (NUL-free) with this head, added when the level has none yet; last is
    // the newest record's entry; -1 when memory runs out.
    int FindOrAddEntry(const char* name, uint32_t length, uint64_t head, int last);
    // The same in a hashed level; bit is the name's filter bit.
    int FindOrAddHashedEntry(const char* name, uint32_t length, uint64_t head, unsigned bit,
                             int last);
    // Appends an entry with its key and its bit of the name filter; its index, or -1 when
    // memory runs out.
    int AddEntry(const EntryKey& key, unsigned bit);
    // Room for one more entry and key; false when memory runs out.
    bool GrowEntries();
    // The entry of a name of this length, head and hash, or -1 (hashed levels).
    int FindKey(const char* name, uint32_t length, uint64_t head, uint32_t hash) const;
    // The same, key by key among the keys whose names take the name's filter bit (levels with
    // few names, not hashed).
    int FindKeyInTurn(const char* name, uint32_t length, uint64_t head, unsigned bit) const;
    // Hashes the keys met so far into the table, once the level has many names.
    bool HashKeys();
    // Sizes the table to at least this many slots (a power of two) and enters every key.
    bool FillTable(int slots);
    // Makes the scope an empty, unparsed level, as a new one is.
    void Empty();
    void FreeConversions();

    const FieldBytes* bytes_;
    uint64_t start_;
    uint64_t limit_;
    bool binary_;
    bool swap_;
    uint32_t width_;
    int depth_ = 0;
    // The current entry's index in entries_, kFirstByName until one is asked for, or kNoEntry;
    // currentRecord_ is its record at its read cursor (null without one).
    static constexpr int32_t kFirstByName = -1;
    static constexpr int32_t kNoEntry = -2;
    int32_t currentEntry_ = kFirstByName;
    FieldRecord* currentRecord_ = nullptr;
    uint64_t levelEnd_ = 0;
    bool endedByNull_ = false;
    // ASCII top levels: the closes of the blocks found so far (see AsciiBlockCloses).
    AsciiScanner::BlockCloses asciiCloses_;

    LevelArray<FieldRecord> records_;
    LevelArray<FieldValue> values_;
    // Entries in the order they were met; byName_ lists them ordered by name once namesOrdered_,
    // and an entry index (EntryAt) is a position in that list.
    KitArray<FieldEntry> entries_;
    KitArray<int32_t> byName_;
    bool namesOrdered_ = false;
    // Record indices grouped by entry, in file order within each entry; not needed while the
    // records of every entry form one run (contiguous_), where an entry's firstRecord is the
    // index of its first record.
    KitArray<int32_t> grouped_;
    bool contiguous_ = true;
    // The conversions of the records (KeepConversion), by record index: sized to the level's
    // records at its first conversion, which few levels have.
    KitArray<void*> conversions_;
    // Look-up of entries by name, while parsing and after: open addressing, entry index + 1 per
    // slot, once the level has more than a few names (hashed_; until then keys are searched in
    // turn and the table stays empty); namePosition_ gives an entry's position in byName_.
    KitArray<EntryKey> keys_;
    KitArray<int32_t> table_;
    bool hashed_ = false;
    // A bit per name of the level (RecordNameBit): a name whose bit is clear is not in the level.
    uint64_t nameFilter_ = 0;
    // Levels searched in turn: the newest entry whose name takes each bit, where the bit is set
    // in the filter (so nothing needs clearing between levels).
    int8_t newestWithBit_[64];
    // The entry FindEntry found last, or -1.
    int32_t lastFound_ = -1;
    KitArray<int32_t> namePosition_;
    BlockArena arena_;

    FieldScope* parent_ = nullptr;
    FieldScope* child_ = nullptr;
    // The last dropped child, reused by the next OpenChild.
    FieldScope* spareChild_ = nullptr;
};

} // namespace kit
