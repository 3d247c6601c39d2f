#include "fileio/FieldScope.h"

#include "fileio/FieldBytes.h"
#include "fileio/FieldScopeNames.h"
#include "fileio/FieldValues.h"
#include "foundation/KitMemory.h"
#include "foundation/SortedStringMap.h"

#include <algorithm>
#include <cstring>

namespace kit
{

using scope_names::NamesKey;

namespace
{
// Tables up to this many slots are cleared for reuse; larger ones are freed.
constexpr int kKeptTableSlots = 1024;
// A dropped child level whose record and value arrays hold more bytes is not kept for reuse.
constexpr uint64_t kKeptChildBytes = uint64_t(1) << 20;

// A name's head with its first byte highest: heads so read order as SortedKeyCompare orders
// the names, or are equal.
uint64_t SortPrefix(uint64_t head)
{
    return __builtin_bswap64(head);
}

// Whether two names of this length (9 to 24 bytes) whose heads are equal are equal ignoring
// case: two words past the head, the one after it and the one ending the names (they overlap
// where names are shorter), each compared as it stands first.
[[gnu::always_inline]] inline bool ShortTailsMatch(const char* a, const char* b, uint32_t length)
{
    const auto* first = reinterpret_cast<const unsigned char*>(a);
    const auto* second = reinterpret_cast<const unsigned char*>(b);
    const auto same = [first, second](uint32_t at)
    {
        const uint64_t x = sip_detail::LoadLittle(first + at, 8);
        const uint64_t y = sip_detail::LoadLittle(second + at, 8);
        return x == y || LowerLetters(x) == LowerLetters(y);
    };
    return same(length - 8) && same(std::min(length - 8, 8u));
}

// Room for n more elements. Growth at least doubles, so that appending one by one stays
// linear, unless the final count is known (exact).
template <class Array> bool ReserveMore(Array& array, uint64_t n, bool exact)
{
    uint64_t needed = uint64_t(array.Count()) + n;
    if (needed > uint64_t(INT32_MAX))
        return false;
    if (needed <= uint64_t(array.Capacity()))
        return true;
    uint64_t doubled = uint64_t(array.Capacity()) * 2;
    uint64_t capacity = exact ? needed : std::min<uint64_t>(std::max(needed, doubled), INT32_MAX);
    return array.ReserveCapacity(int(capacity));
}

} // namespace

FieldScope::FieldScope(const FieldBytes* bytes, uint64_t start, uint64_t limit, bool binary,
                       bool swap, uint32_t width)
    : bytes_(bytes), start_(start), limit_(limit), binary_(binary), swap_(swap), width_(width)
{
}

FieldScope::~FieldScope()
{
    FreeConversions();
    KitDelete(child_);
    KitDelete(spareChild_);
}

bool FieldScope::Parse()
{
    if (!bytes_ || !bytes_->IsLoaded())
        return true;
    if (depth_ > kMaxDepth)
        return false;
    return binary_ ? ParseBinary() : ParseAscii();
}

bool FieldScope::FindTopRecord(const char* name, uint64_t* nextOffset)
{
    if (!bytes_ || !bytes_->IsLoaded() || !name)
        return false;
    return binary_ ? FindBinaryTopRecord(name, nextOffset) : FindAsciiTopRecord(name);
}

FieldEntry* FieldScope::EntryAt(int index)
{
    if (index < 0 || index >= entries_.Count() || !OrderNames())
        return nullptr;
    return &entries_[byName_[index]];
}

const char* FieldScope::EntryNameAt(int index)
{
    if (index < 0 || index >= entries_.Count() || !OrderNames())
        return nullptr;
    return keys_[byName_[index]].name;
}

FieldEntry* FieldScope::FindEntry(const char* name, int* index)
{
    if (name)
        return FindEntry(std::string_view(name), index);
    if (index)
        *index = -1;
    return nullptr;
}

FieldEntry* FieldScope::FindEntry(const FieldNameKey& name, int* index)
{
    // Most look-ups: a name of up to 24 bytes in a level searched in turn, no index asked for.
    // They need no call, so that the look-up saves no registers; the rest take the full search.
    if (index || hashed_ || name.text.size() > 24)
        return FindEntryIndexed(name, index);
    const uint32_t length = uint32_t(name.text.size());
    const char* text = name.text.data();
    const uint64_t head = name.head;
    const auto names = [length, head, text](const EntryKey& key)
    {
        return key.head == head && key.length == length &&
               (length <= 8 || ShortTailsMatch(key.name, text, length));
    };
    if (lastFound_ >= 0 && lastFound_ < keys_.Count() && names(keys_[lastFound_]))
        return &entries_[lastFound_];
    if (((nameFilter_ >> name.bit) & 1) == 0)
        return nullptr;
    for (int entry = newestWithBit_[name.bit]; entry >= 0; entry = keys_[entry].olderWithBit)
        if (names(keys_[entry]))
        {
            lastFound_ = entry;
            return &entries_[entry];
        }
    return nullptr;
}

FieldEntry* FieldScope::FindEntryIndexed(const FieldNameKey& name, int* index)
{
    // Readers look names up once per record they select, mostly the same name many times in a
    // row ("P", "C"): the name found last is tried first. Names are told apart by their heads
    // before any letter by letter.
    int entry = -1;
    if (name.text.size() < UINT32_MAX)
    {
        const uint32_t length = uint32_t(name.text.size());
        const char* text = name.text.data();
        if (lastFound_ >= 0 && lastFound_ < keys_.Count() &&
            NamesKey(keys_[lastFound_], text, length, name.head))
            entry = lastFound_;
        // Readers ask for many names a level does not hold; most are ruled out by the filter.
        else if ((nameFilter_ >> name.bit) & 1)
        {
            entry = hashed_ ? FindKey(text, length, name.head, RecordNameHash(text, length))
                            : FindKeyInTurn(text, length, name.head, name.bit);
            if (entry >= 0)
                lastFound_ = entry;
        }
    }
    if (index)
    {
        if (entry >= 0 && !OrderNames())
            entry = -1;
        *index = entry < 0 ? -1 : namePosition_[entry];
    }
    return entry < 0 ? nullptr : &entries_[entry];
}

void FieldScope::SelectFirstByName()
{
    if (FieldEntry* first = EntryAt(0))
        return SelectEntry(*first);
    currentEntry_ = kNoEntry;
    currentRecord_ = nullptr;
}

bool FieldScope::SelectRecord(FieldEntry& entry, int index)
{
    SelectEntry(entry);
    FieldRecord* record = RecordOf(entry, index);
    if (!record)
        return false;
    entry.readCursor = index;
    currentRecord_ = record;
    return true;
}

void FieldScope::PassRecord()
{
    FieldEntry* entry = CurrentEntry();
    if (!entry || entry->readCursor >= entry->recordCount)
        return;
    // The cursor is in range and moves by one: only the end needs a test.
    const int next = ++entry->readCursor;
    if (next == entry->recordCount)
    {
        currentRecord_ = nullptr;
        return;
    }
    const int record = entry->firstRecord + next;
    currentRecord_ = &records_[contiguous_ ? record : grouped_[record]];
}

FieldValues FieldScope::ValuesOf(FieldRecord& record)
{
    return FieldValues(*this, record);
}

bool FieldScope::RecordSpan(const FieldRecord& record, uint64_t& begin, uint64_t& end) const
{
    begin = UINT64_MAX;
    end = 0;
    if (record.valueCount != 0)
    {
        const FieldValue& first = values_[int(record.firstValue)];
        const FieldValue& last = values_[int(record.firstValue + record.valueCount - 1)];
        begin = first.offset;
        end = last.offset + last.length;
    }
    if (record.nestedOffset != 0)
    {
        begin = std::min(begin, record.nestedOffset);
        end = std::max(end, record.nestedEnd);
    }
    return begin < end;
}

FieldScope* FieldScope::OpenChild(const FieldRecord& record)
{
    DropChild();
    FieldScope* child = spareChild_;
    spareChild_ = nullptr;
    if (!child)
        child = KitNew<FieldScope>(bytes_, 0, 0, binary_, swap_, width_);
    if (!child)
        return nullptr;
    child->bytes_ = bytes_;
    child->binary_ = binary_;
    child->swap_ = swap_;
    child->width_ = width_;
    // A spare child was emptied when it was dropped, a new one is empty.
    child->start_ = record.nestedOffset;
    child->limit_ = record.nestedEnd;
    child->depth_ = depth_ + 1;
    child->parent_ = this;
    child_ = child;
    return child;
}

void FieldScope::DropPresentChild()
{
    const uint64_t arrayBytes = uint64_t(child_->records_.Capacity()) * sizeof(FieldRecord) +
                                uint64_t(child_->values_.Capacity()) * sizeof(FieldValue);
    KitDelete(spareChild_);
    spareChild_ = nullptr;
    if (arrayBytes > kKeptChildBytes)
        KitDelete(child_);
    else
    {
        child_->Empty();
        child_->parent_ = nullptr;
        spareChild_ = child_;
    }
    child_ = nullptr;
}

void FieldScope::Rewind()
{
    DropChild();
    currentEntry_ = kFirstByName;
    currentRecord_ = nullptr;
    for (FieldEntry& entry : entries_)
        entry.readCursor = 0;
}

bool FieldScope::KeepConversion(const FieldRecord& record, void* block)
{
    if (conversions_.Count() < records_.Count() && !conversions_.SetSize(records_.Count()))
    {
        KitFree(block);
        return false;
    }
    void*& kept = conversions_[int(&record - records_.Items())];
    FreeAndNull(kept);
    kept = block;
    return true;
}

void FieldScope::FreeConversions()
{
    for (void* block : conversions_)
        FreeIfNotNull(block);
    conversions_.Clear();
}

void FieldScope::Empty()
{
    DropChild();
    FreeConversions();
    records_.RemoveAll();
    values_.RemoveAll();
    entries_.RemoveRange(0, entries_.Count());
    byName_.RemoveRange(0, byName_.Count());
    grouped_.RemoveRange(0, grouped_.Count());
    keys_.RemoveRange(0, keys_.Count());
    namePosition_.RemoveRange(0, namePosition_.Count());
    // The table is filled afresh when a level is hashed.
    if (table_.Count() > kKeptTableSlots)
        table_.Clear();
    hashed_ = false;
    nameFilter_ = 0;
    lastFound_ = -1;
    arena_.Reset();
    start_ = limit_ = 0;
    depth_ = 0;
    currentEntry_ = kFirstByName;
    currentRecord_ = nullptr;
    namesOrdered_ = false;
    contiguous_ = true;
}

bool FieldScope::FillTable(int slots)
{
    if (slots <= 0 || (slots > table_.Count() && !table_.SetSize(slots)))
        return false;
    std::memset(table_.Items(), 0, size_t(table_.Count()) * sizeof(int32_t));
    uint32_t mask = uint32_t(table_.Count() - 1);
    for (int entry = 0; entry < keys_.Count(); ++entry)
    {
        uint32_t slot = keys_[entry].hash & mask;
        while (table_[int(slot)] != 0)
            slot = (slot + 1) & mask;
        table_[int(slot)] = entry + 1;
    }
    return true;
}

bool FieldScope::HashKeys()
{
    for (EntryKey& key : keys_)
        key.hash = RecordNameHash(key.name, key.length);
    int slots = 16;
    while (slots < (keys_.Count() + 1) * 2)
        slots *= 2;
    hashed_ = FillTable(slots);
    return hashed_;
}

int FieldScope::FindOrAddHashedEntry(const char* name, uint32_t length, uint64_t head, unsigned bit,
                                     int last)
{
    if ((keys_.Count() + 1) * 2 > table_.Count() && !FillTable(table_.Count() * 2))
        return -1;
    uint32_t hash = RecordNameHash(name, length);
    if (int found = (nameFilter_ >> bit) & 1 ? FindKey(name, length, head, hash) : -1; found >= 0)
    {
        if (found != last)
            contiguous_ = false;
        return found;
    }
    int entry = AddEntry(EntryKey{name, length, hash, -1, head}, bit);
    if (entry < 0)
        return -1;
    uint32_t mask = uint32_t(table_.Count() - 1);
    uint32_t slot = hash & mask;
    while (table_[int(slot)] != 0)
        slot = (slot + 1) & mask;
    table_[int(slot)] = entry + 1;
    return entry;
}

int FieldScope::FindKey(const char* name, uint32_t length, uint64_t head, uint32_t hash) const
{
    uint32_t mask = uint32_t(table_.Count() - 1);
    for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask)
    {
        int32_t occupant = table_[int(slot)];
        if (occupant == 0)
            return -1;
        const EntryKey& key = keys_[occupant - 1];
        if (key.hash == hash && NamesKey(key, name, length, head))
            return occupant - 1;
    }
}

