// A bump allocator for the small texts of one parsed level (record names and converted strings):
// blocks are taken in growing chunks and all given back at once when the level is reset, so
// reading strings costs no heap call per value. Pointers stay valid until Reset.
#pragma once

#include <cstddef>

namespace kit
{

class ScopeArena
{
public:
    ScopeArena() = default;
    ScopeArena(const ScopeArena&) = delete;
    ScopeArena& operator=(const ScopeArena&) = delete;
    ~ScopeArena();

    // Room for size bytes (1-byte aligned), or null when memory runs out.
    char* Take(size_t size);
    // A NUL-terminated copy of length bytes.
    char* Copy(const char* text, size_t length);
    // Gives every block back; keeps the largest chunk for the next use.
    void Reset();

private:
    struct Chunk
    {
        Chunk* next;
        size_t size;
        size_t used;
        // The chunk's bytes follow the header.
        char* Bytes() { return reinterpret_cast<char*>(this + 1); }
    };

    Chunk* chunks_ = nullptr;
};

} // namespace kit
