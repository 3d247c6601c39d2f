/*
 * Chooses among three points. With a look-at target, it is the target's global translation.
 * Otherwise, when the node's local rotation has a curve node in the current layer, it is one unit
 * along the node's global X axis. Failing both, it is the camera's interest position.
 */
#include "animation/CameraLookAt.h"

#include "animation/NodeTransforms.h"
#include "animation/PropertyAnimation.h"
#include "scene/FbxCamera.h"
#include "scene/FbxNode.h"

namespace kit
{

Vec4d LookAtPositionAt(const FbxCamera& camera, TimeValue time)
{
    const Vec4d interest(camera.interestPosition.ValueAsDouble3()); // w 1
    FbxNode* node = camera.OwnerNodeAt(0);
    if (!node)
        return interest;
    if (FbxNode* target = node->LookAtTargetNode())
        return NodeTransforms::GlobalTransformAt(target, time).Translation(); // w 0
    if (PropertyAnimation::CurveNodeOfCurrentLayer(node->lclRotation, false))
        return NodeTransforms::GlobalTransformAt(node, time)
            .TransformPoint(Vec4d(1.0, 0.0, 0.0, 1.0));
    return interest;
}

} // namespace kit
