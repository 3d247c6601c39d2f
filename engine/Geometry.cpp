/*
 * Implements Geometry's setters. Buffers are stored as given. Each SetDrawRange validates against
 * the index buffer (and, when checked, the first vertex buffer) before writing any field, so a
 * refused call changes nothing.
 */
#include "engine/Geometry.h"

#include <cstdint>

namespace Urho3D
{

Geometry::Geometry(Context* context) : Object(context) {}

void Geometry::SetNumVertexBuffers(unsigned num)
{
    vertexBuffers_.resize(num);
}

bool Geometry::SetVertexBuffer(unsigned index, VertexBuffer* buffer)
{
    // Out-of-range slots are refused, so SetNumVertexBuffers must size the list first.
    if (index >= vertexBuffers_.size())
        return false;
    vertexBuffers_[index] = buffer;
    return true;
}

void Geometry::SetIndexBuffer(IndexBuffer* buffer)
{
    indexBuffer_ = buffer;
}

bool Geometry::SetDrawRange(PrimitiveType type, unsigned indexStart, unsigned indexCount,
                            bool getUsedVertexRange)
{
    // Without an index buffer there is nothing to check the range against.
    if (!indexBuffer_)
        return false;
    // Summed in 64 bits so that a start near the top cannot wrap past the check.
    if (std::uint64_t{indexStart} + indexCount > indexBuffer_->GetIndexCount())
        return false;
    primitiveType_ = type;
    indexStart_ = indexStart;
    indexCount_ = indexCount;
    if (getUsedVertexRange)
    {
        unsigned low = 0;
        unsigned high = 0;
        // Scans the drawn indices for the lowest and highest: indices 5, 2, 9 give vertexStart 2
        // and vertexCount 8.
        for (unsigned i = 0; i < indexCount; ++i)
        {
            const unsigned index = indexBuffer_->GetIndex(indexStart + i);
            if (i == 0 || index < low)
                low = index;
            if (i == 0 || index > high)
                high = index;
        }
        vertexStart_ = low;
        // With no indices the vertex range becomes start 0, count 0.
        vertexCount_ = indexCount ? high - low + 1 : 0;
    }
    return true;
}

bool Geometry::SetDrawRange(PrimitiveType type, unsigned indexStart, unsigned indexCount,
                            unsigned vertexStart, unsigned vertexCount, bool checkIllegal)
{
    // The first vertex buffer alone bounds the vertex range.
    if (checkIllegal)
    {
        const VertexBuffer* vertices = GetVertexBuffer(0);
        if (!indexBuffer_ || !vertices ||
            std::uint64_t{indexStart} + indexCount > indexBuffer_->GetIndexCount() ||
            std::uint64_t{vertexStart} + vertexCount > vertices->GetVertexCount())
            return false;
    }
    primitiveType_ = type;
    indexStart_ = indexStart;
    indexCount_ = indexCount;
    vertexStart_ = vertexStart;
    vertexCount_ = vertexCount;
    return true;
}

VertexBuffer* Geometry::GetVertexBuffer(unsigned index) const
{
    return index < vertexBuffers_.size() ? vertexBuffers_[index].Get() : nullptr;
}

} // namespace Urho3D
