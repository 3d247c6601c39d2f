#include "objects/PropertyEntry.h"

#include "foundation/SmallBlockPool.h"
#include "objects/PropertyDefinition.h"
#include "objects/ValueBox.h"

#include <cstring>

namespace kit
{

namespace
{
ConnectionHolderHooks gHolderHooks = {nullptr, nullptr, nullptr};
}

void InstallConnectionHolderHooks(const ConnectionHolderHooks& hooks)
{
    gHolderHooks = hooks;
}

const ConnectionHolderHooks& CurrentConnectionHolderHooks()
{
    return gHolderHooks;
}

void PropertyEntry::Release()
{
    if (definition)
        definition->Release();
    ReleaseValue();
    if (holder && gHolderHooks.release)
        gHolderHooks.release(holder);
    definition = nullptr;
    holder = nullptr;
}

bool PropertyEntry::MakeValue(const void* initial, PropertyTypeCode code)
{
    value = ValueBox::Create(initial, code);
    if (!value)
        return false;
    value->Retain();
    return true;
}

void PropertyEntry::ShareValueOf(const PropertyEntry& source)
{
    if (!source.value || source.value == value)
        return;
    ReleaseValue();
    value = source.value;
    value->Retain();
}

void PropertyEntry::ReleaseValue()
{
    if (!value)
        return;
    value->Release();
    value = nullptr;
}

// A block's size is not kept in it: the growth rule gives it from the entries allocated before
// it, which saves a word per block and lets a one-entry block fit a 48-byte class.
struct PropertyEntryTable::Block
{
    Block* next;
};

int32_t PropertyEntryTable::LowerBound(int32_t id) const
{
    // Most look-ups and insertions are of the newest id: try the end first.
    if (count_ == 0 || slots_[count_ - 1].id < id)
        return count_;
    int32_t low = 0;
    int32_t high = count_;
    while (low < high)
    {
        int32_t middle = low + (high - low) / 2;
        if (slots_[middle].id < id)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

PropertyEntry* PropertyEntryTable::FindSorted(int32_t id) const
{
    int32_t index = LowerBound(id);
    return index < count_ && slots_[index].id == id ? slots_[index].entry : nullptr;
}

PropertyEntry* PropertyEntryTable::After(int32_t id) const
{
    if (id == INT32_MAX)
        return nullptr;
    int32_t index = LowerBound(id + 1);
    return index < count_ ? slots_[index].entry : nullptr;
}

namespace
{
// Blocks double with the table (one entry first, then three more, four at a time up to 16, at
// most 1024 at a time), so a page that holds a few own entries stays small and a large one
// allocates rarely. Most objects hold only their root's entry (the link point), so the first
// block and slot array take one: a scene of many curves keeps no unused entries; a material's
// dozen entries leave at most three unused. An object's page (a few dozen entries) keeps
// to blocks the pool serves.
constexpr int32_t kPooledEntries =
    int32_t((SmallBlockPool::kLargestPooled - sizeof(void*)) / sizeof(PropertyEntry));

int32_t BlockEntriesAfter(int32_t allocated)
{
    int32_t blockEntries = allocated == 0   ? 1
                           : allocated < 4  ? 4 - allocated
                           : allocated < 16 ? 4
                                            : (allocated > 1024 ? 1024 : allocated);
    if (allocated < 4 * kPooledEntries && blockEntries > kPooledEntries)
        blockEntries = kPooledEntries;
    return blockEntries;
}
} // namespace

size_t PropertyEntryTable::BlockBytes(int32_t entries)
{
    return sizeof(Block) + sizeof(PropertyEntry) * static_cast<size_t>(entries);
}

bool PropertyEntryTable::InPooledBlocks() const
{
    return SmallBlockPool::Pooled(sizeof(Slot) * static_cast<size_t>(capacity_)) &&
           allocated_ <= 4 * kPooledEntries;
}

PropertyEntry* PropertyEntryTable::TakeFreeEntry()
{
    if (PropertyEntry* entry = freeList_)
    {
        freeList_ = reinterpret_cast<PropertyEntry*>(entry->definition);
        return entry;
    }
    // A new block's memory is cold: each entry is touched only when handed out.
    if (freshCount_ == 0)
    {
        static_assert(sizeof(Block) == sizeof(void*)); // kPooledEntries
        const int32_t blockEntries = BlockEntriesAfter(allocated_);
        Block* block = static_cast<Block*>(
            SmallBlockPool::Take(BlockBytes(blockEntries), SmallBlockPool::Arena::Objects));
        if (!block)
            return nullptr;
        static_assert(sizeof(Block) % alignof(PropertyEntry) == 0);
        block->next = blocks_;
        blocks_ = block;
        allocated_ += blockEntries;
        fresh_ = reinterpret_cast<PropertyEntry*>(block + 1);
        freshCount_ = blockEntries;
    }
    --freshCount_;
    return fresh_++;
}

PropertyEntry* PropertyEntryTable::Insert(int32_t id)
{
    if (count_ == capacity_)
    {
        int32_t newCapacity = capacity_ == 0 ? 1 : capacity_ < 4 ? 4 : capacity_ * 2;
        if (capacity_ > INT32_MAX / 2)
            return nullptr;
        Slot* grown = static_cast<Slot*>(SmallBlockPool::Take(
            sizeof(Slot) * static_cast<size_t>(newCapacity), SmallBlockPool::Arena::Objects));
        if (!grown)
            return nullptr;
        if (count_)
            memcpy(grown, slots_, sizeof(Slot) * static_cast<size_t>(count_));
        SmallBlockPool::Give(slots_, sizeof(Slot) * static_cast<size_t>(capacity_),
                             SmallBlockPool::Arena::Objects);
        slots_ = grown;
        capacity_ = newCapacity;
    }
    PropertyEntry* entry = TakeFreeEntry();
    if (!entry)
        return nullptr;
    *entry = PropertyEntry{nullptr, nullptr, nullptr, id, -1, {0, 0}};
    int32_t index = LowerBound(id);
    if (index < count_)
        memmove(&slots_[index + 1], &slots_[index],
                sizeof(Slot) * static_cast<size_t>(count_ - index));
    slots_[index] = Slot{id, entry};
    ++count_;
    return entry;
}

bool PropertyEntryTable::Erase(int32_t id)
{
    int32_t index = LowerBound(id);
    if (index >= count_ || slots_[index].id != id)
        return false;
    PropertyEntry* entry = slots_[index].entry;
    memmove(&slots_[index], &slots_[index + 1],
            sizeof(Slot) * static_cast<size_t>(count_ - index - 1));
    --count_;
    entry->definition = reinterpret_cast<PropertyDefinition*>(freeList_);
    freeList_ = entry;
    return true;
}

void PropertyEntryTable::EraseEmpty()
{
    int32_t kept = 0;
    for (int32_t index = 0; index < count_; ++index)
    {
        PropertyEntry* entry = slots_[index].entry;
        if (!entry->IsEmpty())
        {
            slots_[kept++] = slots_[index];
            continue;
        }
        entry->definition = reinterpret_cast<PropertyDefinition*>(freeList_);
        freeList_ = entry;
    }
    count_ = kept;
}

void PropertyEntryTable::FreeAll()
{
    SmallBlockPool::Give(slots_, sizeof(Slot) * static_cast<size_t>(capacity_),
                         SmallBlockPool::Arena::Objects);
    slots_ = nullptr;
    count_ = 0;
    capacity_ = 0;
    // The list runs newest first; the sizes follow from the growth rule oldest first.
    Block* oldestFirst = nullptr;
    while (blocks_)
    {
        Block* next = blocks_->next;
        blocks_->next = oldestFirst;
        oldestFirst = blocks_;
        blocks_ = next;
    }
    int32_t allocatedBefore = 0;
    while (oldestFirst)
    {
        Block* next = oldestFirst->next;
        const int32_t blockEntries = BlockEntriesAfter(allocatedBefore);
        SmallBlockPool::Give(oldestFirst, BlockBytes(blockEntries), SmallBlockPool::Arena::Objects);
        allocatedBefore += blockEntries;
        oldestFirst = next;
    }
    freeList_ = nullptr;
    fresh_ = nullptr;
    freshCount_ = 0;
    allocated_ = 0;
}

} // namespace kit
