// The root of every scene class: a name record, a process-unique 64-bit id, a flag word, user
// data keyed by 64-bit keys, a listener list, and a property page whose root property is also
// the object's connection point. Objects are built only by a class allocator (Instantiate:
// allocate, construct, InitProperties, set kConstructed) and destroyed only by DropObject, which
// tears the object down (destroying the objects it owns, unlinking it, freeing its page) before
// its destructor runs. Derived classes come from ObjectClass (ObjectClass.h), which gives them
// their class-id static, allocator and creation functions; they override the virtual operations
// and end in the base's.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "foundation/KitStringList.h"
#include "foundation/ObjectContentStore.h"
#include "foundation/SmallBlockPool.h"
#include "objects/ClassInfo.h"
#include "objects/CloneSetEntry.h"
#include "objects/ConnectionEvent.h"
#include "objects/EventEmitter.h"
#include "objects/PropertyRef.h"

#include <cstdint>
#include <new>

namespace kit
{

class ConnectionHolder;
class ContentLoader;
class FbxObject;
class FbxObjectManager;

// The ConnectionEvent kinds on which the connection hook a class inherits (named by its member
// pointer type) may act, as a mask of ConnectionEvent::Bit: the owner's hook is called for these
// only, and a hook without unlink kinds lets the teardown unlink the class's objects without
// building those events. A class that declares its own hook sees every kind unless its header
// says otherwise beside the class, as FbxObject and FbxDocument do.
template <class Hook> struct ConnectionHookKinds
{
    static constexpr uint32_t value = ConnectionEvent::kAllKinds;
};
template <> struct ConnectionHookKinds<bool (FbxObject::*)(const ConnectionEvent&)>
{
    static constexpr uint32_t value = ConnectionEvent::Bit(ConnectionEvent::kLinkAttempted);
};

// Whether the hook does nothing on the unlink kinds.
template <class Hook> struct ConnectionHookIgnoresUnlinks
{
    static constexpr bool value =
        (ConnectionHookKinds<Hook>::value & ConnectionEvent::kUnlinkKinds) == 0;
};

// Whether the hook reacts to unlinks only to keep state that goes with the objects around it
// (caches, counts, bookkeeping of its own): when the last manager destroys all its objects at
// once, such a hook need not hear each unlink. A hook that ignores unlinks qualifies; one that
// watches them only where its class's header says so. Any live object whose hook does not
// qualify makes its manager destroy its objects one by one, every unlink told.
template <class Hook> struct ConnectionHookQuietInBulkTeardown
{
    static constexpr bool value = ConnectionHookIgnoresUnlinks<Hook>::value;
};

class FbxObject : public ObjectContent
{
public:
    enum Flags : uint32_t
    {
        kConstructed = 0x1,
        kSystemObject = 0x2,
        kSavable = 0x4,
        kFlag3 = 0x8,
        kContentLoaded = 0x20,
        kCloneInProgress = 0x10000,
    };
    static constexpr uint32_t kInitialFlags = kSavable | kContentLoaded;

    // The class-id static: filled by the class registration.
    static ClassRef ClassId;
    static FbxObject* NewInstance(FbxObjectManager* manager, const char* name, FbxObject* source);
    // Plain objects made through the manager; null without a manager (or container manager).
    static FbxObject* MakeInManager(FbxObjectManager* manager, const char* name);
    static FbxObject* MakeInContainer(FbxObject* container, const char* name);

    // The shape of every class allocator; null when memory runs out.
    template <class T>
    static T* Instantiate(FbxObjectManager* manager, const char* name, FbxObject* source)
    {
        void* block = SmallBlockPool::Take(sizeof(T), SmallBlockPool::Arena::Objects);
        if (!block)
            return nullptr;
        T* object = ::new (block) T(manager, name);
        object->blockBytes_ = sizeof(T);
        object->hookKinds_ = ConnectionHookKinds<decltype(&T::OnConnectionEvent)>::value;
        object->NoteUnlinkWatching(
            !ConnectionHookQuietInBulkTeardown<decltype(&T::OnConnectionEvent)>::value);
        object->InitProperties(source);
        object->SetFlags(kConstructed, true);
        return object;
    }

