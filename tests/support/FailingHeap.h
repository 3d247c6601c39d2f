// Makes the kit's heap refuse requests while it lives, as a process under a memory limit meets
// them: every request of at least a size, only the one such request with a given number
// (counted from 1), or every request after the first few, so that a test can refuse each block
// of a task in turn. Releases go through as usual.
#pragma once

#include "foundation/KitMemory.h"

#include <cstddef>
#include <cstdint>

namespace kit_test
{

class FailingHeap
{
public:
    static constexpr uint64_t kEvery = 0;

    explicit FailingHeap(size_t refusedFrom, uint64_t refusedNumber = kEvery)
        : FailingHeap(Limits{refusedFrom, refusedNumber, kNone, 0, 0})
    {
    }
    // Grants the first requests, of any size, and refuses every later one.
    static FailingHeap GrantFirst(uint64_t granted)
    {
        return FailingHeap(Limits{0, kEvery, granted, 0, 0});
    }
    ~FailingHeap()
    {
        kit::MemoryHooks::SetMalloc(malloc_);
        kit::MemoryHooks::SetCalloc(calloc_);
        kit::MemoryHooks::SetRealloc(realloc_);
    }
    FailingHeap(const FailingHeap&) = delete;
    FailingHeap& operator=(const FailingHeap&) = delete;

    // The requests of at least the size made so far.
    uint64_t Requests() const { return State().requests; }
    // Whether a request was refused.
    bool Refused() const { return State().refused != 0; }

private:
    static constexpr uint64_t kNone = UINT64_MAX;

    struct Limits
    {
        size_t refusedFrom;
        uint64_t refusedNumber;
        // kNone, or how many requests are granted before every later one is refused.
        uint64_t grantedFirst;
        uint64_t requests;
        uint64_t refused;
    };

    explicit FailingHeap(const Limits& limits)
        : malloc_(kit::MemoryHooks::CurrentMalloc()), calloc_(kit::MemoryHooks::CurrentCalloc()),
          realloc_(kit::MemoryHooks::CurrentRealloc())
    {
        State() = limits;
        kit::MemoryHooks::SetMalloc(Malloc);
        kit::MemoryHooks::SetCalloc(Calloc);
        kit::MemoryHooks::SetRealloc(Realloc);
    }
    static Limits& State()
    {
        static Limits limits;
        return limits;
    }
    static bool Refuses(size_t size)
    {
        Limits& limits = State();
        if (size < limits.refusedFrom)
            return false;
        ++limits.requests;
        const bool refuse = limits.grantedFirst != kNone
                                ? limits.requests > limits.grantedFirst
                                : limits.refusedNumber == kEvery ||
                                      limits.requests == limits.refusedNumber;
        limits.refused += refuse;
        return refuse;
    }
    static void* Malloc(size_t size)
    {
        return Refuses(size) ? nullptr : kit::MemoryHooks::RuntimeMalloc()(size);
    }
    static void* Calloc(size_t count, size_t size)
    {
        return Refuses(count * size) ? nullptr : kit::MemoryHooks::RuntimeCalloc()(count, size);
    }
    static void* Realloc(void* block, size_t size)
    {
        return Refuses(size) ? nullptr : kit::MemoryHooks::RuntimeRealloc()(block, size);
    }

    kit::MallocHandler malloc_;
    kit::CallocHandler calloc_;
    kit::ReallocHandler realloc_;
};

} // namespace kit_test
