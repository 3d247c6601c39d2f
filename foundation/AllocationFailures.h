// The count of the kit heap's failed requests, which lets a whole task learn that something it
// built went short of memory somewhere below it.
#pragma once

#include <cstdint>

namespace kit
{

// How many requests of KitMalloc, KitCalloc and KitRealloc for at least one byte got no block
// on the calling thread so far. Code that copes with a failure (a null is often an empty
// result) need not report it: whoever runs a whole task on the thread, such as an import,
// compares the count before and after and fails the task when it grew, so that nothing
// half-built passes for a success.
uint64_t KitAllocationFailures();
// Counts a failed allocation made outside the kit's heap (by a library with its own).
void KitNoteAllocationFailure();

} // namespace kit
