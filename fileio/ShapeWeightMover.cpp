#include "fileio/ShapeWeightMover.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxShape.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

namespace kit
{

ShapeWeightMover::ShapeWeightMover(const FbxScene& scene)
{
    scene.CollectMembersOf(FbxAnimStack::ClassId, stacks_);
}

void ShapeWeightMover::Move(const FbxShape& shape, FbxBlendShapeChannel& channel, FbxGeometry& base)
{
    PropertyRef weight = base.LookupProperty(shape.ReadName(), true);
    if (!weight.Exists())
        if (FbxNode* node = base.OwnerNode())
            weight = node->LookupProperty(shape.ReadName(), true);
    if (!weight.Exists())
        return;
    channel.deformPercent.CopyValueFrom(weight);
    for (FbxObject* object : stacks_)
    {
        auto* stack = static_cast<FbxAnimStack*>(object);
        for (int l = 0; l < stack->LayerCount(); ++l)
        {
            FbxAnimLayer* layer = stack->LayerAt(l);
            FbxAnimCurveNode* old = PropertyAnimation::CurveNodeInLayer(weight, layer, false);
            if (!old)
                continue;
            FbxAnimCurveNode* moved =
                PropertyAnimation::CurveNodeInLayer(channel.deformPercent, layer, true);
            if (!moved)
                continue;
            for (int c = 0; c < old->CountChannels(); ++c)
            {
                moved->WriteChannelValue(c, old->ChannelValueAt(c, 0.0f));
                // A channel the new node lacks keeps its curves where they are.
                if (c >= moved->CountChannels())
                    continue;
                while (FbxAnimCurve* curve = old->CurveOnChannelProperty(c, 0))
                    if (!old->DetachCurve(curve, c) || !moved->AttachCurve(curve, c, false))
                        break;
            }
            old->DropObject(false);
        }
    }
    weight.DestroyProperty();
}

} // namespace kit