    // Only for allocators: takes the next unique id. A null name is the empty name.
    FbxObject(FbxObjectManager* manager, const char* name);
    FbxObject(const FbxObject&) = delete;
    FbxObject& operator=(const FbxObject&) = delete;

    // Destroys the listeners; the page and user data went in TearDown.
    virtual ~FbxObject();
    virtual ClassRef ClassOf() const { return ClassId; }
    // Copies names and property values from an object of the same class (not itself); the
    // listeners stay each object's own. Returns this object.
    virtual FbxObject* CopyFrom(const FbxObject& other);
    // Kind 0: an independent copy; kind 1: a copy whose page instances this object's page.
    // Made in this object's manager under the container; null for any other kind. The clone set
    // (may be null) is the one being cloned, for classes that clone what they hold through it;
    // a plain object ignores it.
    virtual FbxObject* MakeClone(int kind, FbxObject* container, CloneSet* cloneSet);
    // The manager's translation of the text; without a manager the default, else the text.
    virtual const char* TranslateText(const char* text, const char* defaultText);
    // Bulk content for off-loading to a store: a plain object writes and reads none.
    bool WriteContent(CallerStream&) override { return false; }
    bool ReadContent(CallerStream&) override { return false; }
    // A query slot no class answers.
    virtual bool ReservedQuery() const { return false; }
    virtual bool IsFlag3Set() const { return TestFlags(kFlag3); }
    virtual void SetFlag3(bool on) { SetFlags(kFlag3, on); }
    // The "Url" property (exact case) as text; empty when there is none.
    virtual KitString ReadUrl() const;
    // False, changing nothing, when there is no "Url" property.
    virtual bool AssignUrl(const char* url);
    // Releases spare capacity of the object's arrays.
    virtual void TrimMemory() {}
    // Run once by the allocator: builds the page, which instances the source's page when the
    // object's class is-a the source's, else the class root page (built by the first object).
    virtual void InitProperties(FbxObject* source);
    // Creates the class's properties; firstObject is true for the object that builds the
    // class root page.
    virtual void BuildClassProperties(bool firstObject);
    virtual void TearDown(bool recursive);
    virtual void OnContentUnloaded() {}
    // The loader of the document that holds the object; null when none.
    virtual ContentLoader* ContentPeripheral() const;
    // Puts the object, and everything linked below it that lies in no document, into a
    // document; null takes the object out of its document. An object lies in one document.
    virtual void AttachToDocument(FbxObject* document);
    virtual KitString FileSubTypeName() const;
    virtual KitStringList KindTags() const { return KitStringList(); }
    // Never vetoes.
    virtual bool OnConnectionEvent(const ConnectionEvent& event);
    // Kind 0 before a value is set, 1 after, 2 before a read; never vetoes. Kind 1 sends a
    // PropertyChangedEvent on the object's own emitter.
    virtual bool OnPropertyEvent(int kind, const PropertyRef& property);

    // Tears the object down, destroys it and frees its memory.
    void DropObject(bool recursive);

    FbxObjectManager* OwnerManager() const { return manager_; }
    // Documents and scenes reached through destination links (first match); null when none.
    FbxObject* DirectDocument() const;
    FbxObject* TopDocument();
    FbxObject* OwnerScene() const;
    // How many nodes use the object.
    int NodeDestinationCount() const;
    // The first object the object is linked to whose run-time class is-a the class; null when
    // none, or for a null class (one not registered yet).
    FbxObject* FirstDestinationObjectOfClass(ClassRef classRef) const;
    // The index-th plain property (not an object) the object is linked to as a source.
    PropertyRef DestinationPropertyAt(int index) const
    {
        return root_.DestinationPropertyOnlyAt(index);
    }
    // The index-th animation layer / stack source; null before the animation classes exist.
    FbxObject* SourceAnimLayerAt(int index) const;
    FbxObject* SourceAnimStackAt(int index) const;