bool FieldScope::GrowEntries()
{
    return ReserveMore(entries_, 1, false) && ReserveMore(keys_, 1, false);
}

bool FieldScope::ReserveValues(uint64_t n, bool exact)
{
    return ReserveMore(values_, n, exact);
}

bool FieldScope::ReserveRecords(uint64_t n, bool exact)
{
    return ReserveMore(records_, n, exact);
}

bool FieldScope::AddValue(const FieldValue& value)
{
    FieldRecord& record = records_.Last();
    if (record.valueCount == UINT32_MAX || !ReserveValues(1))
        return false;
    values_.SetAt(values_.Count(), value);
    ++record.valueCount;
    return true;
}

bool FieldScope::GroupScatteredRecords()
{
    // Group the records by entry, in file order within each.
    int32_t first = 0;
    for (FieldEntry& entry : entries_)
    {
        entry.firstRecord = first;
        first += entry.recordCount;
    }
    if (!ReserveMore(grouped_, uint64_t(records_.Count()), true))
        return false;
    for (int record = 0; record < records_.Count(); ++record)
        grouped_.Append(0);
    for (int record = 0; record < records_.Count(); ++record)
    {
        FieldEntry& entry = entries_[int(records_[record].entry)];
        grouped_[entry.firstRecord + entry.readCursor++] = record;
    }
    for (FieldEntry& entry : entries_)
        entry.readCursor = 0;
    return true;
}

