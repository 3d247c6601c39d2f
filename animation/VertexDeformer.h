// Deforms the control points of one node's geometry at a time: blend shapes first (each
// channel's "DeformPercent" curve in the first layer of the scene's current stack picks and
// blends its targets), then skins (each cluster moves its points from the bind matrices to
// where its link node is now, from the evaluator or from a pose). A plain working object for
// one node and one geometry: Initialize, then ApplyBlendShapes and ApplySkins on vertex arrays
// of at least VertexCount elements, one per control point in order. It keeps raw references to
// the node, the geometry and the layer, which must outlive it; every per-vertex buffer is made
// once by Initialize, for the target shapes and skins the geometry has then: a call finding no
// buffer of its kind fails. A failed call (invalid deformer, null array, no skin) changes nothing.
// What does not change with time is worked out once and kept while its sources stay: each
// cluster's bind matrices and their inverses (while the cluster's nodes, link mode, matrices and
// the geometric transforms they go with are unchanged) and each channel's curve (while no curve,
// curve node or layer is linked or unlinked).
#pragma once

#include "foundation/AffineMatrix.h"
#include "foundation/DualQuaternion.h"
#include "foundation/KitArray.h"
#include "foundation/TimeValue.h"

#include <cstdint>

namespace kit
{

class FbxAnimCurve;
class FbxAnimLayer;
class FbxBlendShapeChannel;
class FbxCluster;
class FbxGeometry;
class FbxNode;
class FbxPose;

class VertexDeformer
{
public:
    VertexDeformer() = default;
    VertexDeformer(const VertexDeformer&) = delete;
    VertexDeformer& operator=(const VertexDeformer&) = delete;
    virtual ~VertexDeformer() { Release(); }

    // False (and invalid) unless the geometry is an attribute of the node and the node's
    // scene has a current stack with a first layer.
    bool Initialize(FbxNode* node, FbxGeometry* geometry);
    // Back to the state after construction.
    void Release();
    bool IsValid() const { return valid_; }
    // The geometry's control-point count when initialised.
    int32_t VertexCount() const { return vertexCount_; }

    // Adds each channel's offset at the time. Within a channel the percentage falls between
    // two neighbouring full weights (0 standing for the undeformed points before the first)
    // and the two targets there are blended; a percentage of at most 0 or above the last full
    // weight moves nothing. Targets with fewer points than the geometry move their own only.
    bool ApplyBlendShapes(Vec4d* vertices, TimeValue time);
    // Skins by the first skin's method: linear (0, 1), dual quaternion (2), or per blend entry
    // a blend of both (3, both starting from the given vertices); other methods change nothing.
    // The reference is the node's global matrix now (identity when null); with a pose, link
    // nodes that have an entry in it take their matrix from there.
    bool ApplySkins(Vec4d* vertices, TimeValue time, const AffineMatrix* reference,
                    FbxPose* pose);

    // The node's geometric translation, rotation and scaling of its source pivot set;
    // identity for null.
    static AffineMatrix GeometricTransform(const FbxNode* node);
    // The node's global matrix: its pose entry when the pose has one (a local entry of a pose
    // that is not a bind pose goes under the parent global, the given one or else the parent's
    // own, found the same way), else the evaluator's at the time.
    static AffineMatrix PoseOrEvaluatedGlobal(FbxNode* node, TimeValue time, FbxPose* pose,
                                              const AffineMatrix* parentGlobal);
    static AffineMatrix PoseMatrix(const FbxPose& pose, int index);

private:
    // What a linked cluster's deformation takes from its bind matrices, and what they were made
    // from. An associate node is kept only in the additive mode, which alone uses it.
    struct ClusterBinding
    {
        const FbxCluster* cluster = nullptr;
        FbxNode* link = nullptr;
        FbxNode* associate = nullptr;
        int32_t mode = 0;
        uint64_t matrixChanges = 0;
        // With an associate: the link's and the associate's geometric transforms.
        AffineMatrix linkGeometric;
        AffineMatrix associateGeometric;
        // The cluster's transform after the mesh's geometric one.
        AffineMatrix referenceInit;
        // With an associate: referenceInit^-1 associateInit and linkInit^-1; else
        // linkInit^-1 referenceInit.
        AffineMatrix head;
        AffineMatrix linkInitInverse;
        AffineMatrix bindPart;
    };
    // A channel's "DeformPercent" curve in the layer (null when it has none).
    struct ChannelCurve
    {
        const FbxBlendShapeChannel* channel = nullptr;
        FbxAnimCurve* curve = nullptr;
    };

    // The binding of the index-th linked cluster of the walk, made again when its sources
    // changed; the scratch one when memory runs out for the kept ones.
    const ClusterBinding& BindingAt(int index, const FbxCluster& cluster, ClusterBinding& scratch);
    bool BindingHolds(const ClusterBinding& binding, const FbxCluster& cluster) const;
    void Bind(ClusterBinding& binding, const FbxCluster& cluster) const;
    // The matrix that moves a point of the cluster from bind time to the time.
    AffineMatrix ClusterDeformation(TimeValue time, const AffineMatrix& referenceInverse,
                                    const ClusterBinding& binding, FbxPose* pose) const;
    // The link mode of the first skin's first cluster, or -1 when it has none.
    int32_t PassLinkMode() const;
    // Runs the linear pass on the first array and the dual-quaternion pass on the second, each
    // only when asked for, over every linked cluster of every skin; a cluster's deformation is
    // worked out once and feeds both passes.
    template <bool kLinear, bool kDual>
    void Skin(Vec4d* linearVertices, Vec4d* dualVertices, TimeValue time,
              const AffineMatrix& referenceInverse, FbxPose* pose);
    FbxAnimCurve* ChannelCurveAt(int index, const FbxBlendShapeChannel& channel);
    void ApplyChannel(const Vec4d* input, FbxAnimCurve& curve, TimeValue time,
                      const FbxBlendShapeChannel& channel);

    bool valid_ = false;
    FbxNode* node_ = nullptr;
    FbxGeometry* geometry_ = nullptr;
    FbxAnimLayer* layer_ = nullptr;
    int32_t vertexCount_ = 0;
    KitArray<Vec4d> shapeBuffer_;
    KitArray<Vec4d> linearBuffer_;
    KitArray<Vec4d> dualBuffer_;
    KitArray<AffineMatrix> matrices_;
    KitArray<double> weightSums_;
    KitArray<DualQuaternion> duals_;
    // The mesh's geometric transform that the bindings went with.
    AffineMatrix meshGeometric_;
    KitArray<ClusterBinding> bindings_;
    KitArray<ChannelCurve> channelCurves_;
    // The animation graph's version that the channel curves were found under.
    uint64_t curvesVersion_ = 0;
};

} // namespace kit
