/*
 * Builds and tears down the reader's state and provides what the section and object readers share:
 * option lookup, the password check, corruption reports, progress steps and the id maps.
 * Registration enters (id, object) into ids_ at once but only logs (object, id); the log is
 * entered into objectIds_ the first time that map is needed, so UnregisterObject flushes it before
 * each lookup. ResolveId adds the scene's root node under id 0 on top of the id lookup.
 */
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "fileio/FieldFile.h"
#include "fileio/MediaRecords.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/ObjectTypeStatistics.h"
#include "foundation/ProgressReport.h"
#include "foundation/TakeRecord.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObjectManager.h"
#include "readers/fbx7/ObjectIdHash.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <algorithm>

namespace kit
{

Fbx7ReaderImpl::Fbx7ReaderImpl(FbxObjectManager* manager, FbxImporter* importer,
                               Fbx7Reader* reader, KitStatus* status)
    : manager_(manager), importer_(importer), reader_(reader), status_(status)
{
    // Without an importer there are no settings, and every option read returns its default.
    settings_ = importer ? importer->IOSettingsOf() : nullptr;
    tempGlobalSettings_ = FbxGlobalSettings::MakeInManager(manager, "TempGlobalSettings");
}

// Objects made in the manager are dropped rather than deleted; the file is deleted last.
Fbx7ReaderImpl::~Fbx7ReaderImpl()
{
    KitDelete(statistics_);
    if (tempGlobalSettings_)
        tempGlobalSettings_->DropObject(false);
    if (sceneInfo_)
        sceneInfo_->DropObject(false);
    for (TakeRecord* take : takes_)
        KitDelete(take);
    takes_.Clear();
    templates_.DestroyTemplates();
    if (headerSceneInfo_)
        headerSceneInfo_->DropObject(false);
    KitDelete(file_);
}

void Fbx7ReaderImpl::ReportCorrupt()
{
    // Without a file the status carries the same message with an empty path.
    if (file_)
        file_->ReportCorrupt();
    else
        status_->SetFormatted(KitStatus::InvalidFile, "File is corrupted %s", "");
}

bool Fbx7ReaderImpl::CheckPassword()
{
    // file_ must be open here: it is dereferenced without a check.
    if (!file_->NeedsPassword())
        return true;
    KitString password = OptionText("Import|AdvOptGrp|FileFormat|Fbx|Password", "");
    if (file_->TryPassword(password.ConstChars()))
        return true;
    status_->SetFormatted(KitStatus::InvalidPassword, "Wrong password");
    return false;
}

bool Fbx7ReaderImpl::OptionBool(const char* path, bool fallback) const
{
    return settings_ ? settings_->ReadBool(path, fallback) : fallback;
}

KitString Fbx7ReaderImpl::OptionText(const char* path, const char* fallback) const
{
    return settings_ ? settings_->ReadText(path, fallback) : KitString(fallback);
}

void Fbx7ReaderImpl::TakeObjectReadOptions()
{
    // Embedded data is extracted unless the option turns it off.
    objectOptions_.extractEmbeddedData = OptionBool(kExtractEmbeddedDataOption, true);
    objectOptions_.extractFolder = OptionText(kExtractFolderOption, "");
    objectOptions_.deformerLinks = OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Link", true);
    objectOptions_.shapes = OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Shape", true);
}

void Fbx7ReaderImpl::ProgressStep(const char* text)
{
    // Steps outside "Objects" are not reported.
    if (progress_ && !outsideObjects_)
        progress_->Update(1.0f, text);
}

// --- Id maps ---

uint64_t Fbx7ReaderImpl::HashId(int64_t id)
{
    return ObjectIdHash(id);
}

uint64_t Fbx7ReaderImpl::HashPointer(const void* pointer)
{
    // The pointer's address goes through the id hash, so both maps share one hash function.
    return HashId(int64_t(reinterpret_cast<uintptr_t>(pointer)));
}

void Fbx7ReaderImpl::RegisterObject(int64_t id, FbxObject* object)
{
    // A null object would read as an empty slot in both tables, so it is not entered.
    if (!object)
        return;
    // An id already present keeps its first object; a repeat of that id is still logged for
    // objectIds_.
    ids_.FindOrInsert(HashId(id), IdSlot{id, object},
                      [id](const IdSlot& slot) { return slot.id == id; });
    // An object registered twice keeps its first id, as the log is entered in order.
    unmappedObjects_.Append(ObjectSlot{object, id});
}

void Fbx7ReaderImpl::MapLoggedObjects()
{
    if (unmappedObjects_.IsEmpty())
        return;
    objectIds_.Reserve(objectIds_.Count() + unmappedObjects_.Count());
    for (const ObjectSlot& entry : unmappedObjects_)
    {
        const FbxObject* object = entry.object;
        // FindOrInsert keeps the first logged entry of an object, which gives it its first id.
        objectIds_.FindOrInsert(HashPointer(object), entry,
                                [object](const ObjectSlot& slot) { return slot.object == object; });
    }
    unmappedObjects_.Clear();
}

void Fbx7ReaderImpl::ReserveIds(int32_t count)
{
    // Beyond this the maps grow as they fill, if memory allows.
    constexpr int64_t kMostReserved = int64_t(1) << 26;
    // For example, 500 ids and a count of 1000 reserve 1500; at most 2^26 (67,108,864) are
    // reserved, which also keeps the int32_t casts in range.
    const int64_t ids = std::min(int64_t(ids_.Count()) + count, kMostReserved);
    const int64_t logged = std::min(int64_t(unmappedObjects_.Count()) + count, kMostReserved);
    ids_.Reserve(int32_t(ids));
    unmappedObjects_.ReserveCapacity(int32_t(logged));
}

void Fbx7ReaderImpl::RegisterObjectInDocument(int64_t id, FbxObject* object,
                                              FbxDocument* document)
{
    RegisterObject(id, object);
    // The document link is made only when both object and document exist; registration still
    // happens for a null document.
    if (object && document)
        document->RootProperty().LinkSourceObject(object, 0);
}

void Fbx7ReaderImpl::UnregisterObject(FbxObject* object)
{
    // The log must be flushed first, or an object registered since the last flush would not be
    // found.
    MapLoggedObjects();
    ObjectSlot* entry = objectIds_.Find(HashPointer(object), [object](const ObjectSlot& slot)
                                        { return slot.object == object; });
    if (!entry)
        return;
    int64_t id = entry->id;
    objectIds_.Erase(entry);
    // The id may name the object registered first under it: that entry is another's.
    if (IdSlot* idEntry = ids_.Find(HashId(id), [id](const IdSlot& slot) { return slot.id == id; });
        idEntry && idEntry->object == object)
        ids_.Erase(idEntry);
}

FbxObject* Fbx7ReaderImpl::ObjectById(int64_t id) const
{
    return ObjectByHashedId(HashedIdOf(id));
}

FbxObject* Fbx7ReaderImpl::ObjectByHashedId(const HashedId& hashed) const
{
    const int64_t id = hashed.id;
    const IdSlot* entry = ids_.Find(hashed.hash, [id](const IdSlot& slot) { return slot.id == id; });
    return entry ? entry->object : nullptr;
}

FbxObject* Fbx7ReaderImpl::ResolveId(const HashedId& id) const
{
    // Id 0 names the root node only while a scene is read; otherwise it is looked up like any id.
    if (id.id == 0 && scene_)
        return scene_->RootNodeOf();
    return ObjectByHashedId(id);
}

bool Fbx7ReaderImpl::IsScene(const FbxObject* document)
{
    return document && document->RuntimeClassIsA(FbxScene::ClassId);
}

FbxObject* Fbx7ReaderImpl::SceneRootNode(FbxObject* document)
{
    FbxScene* scene = ObjectAs<FbxScene>(document);
    return scene ? scene->RootNodeOf() : nullptr;
}

ClassRef Fbx7ReaderImpl::SceneClass()
{
    return FbxScene::ClassId;
}

void Fbx7ReaderImpl::ClearIdMap()
{
    // Only the (id, object) map is cleared; objectIds_ and the log keep their entries.
    ids_.Clear();
}

// --- Node name list ---

void Fbx7ReaderImpl::AddNodeName(FbxNode* node)
{
    // The node must not be null; its name is copied as it stands when read.
    nodeNames_.push_back(NodeName{node->NameCopy(), node});
}

} // namespace kit
