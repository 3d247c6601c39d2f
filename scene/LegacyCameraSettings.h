// The camera settings of older files: the seven producer cameras of the authoring tool (one
// perspective and six orthographic views), the camera switcher a reader hands over, the name
// of the default camera and the viewing mode. A scene owns one. Each producer camera is the
// attribute of a hidden node of its own ("Producer Perspective" ...), made in the scene's
// manager outside the scene's members; the settings destroy those nodes when they go.
#pragma once

#include "foundation/KitStatus.h"
#include "foundation/KitString.h"
#include "foundation/Vec4d.h"

#include <cstdint>

namespace kit
{

class FbxNode;
class FbxNodeAttribute;
class FbxObject;
class FbxScene;

class LegacyCameraSettings
{
public:
    enum ProducerCamera : int
    {
        kPerspective,
        kFront,
        kBack,
        kLeft,
        kRight,
        kTop,
        kBottom,
        kProducerCameraCount
    };

    // Makes the producer cameras of the scene and sets them up.
    explicit LegacyCameraSettings(FbxScene* scene);
    // Destroys the producer cameras' nodes and the switcher's node.
    ~LegacyCameraSettings();
    LegacyCameraSettings(const LegacyCameraSettings&) = delete;
    LegacyCameraSettings& operator=(const LegacyCameraSettings&) = delete;

    // The default camera name, viewing mode and producer cameras' values; not the switcher.
    void CopyFrom(const LegacyCameraSettings& other);
    // "Producer Perspective" as the default camera, viewing mode 0, every producer camera
    // back at its place and projection.
    void ResetProducerCameras();
    // Copies the camera into the producer camera of that name (exact case); false when the
    // name names none or the camera is null.
    bool CopyIntoProducerCamera(const char* name, const FbxNodeAttribute* camera);

    // A producer camera name, "Camera Switcher" or the name of a node of the scene; else code
    // 1 "Unable to find specified camera" (code 3 for a null or empty name) and false.
    bool WriteDefaultCamera(const char* name, KitStatus* status = nullptr);
    const KitString& DefaultCameraName() const { return defaultCameraName_; }
    // Stored as it is; its values mean nothing here.
    void WriteViewingMode(int32_t mode) { viewingMode_ = mode; }
    int32_t ViewingModeOf() const { return viewingMode_; }

    // Null while the camera class is not registered.
    FbxNodeAttribute* ProducerCameraOf(ProducerCamera which) const { return cameras_[which]; }
    bool IsProducerCamera(const FbxObject* object) const;
    FbxNodeAttribute* CameraSwitcher() const { return cameraSwitcher_; }
    // Destroys the current switcher's node, then keeps the new switcher (may be null).
    void WriteCameraSwitcher(FbxNodeAttribute* switcher);

    // The producer camera node names, by ProducerCamera.
    static const char* ProducerCameraName(ProducerCamera which);
    // The scene's node member of that name; null when none.
    FbxNode* FindSceneNodeNamed(const char* name) const;

private:
    void MakeProducerCameras();
    void DropProducerCameras();
    // The default camera and mode, and each producer camera at its place and projection.
    void PlaceProducerCameras(bool restoreClassValues);

    FbxScene* scene_;
    KitString defaultCameraName_;
    int32_t viewingMode_ = 0;
    FbxNodeAttribute* cameras_[kProducerCameraCount] = {};
    FbxNodeAttribute* cameraSwitcher_ = nullptr;
};

} // namespace kit
