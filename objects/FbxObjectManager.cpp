/*
 * Creates and tears down an object manager that tracks each object it makes in one of two lists,
 * documents and all other objects, and keeps its per-manager services in a Registry that may be
 * null when its allocation fails. A process-wide count of live managers decides who starts and
 * stops the shared services: the first Init registers classes and data types and makes the name
 * pool, and the destructor of the last one releases them. Objects enter the lists through
 * CreateObject or TrackObject and leave through UntrackObject, which queues removals while
 * DeferRemovals is in effect until ResumeRemovals applies them. Teardown runs in a fixed order:
 * handlers, libraries, documents, other objects, then services.
 */
#include "objects/FbxObjectManager.h"

#include "foundation/Localizer.h"
#include "foundation/SmallBlockPool.h"
#include "foundation/TempFileObjectStore.h"
#include "foundation/TimeMode.h"
#include "foundation/UserNotification.h"
#include "objects/ClassRegistry.h"
#include "objects/ConnectionHolder.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxDocument.h"
#include "objects/FbxLibrary.h"
#include "objects/FbxObject.h"
#include "objects/ObjectFilter.h"
#include "objects/ObjectOwnership.h"
#include "objects/PropertyNamePool.h"
#include "objects/XRefManager.h"

#include <libxml/parser.h>