    // --- Names ---
    void AssignName(const char* name);
    void AssignNameAndInitial(const char* name);
    const char* ReadName() const { return currentName_.ConstChars(); }
    KitString NameCopy() const { return currentName_; }
    KitString OriginalName() const { return initialIsCurrent_ ? currentName_ : initialName_; }
    // The nearest object-name prefix of the run-time class chain ("Model::"), or "".
    KitString ClassPrefix() const;
    KitString PrefixedName() const { return ClassPrefix() + currentName_; }
    void AssignNameSpace(const char* nameSpace) { nameSpace_ = nameSpace; }
    KitString NameSpaceText() const { return nameSpace_; }
    KitString NameWithNameSpace() const { return nameSpace_ + currentName_; }
    // The name without its name-space text and the separator after it.
    KitString NameWithoutNameSpace() const;
    // The name-space text split at the separator, last part first; appended to parts.
    void NameSpaceParts(char separator, KitStringPtrArray& parts) const;

    // --- Identity and flags ---
    uint64_t UniqueId() const { return uniqueId_; }
    // The address of the unique id: the key under which a client keeps its user data.
    const uint64_t* SerialId() const { return &uniqueId_; }
    void SetFlags(uint32_t mask, bool on) { flags_ = on ? (flags_ | mask) : (flags_ & ~mask); }
    bool TestFlags(uint32_t mask) const { return (flags_ & mask) != 0; }
    void SetAllFlags(uint32_t flags) { flags_ = flags; }
    uint32_t AllFlags() const { return flags_; }
    void StoreRuntimeClass(ClassRef classRef) { runtimeClass_ = classRef; }
    // The class the object was created for; ClassOf when none was stored.
    ClassRef RuntimeClass() const { return runtimeClass_.IsNull() ? ClassOf() : runtimeClass_; }
    bool RuntimeClassIsA(ClassRef classRef) const { return RuntimeClass().IsA(classRef); }
    bool HasRuntimeClass() const { return RuntimeClass().Differs(ClassOf()); }
    // Another object of the same class.
    bool IsSameClass(const FbxObject* other) const;

    // --- User data: a flat list of (64-bit key, pointer) pairs ---
    // Replaces the value of a present key, else appends the pair (nothing when the list is
    // full or cannot grow). A null key pointer stores nothing.
    void StoreUserPointer(const uint64_t* key, void* value);
    void* UserPointerOf(const uint64_t* key) const;
    int32_t UserDataCount() const { return userDataCount_; }

    // --- Properties ---
    const PropertyRef& RootProperty() const { return root_; }
    // Every property below the root, nested ones included, in id order; invalid at the end.
    PropertyRef PropertyWalkStart() const;
    PropertyRef PropertyWalkNext(const PropertyRef& property) const;
    int PropertyCount() const;
    // A child of the root; with a valid type, only a child of that type.
    PropertyRef FindPropertyTyped(const char* name, const DataTypeRef& type,
                                  bool caseSensitive) const;
    PropertyRef LookupProperty(const char* name, bool caseSensitive) const;
    PropertyRef FindPropertyByPath(const char* path, bool caseSensitive) const;
    // The class root property; invalid while no object of the class lives.
    PropertyRef ClassPage() const;
    void CopyPropertyValues(const FbxObject& source);
    // Every property takes its class default again.
    void RestoreClassValues();
    // Whether the object reads every property from its class page, but for values of its own
    // under the given ids: then RestoreClassValues changes no other property.
    bool HoldsOnlyClassValuesBut(const int32_t* ids = nullptr, size_t count = 0) const;
    bool HasSameProperties(const FbxObject& other) const;
    // Empties the root property's link lists without telling the partners; only for a group
    // destroyed together under the tear-down switch.
    void ReleaseRootConnectionStorage();
    // For a manager about to destroy all its objects: appends the link holders of the object's
    // properties, the root's first; false when the array cannot grow.
    bool AppendLinkHolders(KitArray<ConnectionHolder*>& holders) const;

    // --- Instancing (through page links) ---
    bool IsInstance() const { return root_.Handle().IsInstance(); }
    FbxObject* InstancedObject() const { return root_.Handle().InstancedObject(); }
    bool HasInstances() const { return InstanceCount() > 0; }
    int32_t InstanceCount() const { return root_.Handle().InstanceCount(); }
    FbxObject* InstanceAt(int32_t index) const { return root_.Handle().InstanceAt(index); }

