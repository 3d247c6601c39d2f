// The surface conversion's deformer part: blend shapes sampled on the grid, the skin carried
// from control points to samples.
#include "geomproc/SurfaceConverter.h"

#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geometry/WeightedIndexMapping.h"
#include "geomproc/SurfaceEvaluator.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

// The mesh's blend shape at the position, made like the surface's when missing.
FbxBlendShape* BlendShapeAt(FbxObjectManager* manager, FbxMesh& mesh, int32_t index,
                            const FbxBlendShape& like)
{
    // An existing blend shape at this position is reused. Otherwise a new one named like the
    // surface's is made and attached.
    if (index < mesh.DeformerCountOfType(kBlendShapeDeformer))
        return static_cast<FbxBlendShape*>(mesh.DeformerOfTypeAt(index, kBlendShapeDeformer));
    FbxBlendShape* blendShape = FbxBlendShape::MakeInManager(manager, like.ReadName());
    // A blend shape the mesh will not take is dropped and null is returned, which
    // ConvertSurfaceShapes treats as failure.
    if (blendShape && mesh.AttachDeformer(blendShape) < 0)
    {
        blendShape->DropObject(false);
        blendShape = nullptr;
    }
    return blendShape;
}

} // namespace

bool SurfaceConverter::ConvertSurfaceShapes(const FbxGeometry& surface, FbxMesh& mesh,
                                            SurfaceEvaluator& evaluator, int32_t uCount,
                                            int32_t vCount)
{
    const int32_t sampleCount = evaluator.USampleCount() * evaluator.VSampleCount();
    const int32_t blendShapeCount = surface.DeformerCountOfType(kBlendShapeDeformer);
    // Blend shape i of the surface maps to blend shape i of the mesh, and channel j to channel j;
    // these are the positions AddShapeToChannel is given below.
    for (int32_t i = 0; i < blendShapeCount; ++i)
    {
        const auto* source =
            static_cast<const FbxBlendShape*>(surface.DeformerOfTypeAt(i, kBlendShapeDeformer));
        FbxBlendShape* blendShape = BlendShapeAt(manager_, mesh, i, *source);
        if (!blendShape)
            return false;
        for (int32_t j = 0; j < source->ChannelCount(); ++j)
        {
            const FbxBlendShapeChannel* channel = source->ChannelAt(j);
            // A channel is made only when the mesh's blend shape has fewer than j + 1 channels.
            if (j >= blendShape->ChannelCount())
            {
                FbxBlendShapeChannel* made =
                    FbxBlendShapeChannel::MakeInManager(manager_, channel->ReadName());
                if (!made || !blendShape->AttachChannel(made))
                    return false;
            }
            for (int32_t k = 0; k < channel->TargetCount(); ++k)
            {
                FbxShape* target = channel->TargetAt(k);
                // Null targets are skipped, which leaves the mesh's channel with fewer shapes than
                // the source channel.
                if (!target)
                    continue;
                // A weight the file never gave is that of a shape joining a channel.
                const double fullWeight = k < channel->FullWeightCount()
                                              ? channel->FullWeights()[k]
                                              : FbxShape::kFullWeightOfJoiningShape;
                // Anything other than an FbxShape from the clone fails the conversion.
                FbxObject* clone = target->MakeClone(0, nullptr, nullptr);
                if (!clone || !clone->RuntimeClassIsA(FbxShape::ClassId))
                    return false;
                auto* sampled = static_cast<FbxShape*>(clone);
                // One point per sample: indices of the surface's points mean nothing here.
                sampled->ResizeIndices(0);
                // The evaluator keeps its grid settings and takes this target's points, of which
                // TessellateSurface checked there are uCount x vCount. This overwrites the
                // surface's points, which the mesh has already sampled.
                evaluator.StoreControlPoints(target->ControlPointArray(), uCount, vCount);
                // SampleInto resizes the clone to one point per sample and fills its points and
                // layer 0 normals. If that step or adding the shape to the mesh fails, the clone
                // is dropped and the caller drops the mesh.
                if (!SampleInto(*sampled, evaluator, sampleCount) ||
                    !mesh.AddShapeToChannel(i, j, sampled, fullWeight))
                {
                    sampled->DropObject(false);
                    return false;
                }
            }
        }
    }
    return true;
}