namespace kit
{

namespace
{

// Raised at the end of Init and lowered at the end of the destructor, so zero in Init marks the
// first manager and one in the destructor marks the last.
int32_t gLiveManagers = 0;

// The animation layer registers the evaluator class.
const ClassByName kClassicEvaluator("FbxAnimEvalClassic");
const char* const kDefaultEvaluatorName = "DefaultEvaluator";

// TrackObject and UntrackObject both use this test, so an object is removed from the same list it
// was appended to.
bool IsDocument(const FbxObject* object)
{
    return object->ClassOf().IsA(FbxDocument::ClassId);
}

} // namespace

// Per-manager state made in Init; every accessor checks registry_ for null and then answers null
// or an empty ClassRef.
struct FbxObjectManager::Registry
{
    ClassTypeRegistry types;
    XRefManager* xrefs = nullptr;
    // The system and user libraries are made inside root, so root is dropped after them.
    FbxLibrary* root = nullptr;
    FbxLibrary* system = nullptr;
    FbxLibrary* user = nullptr;
    KitArray<ManagerHandlerEntry*> handlers;
};

// The constructor is private, so this is the only way to make a manager; the memory comes from
// KitMalloc so that DisposeManager can pair the destructor with KitFree.
FbxObjectManager* FbxObjectManager::MakeManager()
{
    void* block = KitMalloc(sizeof(FbxObjectManager));
    if (!block)
        return nullptr;
    FbxObjectManager* manager = ::new (block) FbxObjectManager();
    manager->Init();
    return manager;
}

void FbxObjectManager::DisposeManager()
{
    // The object is gone after these two lines; nothing may touch the manager afterwards.
    this->~FbxObjectManager();
    KitFree(this);
}

int32_t FbxObjectManager::LiveManagerCount()
{
    return gLiveManagers;
}

void FbxObjectManager::Init()
{
    bool first = gLiveManagers == 0;
    if (first)
    {
        EnsureProcessTimeMode();
        PropertyNamePool::Create();
        TempFileObjectStore::Init();
    }
    // Class registration below needs registry_->types, so the Registry is made before it; when
    // this allocation fails, registration still runs with a null type table.
    registry_ = KitNew<Registry>();
    if (registry_)
        registry_->xrefs = KitNew<XRefManager>();
    if (first)
    {
        ClassRegistry::RegisterClasses(registry_ ? &registry_->types : nullptr);
        DataTypeRegistry::RegisterAll();
    }
    MakeLibraries();
    ++gLiveManagers;
}

// All three libraries are flagged as system objects; when root cannot be made, neither child is
// made.
void FbxObjectManager::MakeLibraries()
{
    if (!registry_)
        return;
    registry_->root = FbxLibrary::MakeInManager(this, "Fbx Libraries");
    if (!registry_->root)
        return;
    registry_->root->SetFlags(FbxObject::kSystemObject, true);
    registry_->system = FbxLibrary::MakeInContainer(registry_->root, "Fbx System Libraries");
    if (registry_->system)
        registry_->system->SetFlags(FbxObject::kSystemObject, true);
    registry_->user = FbxLibrary::MakeInContainer(registry_->root, "Fbx User   Libraries");
    if (registry_->user)
        registry_->user->SetFlags(FbxObject::kSystemObject, true);
}

FbxObjectManager::~FbxObjectManager()
{
    // Computed before the count is lowered at the very end, so every "last" step below agrees.
    bool last = gLiveManagers == 1;
    // Everything in the object arena is this manager's now: the teardown skips returning what
    // goes with the arena, and the arena goes at the end.
    if (last)
        SmallBlockPool::Discard(SmallBlockPool::Arena::Objects);
    // Queued objects are already destroyed: they leave the lists before the lists are emptied,
    // and from here on removals apply at once, or the loops below would never end.
    if (deferrals_ > 0)
    {
        documents_.RemoveQueued(deferredDocuments_);
        objects_.RemoveQueued(deferredObjects_);
        deferrals_ = 0;
    }
    // Handlers are unloaded first, so each Unload runs while the libraries and objects still
    // exist.
    UnloadHandlers();
    if (registry_)
    {
        // Children go before their container root, and each pointer is nulled so the library
        // accessors answer null for the rest of the teardown.
        for (FbxLibrary** library : {&registry_->user, &registry_->system, &registry_->root})
        {
            if (*library)
                (*library)->DropObject(false);
            *library = nullptr;
        }
    }
    // The last manager takes every object with it. Where no object would hear an unlink and
    // every link joins two of them, the links are forgotten all at once: one by one, each
    // unlink would search and update its partner's lists and tell hooks of objects that go
    // too. The objects then go in list order, with nothing left to unlink or own.
    if (last && unlinkWatchers_ == 0)
        DropLinksIfOnlyAmongObjects();
    // Each destruction takes its object (and whatever it owned) out of the lists.
    while (!documents_.IsEmpty())
        documents_.First()->DropObject(false);
    while (!objects_.IsEmpty())
        objects_.First()->DropObject(false);
    // The evaluator is a tracked object, so the loops above have destroyed it; the pointer must
    // not survive them.
    evaluator_ = nullptr;
    DestroyUserNotification();
    if (last)
    {
        DataTypeRegistry::ReleaseAll();
        ClassRegistry::ReleaseLogChannels();
    }
    // Passing null destroys any held service, after the objects, as the header requires.
    SetFormatRegistrySlot(nullptr);
    if (registry_)
    {
        registry_->handlers.Clear();
        KitDelete(registry_->xrefs);
        registry_->types.Clear();
        KitDelete(registry_);
        registry_ = nullptr;
    }
    KitDelete(listeners_);
    listeners_ = nullptr;
    // Process-wide services stop only here, after this manager has released everything that uses
    // them.
    if (last)
    {
        PropertyNamePool::Destroy();
        SmallBlockPool::ReleaseDiscarded(SmallBlockPool::Arena::Objects);
        SmallBlockPool::ReleaseIfIdle();
        TempFileObjectStore::Shutdown();
        ReleaseObjectFilterFactory();
        xmlCleanupParser();
    }
    --gLiveManagers;
}

void FbxObjectManager::DropLinksIfOnlyAmongObjects()
{
    // The objects, their pages and entries are cold by now: they are walked once, to gather the
    // link holders, and the steps that follow visit the holders from the array.
    KitArray<ConnectionHolder*> holders;
    // When the array cannot be reserved, nothing is dropped and the loops above unlink one by one.
    if (!holders.ReserveCapacity(documents_.Count() + objects_.Count()))
        return;
    // ForEach stops and reports false when AppendLinkHolders fails; the links are then left as
    // they are.
    for (const TrackedObjectList* list : {&documents_, &objects_})
        if (!list->ForEach([&holders](const FbxObject* object)
                           { return object->AppendLinkHolders(holders); }))
            return;
    // Every holder is marked before any is checked, so a link whose far end is in the other list
    // is still recognised.
    for (ConnectionHolder* holder : holders)
        holder->MarkGoingWithAll();
    const auto goes = [](const ConnectionLink& link)
    {
        // An end with no holder, or whose holder is unmarked, lies outside the tracked objects and
        // fails the test.
        const ConnectionHolder* holder = ConnectionHolder::Of(link.end);
        return holder && holder->GoesWithAll();
    };
    // One link leaving the set is enough to drop nothing at all: links are dropped for all holders
    // or for none.
    for (ConnectionHolder* holder : holders)
        if (!holder->End().EveryLink(goes))
            return;
    for (ConnectionHolder* holder : holders)
        holder->End().DropLinks();
}

void FbxObjectManager::UnloadHandlers()
{
    if (!registry_)
        return;
    // Unload runs on every handler of an entry before the entry is deleted, and its destructor
    // then deletes those handlers.
    for (ManagerHandlerEntry* entry : registry_->handlers)
    {
        for (ManagerHandler* handler : entry->handlers)
            handler->Unload();
        KitDelete(entry);
    }
    registry_->handlers.Clear();
}

// --- Objects ---

FbxObject* FbxObjectManager::CreateObject(ClassRef classRef, const char* name, FbxObject* container,
                                          FbxObject* source)
{
    // With a source, the object also takes the source's run-time class; otherwise it takes the
    // requested class.
    FbxObject* object = ClassInfo::Allocate(classRef, this, name, source);
    if (!object)
        return nullptr;
    object->StoreRuntimeClass(source ? source->RuntimeClass() : classRef);
    // The new object becomes a source of the container's root property, which places it below the
    // container.
    if (container)
        container->RootProperty().LinkSourceObject(object, 0);
    TrackObject(object);
    return object;
}

void FbxObjectManager::TrackObject(FbxObject* object)
{
    if (!object)
        return;
    if (IsDocument(object))
        documents_.Append(object);
    else
        objects_.Append(object);
}

void FbxObjectManager::UntrackObject(FbxObject* object)
{
    if (!object)
        return;
    // An evaluator destroyed by its user is made again when next asked for.
    if (object == evaluator_)
        evaluator_ = nullptr;
    bool document = IsDocument(object);
    // While deferred, the lists stay unchanged. With two DeferRemovals calls, the first
    // ResumeRemovals applies the queue and leaves deferrals_ at 1, so later removals are queued
    // again until the second resume.
    if (deferrals_ > 0)
        (document ? deferredDocuments_ : deferredObjects_).Append(object);
    else
        (document ? documents_ : objects_).Remove(object);
}

void FbxObjectManager::ResumeRemovals()
{
    // A resume with no deferral pending does nothing, so the counter never goes below zero.
    if (deferrals_ <= 0)
        return;
    documents_.RemoveQueued(deferredDocuments_);
    objects_.RemoveQueued(deferredObjects_);
    --deferrals_;
}

void FbxObjectManager::KeepAsSystemObject(FbxObject* object)
{
    if (!object)
        return;
    // The object is recorded in a separate list and also stays in its tracked list.
    systemObjects_.Append(object);
    object->SetFlags(FbxObject::kSystemObject, true);
}

FbxObject* FbxObjectManager::DefaultEvaluator()
{
    if (!evaluator_)
    {
        // When the class is not registered, or its creation fails, evaluator_ stays null and the
        // next call tries again.
        evaluator_ = CreateObject(kClassicEvaluator.Get(), kDefaultEvaluatorName);
        if (evaluator_)
            evaluator_->SetFlags(FbxObject::kSystemObject, true);
    }
    return evaluator_;
}

FbxObject* FbxObjectManager::DocumentAt(int index) const
{
    return documents_.At(index);
}

FbxObject* FbxObjectManager::ObjectAt(int index) const
{
    return objects_.At(index);
}

bool FbxObjectManager::OwnsForDestroy(const FbxObject* owner, const FbxObject* object,
                                      bool recursive)
{
    return kit::OwnsForDestroy(owner, object, recursive);
}

// --- Classes ---

ClassRef FbxObjectManager::FindClassByName(const char* className) const
{
    return ClassRegistry::FindClassByName(className);
}

ClassRef FbxObjectManager::FindClassByFileType(const char* fileTypeName,
                                               const char* subTypeName) const
{
    // This look-up is filled only by the first manager, so other managers find no file types here.
    return registry_ ? registry_->types.Find(fileTypeName, subTypeName) : ClassRef();
}

ClassRef FbxObjectManager::NextClass(ClassRef classRef) const
{
    return ClassRegistry::NextClass(classRef);
}

ClassRef FbxObjectManager::RegisterRuntimeClass(const char* className, ClassRef parent,
                                                ClassAllocator allocator, const char* fileTypeName,
                                                const char* subTypeName)
{
    // When the Registry is missing, the class is still registered, but with no type table for
    // file-type look-up.
    return ClassRegistry::RegisterRuntimeClass(registry_ ? &registry_->types : nullptr, className,
                                               parent, allocator, fileTypeName, subTypeName);
}

// --- Services ---

XRefManager* FbxObjectManager::XRefs() const
{
    return registry_ ? registry_->xrefs : nullptr;
}

FbxLibrary* FbxObjectManager::LibraryRoot() const
{
    return registry_ ? registry_->root : nullptr;
}

FbxLibrary* FbxObjectManager::SystemLibrary() const
{
    return registry_ ? registry_->system : nullptr;
}

FbxLibrary* FbxObjectManager::UserLibrary() const
{
    return registry_ ? registry_->user : nullptr;
}

LogListenerList* FbxObjectManager::LogListeners()
{
    // Made on first use; when the allocation fails, the next call tries again.
    if (!listeners_)
        listeners_ = KitNew<LogListenerList>();
    return listeners_;
}

UserNotification* FbxObjectManager::GetUserNotification(const char* logFileName,
                                                        const char* description)
{
    // The log file name and description take effect only on the call that makes the notification;
    // later calls ignore them.
    if (!notification_)
    {
        notification_ = KitNew<UserNotification>(this, logFileName, description);
        if (notification_)
            notification_->Init();
    }
    return notification_;
}

void FbxObjectManager::DestroyUserNotification()
{
    if (!notification_)
        return;
    notification_->Close();
    KitDelete(notification_);
    notification_ = nullptr;
}

const char* FbxObjectManager::TranslateText(const char* text, const char* defaultText) const
{
    // The first localizer whose current table holds the text decides the result, even if a later
    // one holds it too.
    for (Localizer* localizer : translators_)
    {
        // A localizer without a folder has no translations (it would read the working folder).
        if (!localizer || localizer->FolderText().IsEmptyText())
            continue;
        TranslationTable* table = localizer->CurrentTable();
        if (TranslationTable::Holds(table, text))
            return TranslationTable::Lookup(table, text, defaultText);
    }
    return defaultText ? defaultText : text;
}

void FbxObjectManager::AddLocalizer(Localizer* localizer)
{
    translators_.Append(localizer);
}

void FbxObjectManager::RemoveLocalizer(Localizer* localizer)
{
    translators_.Remove(localizer);
}

bool FbxObjectManager::EmitEvent(const KitEvent& event)
{
    if (registry_)
        for (ManagerHandlerEntry* entry : registry_->handlers)
            entry->emitter.Emit(event);
    // Always true, whether or not any entry exists.
    return true;
}

ManagerHandlerEntry* FbxObjectManager::AddHandlerEntry()
{
    if (!registry_)
        return nullptr;
    ManagerHandlerEntry* entry = KitNew<ManagerHandlerEntry>();
    // A failed Append returns a negative index; the entry is then deleted so it is not lost. A
    // failed KitNew returns null directly.
    if (entry && registry_->handlers.Append(entry) < 0)
    {
        KitDelete(entry);
        return nullptr;
    }
    return entry;
}

KitArray<ManagerHandler*> FbxObjectManager::CollectHandlers() const
{
    // The result is a copy of the pointers in table order; the entries still own the handlers.
    KitArray<ManagerHandler*> collected;
    if (registry_)
        for (ManagerHandlerEntry* entry : registry_->handlers)
            collected.AppendArray(entry->handlers);
    return collected;
}

void FbxObjectManager::SetFormatRegistrySlot(ManagerService* registry)
{
    // Setting the service already held keeps it alive; any other value, null included, destroys
    // the old one.
    if (formatRegistry_ != registry)
        KitDelete(formatRegistry_);
    formatRegistry_ = registry;
}

ManagerHandler* FbxObjectManager::FindPluginHandler(const char* name, const char* version) const
{
    KitArray<ManagerHandler*> handlers = CollectHandlers();
    // Entries are searched in table order, and the first handler with both an equal name and an
    // equal version is returned.
    for (ManagerHandler* handler : handlers)
        if (handler->name == name && handler->version == version)
            return handler;
    return nullptr;
}

} // namespace kit
