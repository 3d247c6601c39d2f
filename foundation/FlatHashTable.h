// A small open-addressing hash table of plain slots with linear probing, for the kit's sets and
// indexes whose keys are pointers or pooled texts. The caller hashes its key and says which slot
// matches; the table keeps at most half of its slots full and removes without tombstones (the
// later slots of a probe run move back), so look-ups stop at the first empty slot.
//
// Traits, a struct of static functions: bool IsEmpty(const Slot&), Slot Empty(), and
// uint64_t HashOf(const Slot&) (the hash the slot was inserted with).
#pragma once

#include "foundation/SmallBlockPool.h"

#include <cstdint>
#include <type_traits>

namespace kit
{

template <class Slot, class Traits, SmallBlockPool::Arena kArena = SmallBlockPool::Arena::Shared>
class FlatHashTable
{
    static_assert(std::is_trivially_copyable_v<Slot>);

public:
    FlatHashTable() = default;
    FlatHashTable(const FlatHashTable&) = delete;
    FlatHashTable& operator=(const FlatHashTable&) = delete;
    ~FlatHashTable() { Clear(); }

    int32_t Count() const { return count_; }
    // Whether the slots sit in a pooled block (a large table's come from the heap).
    bool InPooledBlock() const
    {
        return kArena != SmallBlockPool::Arena::Heap &&
               SmallBlockPool::Pooled(sizeof(Slot) * (size_t(mask_) + 1));
    }

    // The slot for which matches(slot) holds, searched along the hash's probe run; null when none.
    template <class Matches> Slot* Find(uint64_t hash, Matches matches) const
    {
        if (!slots_)
            return nullptr;
        for (uint32_t i = uint32_t(hash) & mask_;; i = (i + 1) & mask_)
        {
            Slot& slot = slots_[i];
            if (Traits::IsEmpty(slot))
                return nullptr;
            if (matches(slot))
                return &slot;
        }
    }

    // Starts loading the slot where a look-up of the hash begins: a caller that knows its next
    // keys ahead hides the cache miss of a large table.
    void Prefetch(uint64_t hash) const
    {
        if (slots_)
            __builtin_prefetch(&slots_[uint32_t(hash) & mask_]);
    }

    // Stores a slot whose key is absent; the stored slot, or null when the table cannot grow.
    // Slot addresses change when the table grows.
    Slot* Insert(uint64_t hash, const Slot& slot)
    {
        if (!GrowFor(count_ + 1))
            return nullptr;
        uint32_t i = uint32_t(hash) & mask_;
        while (!Traits::IsEmpty(slots_[i]))
            i = (i + 1) & mask_;
        slots_[i] = slot;
        ++count_;
        return &slots_[i];
    }

    // The slot for which matches(slot) holds, else the slot stored for it; one probe run when the
    // table has room. Null when the key is absent and the table cannot grow.
    template <class Matches> Slot* FindOrInsert(uint64_t hash, const Slot& slot, Matches matches)
    {
        if (!slots_ || uint32_t(count_ + 1) * 2 > mask_ + 1)
        {
            Slot* found = Find(hash, matches);
            return found ? found : Insert(hash, slot);
        }
        uint32_t i = uint32_t(hash) & mask_;
        for (; !Traits::IsEmpty(slots_[i]); i = (i + 1) & mask_)
            if (matches(slots_[i]))
                return &slots_[i];
        slots_[i] = slot;
        ++count_;
        return &slots_[i];
    }

    // Room for count slots in all, so that inserting up to that many never grows the table;
    // false when it cannot grow.
    bool Reserve(int32_t count) { return count <= 0 || GrowFor(count); }

    // Removes a slot that Find returned.
    void Erase(Slot* slot)
    {
        uint32_t hole = uint32_t(slot - slots_);
        for (uint32_t j = (hole + 1) & mask_; !Traits::IsEmpty(slots_[j]); j = (j + 1) & mask_)
        {
            // j moves into the hole unless its home lies cyclically in (hole, j].
            const uint32_t home = uint32_t(Traits::HashOf(slots_[j])) & mask_;
            const bool homeBetween =
                hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!homeBetween)
            {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = Traits::Empty();
        --count_;
    }

    // Removes every slot and makes room for count: the block stays unless it is more than four
    // times what count needs (then it is given back), so that emptying a table costs no more
    // than filling it again. False when it cannot grow.
    bool ClearFor(int32_t count)
    {
        const uint32_t needed = uint32_t(count > int32_t(kFirstCapacity) ? count : kFirstCapacity);
        if (slots_ && mask_ / 8 >= needed)
            Clear();
        for (uint32_t i = 0; slots_ && i <= mask_; ++i)
            slots_[i] = Traits::Empty();
        count_ = 0;
        return Reserve(count);
    }

    void Clear()
    {
        if (slots_)
            SmallBlockPool::Give(slots_, sizeof(Slot) * (size_t(mask_) + 1), kArena);
        slots_ = nullptr;
        mask_ = 0;
        count_ = 0;
    }

private:
    static constexpr uint32_t kFirstCapacity = 8;

    bool GrowFor(int32_t count)
    {
        const uint32_t capacity = slots_ ? mask_ + 1 : 0;
        if (uint32_t(count) * 2 <= capacity)
            return true;
        if (capacity > (1u << 30) || uint32_t(count) > (1u << 30))
            return false;
        uint32_t grown = capacity ? capacity * 2 : kFirstCapacity;
        while (grown < uint32_t(count) * 2)
            grown *= 2;
        Slot* fresh = static_cast<Slot*>(SmallBlockPool::Take(sizeof(Slot) * grown, kArena));
        if (!fresh)
            return false;
        for (uint32_t i = 0; i < grown; ++i)
            fresh[i] = Traits::Empty();
        const uint32_t mask = grown - 1;
        for (uint32_t j = 0; j < capacity; ++j)
        {
            if (Traits::IsEmpty(slots_[j]))
                continue;
            uint32_t i = uint32_t(Traits::HashOf(slots_[j])) & mask;
            while (!Traits::IsEmpty(fresh[i]))
                i = (i + 1) & mask;
            fresh[i] = slots_[j];
        }
        if (slots_)
            SmallBlockPool::Give(slots_, sizeof(Slot) * capacity, kArena);
        slots_ = fresh;
        mask_ = mask;
        return true;
    }

    Slot* slots_ = nullptr;
    uint32_t mask_ = 0;
    int32_t count_ = 0;
};

} // namespace kit
