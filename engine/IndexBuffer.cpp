/*
 * Keeps a model's indices as raw bytes: SetSize allocates them, SetData fills the whole block at
 * once, and GetIndex reads one index back at 2- or 4-byte width.
 */
#include "engine/IndexBuffer.h"

#include <cstdint>
#include <cstring>

namespace Urho3D
{

IndexBuffer::IndexBuffer(Context* context) : Object(context) {}

bool IndexBuffer::SetSize(unsigned indexCount, bool largeIndices, bool /*dynamic*/)
{
    indexCount_ = indexCount;
    indexSize_ = largeIndices ? 4 : 2;
    // A new block, so that a smaller size gives the old bytes back.
    data_ = PODVector<unsigned char>(static_cast<std::size_t>(indexCount) * indexSize_);
    return true;
}

bool IndexBuffer::SetData(const void* data)
{
    if (!data)
        return false;
    // With a zero index count the copy is skipped, because the data pointer of an empty block may
    // be null even for a zero-byte memcpy.
    if (!data_.empty())
        std::memcpy(data_.data(), data, data_.size());
    return true;
}

unsigned IndexBuffer::GetIndex(unsigned position) const
{
    const unsigned char* at = data_.data() + static_cast<std::size_t>(position) * indexSize_;
    if (indexSize_ == 4)
    {
        // memcpy reads the index at any alignment; on little-endian, bytes 01 00 00 00 give 1.
        std::uint32_t value;
        std::memcpy(&value, at, 4);
        return value;
    }
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

} // namespace Urho3D
