// Memory carved in order from growing blocks and given back only all at once: for texts and
// records that are made one by one and dropped together (a parsed level's names and strings,
// pooled property names, the class registries). Taking costs no heap call per piece; pointers
// stay valid until Reset or Release. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace kit
{

class BlockArena
{
public:
    BlockArena() = default;
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;
    ~BlockArena() { Release(); }

    // Room for size bytes (1-byte aligned), or null when memory runs out.
    char* Take(size_t size);
    // Room for size bytes aligned for any scalar, or null when memory runs out.
    void* TakeAligned(size_t size);
    // A NUL-terminated copy of length bytes (which may hold NULs).
    char* Copy(const char* text, size_t length);
    // A copy of the C text ("" itself for the empty text), or null when memory runs out.
    const char* CopyText(const char* text);
    // Gives every piece back; keeps the largest block for the next use.
    void Reset();
    // Frees every block.
    void Release();

private:
    // Aligned so that a block's bytes start aligned for any scalar.
    struct alignas(alignof(std::max_align_t)) Chunk
    {
        Chunk* next;
        size_t size;
        size_t used;
        // The chunk's bytes follow the header.
        char* Bytes() { return reinterpret_cast<char*>(this + 1); }
    };

    Chunk* chunks_ = nullptr;
};

// Lets a standard container take its nodes from an arena; giving a node back does nothing (it
// goes with the arena). For containers that are only ever emptied whole.
template <class T> struct BlockArenaAllocator
{
    using value_type = T;
    explicit BlockArenaAllocator(BlockArena* arena) noexcept : arena(arena) {}
    template <class U>
    BlockArenaAllocator(const BlockArenaAllocator<U>& other) noexcept : arena(other.arena)
    {
    }

    T* allocate(size_t n)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        void* block = n <= SIZE_MAX / sizeof(T) ? arena->TakeAligned(n * sizeof(T)) : nullptr;
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T*, size_t) noexcept {}

    template <class U> bool operator==(const BlockArenaAllocator<U>& other) const noexcept
    {
        return arena == other.arena;
    }

    BlockArena* arena;
};

} // namespace kit
