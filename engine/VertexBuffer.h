#pragma once
// Vertex data of a model, kept in memory (there is no graphics device): vertex count,
// element layout and the interleaved bytes. The layout comes from a legacy element mask
// (GraphicsDefs.h), elements in ascending bit order, each at the running sum of the sizes
// before it.

#include "engine/GraphicsDefs.h"
#include "engine/Object.h"

namespace Urho3D
{

struct VertexElement
{
    VertexElementType type_;
    VertexElementSemantic semantic_;
    unsigned char index_;
    bool perInstance_;
    unsigned offset_;

    // The element as ".mdl" files describe it: type | semantic << 8 | index << 16.
    unsigned Descriptor() const
    {
        return static_cast<unsigned>(type_) | static_cast<unsigned>(semantic_) << 8 |
               static_cast<unsigned>(index_) << 16;
    }
};

class VertexBuffer : public Object
{
    URHO3D_OBJECT(VertexBuffer, Object)

public:
    explicit VertexBuffer(Context* context);

    // Buffers always keep their CPU copy, so this changes nothing.
    void SetShadowed(bool) {}
    // Lays out the elements of the mask and makes room for the vertices (zero-filled; the
    // earlier bytes are let go).
    // The dynamic flag only matters to a graphics device.
    bool SetSize(unsigned vertexCount, unsigned elementMask, bool dynamic = false);
    // Copies vertex count × vertex size bytes from data; false for null data.
    bool SetData(const void* data);

    bool IsShadowed() const { return true; }
    unsigned GetVertexCount() const { return vertexCount_; }
    unsigned GetVertexSize() const { return vertexSize_; }
    unsigned GetElementMask() const { return elementMask_; }
    const PODVector<VertexElement>& GetElements() const { return elements_; }
    const unsigned char* GetShadowData() const { return data_.data(); }

    // Byte size of one element of the type.
    static unsigned ElementTypeSize(VertexElementType type);

private:
    unsigned vertexCount_ = 0;
    unsigned vertexSize_ = 0;
    unsigned elementMask_ = 0;
    PODVector<VertexElement> elements_;
    PODVector<unsigned char> data_;
};

} // namespace Urho3D
