// The node attribute that says which camera is active: its "Camera Index" (1-based, usually
// animated) indexes the switcher's list of camera names as the file wrote it; the readers
// translate the indices to the scene's cameras after the read.
#pragma once

#include "foundation/KitStringList.h"
#include "objects/ObjectClass.h"
#include "scene/FbxNodeAttribute.h"

#include <cstdint>

namespace kit
{

class FbxCameraSwitcher : public ObjectClass<FbxCameraSwitcher, FbxNodeAttribute>
{
public:
    NodeAttributeKind AttributeKind() const override { return kCameraSwitcherAttribute; }

    void ClearCameraNames() { cameraNames_.Clear(); }
    void AppendCameraName(const char* name) { cameraNames_.Append(name); }
    int CameraNameCount() const { return cameraNames_.Count(); }
    // Null outside 0 .. count - 1.
    const char* CameraNameAt(int index) const { return cameraNames_.TextAt(index); }

    // The index older files give outside the animated property.
    void WriteDefaultCameraIndex(int32_t index) { defaultCameraIndex_ = index; }
    int32_t DefaultCameraIndexOf() const { return defaultCameraIndex_; }

    // "Camera Index": integer, animatable.
    PropertyRef cameraIndex;

    // Only for allocators.
    FbxCameraSwitcher(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    KitStringList cameraNames_;
    int32_t defaultCameraIndex_ = 0;
};

} // namespace kit
