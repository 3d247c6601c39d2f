// The walk over the clusters of every skin of a geometry, shared by the steps that visit them
// all (the bind-pose check's links, the scene conversions' bind matrices): skins in deformer
// order, each skin's clusters in connection order. Steps that the first skin alone concerns
// (point merging and splitting) take FbxGeometry::DeformerOfTypeAt(0, kSkinDeformer) instead.
#pragma once

#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxSkin.h"

#include <cstdint>

namespace kit
{

// Calls visit(FbxCluster&) for every cluster of every skin of the geometry.
template <class Visit> void ForEachSkinCluster(const FbxGeometry& geometry, Visit&& visit)
{
    const int32_t deformers = geometry.DeformerCount();
    for (int32_t d = 0; d < deformers; ++d)
    {
        const FbxDeformer* deformer = geometry.DeformerAt(d);
        if (!deformer || deformer->TypeCode() != kSkinDeformer ||
            !deformer->ClassOf().IsA(FbxSkin::ClassId))
            continue;
        const auto* skin = static_cast<const FbxSkin*>(deformer);
        const int32_t clusters = skin->ClusterCount();
        for (int32_t c = 0; c < clusters; ++c)
        {
            if (FbxCluster* cluster = skin->ClusterAt(c))
                visit(*cluster);
        }
    }
}

} // namespace kit
