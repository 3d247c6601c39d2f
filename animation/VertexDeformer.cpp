#include "animation/VertexDeformer.h"

#include "animation/AnimEvalStateCache.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/NodeTransforms.h"
#include "animation/PropertyAnimation.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geometry/SkinClusterWalk.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

constexpr const char* kDeformPercent = "DeformPercent";

FbxSkin* SkinAt(const FbxGeometry& geometry, int32_t index)
{
    return static_cast<FbxSkin*>(geometry.DeformerOfTypeAt(index, kSkinDeformer));
}

// Every element, the translation and the fourth column included.
AffineMatrix ElementsTimes(const AffineMatrix& m, double factor)
{
    AffineMatrix product = m;
    double* elements = product.Data();
    for (int i = 0; i < 16; ++i)
        elements[i] *= factor;
    return product;
}

void AddElements(AffineMatrix& sum, const AffineMatrix& m)
{
    double* target = sum.Data();
    const double* source = m.Data();
    for (int i = 0; i < 16; ++i)
        target[i] += source[i];
}

AffineMatrix ZeroMatrix()
{
    return ElementsTimes(AffineMatrix(), 0.0);
}

bool SameBytes(const AffineMatrix& a, const AffineMatrix& b)
{
    return a.CompareWithin(b, 0.0) == 0;
}

// Adds the weighted transform, flipped when its rotation lies on the other side of the blend
// so far: q and -q are one rotation, and mixing the two would cancel them out.
void AddAligned(DualQuaternion& sum, const DualQuaternion& weighted, const Quaternion4d& rotation)
{
    if (sum.RealPart().Dot4(rotation) >= 0.0)
        sum += weighted;
    else
        sum -= weighted;
}

DualQuaternion ZeroDualQuaternion()
{
    return DualQuaternion(Quaternion4d(0, 0, 0, 0), Quaternion4d(0, 0, 0, 0));
}

// One cluster's weight on a point of the linear pass: the additive mode chains each weighted
// transform (the rest of the weight left as identity) onto the point's matrix so far, the
// others sum the weighted matrices.
void AddLinearWeight(AffineMatrix& matrix, const AffineMatrix& deformation, double weight,
                     bool additive)
{
    AffineMatrix weighted = ElementsTimes(deformation, weight);
    if (additive)
    {
        for (int d = 0; d < 4; ++d)
            weighted.Element(d, d) += 1.0 - weight;
        matrix = weighted * matrix;
    }
    else
    {
        AddElements(matrix, weighted);
    }
}

// One cluster's weight on a point of the dual-quaternion pass: the additive mode keeps the
// last cluster's transform, the others blend.
void AddDualWeight(DualQuaternion& blend, const DualQuaternion& transform, double weight,
                   bool additive)
{
    if (additive)
        blend = transform * weight;
    else
        AddAligned(blend, transform * weight, transform.RealPart());
}

Vec4d LinearMoved(const AffineMatrix& matrix, const Vec4d& point, double weightSum, int32_t mode)
{
    Vec4d moved = matrix.TransformPoint(point);
    if (mode == FbxCluster::kNormalize)
        moved /= weightSum;
    else if (mode == FbxCluster::kTotalOne)
        moved += point * (1.0 - weightSum);
    return moved;
}

// The blend of unit dual quaternions carries the weights in its length, which normalising
// takes out: dividing the moved point by the weight sum again would shrink or grow it, so the
// normalise mode does not, and the total-one mode blends the rest weight in as the identity
// transform before normalising, the rigid counterpart of the linear pass's rest term.
Vec4d DualMoved(DualQuaternion blend, const Vec4d& point, double weightSum, int32_t mode)
{
    if (mode == FbxCluster::kTotalOne && weightSum != 1.0)
    {
        const DualQuaternion identity(Quaternion4d(), Quaternion4d(0, 0, 0, 0));
        AddAligned(blend, identity * (1.0 - weightSum), identity.RealPart());
    }
    blend.Unitize();
    Vec4d moved = blend.TransformPoint(point);
    moved.w = point.w;
    return moved;
}

