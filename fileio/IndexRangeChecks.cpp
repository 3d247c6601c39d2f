/*
 * Checks that indices read from a file stay inside the arrays they address, and drops or detaches
 * whatever falls outside. CheckLinkedIndices walks the document's member objects and, for each
 * geometry, hands its control point count to CheckSkin and its owner nodes to CheckMaterials.
 * These use KeepIndicesWithin to compact skin and cluster (index, weight) pairs in place, and
 * IndicesWithin and ValuesWithin to test material index arrays. Every removal is reported on the
 * shared status through ReportOutOfRange.
 */
#include "fileio/IndexRangeChecks.h"

#include "foundation/KitStatus.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxSkin.h"
#include "geometry/LayerDataArray.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/MeshLayer.h"
#include "objects/ConnectionHolder.h"
#include "objects/FbxDocument.h"
#include "objects/PropertyRef.h"
#include "scene/FbxNode.h"

#include <algorithm>

namespace kit
{

bool IndicesWithin(LayerDataArray& indices, int32_t low, int32_t limit)
{
    const int32_t count = indices.Count();
    // An empty array passes without locking its buffer; a buffer that cannot be locked counts as
    // out of range.
    if (count <= 0)
        return true;
    void* block = indices.LockData(kReadAccess, TypeCode::Integer);
    if (!block)
        return false;
    const bool within = ValuesWithin(static_cast<const int32_t*>(block), count, low, limit);
    indices.ReleaseData(block, TypeCode::Integer);
    return within;
}

bool ValuesWithin(const int32_t* values, int32_t count, int32_t low, int32_t limit)
{
    // One branch-free pass, which the compiler vectorises: a value lies inside when its
    // distance above low, taken unsigned, is below the width of the range.
    const uint32_t width = limit > low ? uint32_t(int64_t(limit) - low) : 0;
    // With low -1 and limit 3 the width is 4: -1 gives 0 and 3 gives 4, which is outside; -2 wraps
    // to 0xFFFFFFFF, also outside. When limit is not above low the width is 0, so any value fails.
    uint32_t outside = 0;
    for (int32_t i = 0; i < count; ++i)
        outside |= uint32_t(values[i]) - uint32_t(low) >= width;
    return outside == 0;
}

int32_t KeepIndicesWithin(int32_t* indices, double* weights, int32_t count, int32_t limit)
{
    // A stable in-place compaction: kept never passes i, so no pair is overwritten before it is
    // read; indices {0,5,2} with limit 3 become {0,2} and 2 is returned.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < limit)
        {
            indices[kept] = indices[i];
            weights[kept] = weights[i];
            ++kept;
        }
    return kept;
}

namespace
{

void ReportOutOfRange(KitStatus& status, const char* what, const FbxObject& object)
{
    // Each report overwrites the status, so after several removals only the last one's message
    // remains.
    status.SetFormatted(KitStatus::InvalidParameter, "Index out of range in %s of %s", what,
                        object.ReadName());
}

// Cluster points and blend entries outside the geometry's control points are dropped.
void CheckSkin(FbxSkin& skin, int32_t points, KitStatus& status)
{
    const int32_t blends = skin.BlendEntryCount();
    const int32_t keptBlends =
        KeepIndicesWithin(skin.BlendIndexValues(), skin.BlendWeightValues(), blends, points);
    // Blend entries are resized only when something was dropped.
    if (keptBlends < blends)
    {
        skin.ResizeBlendEntries(keptBlends);
        ReportOutOfRange(status, "Indexes of skin", skin);
    }
    for (int32_t c = 0; c < skin.ClusterCount(); ++c)
    {
        FbxCluster* cluster = skin.ClusterAt(c);
        // A null cluster counts as empty and is skipped.
        const int32_t count = cluster ? cluster->WeightedIndexCount() : 0;
        if (count == 0)
            continue;
        const int32_t kept =
            KeepIndicesWithin(cluster->IndexValues(), cluster->WeightValues(), count, points);
        if (kept < count)
        {
            cluster->ResizeWeightedIndices(kept);
            ReportOutOfRange(status, "Indexes of cluster", *cluster);
        }
    }
}

// A material element indexing beyond the materials of some node using the mesh is taken out of
// the layers (-1 means no material).
void CheckMaterials(FbxGeometry& geometry, KitStatus& status)
{
    const int nodes = geometry.OwnerNodeCount();
    if (nodes == 0)
        return;
    // The bound is the smallest material count over all nodes using the mesh: with nodes of 4 and
    // 2 materials, index 2 is out of range.
    int32_t materials = geometry.MaterialCount(geometry.OwnerNodeAt(0));
    for (int n = 1; n < nodes; ++n)
        materials = std::min(materials, geometry.MaterialCount(geometry.OwnerNodeAt(n)));
    for (int32_t l = 0; l < geometry.LayerCount(); ++l)
    {
        MeshLayer* layer = geometry.LayerAt(l);
        LayerElementMaterial* element = layer->Materials();
        // Direct-mode elements have no index array to check, and -1 is allowed because low is -1.
        if (!element || element->ReferenceMode() == LayerReferenceMode::Direct ||
            IndicesWithin(*element->IndexArray(), -1, materials))
            continue;
        // The whole material element is removed from the layer, not just the bad indices.
        layer->AssignMaterials(nullptr);
        ReportOutOfRange(status, "Materials of mesh", geometry);
    }
}

} // namespace

void CheckLinkedIndices(FbxDocument& document, KitStatus& status)
{
    // The document's links are walked themselves: a filtered look-up per geometry cost a
    // document of many objects a pass over all of them.
    const ConnectionEnd* members = document.RootProperty().End();
    // A document without a root connection end has no members, so nothing is checked.
    for (int i = 0, count = members ? members->SourceCount() : 0; i < count; ++i)
    {
        FbxObject* object = ObjectOfEnd(members->SourceAt(i));
        if (!object || !object->RuntimeClassIsA(FbxGeometry::ClassId))
            continue;
        auto* geometry = static_cast<FbxGeometry*>(object);
        const int32_t points = geometry->ControlPointCount();
        for (int32_t s = 0, skins = geometry->DeformerCountOfType(kSkinDeformer); s < skins; ++s)
            if (auto* skin = static_cast<FbxSkin*>(geometry->DeformerOfTypeAt(s, kSkinDeformer)))
                CheckSkin(*skin, points, status);
        CheckMaterials(*geometry, status);
    }
}

} // namespace kit
