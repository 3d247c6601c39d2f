// A skin: the deformer that moves a geometry's control points with bones. It owns its clusters
// (its FbxCluster sources, in connection order), each binding points to a link node; the
// geometry it deforms is its first FbxGeometry destination. The deform accuracy and skinning
// method come from the file (0 unknown, deformed as 1 "Linear"; 2 "DualQuaternion";
// 3 "Blend"); the blend weights, one per blend index, lie in [0, 1].
#pragma once

#include "geometry/FbxDeformer.h"
#include "geometry/WeightedIndexArrays.h"

#include <cstdint>

namespace kit
{

class FbxCluster;
class FbxGeometry;
class FbxNode;
struct PoseSkinLink;

class FbxSkin : public ObjectClass<FbxSkin, FbxDeformer>
{
public:
    enum SkinningMethod : int32_t
    {
        kUnknownSkinning = 0,
        kLinearSkinning = 1,
        kDualQuaternionSkinning = 2,
        kBlendSkinning = 3,
    };

    // Only for allocators.
    FbxSkin(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    int32_t TypeCode() const override { return kSkinDeformer; }
    KitStringList KindTags() const override;

    void StoreLinkAccuracy(double accuracy) { linkAccuracy_ = accuracy; }
    double LinkAccuracy() const { return linkAccuracy_; }
    void StoreSkinningMethod(int32_t method) { skinningMethod_ = method; }
    int32_t SkinningMethod() const { return skinningMethod_; }

    // Makes the geometry the skin's only geometry destination (null only unlinks).
    bool AttachToGeometry(FbxGeometry* geometry);
    FbxGeometry* DeformedGeometry() const;

    bool AttachCluster(FbxCluster* cluster);
    // The cluster when it was linked, else null.
    FbxCluster* DetachCluster(FbxCluster* cluster);
    int32_t ClusterCount() const;
    // Null outside 0 .. count - 1.
    FbxCluster* ClusterAt(int32_t index) const;

    // A negative index is ignored; the weight is clamped to [0, 1].
    void AppendBlendEntry(int32_t controlPoint, double weight);
    int32_t BlendEntryCount() const { return blendEntries_.Count(); }
    // Null when empty.
    const int32_t* BlendIndexValues() const { return blendEntries_.Indices(); }
    const double* BlendWeightValues() const { return blendEntries_.Weights(); }
    int32_t* BlendIndexValues() { return blendEntries_.Indices(); }
    double* BlendWeightValues() { return blendEntries_.Weights(); }
    // Both arrays get exactly count entries (new ones 0); false for a negative count or when
    // memory runs out.
    bool ResizeBlendEntries(int32_t count) { return blendEntries_.Resize(count); }

    // The link node and bind matrices of every linked cluster of every skin of the node's
    // geometry, for the bind-pose check.
    static void AppendSkinLinks(const FbxNode& node, KitArray<PoseSkinLink>& links);

    // Accuracy and method, and (outside a clone) new copies of the other's clusters, added to
    // this skin's own.
    FbxObject* CopyFrom(const FbxObject& other) override;
    FbxObject* MakeClone(int kind, FbxObject* container, CloneSet* cloneSet) override;
    void InitProperties(FbxObject* source) override;
    void TrimMemory() override;

private:
    double linkAccuracy_ = 50.0;
    int32_t skinningMethod_ = kUnknownSkinning;
    WeightedIndexArrays blendEntries_;
};

} // namespace kit
