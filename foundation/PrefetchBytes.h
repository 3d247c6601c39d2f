// Asks the processor to start loading a range of memory that a pass is about to read: each
// load of data another thread made long before otherwise waits for memory on its own, one
// after another where one load gives the address of the next. Only the range's first
// kPrefetchLimit bytes: small arrays are the ones whose reads end before the processor's own
// prefetcher has caught on, and a large one would evict what it loads before it is read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{

constexpr size_t kPrefetchLimit = 8192;

// Always inlined, as must be every function that only calls it: the compiler counts a function
// that does nothing but prefetch as one without effects, and drops the calls to it.
[[gnu::always_inline]] inline void PrefetchBytes(const void* data, size_t bytes)
{
    constexpr uintptr_t kLine = 64;
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t end = start + (bytes < kPrefetchLimit ? bytes : kPrefetchLimit);
    for (uintptr_t line = start & ~(kLine - 1); line < end; line += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

} // namespace kit
