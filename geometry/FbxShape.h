// One blend-shape target: a geometry (control points and layers) and, for a sparse shape, the
// control-point indices of the deformed geometry its points stand for (point i replaces point
// Indices()[i]); empty indices mean one point per point of the deformed geometry. The shape's
// channel is its first FbxBlendShapeChannel destination.
#pragma once

#include "foundation/KitArray.h"
#include "geometry/FbxGeometryBase.h"

#include <cstdint>

namespace kit
{

class FbxBlendShapeChannel;
class FbxGeometry;

class FbxShape : public ObjectClass<FbxShape, FbxGeometryBase>
{
public:
    // Only for allocators.
    FbxShape(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    NodeAttributeKind AttributeKind() const override { return kShapeAttribute; }
    KitStringList KindTags() const override;

    // The full weight a shape gets when it joins a channel by AttachToChannel.
    static constexpr double kFullWeightOfJoiningShape = 100.0;

    // Makes the channel the shape's only channel destination (null only unlinks); the shape
    // leaves and joins channels as a target, taking its full weight along.
    bool AttachToChannel(FbxBlendShapeChannel* channel);
    FbxBlendShapeChannel* OwningChannel() const;
    // The geometry deformed by the blend shape of the shape's channel; null when a link is
    // missing.
    FbxGeometry* BaseGeometry() const;

    int32_t IndexCount() const { return indices_.Count(); }
    // Null when there are none.
    int32_t* Indices() { return indices_.Items(); }
    const int32_t* Indices() const { return indices_.Items(); }
    // Exactly count indices (new ones 0); false for a negative count or no memory.
    bool ResizeIndices(int32_t count) { return indices_.SetSize(count); }
    // A negative index is ignored.
    void AppendIndex(int32_t index);
    // No indices, and no channel.
    void Clear();

    // Outside a clone, the copy joins the other's channel.
    FbxObject* CopyFrom(const FbxObject& other) override;
    FbxObject* MakeClone(int kind, FbxObject* container, CloneSet* cloneSet) override;
    void TrimMemory() override;

private:
    KitArray<int32_t> indices_;
};

} // namespace kit
