/*
 * Holds a skin deformer's settings, its cluster links and its blend entries. Clusters are sources
 * of the skin's root property and the deformed geometry is a destination, so counting, lookup and
 * copying go through the link graph. CopyFrom adds fresh cluster copies only outside cloning,
 * while MakeClone clones each cluster itself and records the pairs in the clone set.
 */
#include "geometry/FbxSkin.h"

#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/ObjectLinks.h"
#include "geometry/SkinClusterWalk.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"

namespace kit
{

KitStringList FbxSkin::KindTags() const
{
    KitStringList tags;
    tags.Append("Deformer");
    return tags;
}

void FbxSkin::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    // Both settings return to their defaults after the base properties: unknown method and
    // accuracy 50.
    skinningMethod_ = kUnknownSkinning;
    linkAccuracy_ = 50.0;
}

bool FbxSkin::AttachToGeometry(FbxGeometry* geometry)
{
    return ReplaceDestinationOfClass(*this, geometry, FbxGeometry::ClassId);
}

FbxGeometry* FbxSkin::DeformedGeometry() const
{
    return FirstDestinationOf<FbxGeometry>(*this);
}

bool FbxSkin::AttachCluster(FbxCluster* cluster)
{
    return cluster && RootProperty().LinkSourceObject(cluster, 0);
}

FbxCluster* FbxSkin::DetachCluster(FbxCluster* cluster)
{
    return cluster && RootProperty().UnlinkSourceObject(cluster) ? cluster : nullptr;
}

int32_t FbxSkin::ClusterCount() const
{
    return SourceCountOf<FbxCluster>(*this);
}

FbxCluster* FbxSkin::ClusterAt(int32_t index) const
{
    return SourceOfAt<FbxCluster>(*this, index);
}

void FbxSkin::AppendBlendEntry(int32_t controlPoint, double weight)
{
    // Weights are clamped, so 1.3 is stored as 1.0, -0.2 as 0.0, and 0.4 as it is.
    blendEntries_.Append(controlPoint, weight <= 0.0 ? 0.0 : (weight >= 1.0 ? 1.0 : weight));
}

void FbxSkin::AppendSkinLinks(const FbxNode& node, KitArray<PoseSkinLink>& links)
{
    // A node without a geometry attribute adds nothing, and clusters without a link node are
    // skipped.
    if (const FbxGeometry* geometry = node.GeometryAttribute())
        ForEachSkinCluster(
            *geometry,
            [&links](const FbxCluster& cluster)
            {
                if (FbxNode* link = cluster.LinkNode())
                    links.Append({link, cluster.ReadTransform(), cluster.ReadTransformLink()});
            });
}

FbxObject* FbxSkin::CopyFrom(const FbxObject& other)
{
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& skin = static_cast<const FbxSkin&>(other);
    ParentClass::CopyFrom(other);
    linkAccuracy_ = skin.linkAccuracy_;
    skinningMethod_ = skin.skinningMethod_;
    // During a clone the clusters are left to MakeClone, which clones them into the clone set.
    if (TestFlags(kCloneInProgress))
        return this;
    const int32_t count = skin.ClusterCount();
    for (int32_t i = 0; i < count; ++i)
    {
        FbxCluster* cluster = FbxCluster::MakeInManager(OwnerManager(), "");
        // A cluster that cannot be made is skipped, so the copy may hold fewer clusters than the
        // other skin.
        if (!cluster)
            continue;
        cluster->CopyFrom(*skin.ClusterAt(i));
        AttachCluster(cluster);
    }
    return this;
}

FbxObject* FbxSkin::MakeClone(int kind, FbxObject* container, CloneSet* cloneSet)
{
    if (kind != 0)
        return ParentClass::MakeClone(kind, container, cloneSet);
    auto* clone = static_cast<FbxSkin*>(MakeSameClassObject(*this, container));
    if (!clone)
        return nullptr;
    clone->SetFlags(kCloneInProgress, true);
    clone->CopyFrom(*this);
    clone->SetFlags(kCloneInProgress, false);
    const int32_t count = ClusterCount();
    for (int32_t i = 0; i < count; ++i)
    {
        FbxCluster* cluster = ClusterAt(i);
        FbxObject* clusterClone = cluster->MakeClone(0, container, cloneSet);
        // A clone that is missing or is not a cluster is skipped; each attached one is recorded
        // against its original.
        if (!clusterClone || !clusterClone->RuntimeClassIsA(FbxCluster::ClassId))
            continue;
        clone->AttachCluster(static_cast<FbxCluster*>(clusterClone));
        RecordClone(cloneSet, cluster, clusterClone);
    }
    return clone;
}

void FbxSkin::TrimMemory()
{
    blendEntries_.Fit();
    ParentClass::TrimMemory();
}

} // namespace kit
