/*
 * Hands out aligned pieces carved in order from KitMalloc blocks, and Release frees every block at
 * once.
 */
#include "objects/RegistryArena.h"

#include "foundation/KitMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kit
{

namespace
{
// One block holds the names and nodes of the kit's whole type look-up several times over.
constexpr size_t kBlockBytes = size_t(4) << 10;
constexpr size_t kAlignment = alignof(std::max_align_t);
} // namespace

void* RegistryArena::Take(size_t bytes)
{
    // Keeps the rounding below from wrapping past SIZE_MAX.
    if (bytes > SIZE_MAX - kAlignment)
        return nullptr;
    // Rounds up to a multiple of the power-of-two alignment: with 16, a request of 20 bytes takes
    // 32.
    const size_t rounded = (bytes + kAlignment - 1) & ~(kAlignment - 1);
    if (rounded > room_)
    {
        // An oversized request gets a block of exactly its size. The unused room left in the
        // previous block is abandoned.
        const size_t blockBytes = std::max(rounded, kBlockBytes);
        void* block = KitMalloc(blockBytes);
        if (!block)
            return nullptr;
        if (blocks_.Append(block) < 0)
        {
            KitFree(block);
            return nullptr;
        }
        cursor_ = static_cast<unsigned char*>(block);
        room_ = blockBytes;
    }
    void* taken = cursor_;
    cursor_ += rounded;
    room_ -= rounded;
    return taken;
}

const char* RegistryArena::CopyText(const char* text)
{
    // The empty text takes no arena room and returns the literal itself.
    if (!*text)
        return "";
    const size_t bytes = std::strlen(text) + 1;
    void* copy = Take(bytes);
    return copy ? static_cast<const char*>(std::memcpy(copy, text, bytes)) : nullptr;
}

void RegistryArena::Release()
{
    for (void* block : blocks_)
        KitFree(block);
    blocks_.Clear();
    cursor_ = nullptr;
    room_ = 0;
}

} // namespace kit
