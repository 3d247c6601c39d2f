// Scene-level records of 5.x files beside the objects: the bind and rest poses of
// "SceneGenericPersistence" (which also carries the scene information), the gobos that lights
// project, and the top-level "Switcher" record of the camera switcher.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "foundation/Matrix4d.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/ObjectCast.h"
#include "readers/legacy/LegacyScenePasses.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit
{

namespace
{

// The values of one "Gobo" record. The three draw flags stay false when the record has no
// "DrawComponent".
struct Gobo
{
    KitString name;
    KitString path;
    bool groundProjection = false;
    bool volumetricLight = false;
    bool frontFacingVolumetricLight = false;
};

// The fields of the "Gobo" record whose children the cursor is in.
Gobo ReadGoboFields(FieldFile& file)
{
    Gobo gobo;
    gobo.name = StripNamePrefix(file.StringOf("GoboName", ""));
    gobo.path = file.StringOf("GoboPath", "");
    // The three booleans come in a fixed order: ground projection, then volumetric light, then
    // front-facing volumetric light.
    if (file.SelectField("DrawComponent"))
    {
        gobo.groundProjection = file.NextBool();
        gobo.volumetricLight = file.NextBool();
        gobo.frontFacingVolumetricLight = file.NextBool();
        file.ReleaseField();
    }
    return gobo;
}

} // namespace

// Inside "SceneGenericPersistence" the poses are read first and the scene information after them.
// The information replaces the scene's info object.
void Fbx5Reader::ReadPoses(FbxScene& scene)
{
    FieldFile& file = *file_;
    if (!file.SelectField("SceneGenericPersistence"))
        return;
    if (file.EnterChildren())
    {
        // Character poses, which come with the "Character" option, are not read here.
        ReadPoseObjects(scene);
        scene.ReplaceInfoObject(ReadSceneInfo());
        file.LeaveChildren();
    }
    file.ReleaseField();
}

// Every "Pose" record is consumed. Only the types "BindPose" and "RestPose" produce a pose, and
// the kind passed is true for bind poses.
void Fbx5Reader::ReadPoseObjects(FbxScene& scene)
{
    FieldFile& file = *file_;
    while (file.SelectField("Pose"))
    {
        const KitString name = StripNamePrefix(file.NextString());
        if (file.EnterChildren())
        {
            const KitString type(file.StringOf("Type", ""));
            const bool bind = type == "BindPose";
            if (bind || type == "RestPose")
                if (FbxPose* pose = FbxPose::MakeInManager(Manager(), name.ConstChars()))
                {
                    pose->WritePoseKind(bind);
                    ReadPose(*pose, bind);
                    scene.JoinMember(pose);
                }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
}

// The loop count is the smaller of "NbPoseNodes" and the number of "PoseNode" records. For
// example, NbPoseNodes 10 with 3 records gives 3 passes. A negative or missing count gives none.
bool Fbx5Reader::ReadPose(FbxPose& pose, bool bindPose)
{
    FieldFile& file = *file_;
    // The count comes from the file: no more passes than there are "PoseNode" records.
    const int32_t nodes =
        std::min(file.IntOf("NbPoseNodes", 0), file.RecordCountOf("PoseNode"));
    for (int32_t i = 0; i < nodes; ++i)
    {
        if (!file.SelectField("PoseNode"))
            break;
        if (file.EnterChildren())
        {
            const KitString nodeName(file.StringOf("Node", ""));
            Matrix4d matrix;
            if (file.SelectField("Matrix"))
            {
                double elements[16];
                file.NextDoubles(elements, 16);
                matrix = Matrix4d(elements);
                file.ReleaseField();
            }
            // Only rest poses can have local matrices; bind-pose entries are always global.
            const bool local = !bindPose && file.IntOf("Local", 0) != 0;
            // A name that finds no object, or finds an object that is not a node, adds no entry.
            if (FbxNode* node = ObjectCast<FbxNode>(ObjectNamed(nodeName.ConstChars())))
                pose.AppendNodeEntry(node, matrix, local, true);
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    return true;
}

// Applies the top-level "Switcher" record to the switcher of the scene's camera settings. Nothing
// is read when there are no settings or the object is not a camera switcher.
void Fbx5Reader::ReadCameraSwitcher(FbxScene& scene)
{
    FieldFile& file = *file_;
    if (!file.SelectField("Switcher"))
        return;
    if (file.EnterChildren())
    {
        LegacyCameraSettings* cameras = scene.CameraSettings();
        if (auto* switcher =
                ObjectCast<FbxCameraSwitcher>(cameras ? cameras->CameraSwitcher() : nullptr))
            ReadCameraIndex(*switcher);
        file.LeaveChildren();
    }
    file.ReleaseField();
}

// Works in two steps. First every "Gobo" record is collected, then each "LightGobo" pair of light
// name and gobo name copies that gobo's path and draw flags onto the named light.
void Fbx5Reader::ReadGobos(FbxScene& scene)
{
    FieldFile& file = *file_;
    std::vector<Gobo> gobos;
    while (file.SelectField("Gobo"))
    {
        if (file.EnterChildren())
        {
            gobos.push_back(ReadGoboFields(file));
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    // The first gobo of a name, and the first node of a name below the root (depth first).
    std::unordered_map<std::string, const Gobo*> goboByName;
    for (const Gobo& gobo : gobos)
        goboByName.emplace(gobo.name.ConstChars(), &gobo);
    std::unordered_map<std::string, FbxNode*> nodeByName;
    bool nodesListed = false;
    while (file.SelectField("LightGobo"))
    {
        const KitString lightName = StripNamePrefix(file.NextString());
        const KitString goboName = StripNamePrefix(file.NextString());
        file.ReleaseField();
        auto gobo = goboByName.find(goboName.ConstChars());
        if (gobo == goboByName.end())
            continue;
        // The node map is built only once, and only when a pair names a known gobo, so files
        // without such pairs never walk the tree.
        if (!nodesListed)
        {
            nodeByName = NodesBelowByName(scene.RootNodeOf());
            nodesListed = true;
        }
        auto node = nodeByName.find(lightName.ConstChars());
        // A pair is skipped when no node has the light's name or when that node has no light
        // attribute.
        FbxLight* light = node == nodeByName.end() ? nullptr : node->second->LightAttribute();
        if (!light)
            continue;
        light->fileName.AssignAsString(gobo->second->path);
        light->drawGroundProjection.AssignAsBool(gobo->second->groundProjection);
        light->drawVolumetricLight.AssignAsBool(gobo->second->volumetricLight);
        light->drawFrontFacingVolumetricLight.AssignAsBool(
            gobo->second->frontFacingVolumetricLight);
    }
}

} // namespace kit
