// One channel of a blend shape: an animatable percentage ("DeformPercent", not clamped) and an
// ordered list of target shapes, each with its full weight, the percentage at which that target
// is reached exactly (several targets make in-between shapes). The targets are the channel's
// FbxShape sources in connection order; the full weights stay one per target.
#pragma once

#include "foundation/KitArray.h"
#include "geometry/FbxDeformer.h"

#include <cstdint>

namespace kit
{

class FbxBlendShape;
class FbxShape;

class FbxBlendShapeChannel : public ObjectClass<FbxBlendShapeChannel, FbxSubDeformer>
{
public:
    // Only for allocators.
    FbxBlendShapeChannel(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name)
    {
    }

    int32_t TypeCode() const override { return kBlendShapeChannelSubDeformer; }
    KitStringList KindTags() const override;

    // Makes the blend shape the channel's only blend-shape destination (null only unlinks).
    bool AttachToDeformer(FbxBlendShape* blendShape);
    FbxBlendShape* OwningDeformer() const;

    // Appends the full weight and links the shape; false, changing nothing, when either fails.
    bool AttachTarget(FbxShape* shape, double fullWeight);
    // The shape when it was a target (its weight goes with it), else null.
    FbxShape* DetachTarget(FbxShape* shape);
    int32_t TargetCount() const;
    // Null outside 0 .. count - 1.
    FbxShape* TargetAt(int32_t index) const;
    // -1 when the shape is not a target.
    int32_t TargetIndex(const FbxShape* shape) const;
    // One weight per target; null when there is none. The count may differ from the target
    // count when a file linked shapes of its own: read no further than FullWeightCount.
    double* FullWeights() { return fullWeights_.Items(); }
    const double* FullWeights() const { return fullWeights_.Items(); }
    int32_t FullWeightCount() const { return fullWeights_.Count(); }
    // Exactly count weights (new ones 0, 0 frees); false for a negative count or no memory.
    bool SetFullWeightCount(int32_t count);
    // "DeformPercent" back to 0, no weights, no targets.
    void Clear();

    // "DeformPercent": the channel's percentage, a double.
    PropertyRef deformPercent;

    // A copy's targets are new shapes copied from the other's, with the same weights.
    FbxObject* CopyFrom(const FbxObject& other) override;
    FbxObject* MakeClone(int kind, FbxObject* container, CloneSet* cloneSet) override;
    void InitProperties(FbxObject* source) override;

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    KitArray<double> fullWeights_;
};

} // namespace kit
