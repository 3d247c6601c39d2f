#pragma once
// What an engine model is made of, taken from one triangulated mesh: packed vertices, one
// 32-bit index per triangle corner, a bounding box, and the runs of consecutive triangles
// that share a material index.
//
// The data is converted into the engine's space on the way: the second and third coordinates
// of positions, normals and tangents are exchanged, V becomes 1 - V, and each triangle's
// corners are taken in reverse order (2, 1, 0), which keeps its facing after the mirror.
// Exactly three corners of every polygon are read. Corners equal in every value (float
// equality: +0 equals -0, a NaN equals nothing) share one vertex; vertices are numbered in the
// order of their first corner.
//
// No value that is not finite reaches a model: a triangle with a corner position that is not
// finite as a single float is left out (the runs close up over it, and a run may be left with
// no triangle), and any other such value is stored as 0 once the corners have merged.

#include "converter/VertexMerger.h"
#include "engine/BoundingBox.h"
#include "engine/Containers.h"
#include "foundation/AffineMatrix.h"

#include <cstddef>
#include <cstdint>

namespace kit
{
class FbxMesh;
}

// A run of consecutive triangles with one material index (an index into the owning node's
// materials).
struct MeshGeometryGroup
{
    int64_t start;
    int64_t count;
    int32_t material;
};

class MeshData
{
public:
    // The mask asks for position (0x1, always made), normal (0x2), two texture coordinate
    // sets (0x8, 0x10) and tangent (0x80); other bits are ignored, and an element the mesh
    // lacks is left out. The transform places the geometry: positions take all of it,
    // normals and tangents its rotation only.
    MeshData(const kit::FbxMesh& mesh, const kit::AffineMatrix& geometricTransform,
             int32_t requestedMask);
    // Empty, to be made with Make.
    MeshData() = default;

    // The data of a mesh, in place of what was there. The arrays keep their room: a thread
    // that makes model after model in one MeshData seldom allocates.
    void Make(const kit::FbxMesh& mesh, const kit::AffineMatrix& geometricTransform,
              int32_t requestedMask);

    // Bytes of one vertex with the mask's elements.
    static unsigned VertexSize(int32_t mask);
    // The mesh's runs of triangles by material, as GroupAt lists them, without the vertices.
    static Urho3D::PODVector<MeshGeometryGroup> GeometryGroups(const kit::FbxMesh& mesh);

    int32_t VertexCount() const { return vertexCount_; }
    // The elements made, a subset of those asked for.
    int32_t ElementMask() const { return elementMask_; }
    // Vertex count x VertexSize bytes, elements in the engine's order: position, normal,
    // texture coordinates 1 and 2, tangent (with w = 1).
    const void* VertexBytes() const { return vertexFloats_.data(); }
    std::size_t IndexCount() const { return indices_.size(); }
    const int32_t* Indices() const { return indices_.data(); }
    const Urho3D::BoundingBox& BoundingBox() const { return boundingBox_; }
    std::size_t GroupCount() const { return groups_.size(); }
    const MeshGeometryGroup& GroupAt(std::size_t index) const { return groups_[index]; }

private:
    // Without dropped, false when a value that is not finite was met. With it, triangles with
    // a position that is not finite are left out (their polygon numbers, rising, go to dropped)
    // and any other such value is stored as 0.
    bool Build(const kit::FbxMesh& mesh, const kit::AffineMatrix& geometricTransform,
               int32_t requestedMask, Urho3D::PODVector<int32_t>* dropped);

    Urho3D::PODVector<int32_t> indices_;
    Urho3D::PODVector<float> vertexFloats_;
    Urho3D::PODVector<MeshGeometryGroup> groups_;
    int32_t vertexCount_ = 0;
    int32_t elementMask_ = 0;
    Urho3D::BoundingBox boundingBox_;
    VertexMerger merger_;
};
