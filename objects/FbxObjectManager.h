// The owner of every object: objects are created only through CreateObject and destroyed with
// FbxObject::DropObject or, at the latest, with their manager (DisposeManager), which destroys
// the three library documents, then every other document, then every other object. The first
// manager of a process starts the process-wide services (classes, data types, name pool,
// temporary-file store, log kinds) and the last one stops them, so managers are made and
// disposed of on one thread. Removals from the object lists may be deferred while a scene
// destroys its members, and are applied in one sorted merge when resumed.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "foundation/LogListenerList.h"
#include "objects/ClassInfo.h"
#include "objects/ClassTypeRegistry.h"
#include "objects/EventEmitter.h"
#include "objects/TrackedObjectList.h"

#include <cstdint>

namespace kit
{

class FbxDocument;
class FbxLibrary;
class FbxObject;
class Localizer;
class UserNotification;
class XRefManager;

// A named, versioned handler of a handler-table entry.
struct ManagerHandler
{
    KitString name;
    KitString version;
    // Asked before the entry is destroyed with the manager.
    virtual void Unload() {}
    // Told by the file readers before and after the body of a file is read into a document.
    virtual void BeforeRead(FbxDocument*) {}
    virtual void AfterRead(FbxDocument*) {}
    // Given the parameters a file stores for the handler's extension, read into an object that
    // lives for the call only.
    virtual void TakeParameters(FbxObject*) {}
    virtual ~ManagerHandler() = default;
};

// A service of a higher layer that the manager keeps and destroys with itself, after its
// objects: the file layer's format registry, which that layer makes on first use.
class ManagerService
{
public:
    virtual ~ManagerService() = default;
};

// One entry of the manager's handler table: the emitter the manager's events go to and the
// handlers it owns.
struct ManagerHandlerEntry
{
    EventEmitter emitter;
    KitArray<ManagerHandler*> handlers;
    ~ManagerHandlerEntry() { handlers.DeleteAllAndFree(); }
};

class FbxObjectManager : public LogListenerSource
{
public:
    // A new, initialised manager; null when it cannot be allocated.
    static FbxObjectManager* MakeManager();
    // Destroys the manager with everything it still holds and frees it.
    virtual void DisposeManager();
    virtual void* ClientPointer() const { return client_; }
    virtual void SetClientPointer(void* pointer) { client_ = pointer; }

    FbxObjectManager(const FbxObjectManager&) = delete;
    FbxObjectManager& operator=(const FbxObjectManager&) = delete;

    // The number of managers alive in the process.
    static int32_t LiveManagerCount();

    // --- Objects ---
    // Allocates an object of the class (the source's run-time class when a source is given),
    // connects it below the container and tracks it; null when the class is null, has no
    // allocator or its allocation fails.
    FbxObject* CreateObject(ClassRef classRef, const char* name, FbxObject* container = nullptr,
                            FbxObject* source = nullptr);
    void TrackObject(FbxObject* object);
    // Takes the object out of its list (or queues it while removals are deferred); an object
    // in no list changes nothing.
    void UntrackObject(FbxObject* object);
    void DeferRemovals() { ++deferrals_; }
    void ResumeRemovals();
    // Counts the live objects made in this manager whose connection hook watches unlinks even
    // in a bulk teardown (ConnectionHookQuietInBulkTeardown); their allocator and DropObject
    // keep the count.
    void CountUnlinkWatchers(int delta) { unlinkWatchers_ += delta; }
    // Keeps the object in the system-object list and marks it as system object.
    void KeepAsSystemObject(FbxObject* object);
    int DocumentCount() const { return documents_.Count(); }
    // Null outside 0 to count - 1.
    FbxObject* DocumentAt(int index) const;
    int ObjectCount() const { return objects_.Count(); }
    FbxObject* ObjectAt(int index) const;
    // Whether destroying owner destroys object too: a scene owns all its sources; a node its
    // deformers and the attributes used by fewer than two nodes; a geometry its deformers and
    // weighted maps; a skin its clusters; otherwise only a recursive destruction does.
    static bool OwnsForDestroy(const FbxObject* owner, const FbxObject* object, bool recursive);

