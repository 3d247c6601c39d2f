/*
 * Answers, for one node, whether its local translation, rotation or scaling is keyed in any layer
 * of the scene's current animation stack, checking layer by layer and returning at the first keyed
 * curve node.
 */
#include "converter/TransformAnimation.h"

#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

using namespace kit;

bool HasTransformAnimation(FbxNode* node)
{
    const FbxScene* scene = FbxScene::SceneOf(node);
    // A node outside any scene, or a scene with no current stack, counts as unanimated.
    const FbxAnimStack* stack = scene ? CastToAnimStack(scene->CurrentAnimStack()) : nullptr;
    if (!stack)
        return false;
    // The sampling evaluates the whole stack: keys in a later layer move the node as well.
    for (int i = 0, layers = stack->LayerCount(); i < layers; ++i)
    {
        FbxAnimLayer* layer = stack->LayerAt(i);
        for (const PropertyRef* property :
             {&node->lclTranslation, &node->lclRotation, &node->lclScaling})
        {
            const FbxAnimCurveNode* curveNode =
                PropertyAnimation::CurveNodeInLayer(*property, layer, false);
            if (curveNode && curveNode->HasKeyedChannels(false))
                return true;
        }
    }
    return false;
}
