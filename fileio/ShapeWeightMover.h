// After a file is read: older files animate a blend-shape target's weight through a property
// named like the target shape, on the base geometry or on its node. The mover makes it the
// channel's "DeformPercent": the value, and in every layer of every stack the curves, which go
// over to the channel's curve node; the old curve node and the property are destroyed.
#pragma once

#include "foundation/KitArray.h"

namespace kit
{

class FbxBlendShapeChannel;
class FbxGeometry;
class FbxObject;
class FbxScene;
class FbxShape;

class ShapeWeightMover
{
public:
    // The moves neither make nor drop stacks: they are collected once here.
    explicit ShapeWeightMover(const FbxScene& scene);

    // Nothing happens when neither the base nor its first owner node has a property of the
    // shape's name (case-sensitive; the base's is taken first).
    void Move(const FbxShape& shape, FbxBlendShapeChannel& channel, FbxGeometry& base);

private:
    KitArray<FbxObject*> stacks_;
};

} // namespace kit
