/*
 * Implements a byte buffer whose single position serves both Write and Read. size_ follows the
 * vector's length after each write and bounds reads and seeks.
 */
#include "engine/VectorBuffer.h"

#include <cstring>

namespace Urho3D
{

std::size_t VectorBuffer::Write(const void* data, std::size_t size)
{
    if (!size)
        return 0;
    // Writing past the end grows the buffer, while writing inside it overwrites in place.
    if (position_ + size > buffer_.size())
        buffer_.resize(position_ + size);
    std::memcpy(buffer_.data() + position_, data, size);
    position_ += size;
    size_ = buffer_.size();
    return size;
}

std::size_t VectorBuffer::Read(void* dest, std::size_t size)
{
    // Reads are cut to the bytes left, so asking for 10 at position 6 of 8 gives 2.
    const std::size_t available = size_ - position_;
    if (size > available)
        size = available;
    if (size)
        std::memcpy(dest, buffer_.data() + position_, size);
    position_ += size;
    return size;
}

std::size_t VectorBuffer::Seek(std::size_t position)
{
    position_ = position > size_ ? size_ : position;
    return position_;
}

void VectorBuffer::Clear()
{
    buffer_.clear();
    position_ = 0;
    size_ = 0;
}

} // namespace Urho3D
