// Drops whole pages of read-only file mappings from resident memory, many ranges per system
// call where the kernel allows it. Each call that drops pages pays for flushing the address
// translations of the whole process, which on virtual machines costs far more than dropping a
// few pages: one range per call makes dropping single pages as they are read too costly, one
// call for many ranges makes it cheap. Where the kernel cannot drop many ranges in one call,
// each range costs a call of its own (see BatchedPageDrops).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{

// A byte range of a mapping; the whole pages inside it are what leaves memory.
struct PageSpan
{
    const uint8_t* bytes;
    size_t length;
};

// Whether this kernel drops many ranges in one call, so that single pages are worth dropping.
// Asked once per process.
bool BatchedPageDrops();

// Drops the whole pages inside each span. The spans must lie in read-only private file
// mappings (or anonymous ones no one has written), whose dropped pages read the same when they
// are touched again.
void DropWholePages(const PageSpan* spans, size_t count);

} // namespace kit
