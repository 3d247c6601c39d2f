// The objects of a 5.x file: the typed records of "Objects" (5.8 and later), in the order of the
// types "Definitions" lists, or the top-level "Model" records of older files. Each object read
// is entered in the objects-by-name map, through which connections, takes and poses find it.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/FbxVideo.h"
#include "objects/PropertyOnlyObjects.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <cstring>

namespace kit
{

// Appends each "ObjectType" name to types after what it already holds, keeping each name once and
// in file order. In the old layout, or without "Definitions", types is left untouched.
void Fbx5Reader::ReadDefinitions(std::vector<KitString>& types)
{
    FieldFile& file = *file_;
    if (IsOldLayout() || !file.SelectField("Definitions"))
        return;
    if (file.EnterChildren())
    {
        while (file.SelectField("ObjectType"))
        {
            KitString type(file.NextString());
            if (std::find(types.begin(), types.end(), type) == types.end())
                types.push_back(type);
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
}

// Works type by type in the order of types, so every record of the first listed type is read
// before any record of the second, whatever the file order. A record whose type is not listed is
// never read. Returns true even when there is no "Objects" record.
bool Fbx5Reader::ReadObjects(FbxScene& scene, const std::vector<KitString>& types)
{
    FieldFile& file = *file_;
    if (!file.SelectField("Objects"))
        return true;
    if (file.EnterChildren())
    {
        for (const KitString& type : types)
            while (file.SelectField(type.ConstChars()))
            {
                KitString fullName(file.NextString());
                KitString subType(file.NextString());
                // The object is named without its prefix, while the full name stays the key of the
                // objects-by-name map.
                KitString name = StripNamePrefix(fullName.ConstChars());
                // A record with no children builds no object, but its field is still released.
                if (file.EnterChildren())
                {
                    ReadObject(scene, type.ConstChars(), subType.ConstChars(), name.ConstChars(),
                               fullName.ConstChars());
                    file.LeaveChildren();
                }
                file.ReleaseField();
            }
        file.LeaveChildren();
    }
    file.ReleaseField();
    return true;
}

// Picks the object by type and sub-type. Deformers other than Skin and Cluster, poses other than
// bind and rest poses, and unknown types are passed over. Always returns true.
bool Fbx5Reader::ReadObject(FbxScene& scene, const char* type, const char* subType,
                            const char* name, const char* fullName)
{
    // An earlier error survives the objects read after it.
    const KitStatus before = *Status();
    auto is = [](const char* text, const char* word) { return std::strcmp(text, word) == 0; };
    // The scene information replaces the scene's own and is not entered in the objects-by-name
    // map.
    if (is(type, "SceneInfo"))
        scene.ReplaceInfoObject(ReadSceneInfoProperties(subType));
    else if (is(type, "Model"))
    {
        if (FbxNode* node = FbxNode::MakeInManager(Manager(), name))
        {
            // The node joins the scene and its bare name is registered before ReadModel runs; the
            // node is mapped under its full name only after its model is read.
            scene.ConnectNode(node);
            AddNodeName(name, node);
            ReadModel(*node);
            MapObject(fullName, node);
        }
    }
    else if (is(type, "Material"))
    {
        if (FbxSurfacePhong* material = FbxSurfacePhong::MakeInManager(Manager(), name))
        {
            ReadMaterial(*material);
            MapObject(fullName, material);
            scene.JoinMember(material);
        }
    }
    else if (is(type, "Texture"))
    {
        if (FbxFileTexture* texture = FbxFileTexture::MakeInManager(Manager(), name))
        {
            ReadTexture(*texture);
            MapObject(fullName, texture);
            scene.JoinMember(texture);
        }
    }
    else if (is(type, "Video"))
    {
        if (FbxVideo* video = FbxVideo::MakeInManager(Manager(), name))
        {
            ReadVideo(*video);
            MapObject(fullName, video);
            scene.JoinMember(video);
        }
    }
    else if (is(type, "Deformer") && is(subType, "Skin"))
    {
        if (FbxSkin* skin = FbxSkin::MakeInManager(Manager(), name))
        {
            ReadSkin(*skin);
            scene.JoinMember(skin);
            MapObject(fullName, skin);
        }
    }
    else if (is(type, "Deformer") && is(subType, "Cluster"))
    {
        if (FbxCluster* cluster = FbxCluster::MakeInManager(Manager(), name))
        {
            ReadCluster(*cluster);
            scene.JoinMember(cluster);
            MapObject(fullName, cluster);
        }
    }
    else if (is(type, "Pose") && (is(subType, "BindPose") || is(subType, "RestPose")))
    {
        if (FbxPose* pose = FbxPose::MakeInManager(Manager(), name))
        {
            // Passing true makes a bind pose; anything else here is a rest pose. A pose that fails
            // to read is dropped rather than joined, and it is never mapped.
            pose->WritePoseKind(is(subType, "BindPose"));
            if (ReadPose(*pose, pose->IsBindPose()))
                scene.JoinMember(pose);
            else
                pose->DropObject(false);
        }
    }
    else if (is(type, "GenericNode"))
    {
        if (FbxGenericNode* node = FbxGenericNode::MakeInManager(Manager(), name))
        {
            file_->IntOf("Version", 100);
            scene.JoinMember(node);
            MapObject(fullName, node);
        }
    }
    // Only a success that follows an earlier failure gives way to the saved status; a new failure
    // stays. If an earlier object failed and this one succeeds, the earlier error is put back.
    if (Status()->Code() == KitStatus::Success && before.Code() != KitStatus::Success)
        *Status() = before;
    return true;
}

// Makes as many turns as there are "Model" records, and a turn whose selection fails is skipped.
// Returns false only when the status ends as InvalidFile.
bool Fbx5Reader::ReadTopLevelModels(FbxScene& /*scene*/)
{
    FieldFile& file = *file_;
    for (int i = 0, count = file.RecordCountOf("Model"); i < count; ++i)
    {
        if (!file.SelectField("Model"))
            continue;
        KitString name = StripNamePrefix(file.NextString());
        // The hierarchy is built from the "Children" lists once every model is read.
        if (FbxNode* node = FbxNode::MakeInManager(Manager(), name.ConstChars()))
        {
            // The bare name is what BuildOldLayoutHierarchy and the target passes look nodes up
            // by.
            AddNodeName(name.ConstChars(), node);
            if (file.EnterChildren())
            {
                ReadModel(*node);
                file.LeaveChildren();
                // In this layout the map key is the bare name, not a prefixed full name, and a
                // model with no children is never mapped.
                MapObject(name.ConstChars(), node);
            }
        }
        file.ReleaseField();
    }
    return Status()->Code() != KitStatus::InvalidFile;
}

// Each of the two maps loses its entry only when that entry points at this node, so a same-named
// node that was read earlier keeps its place.
void Fbx5Reader::ForgetNode(FbxNode* node)
{
    // The class prefix plus the name rebuilds the full-name key that ReadObject mapped the node
    // under.
    KitString fullName = node->ClassPrefix() + node->ReadName();
    // The name may hold another node of the same name, read first.
    if (ObjectNamed(fullName.ConstChars()) == node)
        objectsByName_.Erase(fullName.ConstChars());
    auto found = firstNodeByName_.find(node->ReadName());
    if (found != firstNodeByName_.end() && found->second == node)
        firstNodeByName_.erase(found);
}

} // namespace kit