// The number of distinct nodes on the parent chain from node, when the chain comes round to a
// loop that onLoop lies on; linear in those nodes.
int NodesBeforeTheChainComesRound(const FbxNode* node, const FbxNode* onLoop)
{
    int loop = 1;
    for (const FbxNode* next = onLoop->ParentNode(); next != onLoop; next = next->ParentNode())
        ++loop;
    // Two walkers a loop apart meet first at the loop's first node.
    const FbxNode* ahead = node;
    for (int i = 0; i < loop; ++i)
        ahead = ahead->ParentNode();
    int beforeLoop = 0;
    for (const FbxNode* behind = node; behind != ahead; ++beforeLoop)
    {
        behind = behind->ParentNode();
        ahead = ahead->ParentNode();
    }
    return beforeLoop + loop;
}

} // namespace

bool VertexDeformer::Initialize(FbxNode* node, FbxGeometry* geometry)
{
    Release();
    if (!node || !geometry || node->IndexOfNodeAttribute(geometry) < 0)
        return false;
    const FbxScene* scene = FbxScene::SceneOf(node);
    FbxAnimStack* stack = scene ? CastToAnimStack(scene->CurrentAnimStack()) : nullptr;
    FbxAnimLayer* layer = stack ? stack->LayerAt(0) : nullptr;
    if (!layer)
        return false;
    const int32_t count = geometry->ControlPointCount();
    if (geometry->TargetShapeTotal() > 0 && !shapeBuffer_.SetSize(count))
        return false;
    if (SkinAt(*geometry, 0))
    {
        if (!linearBuffer_.SetSize(count) || !dualBuffer_.SetSize(count) ||
            !matrices_.SetSize(count) || !weightSums_.SetSize(count) || !duals_.SetSize(count))
        {
            Release();
            return false;
        }
        std::fill(matrices_.begin(), matrices_.end(), AffineMatrix());
        std::fill(duals_.begin(), duals_.end(), DualQuaternion());
    }
    node_ = node;
    geometry_ = geometry;
    layer_ = layer;
    vertexCount_ = count;
    meshGeometric_ = GeometricTransform(geometry->OwnerNodeAt(0));
    valid_ = true;
    return true;
}

void VertexDeformer::Release()
{
    shapeBuffer_.Clear();
    linearBuffer_.Clear();
    dualBuffer_.Clear();
    matrices_.Clear();
    weightSums_.Clear();
    duals_.Clear();
    bindings_.Clear();
    channelCurves_.Clear();
    curvesVersion_ = 0;
    meshGeometric_ = AffineMatrix();
    node_ = nullptr;
    geometry_ = nullptr;
    layer_ = nullptr;
    vertexCount_ = 0;
    valid_ = false;
}

bool VertexDeformer::ApplyBlendShapes(Vec4d* vertices, TimeValue time)
{
    if (!valid_ || !vertices || shapeBuffer_.Count() != vertexCount_)
        return false;
    if (vertexCount_ == 0)
        return true;
    std::copy(vertices, vertices + vertexCount_, shapeBuffer_.begin());
    const uint64_t version = AnimationGraphVersion();
    if (version != curvesVersion_)
    {
        channelCurves_.Clear();
        curvesVersion_ = version;
    }
    int index = 0;
    const int32_t blendShapes = geometry_->DeformerCountOfType(kBlendShapeDeformer);
    for (int32_t bs = 0; bs < blendShapes; ++bs)
    {
        const auto* blendShape =
            static_cast<const FbxBlendShape*>(geometry_->DeformerOfTypeAt(bs, kBlendShapeDeformer));
        const int32_t channels = blendShape ? blendShape->ChannelCount() : 0;
        for (int32_t ch = 0; ch < channels; ++ch)
            if (const FbxBlendShapeChannel* channel = blendShape->ChannelAt(ch))
                if (FbxAnimCurve* curve = ChannelCurveAt(index++, *channel))
                    ApplyChannel(vertices, *curve, time, *channel);
    }
    std::copy(shapeBuffer_.begin(), shapeBuffer_.end(), vertices);
    return true;
}

