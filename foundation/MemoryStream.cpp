/*
 * A KitFile over a caller's byte block. Reads and writes advance one position that SetPosition
 * clamps to the block size, and writes past the end reallocate the block to the exact new size.
 * Path and stream opening and Resize are refused; closing only detaches.
 */
#include "foundation/MemoryStream.h"

#include "foundation/KitMemory.h"

#include <algorithm>
#include <cstring>

namespace kit
{

MemoryStream::~MemoryStream()
{
    // The block is the holder's: detach it, never release it.
    block_ = nullptr;
    size_ = 0;
    position_ = 0;
    opened_ = false;
    mode_ = 0;
}

bool MemoryStream::AttachBuffer(void* block, uint64_t size)
{
    if (!block)
        return false;
    block_ = static_cast<unsigned char*>(block);
    size_ = size;
    position_ = 0;
    opened_ = true;
    mode_ = 4;
    return true;
}

bool MemoryStream::AttachStream(CallerStream*, void*)
{
    return false;
}

bool MemoryStream::OpenPath(const char*, int, bool)
{
    return false;
}

bool MemoryStream::CloseFile()
{
    // Closing an unopened stream still reports success.
    if (opened_)
    {
        block_ = nullptr;
        size_ = 0;
        position_ = 0;
        opened_ = false;
        mode_ = 0;
    }
    return true;
}

bool MemoryStream::SetPosition(int64_t offset, int origin)
{
    if (!opened_)
        return false;
    // Origins 0, 1 and 2 are start, current and end. Any other origin keeps the position but still
    // clamps and returns true. With size 10 and position 4, (3,1) gives 7 and (5,2) gives 15,
    // clamped to 10.
    switch (origin)
    {
    case 0:
        position_ = static_cast<uint64_t>(offset);
        break;
    case 1:
        position_ += static_cast<uint64_t>(offset);
        break;
    case 2:
        position_ = size_ + static_cast<uint64_t>(offset);
        break;
    default:
        break;
    }
    // Compared unsigned, so a position before the start lands at the end too.
    if (position_ > size_)
        position_ = size_;
    return true;
}

int64_t MemoryStream::Position()
{
    return opened_ ? static_cast<int64_t>(position_) : 0;
}

uint64_t MemoryStream::ReadBytes(void* buffer, uint64_t count)
{
    if (!opened_ || !buffer)
        return 0;
    // Reads at most what remains, so a read at the end returns 0.
    uint64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, block_ + position_, n);
    position_ += n;
    return n;
}

char* MemoryStream::ReadText(char* buffer, int size, bool wordMode)
{
    if (!opened_ || !buffer || size < 2)
        return nullptr;
    // One byte is kept for the terminator: size 5 copies at most 4 characters even when 100
    // remain.
    uint64_t limit = std::min<uint64_t>(static_cast<uint64_t>(size - 1), size_ - position_);
    if (limit == 0)
        return nullptr;
    uint64_t stored = 0;
    uint64_t consumed = 0;
    while (consumed < limit)
    {
        char c = static_cast<char>(block_[position_ + consumed++]);
        if (wordMode && c == ' ')
            break;
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    buffer[stored] = '\0';
    position_ += consumed;
    return buffer;
}

uint64_t MemoryStream::WriteBytes(const void* data, uint64_t count)
{
    if (!opened_ || !data)
        return 0;
    if (count > size_ - position_)
    {
        uint64_t newSize = position_ + count;
        // A wrapped sum is refused before any reallocation.
        if (newSize < position_)
            return 0;
        // Grows to exactly position+count: size 8, position 6, count 5 gives 11. On failure
        // nothing is written and 0 is returned.
        void* grown = KitRealloc(block_, newSize);
        if (!grown)
            return 0;
        block_ = static_cast<unsigned char*>(grown);
        size_ = newSize;
    }
    std::memcpy(block_ + position_, data, count);
    position_ += count;
    return count;
}

bool MemoryStream::WriteFormattedV(const char* format, va_list arguments)
{
    if (!opened_ || !format)
        return false;
    return WriteFormattedAsBytes(format, arguments);
}

bool MemoryStream::Resize(uint64_t)
{
    return false;
}

bool MemoryStream::AtEnd()
{
    return position_ >= size_;
}

int64_t MemoryStream::ByteSize()
{
    return static_cast<int64_t>(size_);
}

void MemoryStream::BlockAddress(void** block)
{
    if (block)
        *block = block_;
}

} // namespace kit
