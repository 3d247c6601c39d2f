#pragma once
// A mesh resource: vertex and index buffers, geometries with their LOD levels, and a
// bounding box, saved in the engine's binary ".mdl" form ("UMD2"). Geometries refer to
// buffers of the model by identity; morphs and bones are not supported (written as none),
// and geometry centres are written as zero.

#include "engine/BoundingBox.h"
#include "engine/Geometry.h"
#include "engine/Resource.h"

namespace Urho3D
{

class Model : public Resource
{
    URHO3D_OBJECT(Model, Resource)

public:
    explicit Model(Context* context);

    bool Save(Serializer& dest) const override;

    // Stored exactly as given (an empty box with min > max included).
    void SetBoundingBox(const BoundingBox& box) { boundingBox_ = box; }
    // Morph range lists shorter than the buffer list count as 0. False (and no change) when
    // a buffer is null.
    bool SetVertexBuffers(const Vector<SharedPtr<VertexBuffer>>& buffers,
                          const PODVector<unsigned>& morphRangeStarts,
                          const PODVector<unsigned>& morphRangeCounts);
    // False (and no change) when a buffer is null.
    bool SetIndexBuffers(const Vector<SharedPtr<IndexBuffer>>& buffers);
    // Every geometry gets at least one (empty) LOD slot.
    void SetNumGeometries(unsigned num);
    // False for an index out of range or a level count of 0.
    bool SetNumGeometryLodLevels(unsigned index, unsigned num);
    // False for an index or level out of range.
    bool SetGeometry(unsigned index, unsigned lodLevel, Geometry* geometry);

    const BoundingBox& GetBoundingBox() const { return boundingBox_; }
    const Vector<SharedPtr<VertexBuffer>>& GetVertexBuffers() const { return vertexBuffers_; }
    const Vector<SharedPtr<IndexBuffer>>& GetIndexBuffers() const { return indexBuffers_; }
    unsigned GetNumGeometries() const { return static_cast<unsigned>(geometries_.size()); }
    unsigned GetNumGeometryLodLevels(unsigned index) const;
    Geometry* GetGeometry(unsigned index, unsigned lodLevel) const;

private:
    BoundingBox boundingBox_;
    Vector<SharedPtr<VertexBuffer>> vertexBuffers_;
    PODVector<unsigned> morphRangeStarts_;
    PODVector<unsigned> morphRangeCounts_;
    Vector<SharedPtr<IndexBuffer>> indexBuffers_;
    Vector<Vector<SharedPtr<Geometry>>> geometries_;
};

} // namespace Urho3D