// Channels are met in the same order frame after frame: the index-th one's curve is kept, and
// found again only for another channel there or once the graph changed.
FbxAnimCurve* VertexDeformer::ChannelCurveAt(int index, const FbxBlendShapeChannel& channel)
{
    if (index < channelCurves_.Count() && channelCurves_[index].channel == &channel)
        return channelCurves_[index].curve;
    FbxAnimCurve* curve = PropertyAnimation::CurveInLayer(channel.deformPercent, layer_,
                                                          kDeformPercent, kDeformPercent, false);
    const ChannelCurve found{&channel, curve};
    if (index < channelCurves_.Count())
        channelCurves_[index] = found;
    else if (index == channelCurves_.Count())
        channelCurves_.Append(found); // when memory runs out, the look-up is made again
    return curve;
}

// The percentage lies in (fw[j], fw[j + 1]] for one j, fw[-1] being 0 with the undeformed
// points as its shape; the point moves from the shape at fw[j] towards the one at fw[j + 1] by
// the fraction of that span. Each channel adds its offset from the input points.
void VertexDeformer::ApplyChannel(const Vec4d* input, FbxAnimCurve& curve, TimeValue time,
                                  const FbxBlendShapeChannel& channel)
{
    const double percent = curve.EvaluateAt(time, nullptr);
    const int32_t targets = std::min(channel.TargetCount(), channel.FullWeightCount());
    const double* fullWeights = channel.FullWeights();
    if (percent <= 0.0 || targets == 0)
        return;
    int32_t upper = 0;
    while (upper < targets && percent > fullWeights[upper])
        ++upper;
    if (upper == targets)
        return;
    const double lowerWeight = upper > 0 ? fullWeights[upper - 1] : 0.0;
    const double fraction = (percent - lowerWeight) / (fullWeights[upper] - lowerWeight);
    const FbxShape* lowerShape = upper > 0 ? channel.TargetAt(upper - 1) : nullptr;
    const FbxShape* upperShape = channel.TargetAt(upper);
    const Vec4d* lowerPoints = lowerShape ? lowerShape->ControlPointArray() : nullptr;
    const Vec4d* upperPoints = upperShape ? upperShape->ControlPointArray() : nullptr;
    const int32_t lowerCount = lowerPoints ? lowerShape->ControlPointCount() : 0;
    const int32_t upperCount = upperPoints ? upperShape->ControlPointCount() : 0;
    for (int32_t k = 0; k < vertexCount_; ++k)
    {
        const Vec4d& from = k < lowerCount ? lowerPoints[k] : input[k];
        const Vec4d& to = k < upperCount ? upperPoints[k] : input[k];
        shapeBuffer_[k] += from - input[k] + (to - from) * fraction;
    }
}

bool VertexDeformer::ApplySkins(Vec4d* vertices, TimeValue time, const AffineMatrix* reference,
                                FbxPose* pose)
{
    if (!valid_ || !vertices || weightSums_.Count() != vertexCount_)
        return false;
    const FbxSkin* skin = SkinAt(*geometry_, 0);
    if (!skin)
        return false;
    const AffineMatrix referenceInverse = (reference ? *reference : AffineMatrix()).Inverted();
    // The bindings went with the mesh's geometric transform.
    const AffineMatrix meshGeometric = GeometricTransform(geometry_->OwnerNodeAt(0));
    if (!SameBytes(meshGeometric, meshGeometric_))
    {
        meshGeometric_ = meshGeometric;
        bindings_.Clear();
    }
    switch (skin->SkinningMethod())
    {
    case FbxSkin::kUnknownSkinning:
    case FbxSkin::kLinearSkinning:
        Skin<true, false>(vertices, nullptr, time, referenceInverse, pose);
        break;
    case FbxSkin::kDualQuaternionSkinning:
        Skin<false, true>(nullptr, vertices, time, referenceInverse, pose);
        break;
    case FbxSkin::kBlendSkinning:
    {
        // Both passes start from the given points, so that blend shapes applied to them stay.
        std::copy(vertices, vertices + vertexCount_, linearBuffer_.begin());
        std::copy(vertices, vertices + vertexCount_, dualBuffer_.begin());
        Skin<true, true>(linearBuffer_.Items(), dualBuffer_.Items(), time, referenceInverse, pose);
        const int32_t* indices = skin->BlendIndexValues();
        const double* weights = skin->BlendWeightValues();
        for (int32_t e = 0; e < skin->BlendEntryCount(); ++e)
        {
            const int32_t i = indices[e];
            if (i >= 0 && i < vertexCount_)
                vertices[i] = linearBuffer_[i] * (1.0 - weights[e]) + dualBuffer_[i] * weights[e];
        }
        break;
    }
    default:
        break;
    }
    return true;
}

