#pragma once
// One drawable part of a model: its vertex buffers, its index buffer and the range of
// indices it draws. A checked SetDrawRange refuses a range beyond the index buffer and then
// changes nothing (a new geometry keeps triangle list, index start 0, index count 0).

#include "engine/GraphicsDefs.h"
#include "engine/IndexBuffer.h"
#include "engine/VertexBuffer.h"

namespace Urho3D
{

class Geometry : public Object
{
    URHO3D_OBJECT(Geometry, Object)

public:
    explicit Geometry(Context* context);

    void SetNumVertexBuffers(unsigned num);
    // False when the index is not below the vertex buffer count.
    bool SetVertexBuffer(unsigned index, VertexBuffer* buffer);
    void SetIndexBuffer(IndexBuffer* buffer);
    // Draws indexCount indices from indexStart (indices, not triangles). With
    // getUsedVertexRange the vertex range the indices reach is recorded too.
    bool SetDrawRange(PrimitiveType type, unsigned indexStart, unsigned indexCount,
                      bool getUsedVertexRange = true);
    // Draws the index and vertex ranges as given. With checkIllegal the ranges must lie within
    // the index buffer and the first vertex buffer (else false, nothing changed); without it
    // they are taken as they are, for buffers that are filled later.
    bool SetDrawRange(PrimitiveType type, unsigned indexStart, unsigned indexCount,
                      unsigned vertexStart, unsigned vertexCount, bool checkIllegal = true);

    unsigned GetNumVertexBuffers() const { return static_cast<unsigned>(vertexBuffers_.size()); }
    VertexBuffer* GetVertexBuffer(unsigned index) const;
    IndexBuffer* GetIndexBuffer() const { return indexBuffer_; }
    PrimitiveType GetPrimitiveType() const { return primitiveType_; }
    unsigned GetIndexStart() const { return indexStart_; }
    unsigned GetIndexCount() const { return indexCount_; }
    unsigned GetVertexStart() const { return vertexStart_; }
    unsigned GetVertexCount() const { return vertexCount_; }

private:
    Vector<SharedPtr<VertexBuffer>> vertexBuffers_;
    SharedPtr<IndexBuffer> indexBuffer_;
    PrimitiveType primitiveType_ = TRIANGLE_LIST;
    unsigned indexStart_ = 0;
    unsigned indexCount_ = 0;
    unsigned vertexStart_ = 0;
    unsigned vertexCount_ = 0;
};

} // namespace Urho3D
