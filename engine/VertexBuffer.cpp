/*
 * Builds a vertex layout from a legacy bit mask and keeps the vertex bytes in memory. SetSize
 * walks the mask bit by bit through legacyElements, gives each chosen element the running offset,
 * sums the ElementTypeSize values into the vertex size, and then allocates a zeroed block. SetData
 * copies into that block, so before SetSize it copies nothing.
 */
#include "engine/VertexBuffer.h"

#include <cstring>
#include <iterator>

namespace Urho3D
{

namespace
{

struct LegacyElement
{
    VertexElementType type;
    VertexElementSemantic semantic;
    unsigned char index;
    bool perInstance;
};

// One entry per legacy mask bit, bit 0 first.
const LegacyElement legacyElements[] = {
    {TYPE_VECTOR3, SEM_POSITION, 0, false},     {TYPE_VECTOR3, SEM_NORMAL, 0, false},
    {TYPE_UBYTE4_NORM, SEM_COLOR, 0, false},    {TYPE_VECTOR2, SEM_TEXCOORD, 0, false},
    {TYPE_VECTOR2, SEM_TEXCOORD, 1, false},     {TYPE_VECTOR3, SEM_TEXCOORD, 0, false},
    {TYPE_VECTOR3, SEM_TEXCOORD, 1, false},     {TYPE_VECTOR4, SEM_TANGENT, 0, false},
    {TYPE_VECTOR4, SEM_BLENDWEIGHTS, 0, false}, {TYPE_UBYTE4, SEM_BLENDINDICES, 0, false},
    {TYPE_VECTOR4, SEM_TEXCOORD, 4, true},      {TYPE_VECTOR4, SEM_TEXCOORD, 5, true},
    {TYPE_VECTOR4, SEM_TEXCOORD, 6, true},      {TYPE_INT, SEM_OBJECTINDEX, 0, false},
};

} // namespace

VertexBuffer::VertexBuffer(Context* context) : Object(context) {}

unsigned VertexBuffer::ElementTypeSize(VertexElementType type)
{
    switch (type)
    {
    case TYPE_VECTOR2:
        return 8;
    case TYPE_VECTOR3:
        return 12;
    case TYPE_VECTOR4:
        return 16;
    default:
        // Every other type takes 4 bytes, which covers the packed byte and int types in the legacy
        // table.
        return 4;
    }
}

bool VertexBuffer::SetSize(unsigned vertexCount, unsigned elementMask, bool /*dynamic*/)
{
    elements_.clear();
    unsigned offset = 0;
    // For example, mask 0b1011 puts position at 0, normal at 12 and a two-float texcoord at 24, so
    // vertexSize_ is 32. Bits beyond the table lay out nothing but are still stored in
    // elementMask_.
    for (std::size_t bit = 0; bit < std::size(legacyElements); ++bit)
    {
        if (!(elementMask & (1u << bit)))
            continue;
        const LegacyElement& legacy = legacyElements[bit];
        elements_.push_back(
            {legacy.type, legacy.semantic, legacy.index, legacy.perInstance, offset});
        offset += ElementTypeSize(legacy.type);
    }
    vertexCount_ = vertexCount;
    vertexSize_ = offset;
    elementMask_ = elementMask;
    // A new block, so that a smaller size gives the old bytes back.
    data_ = PODVector<unsigned char>(static_cast<std::size_t>(vertexCount) * vertexSize_);
    return true;
}

bool VertexBuffer::SetData(const void* data)
{
    if (!data)
        return false;
    // data must hold at least the block's size in bytes. An empty block, with no vertices or no
    // elements, copies nothing yet still returns true.
    if (!data_.empty())
        std::memcpy(data_.data(), data, data_.size());
    return true;
}

} // namespace Urho3D
