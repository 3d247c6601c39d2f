// The read of one opened 7.x file into a document: the sections in their fixed order, each
// gated by the success of the steps before it.
#include "readers/fbx7/Fbx7Reader.h"

#include "animation/FbxAnimCurveNode.h"
#include "fileio/EmbeddedMediaFolder.h"
#include "fileio/FieldFile.h"
#include "fileio/IndexRangeChecks.h"
#include "fileio/ProducerCameraPositions.h"
#include "fileio/ReadObjectCreation.h"
#include "fileio/ReferenceList.h"
#include "fileio/SubDocumentPrefixes.h"
#include "fileio/XRefManagerScope.h"
#include "foundation/KitStatus.h"
#include "foundation/StageMarks.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObjectManager.h"
#include "objects/ImportEvents.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxScene.h"
#include "scene/SceneCycleCheck.h"

namespace kit
{

namespace
{

// A file does not say what kind of value a curve node animates: the one property it drives
// tells.
void SetCurveNodeKinds(FbxScene& scene)
{
    KitArray<FbxAnimCurveNode*> nodes;
    scene.CollectMembers(nodes);
    for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i]->RootProperty().DestinationPropertyCount() == 1)
            if (const PropertyRef driven = nodes[i]->DestinationPropertyAt(0); driven.Exists())
                nodes[i]->SetKindFromProperty(driven);
}

// What older files and producers wrote in their own way is moved to where the scene keeps it.
// False when the shapes' full targets would be too large to make.
bool RepairScene(Fbx7ReaderImpl& state, FbxScene& scene)
{
    state.TakeOverProducerCameras(scene);
    FbxScene::FixSkeletonInheritTypes(scene.RootNodeOf());
    state.ResolveSwitcherCameras(scene);
    if (state.ObjectOptions().shapes &&
        !Fbx7ReaderImpl::ConvertShapesToBlendShapes(scene, state.Status()))
        return false;
    state.FixOldLayeredTextures(scene);
    if (state.File()->FormatVersion() <= 7200)
        Fbx7ReaderImpl::CopyOlderLightAngles(scene);
    BindProducerCameraPositions(scene);
    return true;
}

} // namespace

bool Fbx7Reader::ReadBody(FbxDocument* document, FieldFile* file)
{
    Fbx7ReaderImpl& state = *impl_;
    if (!document)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "Invalid document handle");
        return false;
    }
    FbxScene* scene = ObjectAs<FbxScene>(document);
    state.scene_ = scene;
    FbxObjectManager* manager = document->OwnerManager();
    if (manager)
        manager->EmitEvent(FbxEventPreImport(document));
    state.TakeObjectReadOptions();
    state.templates_.DestroyTemplates();
    state.ClearIdMap();

    FieldFile* own = state.file_;
    if (file)
        state.file_ = file;
    XRefManagerScope xrefs(state.file_, manager ? manager->XRefs() : nullptr);
    bool result = state.file_ != nullptr;
    if (!result)
        Status()->SetFormatted(KitStatus::UnknownError, "File not opened");
    else if (state.file_->CurrentSection() == -1)
    {
        if (!state.file_->OpenFirstSection())
        {
            state.ReportCorrupt();
            result = false;
        }
        else if (!file)
            result = state.CheckPassword();
    }
    else if (!file)
    {
        state.file_->RewindScope();
        result = state.CheckPassword();
    }

    if (scene)
    {
        scene->DropAllMembers();
        state.ClearNodeNames();
    }
    if (state.headerSceneInfo_)
    {
        document->ReplaceInfoObject(state.headerSceneInfo_);
        state.headerSceneInfo_ = nullptr;
    }

    ReferenceList references;
    ObjectTypeList types;
    // A 7.0 file keeps its settings inside "Objects", where the objects walk finds them.
    FbxGlobalSettings* settings = scene ? scene->GlobalSettingsOf() : nullptr;
    if (result && settings && state.file_->SelectField("GlobalSettings"))
    {
        if (state.file_->EnterChildren())
        {
            state.ReadGlobalSettings(*settings);
            state.file_->LeaveChildren();
        }
        state.file_->ReleaseField();
    }
    MarkStageEnd("settings");
    if (result)
        result = state.ReadDocuments(document);
    if (result)
        result = state.ReadReferences(document, references);
    if (result && manager)
        references.ResolveAgainstLoadedDocuments(*manager, document);
    if (references.HasUnresolvedExternal())
        Status()->SetFormatted(KitStatus::UnknownError, "Unresolved external references");
    if (result)
        result = state.ReadDefinitions(document, types);
    MarkStageEnd("documents and definitions");
    state.outsideObjects_ = false;
    if (result)
    {
        if (scene)
            state.ReadCameraSwitcher(*scene);
        state.file_->RewindScope();
        result = state.ReadObjects(document, types, references);
    }
    state.outsideObjects_ = true;
    if (result)
    {
        state.ReadConnections(document);
        MarkStageEnd("connections");
        CheckLinkedIndices(*document, state.Status());
        MarkStageEnd("linked index check");
    }
    if (result && state.takes_.Count() > 0 &&
        state.OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Animation", true))
    {
        result = state.ReadTakes(document);
        if (result && scene)
            SetCurveNodeKinds(*scene);
    }
    MarkStageEnd("takes");
    if (result)
        result = state.ReadEmbeddedMedia();
    MarkStageEnd("embedded media");

    bool relaxed = state.OptionBool("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", false);
    // A node that a file made its own ancestor would send every walk over the tree around for
    // ever: such files are refused unless the user asked for the relaxed check.
    if (!relaxed && scene && !SceneCycleCheck(scene, Status()).IsAcyclicWithLooseNodes())
        result = false;
    MarkStageEnd("cycle check");
    if (result && scene)
        result = RepairScene(state, *scene);
    if (result)
    {
        RecordEmbeddedMediaFolder(*document, *state.file_, state.ObjectOptions().extractFolder);
        StripSubDocumentPrefixes(document);
    }
    MarkStageEnd("repairs");

    // A corrupt record fails the read even when a later, lesser report took its place.
    if (!relaxed && result && state.file_ && state.file_->FoundCorrupt())
        state.file_->ReportCorrupt();
    state.file_ = own;
    if (result && manager)
        manager->EmitEvent(FbxEventPostImport(document));
    state.scene_ = nullptr;
    if (!relaxed && result && Status()->Code() == KitStatus::InvalidFile)
        result = false;
    return result;
}

} // namespace kit