void SurfaceConverter::ConvertSurfaceSkin(const FbxGeometry& surface, FbxMesh& mesh,
                                          SurfaceEvaluator& evaluator)
{
    // The loop ends only because each drop takes the skin off the mesh, so index 0 is always the
    // next skin left.
    while (mesh.DeformerCountOfType(kSkinDeformer) > 0)
        mesh.DeformerOfTypeAt(0, kSkinDeformer)->DropObject(false);
    if (surface.DeformerCountOfType(kSkinDeformer) == 0)
        return;
    // Only the first skin is carried, and its clusters keep their order.
    auto* skin = static_cast<FbxSkin*>(surface.DeformerOfTypeAt(0, kSkinDeformer));
    KitArray<FbxCluster*> clusters;
    for (int32_t i = 0; i < skin->ClusterCount(); ++i)
        clusters.Append(skin->ClusterAt(i));
    KitArray<FbxCluster*> newClusters;
    // newClusters[i] stands for clusters[i], and holds null where a cluster could not be made.
    RebuildClusters(clusters, surface.ControlPointCount(), newClusters, evaluator);

    // The clone supplies the skin's own settings. A clone that is not an FbxSkin is dropped below.
    FbxObject* clone = skin->MakeClone(0, nullptr, nullptr);
    FbxSkin* newSkin = clone && clone->RuntimeClassIsA(FbxSkin::ClassId)
                           ? static_cast<FbxSkin*>(clone)
                           : nullptr;
    if (newSkin)
        // The clone's copies of the old clusters give way to the rebuilt ones.
        while (FbxCluster* copy = newSkin->ClusterAt(0))
        {
            newSkin->DetachCluster(copy);
            copy->DropObject(false);
        }
    const bool attached = newSkin && mesh.AttachDeformer(newSkin) >= 0;
    // A clone that is not a skin, or that the mesh will not take, is dropped.
    if (!attached && clone)
        clone->DropObject(false);
    // A new cluster is attached only when the skin was. With no skin attached, or when
    // AttachCluster refuses the cluster, it is dropped.
    for (FbxCluster* cluster : newClusters)
        if (cluster && !(attached && newSkin->AttachCluster(cluster)))
            cluster->DropObject(false);
}

void SurfaceConverter::RebuildClusters(const KitArray<FbxCluster*>& clusters,
                                       int32_t controlPointCount,
                                       KitArray<FbxCluster*>& newClusters,
                                       SurfaceEvaluator& evaluator)
{
    // With no clusters, newClusters stays empty.
    if (clusters.IsEmpty())
        return;
    // The first cluster's link mode is applied to every new cluster.
    const int32_t mode = clusters[0]->LinkBlendMode();
    // Side 0 rows are clusters and side 1 rows are control points, so each control point can list
    // the clusters that weigh it.
    WeightedIndexMapping weights(clusters.Count(), controlPointCount);
    for (int32_t i = 0; i < clusters.Count(); ++i)
    {
        const FbxCluster& cluster = *clusters[i];
        // Indices from the file that name no control point are left out.
        for (int32_t e = 0; e < cluster.WeightedIndexCount(); ++e)
            weights.AddPair(i, cluster.IndexValues()[e], cluster.WeightValues()[e]);
    }
    // In normalise mode each control point's weights are normalised across clusters here, which is
    // why the new clusters take total one instead.
    if (mode == FbxCluster::kNormalize)
        weights.NormalizeSide(1, true);
    for (const FbxCluster* old : clusters)
    {
        // A cluster that cannot be made keeps its place, empty.
        FbxCluster* cluster = FbxCluster::MakeInManager(manager_, "");
        newClusters.Append(cluster);
        if (!cluster)
            continue;
        cluster->AttachLinkNode(old->LinkNode());
        cluster->StoreAssociateNode(old->AssociateNode());
        cluster->StoreUserData(old->UserDataId(), old->UserDataText());
        cluster->StoreLinkBlendMode(mode == FbxCluster::kNormalize ? FbxCluster::kTotalOne : mode);
        cluster->StoreTransform(old->ReadTransform());
        cluster->StoreTransformLink(old->ReadTransformLink());
        cluster->StoreAssociateTransform(old->ReadAssociateTransform());
    }
    // Weights are computed only once every new cluster exists, because ClusterWeightsOnSamples
    // indexes them by mapping row.
    ClusterWeightsOnSamples(weights, evaluator, newClusters);
}

