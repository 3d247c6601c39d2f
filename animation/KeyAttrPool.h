// Where attribute records live: carved in turn from slabs of the kit's heap, each slab twice the
// last up to kLargestSlab records, and returned records handed out again first. A file's keys
// often each have a record of their own, millions of them: a record so costs its 24 bytes and
// no heap call, where a heap block of its own cost a call and 32 bytes. Slabs go back to the
// heap only all together, through FreeAll: the pool itself frees nothing when it goes, so that one
// may outlive every curve. One thread at a time.
#pragma once

#include "animation/KeyAttr.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kit
{

class KeyAttrPool
{
public:
    static constexpr int kFirstSlab = 64;
    static constexpr int kLargestSlab = 4096;

    constexpr KeyAttrPool() = default;
    KeyAttrPool(const KeyAttrPool&) = delete;
    KeyAttrPool& operator=(const KeyAttrPool&) = delete;

    // Room for one record, to be constructed by the caller; null when a new slab is needed and
    // the heap refuses it.
    void* Take()
    {
        if (free_)
        {
            void* record = free_;
            std::memcpy(&free_, record, sizeof free_);
            return record;
        }
        if (carved_ == slabEnd_ && !AddSlab())
            return nullptr;
        return carved_++;
    }
    // Room for up to wanted records in a row, carved from the newest slab (a new one when it is
    // used up), each to be constructed by the caller: how many, 0 while returned records wait to
    // be handed out again (Take serves them) or when the heap refuses a slab.
    int TakeRow(int wanted, KeyAttr*& row)
    {
        if (free_ || wanted < 1 || (carved_ == slabEnd_ && !AddSlab()))
            return 0;
        const int got = int(std::min<std::ptrdiff_t>(wanted, slabEnd_ - carved_));
        row = carved_;
        carved_ += got;
        return got;
    }
    // A record taken from this pool, or from one whose slabs this pool took over, becomes room
    // for the next Take.
    void Give(void* record)
    {
        std::memcpy(record, &free_, sizeof free_);
        free_ = record;
    }
    // Frees every slab: the records in them, out or returned, are gone.
    void FreeAll();
    // Hands every slab over to another pool, whose FreeAll then frees them; this pool is left
    // empty and its returned records are forgotten.
    void MoveSlabsTo(KeyAttrPool& other);

private:
    struct Slab
    {
        Slab* next;
    };
    static_assert(sizeof(KeyAttr) >= sizeof(void*), "a returned record holds the free-list link");
    static_assert(sizeof(Slab) % alignof(KeyAttr) == 0, "records follow the slab header");

    bool AddSlab();
    // Without slabs: no record to hand out, the next slab the first size.
    void ForgetRecords();

    void* free_ = nullptr;
    KeyAttr* carved_ = nullptr; // the next record of the newest slab not yet handed out
    KeyAttr* slabEnd_ = nullptr;
    Slab* slabs_ = nullptr;
    int nextSlabRecords_ = kFirstSlab;
};

} // namespace kit
