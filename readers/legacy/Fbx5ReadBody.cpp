// The read of one opened 5.x file into a scene: the sections in their fixed order, each gated by
// the success of the steps before it and by its import option, then the cycle check and the
// fix-ups that move what older files wrote in their own way to where the scene keeps it.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/ProducerCameraPositions.h"
#include "foundation/KitStatus.h"
#include "foundation/NumericLocaleScope.h"
#include "geometry/FbxGeometry.h"
#include "geometry/LayerTextureMover.h"
#include "geometry/SceneLayerFixups.h"
#include "readers/legacy/LegacyScenePasses.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/NameRenamingStrategy.h"
#include "scene/SceneCycleCheck.h"

namespace kit
{

bool Fbx5Reader::ReadBody(FbxScene* scene, FieldFile* file)
{
    if (!scene)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "Invalid document handle");
        return false;
    }
    NumericLocaleScope locale("C");
    objectsByName_.EraseAll();
    FieldFile* own = file_;
    if (file)
        file_ = file;

    bool ok = file_ != nullptr;
    if (!ok)
        Status()->SetFormatted(KitStatus::UnknownError, "File not opened");
    else
    {
        if (file_->CurrentSection() != -1)
            file_->RewindScope();
        else if (!file_->OpenFirstSection())
        {
            Status()->SetFormatted(KitStatus::InvalidFile, "File is corrupted %s",
                                   file_->ProjectName());
            ok = false;
        }
        // A file read in place of the reader's own is checked as well. The password comes
        // before the layout rule: a locked section hides the "Definitions" the rule counts.
        if (ok && !CheckPassword())
        {
            Status()->SetFormatted(KitStatus::InvalidPassword, "Wrong password");
            ok = false;
        }
        ApplyOldLayoutRule();
    }

    scene->DropAllMembers();
    scene_ = scene;
    nodesByName_.Clear();
    firstNodeByName_.clear();
    pendingLookAtTargets_.clear();
    pendingUpVectorNodes_.clear();
    pendingBackgroundTextures_.clear();
    geometryTextures_.Clear();
    if (ok)
        ok = ReadBodySections(*scene);

    // A node that a file made its own ancestor would send every walk over the tree around for
    // ever: such files are refused unless the user asked for the relaxed check.
    bool relaxed = OptionBool("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", false);
    if (!relaxed && !SceneCycleCheck(scene, Status()).IsAcyclicWithLooseNodes())
        ok = false;
    if (ok)
        RunFixups(*scene);

    file_ = own;
    scene_ = nullptr;
    if (ok && !relaxed && Status()->Code() == KitStatus::InvalidFile)
        ok = false;
    return ok;
}

bool Fbx5Reader::ReadBodySections(FbxScene& scene)
{
    FieldFile& file = *file_;
    std::vector<KitString> types;
    ReadDefinitions(types);
    ReadCameraSwitcher(scene);
    file.RewindScope();
    bool ok = IsOldLayout() ? ReadTopLevelModels(scene) : ReadObjects(scene, types);
    if (FbxNode* root = scene.RootNodeOf())
    {
        objectsByName_.Erase("Model::Scene");
        objectsByName_.Put("Model::Scene", root);
    }
    if (!ok || !ResolveOldLayoutLinks(scene))
        return false;
    if (!IsOldLayout())
        FoldProducerCameraNodes(scene, nodesByName_, [this](FbxNode* node) { ForgetNode(node); });

    ResolveBackgroundTextures(scene);
    MergeDuplicateTextures(scene);
    MergeDuplicateMaterials(scene);
    if (OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Texture", true))
        ReadMedia(scene, "");
    if (OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Gobo", true) && file.SelectField("GoboManager"))
    {
        if (file.EnterChildren())
        {
            ReadGobos(scene);
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    // Character records ("Import|AdvOptGrp|FileFormat|Fbx|Character") are not read.
    ReadPoses(scene);
    if (OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Global_Settings", true))
        ReadSceneSettingsBlocks(scene);
    if (!IsOldLayout())
    {
        ReadConnections();
        // Clusters reach their geometry through the connections.
        KitArray<FbxGeometry*> geometries;
        scene.CollectMembers(geometries);
        for (FbxGeometry* geometry : geometries)
            DropClusterIndicesOutsidePoints(*geometry);
    }
    if (OptionBool("Import|IncludeGrp|Animation", true) && takes_.Count() > 0)
        ok = ReadTakes(scene);
    return ok;
}

void Fbx5Reader::RunFixups(FbxScene& scene)
{
    if (!IsOldLayout())
    {
        SceneLayerFixups::RebuildMaterialLayerArrays(&scene);
        SceneLayerFixups::RebuildTextureLayerArrays(&scene);
        FbxScene::FixSkeletonInheritTypes(scene.RootNodeOf());
    }
    else
        ConnectLayerMaterialsToNodes(scene);
    LayerTextureMover(Manager(), nullptr).LayerTexturesToMaterials(&scene);
    RemapCameraSwitcherIndices(scene);
    NameDecodingStrategy().DecodeScene(&scene);
    CopyOlderLightAngles(scene);
    BindProducerCameraPositions(scene);
}

} // namespace kit
