// The process-wide pool of property names and labels: one copy of each distinct text, so that two
// pooled names are byte-equal exactly when their pointers are equal. The first object manager
// creates the pool and the last one destroys it with all its texts (no pooled name may be used
// after that); a name pooled while none exists makes one. Beside it, PooledPairIds numbers
// distinct (text, name) pairs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{

// A pooled text (compare by pointer), or null for "no text". Valid until the pool is destroyed.
using PooledName = const char*;

namespace PropertyNamePool
{
// True when a pool exists afterwards; a second call keeps the existing pool.
bool Create();
// Frees every pooled text; later look-ups give null until the next Create.
void Destroy();
bool Exists();
// The pooled copy of a text, inserted when new; null for a null text or when memory runs out.
PooledName Intern(const char* text);
// The same for the bytes of a text that need not end with a NUL (a name read from a file), which
// must hold no NUL.
PooledName Intern(const char* bytes, size_t length);
// The pooled copy of a text without inserting it; null when the text was never pooled.
PooledName Find(const char* text);
// The same for the bytes of a text that need not end with a NUL (a part of a path, a name read
// from a file); bytes holding a NUL were never pooled.
PooledName Find(const char* bytes, size_t length);
// The hash the pool files a text under. Keyed by the process's random key: files choose the
// names, and must not be able to crowd them into one probe run.
uint32_t HashOf(const char* bytes, size_t length);
} // namespace PropertyNamePool

// Small integer ids of (text, name) pairs: 0, 1, 2 ... in the order pairs are first seen, never
// reused. Lives for the whole process; -1 only when memory runs out.
namespace PooledPairIds
{
int32_t NumberOf(const char* text, const char* name);
} // namespace PooledPairIds

} // namespace kit
