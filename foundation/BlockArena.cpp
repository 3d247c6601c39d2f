/*
 * Keeps the arena's blocks as a singly linked list, newest first, each a Chunk header followed by
 * its bytes. Only the newest chunk is carved from, so room left in an older chunk is never used
 * again. Take bumps the newest chunk's used count or pushes a larger chunk, TakeAligned rounds
 * that count up first, and Reset and Release walk the list freeing chunks.
 */
#include "foundation/BlockArena.h"

#include "foundation/KitMemory.h"

#include <algorithm>
#include <cstring>

namespace kit
{

namespace
{
constexpr size_t kFirstChunk = 4096;
} // namespace

void BlockArena::Release()
{
    while (chunks_)
    {
        Chunk* next = chunks_->next;
        KitFree(chunks_);
        chunks_ = next;
    }
}

char* BlockArena::Take(size_t size)
{
    if (chunks_ && chunks_->size - chunks_->used >= size)
    {
        char* bytes = chunks_->Bytes() + chunks_->used;
        chunks_->used += size;
        return bytes;
    }
    // Sizes double from 4096; a 10000-byte request when the newest chunk holds 4096 gets max(8192,
    // 10000) = 10000.
    size_t chunkSize = chunks_ ? chunks_->size * 2 : kFirstChunk;
    if (chunkSize < size)
        chunkSize = size;
    size_t total;
    // Adding the header could wrap for a huge size, so that case gives null instead of a short
    // block.
    if (!KitSizeAdd(chunkSize, sizeof(Chunk), &total))
        return nullptr;
    Chunk* chunk = static_cast<Chunk*>(KitMalloc(total));
    if (!chunk)
        return nullptr;
    chunk->next = chunks_;
    chunk->size = chunkSize;
    chunk->used = size;
    chunks_ = chunk;
    return chunk->Bytes();
}

void* BlockArena::TakeAligned(size_t size)
{
    // A block's bytes start aligned: round what is used up, or leave the block full.
    constexpr size_t kAlignment = alignof(std::max_align_t);
    if (chunks_)
        chunks_->used =
            std::min(chunks_->size, (chunks_->used + kAlignment - 1) & ~(kAlignment - 1));
    return Take(size);
}

char* BlockArena::Copy(const char* text, size_t length)
{
    size_t size;
    if (!KitSizeAdd(length, 1, &size))
        return nullptr;
    char* copy = Take(size);
    if (copy)
    {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

const char* BlockArena::CopyText(const char* text)
{
    return *text ? Copy(text, std::strlen(text)) : "";
}

void BlockArena::Reset()
{
    if (!chunks_)
        return;
    // The newest chunk is the largest: keep it alone.
    Chunk* keep = chunks_;
    Chunk* older = keep->next;
    while (older)
    {
        Chunk* next = older->next;
        KitFree(older);
        older = next;
    }
    keep->next = nullptr;
    keep->used = 0;
    chunks_ = keep;
}

} // namespace kit