    // The evaluator for objects outside any scene: an FbxAnimEvalClassic made in this manager
    // on the first call and kept as a system object; null while that class does not exist or
    // cannot be made (the next call tries again).
    FbxObject* DefaultEvaluator();
    // The default evaluator when it has been made; never makes it.
    FbxObject* ExistingDefaultEvaluator() const { return evaluator_; }

    // --- Classes ---
    ClassRef FindClassByName(const char* className) const;
    // Only the first manager of a process fills its type look-up.
    ClassRef FindClassByFileType(const char* fileTypeName, const char* subTypeName) const;
    ClassRef NextClass(ClassRef classRef) const;
    ClassRef RegisterRuntimeClass(const char* className, ClassRef parent, ClassAllocator allocator,
                                  const char* fileTypeName, const char* subTypeName);

    // --- Services ---
    XRefManager* XRefs() const;
    FbxLibrary* LibraryRoot() const;
    FbxLibrary* SystemLibrary() const;
    FbxLibrary* UserLibrary() const;
    // Made on the first call; null only when it cannot be made.
    LogListenerList* LogListeners() override;
    // The manager's user-notification log, made and opened on the first call.
    UserNotification* GetUserNotification(const char* logFileName, const char* description);
    UserNotification* UserNotificationField() const { return notification_; }
    void SetUserNotificationField(UserNotification* log) { notification_ = log; }
    void DestroyUserNotification();

    // The first translation of the text by the current tables of the registered localizers,
    // in registration order; else the default, or the text itself when the default is null.
    const char* TranslateText(const char* text, const char* defaultText) const;
    void AddLocalizer(Localizer* localizer);
    // Removes the first occurrence; nothing when absent.
    void RemoveLocalizer(Localizer* localizer);

    // Sends the event to every handler entry's emitter; true.
    bool EmitEvent(const KitEvent& event);
    KitArray<ManagerHandler*> CollectHandlers() const;
    // Exact name and version; null when none.
    ManagerHandler* FindPluginHandler(const char* name, const char* version) const;
    // Appends an empty entry to the handler table, so that a client can listen to the manager's
    // events (entry->emitter.AddListener) or keep handlers there; the manager unloads and
    // destroys it with itself. Null when it cannot be allocated.
    ManagerHandlerEntry* AddHandlerEntry();

    ManagerService* FormatRegistrySlot() const { return formatRegistry_; }
    // Takes the service over; one already held is destroyed first.
    void SetFormatRegistrySlot(ManagerService* registry);

private:
    struct Registry;

    FbxObjectManager() = default;
    virtual ~FbxObjectManager();
    void Init();
    void MakeLibraries();
    void UnloadHandlers();
    // Forgets every link of the tracked objects' properties at once, without telling anyone,
    // when each joins two of them (marking their link holders, which are all to go); else
    // leaves the links.
    void DropLinksIfOnlyAmongObjects();

    // Reading by index closes the lists' holes, which changes no order.
    mutable TrackedObjectList objects_;
    mutable TrackedObjectList documents_;
    void* client_ = nullptr;
    UserNotification* notification_ = nullptr;
    LogListenerList* listeners_ = nullptr;
    KitArray<Localizer*> translators_;
    KitArray<FbxObject*> systemObjects_;
    KitArray<FbxObject*> deferredObjects_;
    KitArray<FbxObject*> deferredDocuments_;
    int32_t deferrals_ = 0;
    int32_t unlinkWatchers_ = 0;
    FbxObject* evaluator_ = nullptr;
    ManagerService* formatRegistry_ = nullptr;
    Registry* registry_ = nullptr;
};

} // namespace kit
