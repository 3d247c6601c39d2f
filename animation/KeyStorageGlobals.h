// The process-wide state behind every key storage: the pool of attribute records with the live
// count, the shared default attribute, and the key-block allocator. It is made on first use (or
// by AnimKeyCurve::InitGlobals) and released by AnimKeyCurve::ReleaseGlobals; records and
// blocks still held by curves at that point stay valid: a block goes back to the heap when
// released, the records' slabs once the last record is.
// Not synchronised: one thread uses the key storage at a time.
#pragma once

#include "animation/KeyAttr.h"
#include "animation/KeyAttrPool.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace kit
{

class KeyBlockAllocator;

namespace KeyStorageGlobals
{
void Init();
void Release();
// Whether the pools exist (made and not released since).
bool Started();

// The current state's record pool (null while there is none) and the records taken and not
// yet returned: here rather than behind a call, as filling a curve from a file takes a record
// for each of millions of keys.
inline constinit KeyAttrPool* gAttrPool = nullptr;
inline constinit int64_t gLiveAttrs = 0;
// TakeAttr when there is no state yet: makes it first.
KeyAttr* TakeAttrStarting(uint32_t flags, const KeyAttrData& data);

// A record with share count 1 and the given contents (from the pool, KeyAttrPool.h); null when
// memory runs out.
[[gnu::always_inline]] inline KeyAttr* TakeAttr(uint32_t flags, const KeyAttrData& data)
{
    if (!gAttrPool)
        return TakeAttrStarting(flags, data);
    void* block = gAttrPool->Take();
    if (!block)
        return nullptr;
    ++gLiveAttrs;
    return ::new (block) KeyAttr{flags, data, 1};
}
// Room for up to wanted records in a row, to be constructed by the caller (share count 1):
// how many, each counted as taken; 0 when none come that way (TakeAttr then). One left unused
// goes back through ReleaseAttr once constructed.
inline int TakeAttrRow(int wanted, KeyAttr*& row)
{
    const int got = gAttrPool ? gAttrPool->TakeRow(wanted, row) : 0;
    gLiveAttrs += got;
    return got;
}
// The default attribute: flags 0x2108, slopes 0, weights 3333, velocities 0. Its holder keeps
// one reference, so it is never returned and never private to a key. A static record rather than
// a pooled one: curves that outlive the release of the globals keep pointing at it safely.
inline constinit KeyAttr gDefaultAttr{KeyFlags::kDefault, DefaultKeyAttrData(), 1};
inline KeyAttr* DefaultAttr()
{
    return &gDefaultAttr;
}
// ReleaseAttr for the last reference to a record when there is no state: the slabs of released
// states go once no record in them is taken.
void ReleaseOrphanedAttr();
// One reference less; the last one returns the record to the pool. Null does nothing.
inline void ReleaseAttr(KeyAttr* attr)
{
    if (!attr || --attr->shareCount > 0 || attr == &gDefaultAttr)
        return;
    --gLiveAttrs;
    if (gAttrPool)
        gAttrPool->Give(attr);
    else
        ReleaseOrphanedAttr();
}
// Records taken and not yet returned, the default attribute excepted.
int64_t LiveAttrCount();

// Null only when the allocator itself cannot be made.
KeyBlockAllocator* Blocks();

// Moves with every edit of any curve's keys (whatever drops a curve's cache or raises its
// change counter), so that a reader holding copies of many curves' segments checks them all
// with one comparison. Relaxed: the storage is used by one thread at a time, the atomic only
// keeps curves used on different threads free of a data race.
inline std::atomic<uint64_t> gKeyEditCount{1};
inline uint64_t KeyEditCount()
{
    return gKeyEditCount.load(std::memory_order_relaxed);
}
inline void NoteKeyEdit()
{
    gKeyEditCount.fetch_add(1, std::memory_order_relaxed);
}

// Numbers the key storages as they are made (from 1), so that one made where a destroyed one
// was is still told apart from it.
inline std::atomic<uint64_t> gLastStorageSerial{0};
inline uint64_t NextStorageSerial()
{
    return gLastStorageSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}
} // namespace KeyStorageGlobals

} // namespace kit
