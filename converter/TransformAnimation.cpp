#include "converter/TransformAnimation.h"

#include "animation/FbxAnimCurveNode.h"
#include "animation/PropertyAnimation.h"
#include "scene/FbxNode.h"

using namespace kit;

bool HasTransformAnimation(FbxNode* node)
{
    for (const PropertyRef* property :
         {&node->lclTranslation, &node->lclRotation, &node->lclScaling})
    {
        const FbxAnimCurveNode* curveNode =
            PropertyAnimation::CurveNodeOfCurrentLayer(*property, false);
        if (curveNode && curveNode->HasKeyedChannels(false))
            return true;
    }
    return false;
}