void SurfaceConverter::ClusterWeightsOnSamples(const WeightedIndexMapping& clusters,
                                               SurfaceEvaluator& evaluator,
                                               const KitArray<FbxCluster*>& newClusters)
{
    // Per cluster: its sum on the present sample and the last sample it took part in; the
    // clusters of the present sample.
    KitArray<double> sums;
    KitArray<int32_t> lastSample;
    KitArray<int32_t> touched;
    int32_t touchedCount = 0;
    // One slot per cluster. lastSample starts at -1 so that a cluster's first appearance, even on
    // sample 0, resets its sum.
    const int32_t clusterCount = clusters.RowCount(0);
    if (!sums.SetSize(clusterCount) || !lastSample.SetSize(clusterCount) ||
        !touched.SetSize(clusterCount))
        return;
    std::fill(lastSample.begin(), lastSample.end(), -1);
    // GatherInfluences writes the sample's control points and influences into these buffers, which
    // hold kMaxSurfaceOrder squared entries each.
    int32_t points[kMaxSurfaceOrder * kMaxSurfaceOrder];
    double influences[kMaxSurfaceOrder * kMaxSurfaceOrder];
    const int32_t sampleCount = evaluator.USampleCount() * evaluator.VSampleCount();
    for (int32_t sample = 0; sample < sampleCount; ++sample)
    {
        const int32_t count = evaluator.GatherInfluences(sample, points, influences);
        double total = 0.0;
        for (int32_t k = 0; k < count; ++k)
            total += std::fabs(influences[k]);
        // Influences are scaled so their absolute values sum to 1: 2 and -2 give 0.5 each. An
        // all-zero total gives scale 0, so every sum stays 0 and the sample gets no weights.
        const double scale = total != 0.0 ? 1.0 / total : 0.0;
        for (int32_t k = 0; k < count; ++k)
        {
            const double influence = std::fabs(influences[k]) * scale;
            // Side 1 entries list the clusters that weigh this control point.
            for (int32_t e = 0; e < clusters.EntryCount(1, points[k]); ++e)
            {
                const WeightedIndexEntry& cluster = clusters.EntryAt(1, points[k], e);
                // When a cluster first shows up for this sample, its sum is reset and it is listed
                // in touched. Sums therefore need no clearing per sample, and touched holds each
                // cluster at most once.
                if (lastSample[cluster.index] != sample)
                {
                    lastSample[cluster.index] = sample;
                    sums[cluster.index] = 0.0;
                    touched[touchedCount++] = cluster.index;
                }
                // A cluster weight of 0.8 on a point with influence 0.5 adds 0.4. Taking absolute
                // values stops negative weights from cancelling others.
                sums[cluster.index] += std::fabs(cluster.weight * influence);
            }
        }
        // Only clusters met on this sample are visited. A zero sum or a cluster that could not be
        // made gets no entry, and each entry's index is the sample, which is the mesh control
        // point of the same number.
        for (int32_t t = 0; t < touchedCount; ++t)
            if (const int32_t i = touched[t]; sums[i] != 0.0 && newClusters[i])
                newClusters[i]->AppendWeightedIndex(sample, sums[i]);
        touchedCount = 0;
    }
}

} // namespace kit
