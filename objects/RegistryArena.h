// Memory for a look-up table that is filled entry by entry and emptied only as a whole (the
// class registry, a manager's type look-up): entries and their name copies are carved in order
// from 4 KB blocks, and everything goes at once with Release. Filling such a table then costs a
// heap call per block rather than per entry, which a process making one manager per file pays
// for every file. Single-threaded, like the registries.
#pragma once

#include "foundation/KitArray.h"

#include <cstddef>
#include <new>

namespace kit
{

class RegistryArena
{
public:
    RegistryArena() = default;
    RegistryArena(const RegistryArena&) = delete;
    RegistryArena& operator=(const RegistryArena&) = delete;
    ~RegistryArena() { Release(); }

    // Bytes aligned for any scalar, valid until Release; null when memory runs out.
    void* Take(size_t bytes);
    // A copy of the text, valid until Release ("" itself for the empty text); null when memory
    // runs out.
    const char* CopyText(const char* text);
    // Frees every block.
    void Release();

private:
    KitArray<void*> blocks_;
    unsigned char* cursor_ = nullptr; // the free room of the last block
    size_t room_ = 0;
};

// Lets a standard container take its nodes from an arena; giving a node back does nothing (it
// goes with the arena). For containers that are only ever emptied whole.
template <class T> struct RegistryArenaAllocator
{
    using value_type = T;
    explicit RegistryArenaAllocator(RegistryArena* arena) noexcept : arena(arena) {}
    template <class U>
    RegistryArenaAllocator(const RegistryArenaAllocator<U>& other) noexcept : arena(other.arena)
    {
    }

    T* allocate(size_t n)
    {
        void* block = n <= SIZE_MAX / sizeof(T) ? arena->Take(n * sizeof(T)) : nullptr;
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T*, size_t) noexcept {}

    template <class U> bool operator==(const RegistryArenaAllocator<U>& other) const noexcept
    {
        return arena == other.arena;
    }

    RegistryArena* arena;
};

} // namespace kit