int32_t VertexDeformer::PassLinkMode() const
{
    const FbxSkin* skin = SkinAt(*geometry_, 0);
    const FbxCluster* cluster = skin ? skin->ClusterAt(0) : nullptr;
    return cluster ? cluster->LinkBlendMode() : -1;
}

template <bool kLinear, bool kDual>
void VertexDeformer::Skin(Vec4d* linearVertices, Vec4d* dualVertices, TimeValue time,
                          const AffineMatrix& referenceInverse, FbxPose* pose)
{
    const int32_t mode = PassLinkMode();
    if (mode < 0)
        return;
    const bool additive = mode == FbxCluster::kAdditive;
    if constexpr (kLinear)
        std::fill(matrices_.begin(), matrices_.end(), additive ? AffineMatrix() : ZeroMatrix());
    if constexpr (kDual)
        std::fill(duals_.begin(), duals_.end(), ZeroDualQuaternion());
    std::fill(weightSums_.begin(), weightSums_.end(), 0.0);
    ClusterBinding scratch;
    int linked = 0;
    ForEachSkinCluster(
        *geometry_,
        [&](const FbxCluster& cluster)
        {
            if (!cluster.LinkNode())
                return;
            const ClusterBinding& binding = BindingAt(linked++, cluster, scratch);
            const AffineMatrix deformation =
                ClusterDeformation(time, referenceInverse, binding, pose);
            const DualQuaternion transform =
                kDual ? DualQuaternion(deformation.QuaternionRotation(), deformation.Translation())
                      : DualQuaternion();
            const int32_t* indices = cluster.IndexValues();
            const double* weights = cluster.WeightValues();
            for (int32_t e = 0; e < cluster.WeightedIndexCount(); ++e)
            {
                const int32_t i = indices[e];
                const double weight = weights[e];
                if (i < 0 || i >= vertexCount_ || weight == 0.0)
                    continue;
                if constexpr (kLinear)
                    AddLinearWeight(matrices_[i], deformation, weight, additive);
                if constexpr (kDual)
                    AddDualWeight(duals_[i], transform, weight, additive);
                weightSums_[i] = additive ? 1.0 : weightSums_[i] + weight;
            }
        });
    for (int32_t i = 0; i < vertexCount_; ++i)
    {
        const double sum = weightSums_[i];
        if (sum == 0.0)
            continue;
        if constexpr (kLinear)
            linearVertices[i] = LinearMoved(matrices_[i], linearVertices[i], sum, mode);
        if constexpr (kDual)
            dualVertices[i] = DualMoved(duals_[i], dualVertices[i], sum, mode);
    }
}

// Clusters are met in the same order frame after frame: the index-th linked one's binding is
// kept, and made again for another cluster there or once its sources changed.
const VertexDeformer::ClusterBinding& VertexDeformer::BindingAt(int index,
                                                                const FbxCluster& cluster,
                                                                ClusterBinding& scratch)
{
    if (index < bindings_.Count() && BindingHolds(bindings_[index], cluster))
        return bindings_[index];
    ClusterBinding* binding = &scratch; // when memory runs out for a kept one
    if (index < bindings_.Count() || bindings_.Append(ClusterBinding()) == index)
        binding = &bindings_[index];
    Bind(*binding, cluster);
    return *binding;
}

bool VertexDeformer::BindingHolds(const ClusterBinding& binding, const FbxCluster& cluster) const
{
    const int32_t mode = cluster.LinkBlendMode();
    FbxNode* associate = mode == FbxCluster::kAdditive ? cluster.AssociateNode() : nullptr;
    if (binding.cluster != &cluster || binding.link != cluster.LinkNode() ||
        binding.mode != mode || binding.associate != associate ||
        binding.matrixChanges != cluster.MatrixChanges())
        return false;
    return !associate || (SameBytes(binding.linkGeometric, GeometricTransform(binding.link)) &&
                          SameBytes(binding.associateGeometric, GeometricTransform(associate)));
}

