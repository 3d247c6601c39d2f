// Start-up setting of a program that reads large scenes: glibc's malloc backs its heap with
// transparent huge pages and keeps the memory it is given back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{
// A scene read touches hundreds of megabytes of fresh memory, mostly in blocks too small for
// the kit's own huge-page advice; in a virtual machine every first touch of a 4 KB page costs
// microseconds, and with 2 MB pages an array-heavy import takes half the time. glibc reads the
// setting ("glibc.malloc.hugetlb=1" in GLIBC_TUNABLES) only when a program starts, so this
// restarts the running program once, with the same arguments and the setting added to the
// environment (with it, blocks under 32 MiB come from the heap and freed memory stays there for
// the next arrays instead of being faulted in again). Call it first thing in main. It returns without restarting when the setting is
// already there (an earlier start, or the user's own choice, 0 included), and when the restart
// fails, in which case the program runs on as it is.
// A restart costs a second program start, several times the whole read of a small file: a
// program that reads the files its arguments name passes largeInputBytes, and restarts only
// when some argument names a file at least that large.
void RestartWithHugePageHeap(char** argv, uint64_t largeInputBytes = 0);

// The input size from which the huge-page heap pays for the restart.
constexpr uint64_t kHugePageHeapInputBytes = uint64_t(4) << 20;

// Whether the program runs with glibc's huge-page heap (GLIBC_TUNABLES sets it on).
bool HugePageHeapInUse();

// For a program about to read small files (RestartWithHugePageHeap did not restart it): the
// heap gets the restart's settings but huge pages, and its free room, kSmallRunHeapBytes at
// least, is faulted in with one call. A small run first-touches a few hundred heap pages, and
// in a virtual machine each such fault costs ten times what one call that faults them all in
// costs per page. False, with the heap left as it is, when GLIBC_TUNABLES names any heap
// setting (a restarted program, or the user's own choice).
bool PrepareSmallRunHeap();

constexpr size_t kSmallRunHeapBytes = size_t(1) << 20;
} // namespace kit
