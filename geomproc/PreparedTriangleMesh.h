// The arrays of a triangle mesh made ahead of the mesh itself, on the thread that cut the
// source's polygons: the triangles with their corners and edges, and the remapped values of
// the source's plain layer arrays. The thread that makes the mesh object then moves them in
// instead of building them (GeometryProcessor::MakeTriangleMesh). Owns everything it holds.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitMemory.h"
#include "geometry/FbxMesh.h"
#include "geometry/LayerElement.h"
#include "geometry/LayerElementBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit
{

struct PreparedTriangleMesh
{
    struct FreeBuffer
    {
        void operator()(LayerElementBuffer* buffer) const { KitDelete(buffer); }
    };
    using BufferPointer = std::unique_ptr<LayerElementBuffer, FreeBuffer>;

    // The remapped values of one element of the source, by its layer and slot, for the modes it
    // had when they were made; an element whose modes have changed since takes none, nor does
    // an entry whose values could not be made (no buffer).
    struct Values
    {
        int32_t layer;
        int32_t kind;
        bool uv;
        LayerMappingMode mapping;
        LayerReferenceMode reference;
        BufferPointer buffer;
    };

    // False when the source is one the arrays cannot be made apart for: everything is then
    // built on the mesh as it is made.
    bool ready = false;
    KitArray<PolygonRecord> polygons;
    KitArray<int32_t> corners;
    // Built when the source has edges.
    KitArray<int32_t> edges;
    std::vector<Values> values;

    // The values made for that slot and those modes; null when none were.
    LayerElementBuffer* ValuesFor(int32_t layer, int32_t kind, bool uv, LayerMappingMode mapping,
                                  LayerReferenceMode reference) const
    {
        for (const Values& entry : values)
            if (entry.layer == layer && entry.kind == kind && entry.uv == uv &&
                entry.mapping == mapping && entry.reference == reference)
                return entry.buffer.get();
        return nullptr;
    }
};

} // namespace kit
