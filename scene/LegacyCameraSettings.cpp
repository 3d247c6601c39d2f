#include "scene/LegacyCameraSettings.h"

#include "objects/ClassRegistry.h"
#include "objects/FbxObjectManager.h"
#include "objects/ObjectFilter.h"
#include "scene/FbxScene.h"

#include <cstring>
#include <iterator>

namespace kit
{

namespace
{

// The camera class is made by name: the cameras are written to through their properties.
const ClassByName kCamera("FbxCamera");

using Camera = LegacyCameraSettings;

constexpr const char* kCameraNames[] = {
    "Producer Perspective", "Producer Front", "Producer Back",   "Producer Left",
    "Producer Right",       "Producer Top",   "Producer Bottom",
};

struct ProducerSetup
{
    int32_t projection; // 0 perspective, 1 orthogonal
    Vec4d position;
    Vec4d upVector;
};

const ProducerSetup kSetups[] = {
    {0, {0, 75, 300}, {0, 1, 0}},    {1, {0, 0, 10000}, {0, 1, 0}}, {1, {0, 0, -10000}, {0, 1, 0}},
    {1, {-10000, 0, 0}, {0, 1, 0}},  {1, {10000, 0, 0}, {0, 1, 0}}, {1, {0, 10000, 0}, {0, 0, -1}},
    {1, {0, -10000, 0}, {0, 0, -1}},
};

// The order in which names are matched and cameras copied.
constexpr Camera::ProducerCamera kCopyOrder[] = {
    Camera::kPerspective, Camera::kTop,   Camera::kBottom, Camera::kFront,
    Camera::kBack,        Camera::kRight, Camera::kLeft};
constexpr Camera::ProducerCamera kMatchOrder[] = {
    Camera::kPerspective, Camera::kTop,  Camera::kFront, Camera::kBack,
    Camera::kRight,       Camera::kLeft, Camera::kBottom};

// The camera properties a placing writes.
constexpr const char* kPlacedProperties[] = {"FieldOfView",          "NearPlane", "FarPlane",
                                             "CameraProjectionType", "UpVector",  "Position"};

// Whether giving the camera back its class values before placing it would change nothing that
// the placing does not write again, and nobody listens to its changes (who would see the placed
// values pass through their class values).
bool RestoreIsMoot(FbxNodeAttribute* camera)
{
    if (camera->Emitter().HasList())
        return false;
    int32_t placed[std::size(kPlacedProperties)];
    for (size_t i = 0; i < std::size(kPlacedProperties); ++i)
        placed[i] = camera->LookupProperty(kPlacedProperties[i], true).Id();
    return camera->HoldsOnlyClassValuesBut(placed, std::size(placed));
}

// Places a producer camera and hides its node; restoreClassValues first gives every other
// property back its class value.
void SetupProducerCamera(FbxNodeAttribute* camera, const ProducerSetup& setup,
                         bool restoreClassValues)
{
    if (!camera)
        return;
    // Restoring walks every class property: most of what making and clearing a scene costs.
    if (restoreClassValues && !RestoreIsMoot(camera))
        camera->RestoreClassValues();
    auto property = [camera](const char* name) { return camera->LookupProperty(name, true); };
    property(kPlacedProperties[0]).AssignAsDouble(40.0);
    property(kPlacedProperties[1]).AssignAsDouble(0.1);
    property(kPlacedProperties[2]).AssignAsDouble(10000.0);
    property(kPlacedProperties[3]).AssignAsInteger(setup.projection);
    property(kPlacedProperties[4]).AssignAsDouble3(setup.upVector.Tuple3());
    property(kPlacedProperties[5]).AssignAsDouble3(setup.position.Tuple3());
    if (FbxNode* node = camera->OwnerNodeAt(0))
    {
        node->WriteVisibilityFlag(false);
        node->show.AssignAsBool(false);
        node->lclTranslation.AssignAsDouble3(setup.position.Tuple3());
    }
}

void DropNodeOf(FbxNodeAttribute* attribute)
{
    if (FbxNode* node = attribute ? attribute->OwnerNodeAt(0) : nullptr)
        node->DropObject(false);
}

} // namespace

const char* LegacyCameraSettings::ProducerCameraName(ProducerCamera which)
{
    return kCameraNames[which];
}

LegacyCameraSettings::LegacyCameraSettings(FbxScene* scene) : scene_(scene)
{
    MakeProducerCameras();
}

LegacyCameraSettings::~LegacyCameraSettings()
{
    DropProducerCameras();
}

void LegacyCameraSettings::MakeProducerCameras()
{
    FbxObjectManager* manager = scene_ ? scene_->OwnerManager() : nullptr;
    if (!manager)
        return;
    for (int which = 0; which < kProducerCameraCount; ++which)
    {
        FbxObject* camera = manager->CreateObject(kCamera.Get(), "");
        if (!camera || !camera->ClassOf().IsA(FbxNodeAttribute::ClassId))
            continue;
        cameras_[which] = static_cast<FbxNodeAttribute*>(camera);
        if (FbxNode* node = FbxNode::MakeInManager(manager, kCameraNames[which]))
            node->ReplaceNodeAttribute(cameras_[which]);
    }
    // A new camera inherits every class value already: restoring them would only compare each
    // one with itself, which is most of the cost of making a scene.
    PlaceProducerCameras(false);
}

void LegacyCameraSettings::DropProducerCameras()
{
    for (ProducerCamera which : kCopyOrder)
    {
        DropNodeOf(cameras_[which]);
        cameras_[which] = nullptr;
    }
    DropNodeOf(cameraSwitcher_);
    cameraSwitcher_ = nullptr;
}

void LegacyCameraSettings::ResetProducerCameras()
{
    PlaceProducerCameras(true);
}

void LegacyCameraSettings::PlaceProducerCameras(bool restoreClassValues)
{
    defaultCameraName_ = kCameraNames[kPerspective];
    viewingMode_ = 0;
    for (int which = 0; which < kProducerCameraCount; ++which)
        SetupProducerCamera(cameras_[which], kSetups[which], restoreClassValues);
}

void LegacyCameraSettings::CopyFrom(const LegacyCameraSettings& other)
{
    if (&other == this)
        return;
    defaultCameraName_ = other.defaultCameraName_;
    viewingMode_ = other.viewingMode_;
    for (ProducerCamera which : kCopyOrder)
        if (cameras_[which] && other.cameras_[which])
            cameras_[which]->CopyFrom(*other.cameras_[which]);
}

bool LegacyCameraSettings::CopyIntoProducerCamera(const char* name, const FbxNodeAttribute* camera)
{
    if (!name || !*name || !camera)
        return false;
    for (ProducerCamera which : kMatchOrder)
        if (std::strcmp(name, kCameraNames[which]) == 0)
        {
            if (!cameras_[which])
                return false;
            cameras_[which]->CopyFrom(*camera);
            return true;
        }
    return false;
}

bool LegacyCameraSettings::WriteDefaultCamera(const char* name, KitStatus* status)
{
    if (status)
        status->Reset();
    if (!name || !*name)
    {
        if (status)
            status->SetFixed(KitStatus::InvalidParameter);
        return false;
    }
    bool known = std::strcmp(name, "Camera Switcher") == 0 || FindSceneNodeNamed(name);
    for (ProducerCamera which : kMatchOrder)
        known = known || std::strcmp(name, kCameraNames[which]) == 0;
    if (!known)
    {
        if (status)
            status->SetFormatted(KitStatus::UnknownError, "Unable to find specified camera");
        return false;
    }
    defaultCameraName_ = name;
    return true;
}

bool LegacyCameraSettings::IsProducerCamera(const FbxObject* object) const
{
    if (!object)
        return false;
    for (const FbxNodeAttribute* camera : cameras_)
        if (camera == object)
            return true;
    return false;
}

void LegacyCameraSettings::WriteCameraSwitcher(FbxNodeAttribute* switcher)
{
    DropNodeOf(cameraSwitcher_);
    cameraSwitcher_ = switcher;
}

FbxNode* LegacyCameraSettings::FindSceneNodeNamed(const char* name) const
{
    if (!scene_)
        return nullptr;
    return static_cast<FbxNode*>(scene_->MemberOfNamed(FbxNode::ClassId, name));
}

} // namespace kit