void VertexDeformer::Bind(ClusterBinding& binding, const FbxCluster& cluster) const
{
    binding.cluster = &cluster;
    binding.link = cluster.LinkNode();
    binding.mode = cluster.LinkBlendMode();
    binding.associate = binding.mode == FbxCluster::kAdditive ? cluster.AssociateNode() : nullptr;
    binding.matrixChanges = cluster.MatrixChanges();
    binding.referenceInit = cluster.ReadTransform() * meshGeometric_;
    if (binding.associate)
    {
        binding.linkGeometric = GeometricTransform(binding.link);
        binding.associateGeometric = GeometricTransform(binding.associate);
        const AffineMatrix associateInit =
            cluster.ReadAssociateTransform() * binding.associateGeometric;
        const AffineMatrix linkInit = cluster.ReadTransformLink() * binding.linkGeometric;
        binding.head = binding.referenceInit.Inverted() * associateInit;
        binding.linkInitInverse = linkInit.Inverted();
    }
    else
    {
        binding.bindPart = cluster.ReadTransformLink().Inverted() * binding.referenceInit;
    }
}

AffineMatrix VertexDeformer::ClusterDeformation(TimeValue time,
                                                const AffineMatrix& referenceInverse,
                                                const ClusterBinding& binding, FbxPose* pose) const
{
    const AffineMatrix linkNow = PoseOrEvaluatedGlobal(binding.link, time, pose, nullptr);
    if (binding.associate)
    {
        const AffineMatrix associateNow =
            PoseOrEvaluatedGlobal(binding.associate, time, pose, nullptr);
        return binding.head * associateNow.Inverted() * linkNow * binding.linkInitInverse *
               binding.referenceInit;
    }
    return (referenceInverse * linkNow) * binding.bindPart;
}

AffineMatrix VertexDeformer::GeometricTransform(const FbxNode* node)
{
    if (!node)
        return AffineMatrix();
    return AffineMatrix(node->GeometricTranslationOf(kSourcePivotSet),
                        node->GeometricRotationOf(kSourcePivotSet),
                        node->GeometricScalingOf(kSourcePivotSet));
}

// Local entries of a rest pose stack up the parent chain until an ancestor has a global
// matrix (its entry, or the evaluator's when the pose lacks it), step by step, since the
// chain is as deep as the file makes it. A file may also link parents into a cycle, where no
// ancestor has one: each node of the chain is stacked once, and the walk ends where the chain
// comes round.
AffineMatrix VertexDeformer::PoseOrEvaluatedGlobal(FbxNode* node, TimeValue time, FbxPose* pose,
                                                   const AffineMatrix* parentGlobal)
{
    if (!node)
        return AffineMatrix();
    int index = pose ? pose->IndexOfNode(node) : -1;
    if (index < 0)
        return NodeTransforms::GlobalTransformAt(node, time);
    if (pose->IsBindPose() || !pose->IsLocalMatrixAt(index))
        return PoseMatrix(*pose, index);
    AffineMatrix locals = PoseMatrix(*pose, index);
    if (parentGlobal)
        return *parentGlobal * locals;
    // A second walker climbs two parents per step; it meets the first only on a loop, once
    // both are in it, and then the chain's count of distinct nodes bounds the walk.
    const FbxNode* twoPerStep = node;
    int distinct = -1;
    int stacked = 1;
    for (FbxNode* ancestor = node->ParentNode(); ancestor; ancestor = ancestor->ParentNode())
    {
        if (distinct < 0 && twoPerStep)
        {
            twoPerStep = twoPerStep->ParentNode();
            twoPerStep = twoPerStep ? twoPerStep->ParentNode() : nullptr;
            if (twoPerStep == ancestor)
                distinct = NodesBeforeTheChainComesRound(node, ancestor);
        }
        if (stacked == distinct)
            break;
        index = pose->IndexOfNode(ancestor);
        if (index < 0)
            return NodeTransforms::GlobalTransformAt(ancestor, time) * locals;
        if (!pose->IsLocalMatrixAt(index))
            return PoseMatrix(*pose, index) * locals;
        locals = PoseMatrix(*pose, index) * locals;
        ++stacked;
    }
    return locals;
}

AffineMatrix VertexDeformer::PoseMatrix(const FbxPose& pose, int index)
{
    return AffineMatrix(pose.MatrixAt(index).Data());
}

} // namespace kit
