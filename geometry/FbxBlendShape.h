// A blend shape (morph targets): the deformer that blends a geometry's control points towards
// target shapes. Its channels are its FbxBlendShapeChannel sources in connection order; the
// geometry it deforms is its first FbxGeometry destination.
#pragma once

#include "geometry/FbxDeformer.h"

#include <cstdint>

namespace kit
{

class FbxBlendShapeChannel;
class FbxGeometry;

class FbxBlendShape : public ObjectClass<FbxBlendShape, FbxDeformer>
{
public:
    // Only for allocators.
    FbxBlendShape(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    int32_t TypeCode() const override { return kBlendShapeDeformer; }
    KitStringList KindTags() const override;

    // Makes the geometry the blend shape's only geometry destination (null only unlinks).
    bool AttachToGeometry(FbxGeometry* geometry);
    FbxGeometry* DeformedGeometry() const;

    bool AttachChannel(FbxBlendShapeChannel* channel);
    // The channel when it was linked, else null.
    FbxBlendShapeChannel* DetachChannel(FbxBlendShapeChannel* channel);
    int32_t ChannelCount() const;
    // Null outside 0 .. count - 1.
    FbxBlendShapeChannel* ChannelAt(int32_t index) const;
    // Unlinks every channel; the channels live on.
    void DetachAllChannels();

    // The channels become new copies of the other's.
    FbxObject* CopyFrom(const FbxObject& other) override;
    FbxObject* MakeClone(int kind, FbxObject* container, CloneSet* cloneSet) override;
};

} // namespace kit
