// What one property page holds for one property id, and the id-sorted table of those entries.
// Every part of an entry may be null, meaning "take it from the instanced pages"; the flags are
// a value word plus a set mask naming the bits the entry states itself.
#pragma once

#include "objects/PropertyTypeCode.h"

#include <cstddef>
#include <cstdint>

namespace kit
{

class ConnectionHolder;
class PropertyStore;
class ValueBox;
struct PropertyDefinition;

// The flag word of a property. The store keeps, inherits and compares the low 23 bits and gives
// none of them a meaning of its own.
namespace PropertyFlags
{
enum : uint32_t
{
    ClassDefined = 0x1,
    Animatable = 0x2,
    Animated = 0x4,
    CreatedWhileReading = 0x8,
    UserDefined = 0x10,
    Hidden = 0x20,
    NotWritten = 0x40,
    LockMask = 0x780, // a number 0 to 15
    MuteMask = 0x7800,
    StoredMask = 0x7FFFFF,
};
} // namespace PropertyFlags

struct PropertyFlagsRecord
{
    uint32_t values;
    uint32_t setMask; // bits this entry states; all others come from the instanced pages
};

// Connection holders belong to the connection layer, which installs these when it starts. Until
// then no entry can hold one, so the store never needs them.
struct ConnectionHolderHooks
{
    void (*retain)(ConnectionHolder* holder);
    void (*release)(ConnectionHolder* holder);
    // A fresh holder (one reference) for the property (page, id); null when memory runs out.
    ConnectionHolder* (*make)(PropertyStore* page, int32_t id);
};
void InstallConnectionHolderHooks(const ConnectionHolderHooks& hooks);
const ConnectionHolderHooks& CurrentConnectionHolderHooks();

struct PropertyEntry
{
    PropertyDefinition* definition;
    ValueBox* value;
    ConnectionHolder* holder;
    int32_t id;
    int32_t parentId; // -1 for the root
    PropertyFlagsRecord flags;

    // Holds nothing of its own: such an entry is removed from its page.
    bool IsEmpty() const { return !definition && !value && !holder && flags.setMask == 0; }
    // Drops the references on the definition, value and holder, leaving them null.
    void Release();

    // An own value of the code for an entry without one (a copy of initial when given, as
    // ValueBox::Create copies). False when memory runs out.
    bool MakeValue(const void* initial, PropertyTypeCode code);
    // Replaces the own value with source's box, shared.
    void ShareValueOf(const PropertyEntry& source);
    // Drops the own value, leaving it null.
    void ReleaseValue();
};

// The entries of one page, sorted by id for binary search and ordered walks. Entries come from
// blocks owned by the table, so an entry's address stays valid until the entry is erased or the
// table freed, whatever else is inserted meanwhile.
class PropertyEntryTable
{
public:
    PropertyEntryTable() = default;
    PropertyEntryTable(const PropertyEntryTable&) = delete;
    PropertyEntryTable& operator=(const PropertyEntryTable&) = delete;
    // Frees the memory only: release the entries' parts first.
    ~PropertyEntryTable() { FreeAll(); }

    int32_t Count() const { return count_; }
    PropertyEntry* At(int32_t index) const { return slots_[index].entry; }
    PropertyEntry* Find(int32_t id) const
    {
        // A class or data-type page usually holds every id from 0 up: then the id is its index.
        if (id >= 0 && id < count_ && slots_[id].id == id)
            return slots_[id].entry;
        return FindSorted(id);
    }
    // The entry with the smallest id above the given one, or null.
    PropertyEntry* After(int32_t id) const;
    // One more than the greatest id held, 0 when empty.
    int32_t IdBound() const { return count_ ? slots_[count_ - 1].id + 1 : 0; }

    // A new entry for an absent id: no parts, parent -1, flags {0, 0}. Null when memory runs out.
    PropertyEntry* Insert(int32_t id);
    // Takes the entry out (its parts must be released); false when the id is absent.
    bool Erase(int32_t id);
    // Takes out every entry that holds nothing, in one pass.
    void EraseEmpty();
    void FreeAll();
    // True only when every block of the table came from the small-block pool (a large table's
    // come from the heap).
    bool InPooledBlocks() const;

private:
    struct Slot
    {
        int32_t id;
        PropertyEntry* entry;
    };
    struct Block;
    static size_t BlockBytes(int32_t entries);

    int32_t LowerBound(int32_t id) const;
    PropertyEntry* FindSorted(int32_t id) const;
    PropertyEntry* TakeFreeEntry();

    Slot* slots_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    Block* blocks_ = nullptr;
    PropertyEntry* freeList_ = nullptr; // linked through the definition field
    // The newest block's entries never handed out, taken in order after the free list.
    PropertyEntry* fresh_ = nullptr;
    int32_t freshCount_ = 0;
    int32_t allocated_ = 0;
};

} // namespace kit
