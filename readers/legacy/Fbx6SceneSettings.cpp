// Poses, the camera switcher's block and the settings 6.x files keep in their "Version5"
// record: ambient light, fog, shadow planes, time and renderer settings.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/RecordNumbers.h"
#include "foundation/Matrix4d.h"
#include "objects/ObjectCast.h"
#include "readers/legacy/LegacySettingsBlocks.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"

#include <algorithm>
#include <vector>

namespace kit
{

namespace
{

// "Matrix": 16 values row by row into the identity; missing values keep the identity's.
Matrix4d MatrixOf(FieldFile& file)
{
    Matrix4d matrix;
    if (!file.SelectField("Matrix"))
        return matrix;
    int32_t count = 0;
    std::vector<double> scratch;
    // A null result writes no element. The clamp keeps a short record from reading past its values
    // and a long one from writing past the 4x4. For example, 12 values fill rows 0 to 2, and row 3
    // stays as in the identity.
    const double* values = RecordNumbers(file, scratch, count);
    const int used = values ? std::clamp(count, 0, 16) : 0;
    for (int i = 0; i < used; ++i)
        matrix.SetElement(i / 4, i % 4, values[i]);
    file.ReleaseField();
    return matrix;
}

} // namespace

bool Fbx6Reader::ReadPose(FbxPose& pose, bool isBind)
{
    FieldFile& file = *file_;
    // The count is only a claim: never more rounds than there are records.
    const int announced = file.IntOf("NbPoseNodes", 0);
    const int count = std::min(announced, file.RecordCountOf("PoseNode"));
    int read = 0;
    // The loop also stops early when no further "PoseNode" record can be selected.
    for (int i = 0; i < count && file.SelectField("PoseNode"); ++i)
    {
        if (file.EnterChildren())
        {
            KitString nodeName(file.StringOf("Node", ""));
            const Matrix4d matrix = MatrixOf(file);
            // Bind poses never read "Local" and always store their matrices as global. Only the
            // other poses honour the flag.
            const bool local = !isBind && file.IntOf("Local", 0) != 0;
            // A name that matches no object read so far, or an object that is not a node, is
            // skipped and not counted.
            if (FbxNode* node = ObjectCast<FbxNode>(ObjectNamed(nodeName.ConstChars())))
                read += pose.AppendNodeEntry(node, matrix, local, false) >= 0 ? 1 : 0;
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    // The read succeeds when the file announced no nodes or when at least one entry went in. For
    // example, NbPoseNodes 3 with none of the names found returns false.
    return announced <= 0 || read > 0;
}

void Fbx6Reader::ReadCameraSwitcher(FbxScene& scene)
{
    FieldFile& file = *file_;
    LegacyCameraSettings* cameras = scene.CameraSettings();
    auto* switcher = cameras ? ObjectCast<FbxCameraSwitcher>(cameras->CameraSwitcher()) : nullptr;
    // Without a switcher in the scene's camera settings, the "Switcher" record is never selected,
    // so the cursor stays where it was.
    if (!switcher || !file.SelectField("Switcher"))
        return;
    if (file.EnterChildren())
    {
        ReadSwitcherCameras(*switcher);
        file.LeaveChildren();
    }
    file.ReleaseField();
}

void Fbx6Reader::ReadVersion5(FbxScene& scene)
{
    FieldFile& file = *file_;
    if (!file.SelectField("Version5"))
        return;
    if (file.EnterChildren())
    {
        // The lighting, time and renderer blocks are read in this order with the 6.x rules. The
        // default camera's name goes through ProducerCameraShortName.
        LegacySettingsBlocks::ReadLighting(file, scene, LegacySettingsBlocks::kFbx6Rules);
        LegacySettingsBlocks::ReadTimeSettings(file, scene, LegacySettingsBlocks::kFbx6Rules);
        LegacySettingsBlocks::ReadRendererSetting(file, scene, &ProducerCameraShortName);
        file.LeaveChildren();
    }
    file.ReleaseField();
}

} // namespace kit