bool FieldScope::OrderNames()
{
    if (namesOrdered_)
        return true;
    const int count = entries_.Count();
    if (count == 0)
        return namesOrdered_ = true;
    if (!ReserveMore(byName_, uint64_t(count), true) ||
        !ReserveMore(namePosition_, uint64_t(count), true))
        return false;
    // One block for every name, each followed by its NUL.
    size_t nameBytes = 0;
    for (const EntryKey& key : keys_)
        nameBytes += size_t(key.length) + 1;
    char* names = arena_.Take(nameBytes);
    if (!names)
        return false;
    for (int entry = 0; entry < count; ++entry)
    {
        EntryKey& key = keys_[entry];
        std::memcpy(names, key.name, key.length);
        names[key.length] = '\0';
        key.name = names;
        names += size_t(key.length) + 1;
        byName_.SetAt(entry, entry);
    }
    if (count > 1)
    {
        // Names are ordered by their heads; only names alike that far are compared letter by
        // letter.
        std::sort(byName_.begin(), byName_.end(),
                  [this](int32_t a, int32_t b)
                  {
                      const uint64_t first = SortPrefix(keys_[a].head);
                      const uint64_t second = SortPrefix(keys_[b].head);
                      if (first != second)
                          return first < second;
                      return SortedKeyCompare(keys_[a].name, keys_[b].name, false) < 0;
                  });
    }
    for (int position = 0; position < count; ++position)
        namePosition_.SetAt(byName_[position], position);
    namesOrdered_ = true;
    return true;
}

} // namespace kit
