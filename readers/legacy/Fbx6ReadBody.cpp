// The read of one opened 6.x file into a document: the sections in their fixed order, each
// gated by the success of the steps before it, then the passes over the scene read
// (Fbx6PostPasses.cpp) and, for any document, the names of nested documents' objects.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/EmbeddedMediaFolder.h"
#include "fileio/FieldFile.h"
#include "fileio/IndexRangeChecks.h"
#include "fileio/ReferenceList.h"
#include "fileio/SubDocumentPrefixes.h"
#include "fileio/XRefManagerScope.h"
#include "foundation/KitPath.h"
#include "foundation/KitStatus.h"
#include "foundation/NumericLocaleScope.h"
#include "foundation/ProcessHashKey.h"
#include "geometry/FbxFileTexture.h"
#include "objects/FbxDocument.h"
#include "objects/FbxObjectManager.h"
#include "objects/ImportEvents.h"
#include "objects/ObjectCast.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/SceneCycleCheck.h"

#include <string>
#include <unordered_map>

namespace kit
{

namespace
{

// The objects of the document's own level that are of class T, in connection order.
template <class T> KitArray<T*> MembersOf(FbxDocument& document)
{
    KitArray<T*> members;
    const PropertyRef& root = document.RootProperty();
    for (int i = 0, count = root.SourceObjectCount(); i < count; ++i)
        if (T* member = ObjectCast<T>(root.SourceObjectAt(i)))
            members.Append(member);
    return members;
}

} // namespace

bool Fbx6Reader::ReadBody(FbxDocument* document, FieldFile* file)
{
    if (!document)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "Invalid document handle");
        return false;
    }
    NumericLocaleScope locale("C");
    FbxScene* scene = ObjectCast<FbxScene>(document);
    FbxObjectManager* manager = document->OwnerManager();
    if (manager)
        manager->EmitEvent(FbxEventPreImport(document));
    templates_.DestroyTemplates();
    objectsByName_.EraseAll();
    decimalCommas_.Reset();

    FieldFile* own = file_;
    if (file)
        file_ = file;
    XRefManagerScope xrefs(file_, manager ? manager->XRefs() : nullptr);
    bool ok = file_ != nullptr;
    if (!ok)
        Status()->SetFormatted(KitStatus::UnknownError, "File not opened");
    else
    {
        bool wasOpen = file_->CurrentSection() != -1;
        if (!wasOpen && !file_->OpenFirstSection())
        {
            ReportCorrupt();
            ok = false;
        }
        else
        {
            if (wasOpen)
                file_->RewindScope();
            // A file read in place of the reader's own is checked as well.
            if (!CheckPassword(
                    OptionText("Import|AdvOptGrp|FileFormat|Fbx|Password", "").ConstChars()))
            {
                Status()->SetFormatted(KitStatus::InvalidPassword, "Wrong password");
                ok = false;
            }
        }
    }
    if (scene)
    {
        scene->DropAllMembers();
        modelsByName_.Clear();
    }

    if (ok)
    {
        KitString name;
        if (file_->SelectField("Document"))
        {
            if (file_->EnterChildren())
            {
                name = file_->StringOf("Name", "");
                file_->LeaveChildren();
            }
            file_->ReleaseField();
        }
        document->AssignNameAndInitial(name.ConstChars());
        document->AssignName(name.ConstChars());
    }
    ReferenceList references;
    if (ok)
    {
        ReadReferences(document, references);
        if (manager)
            references.ResolveAgainstLoadedDocuments(*manager, document);
        if (references.HasUnresolvedExternal())
            Status()->SetFormatted(KitStatus::UnknownError, "Unresolved external references");
    }
    ObjectTypeList types;
    if (ok)
        ReadDefinitions(types);
    if (ok)
    {
        if (scene)
            ReadCameraSwitcher(*scene);
        file_->RewindScope();
        outsideObjects_ = false;
        ReadObjects(document, types, references);
        outsideObjects_ = true;
    }
    if (ok && scene && scene->RootNodeOf())
    {
        objectsByName_.Erase("Model::Scene");
        objectsByName_.Put("Model::Scene", scene->RootNodeOf());
    }
    if (ok && OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Texture", true))
        ResolveTextureMediaNames(document);
    if (ok && scene && OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Global_Settings", true))
        ReadVersion5(*scene);
    if (ok)
    {
        ReadConnections(document);
        // Only now is it known which geometry a cluster deforms.
        CheckLinkedIndices(*document, *Status());
    }
    if (ok && OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Animation", true) && !takes_.IsEmpty())
        ok = ReadTakes(document);

    // A node that a file made its own ancestor would send every walk over the tree around for
    // ever: such files are refused unless the user asked for the relaxed check. An earlier
    // failure stays a failure.
    bool relaxed = OptionBool("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", false);
    if (ok && !relaxed)
        ok = SceneCycleCheck(scene, Status()).IsAcyclicWithLooseNodes();
    if (ok && scene)
        RunPostPasses(*scene);
    if (file_)
        RecordEmbeddedMediaFolder(*document, *file_,
                                  OptionText("Import|IncludeGrp|EmbedTexture|ExtractFolder", ""));
    if (ok)
        StripSubDocumentPrefixes(document);

    // Numbers printed with decimal commas were read as other numbers: the file is refused for
    // that, whatever else was reported since.
    if (!decimalCommas_.IsSuccess())
    {
        *Status() = decimalCommas_;
        ok = false;
    }

    file_ = own;
    if (ok && manager)
        manager->EmitEvent(FbxEventPostImport(document));
    if (ok && !relaxed && Status()->Code() == KitStatus::InvalidFile)
        ok = false;
    return ok;
}

void Fbx6Reader::ForgetNodeName(FbxNode* node)
{
    KitString fullName = KitString("Model::") + node->ReadName();
    // The name may hold another node of the same name, read first.
    if (ObjectNamed(fullName.ConstChars()) == node)
        objectsByName_.Erase(fullName.ConstChars());
}

bool Fbx6Reader::ResolveTextureMediaNames(FbxDocument* document)
{
    // Media name -> the first texture file name that carries it.
    std::unordered_map<std::string, KitString, KeyedTextHash> fileByMedia;
    for (FbxFileTexture* texture : MembersOf<FbxFileTexture>(*document))
    {
        KitString fileName = KitPath::Normalize(texture->FileName());
        texture->StoreFileName(fileName.ConstChars());
        if (KitString(texture->RelativeFileName()).IsEmptyText())
            texture->StoreRelativeFileName(file_->ResolveRelativePath(fileName.ConstChars()));
        fileByMedia.emplace(texture->MediaName(), fileName);
    }
    FbxScene* scene = ObjectCast<FbxScene>(document);
    if (!scene || fileByMedia.empty())
        return true;
    auto fileOf = [&fileByMedia](const char* mediaName) -> const KitString*
    {
        if (!mediaName)
            return nullptr;
        auto found = fileByMedia.find(mediaName);
        return found == fileByMedia.end() ? nullptr : &found->second;
    };
    KitArray<FbxCamera*> cameras;
    scene->CollectMembers(cameras);
    for (FbxCamera* camera : cameras)
    {
        if (const KitString* file = fileOf(camera->BackgroundFileName()))
            camera->WriteBackgroundMediaName(file->ConstChars());
        if (const KitString* file = fileOf(camera->ForegroundFileName()))
            camera->WriteForegroundMediaName(file->ConstChars());
    }
    KitArray<FbxLight*> lights;
    scene->CollectMembers(lights);
    for (FbxLight* light : lights)
    {
        const PropertyRef fileName = light->FindPropertyByPath("FileName", true);
        KitString name = fileName.Exists() ? fileName.ValueAsString() : KitString();
        if (name.IsEmptyText())
            continue;
        if (const KitString* file = fileOf(name.ConstChars()))
            fileName.AssignAsString(*file);
    }
    return true;
}

} // namespace kit