    // --- Content loading ---
    bool HasContent() const override { return TestFlags(kContentLoaded); }
    int32_t ContentLoadCount() const { return contentLoadCount_; }
    // 0 without a loader or when loading fails, 1 after loading, 2 when already loaded.
    int AcquireContent();
    // 0 without a loader, while still in use or when unloading fails, 1 after unloading, 2
    // when not loaded.
    int ReleaseContent();

    // Caches above this layer (the animation evaluator's) keep records by the addresses of an
    // object's properties. They mark the objects they keep records for, and the teardown of a
    // marked object is reported to the listener, so that they forget those records before
    // another object takes the address.
    using TearDownListener = void (*)(const FbxObject* object);
    static void InstallTearDownListener(TearDownListener listener);
    void ReportTearDown() { reportsTearDown_ = true; }

    EventEmitter& Emitter() { return emitter_; }
    // Whether the class's connection hook passes unlink events over (ConnectionHookIgnoresUnlinks).
    bool HookIgnoresUnlinks() const { return (hookKinds_ & ConnectionEvent::kUnlinkKinds) == 0; }
    // Whether the class's connection hook may act on the kind (ConnectionHookKinds).
    bool HookSeesKind(int32_t kind) const { return (hookKinds_ >> kind) & 1; }

private:
    // Marks an object whose hook watches unlinks even in a bulk teardown, and counts it in its
    // manager (uncounted again when it is dropped).
    void NoteUnlinkWatching(bool watches);
    // Whether the object's root is linked to the destination's root as a source.
    bool LinksTo(const FbxObject* destination) const;
    // Whether the owner of the link end would see an unlink event; an end without owner would not.
    static bool SeesUnlinkEvents(const ConnectionEnd* end);
    // Removes every link of the root property, newest first, sources before destinations.
    void UnlinkRoot();

    // Links the unattached objects below this one into the document, depth first.
    void AttachSourcesToDocument(FbxObject* document);
    // Passes the objects linked as sources of the root property and of every property, in
    // order, to fn, which answers false to stop; false when it stopped.
    template <class Fn> bool ForEachSourceObject(Fn&& fn) const;

    EventEmitter emitter_;
    PropertyRef root_;
    // The name record: a spare text, the initial name, the current name, the name space. Most
    // objects keep the name they were made with, so the initial name is held apart only once
    // the current one changes (initialIsCurrent_ clear); until then it stays empty.
    KitString spareName_;
    KitString initialName_;
    KitString currentName_;
    KitString nameSpace_;
    ClassRef runtimeClass_;
    struct UserDataPair
    {
        uint64_t key;
        void* value;
    };
    UserDataPair* userData_ = nullptr;
    FbxObjectManager* manager_;
    uint64_t uniqueId_;
    uint32_t flags_ = kInitialFlags;
    int32_t contentLoadCount_ = 1;
    int32_t userDataCount_ = 0;
    // Set while TearDown runs, so that objects linked in a loop are not destroyed twice.
    bool tearingDown_ = false;
    // The object's place in its manager's list, kept by that list.
    int32_t trackedSlot_ = -1;
    // The size of the block the allocator made the object in.
    uint32_t blockBytes_ = 0;
    // Set by the allocator from the class's connection hook (ConnectionHookKinds).
    uint8_t hookKinds_ = ConnectionEvent::kAllKinds;
    // Set by the allocator: the class's hook is not quiet in a bulk teardown.
    bool watchesBulkUnlinks_ = false;
    bool reportsTearDown_ = false;
    bool initialIsCurrent_ = true;
    friend class TrackedObjectList;
};

// The text after the first "::", or the whole text when it has none.
KitString StripNamePrefix(const char* text);

// Copies the children of the source property (not reference properties) under the destination,
// reusing same-named children, with their values, recursively.
void CopyPropertyTree(const PropertyRef& destination, const PropertyRef& source);

} // namespace kit
