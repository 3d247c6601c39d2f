/*
 * Gives the node of each producer camera the camera's "Position" as its translation, trying the
 * seven producer cameras in a fixed order. A scene without legacy camera settings is left as it
 * is.
 */
#include "fileio/ProducerCameraPositions.h"

#include "animation/PropertyAnimation.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"

namespace kit
{

void BindProducerCameraPositions(FbxScene& scene)
{
    using Camera = LegacyCameraSettings;
    LegacyCameraSettings* settings = scene.CameraSettings();
    if (!settings)
        return;
    constexpr Camera::ProducerCamera kOrder[] = {
        Camera::kPerspective, Camera::kBack,  Camera::kBottom, Camera::kFront,
        Camera::kLeft,        Camera::kRight, Camera::kTop};
    for (Camera::ProducerCamera which : kOrder)
    {
        FbxNodeAttribute* camera = settings->ProducerCameraOf(which);
        FbxNode* node = camera ? camera->OwnerNodeAt(0) : nullptr;
        // Cameras without a node are skipped, as are nodes whose translation already has a curve
        // node in the current layer.
        if (!node || PropertyAnimation::CurveNodeOfCurrentLayer(node->lclTranslation, false))
            continue;
        // From now on the node's translation reads and writes the camera's position.
        node->lclTranslation.Assign(camera->FindPropertyByPath("Position", true));
    }
}

} // namespace kit
