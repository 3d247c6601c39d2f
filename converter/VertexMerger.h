// Merges the corners of a mesh into vertices: finds among the vertices kept so far the one
// equal (as floats, element by element; +0 equals -0, a NaN equals nothing) to a candidate, or
// keeps the candidate as the next vertex. A hash of the canonical floats leads to the equal
// ones, so the work is linear in the corners; the hash is keyed per process, since a file
// chooses the values. The corners of one control point mostly repeat its vertex: the last
// vertex made at each point is compared first, which spares the hash.
//
// One merger serves mesh after mesh (Begin starts each): its look-ups keep their room, so that
// a thread making many small models does not allocate them for every one.
#pragma once

#include "engine/BoundingBox.h"
#include "engine/Containers.h"
#include "foundation/FlatHashTable.h"

#include <cstddef>
#include <cstdint>

class VertexMerger
{
public:
    // Starts a mesh with pointCount control points: the vertices go to the end of vertices,
    // which is emptied, and their positions (the first three floats) widen box. Throws
    // std::bad_alloc when the look-up cannot hold the expected vertices.
    void Begin(unsigned floatsPerVertex, int32_t pointCount, std::size_t expectedVertices,
               Urho3D::PODVector<float>& vertices, Urho3D::BoundingBox& box);

    // The vertex of a corner at the point (a control point index below pointCount, or -1 for
    // none).
    int32_t Merge(const float* candidate, int32_t point);

private:
    struct Slot
    {
        uint32_t hash;
        uint32_t vertex;
    };
    struct SlotTraits
    {
        static bool IsEmpty(const Slot& slot) { return slot.vertex == UINT32_MAX; }
        static Slot Empty() { return Slot{0, UINT32_MAX}; }
        static uint64_t HashOf(const Slot& slot) { return slot.hash; }
    };

    bool Equal(int32_t vertex, const float* candidate) const;
    int32_t Find(const float* candidate);
    uint64_t HashOf(const float* values) const;
    void Enclose(const float* position);

    unsigned floats_ = 0;
    Urho3D::PODVector<float>* vertices_ = nullptr;
    Urho3D::BoundingBox* box_ = nullptr;
    // Models are saved on several threads at once, and the pool is not for them.
    kit::FlatHashTable<Slot, SlotTraits, kit::SmallBlockPool::Arena::Heap> table_;
    Urho3D::PODVector<int32_t> lastVertexAt_;
};
