// The process-wide state behind every key storage: the pool of attribute records with the live
// count, the shared default attribute, and the key-block allocator. It is made on first use (or
// by AnimKeyCurve::InitGlobals) and released by AnimKeyCurve::ReleaseGlobals; records and
// blocks still held by curves at that point stay valid: a block goes back to the heap when
// released, the records' slabs once the last record is.
// Not synchronised: one thread uses the key storage at a time.
#pragma once

#include "animation/KeyAttr.h"

#include <atomic>
#include <cstdint>

namespace kit
{

class KeyBlockAllocator;

namespace KeyStorageGlobals
{
void Init();
void Release();
// Whether the pools exist (made and not released since).
bool Started();

// A record with share count 1 and the given contents (from the pool, KeyAttrPool.h); null when
// memory runs out.
KeyAttr* TakeAttr(uint32_t flags, const KeyAttrData& data);
// One reference less; the last one returns the record to the pool. Null does nothing.
void ReleaseAttr(KeyAttr* attr);
// The default attribute: flags 0x2108, slopes 0, weights 3333, velocities 0. Its holder keeps
// one reference, so it is never returned and never private to a key. A static record rather than
// a pooled one: curves that outlive the release of the globals keep pointing at it safely.
inline constinit KeyAttr gDefaultAttr{KeyFlags::kDefault, DefaultKeyAttrData(), 1};
inline KeyAttr* DefaultAttr()
{
    return &gDefaultAttr;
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
} // namespace KeyStorageGlobals

} // namespace kit
