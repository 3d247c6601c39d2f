// The collection every scene is built on: its members, one owned information object, the take
// records of its animation stacks and the peripheral that loads and unloads member content.
// Documents may lie in other documents; chains are walked with a visited set, since a file
// decides how documents are linked. Animation stacks and layers are made through the class
// registry by name, so they exist only once the animation classes are registered.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitStatus.h"
#include "foundation/KitStringList.h"
#include "foundation/TakeRecord.h"
#include "objects/ContentLoader.h"
#include "objects/FbxCollection.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxDocumentInfo;

class FbxDocument : public ObjectClass<FbxDocument, FbxCollection>
{
public:
    // How an animation stack takes the values of a take record; installed by the animation
    // layer, which owns the stack class. Null until then: stored records then change no stack.
    using TakeRecordApplier = void (*)(FbxObject* stack, const TakeRecord* record);
    static void InstallTakeRecordApplier(TakeRecordApplier applier);

    FbxObject* CopyFrom(const FbxObject& other) override;
    void TrimMemory() override;
    ContentLoader* ContentPeripheral() const override { return peripheral_; }
    // Moves the document into another one (out of its current one); null only takes it out.
    void AttachToDocument(FbxObject* document) override;
    bool OnConnectionEvent(const ConnectionEvent& event) override;
    // Destroys the information object and unlinks every member.
    void DropAllMembers() override { ResetContent(); }
    void ResetContent();

    // --- Members and information ---
    // Whether the object is a source of "SourceObject".
    virtual bool HasRootMember(const FbxObject* object) const;
    int RootMemberCount() const;
    FbxObject* RootMemberAt(int index) const;
    FbxDocumentInfo* InfoObject() const { return info_; }
    // Destroys the current information object and keeps the given one (may be null).
    void ReplaceInfoObject(FbxDocumentInfo* info);
    void SetContentPeripheral(ContentLoader* peripheral) { peripheral_ = peripheral; }
    const PropertyRef& SourceObjectProperty() const { return sourceObject_; }
    const PropertyRef& ActiveAnimStackNameProperty() const { return activeAnimStackName_; }

    // The names of the enclosing documents, outermost first, then the object's name without
    // name space, joined with "::".
    static KitString QualifiedName(const FbxObject* object);
    // The object's enclosing documents, outermost first, ending with the object; with clear the
    // array is emptied first, otherwise the chain goes in front of what it holds.
    static void DocumentChain(const FbxObject* object, KitArray<FbxObject*>& chain, bool clear);

    // --- Animation stacks and take records ---
    // A stack of that name with one layer "Layer0"; false, with code 1 in the status, when the
    // name is taken or the stack or its layer cannot be made.
    bool CreateAnimStack(const char* name, KitStatus* status);
    bool DestroyAnimStack(const char* name);
    void ListAnimStackNames(KitStringPtrArray& names) const;
    bool HasAnimStackNamed(const char* name) const;
    // Exact names; null when none.
    TakeRecord* FindTakeRecord(const char* name) const;
    // Keeps a copy of the record (replacing one of the same name) and applies it to the stack of
    // that name; false, with nothing stored, when the document has no such stack.
    bool StoreTakeRecord(const TakeRecord& record);
    // StoreTakeRecord of each record in turn, with the same results, in time linear in the
    // records, the stacks and the records held: a file may select tens of thousands of takes.
    // The number stored.
    int StoreTakeRecords(const KitArray<const TakeRecord*>& records);
    int TakeRecordCount() const { return takes_.Count(); }
    // Destroys every take record.
    void ClearTakeRecords() { takes_.DeleteAllAndFree(); }

    // --- References between documents through instanced objects, for file writers ---
    // Each empties the array, adds each object once in the order found and returns the count.
    // Member documents are searched too, each once: a file may nest documents in a loop.
    // The documents of the objects that instance this document's members or the document.
    int ReferencingDocuments(KitArray<FbxObject*>& documents) const;
    // The other's members that instance objects lying directly in this document, and the
    // objects of the other that instance this document; 0 when other is null.
    int ReferencingObjectsIn(const FbxDocument* other, KitArray<FbxObject*>& objects) const;
    // The documents of the objects that this document's members or the document instance.
    int ReferencedDocuments(KitArray<FbxObject*>& documents) const;
    // The objects of the other that this document's members or the document instance; 0 when
    // other is null.
    int ReferencedObjectsIn(const FbxDocument* other, KitArray<FbxObject*>& objects) const;

    // --- Content off-load, on every member in member order ---
    // The number of members whose content was unloaded (loaded); 0 with code 1 in the status
    // when the document has no peripheral.
    int UnloadMembersContent(KitStatus* status);
    int LoadMembersContent(KitStatus* status);

    // Only for allocators.
    FbxDocument(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    void InitProperties(FbxObject* source) override;

protected:
    void BuildClassProperties(bool firstInstance) override;
    void TearDown(bool recursive) override;

private:
    // TrimMemory of this document alone: its members (member documents join the walk) and its
    // take records.
    void TrimMembersAndTakes();
    FbxObject* AnimStackNamed(const char* name) const;
    // Copies the record into held (into a new record when null) and applies it to the stack;
    // the record now held, or null when memory runs out.
    TakeRecord* KeepTakeRecord(FbxObject* stack, TakeRecord* held, const TakeRecord& record);
    int MembersContent(KitStatus* status, bool load);

    PropertyRef sourceObject_;
    PropertyRef activeAnimStackName_;
    PointerArray<TakeRecord> takes_;
    ContentLoader* peripheral_ = nullptr;
    FbxDocumentInfo* info_ = nullptr;
};

// The document's hook answers link requests; the object's looks at links made.
template <> struct ConnectionHookKinds<bool (FbxDocument::*)(const ConnectionEvent&)>
{
    static constexpr uint32_t value = ConnectionEvent::Bit(ConnectionEvent::kMayLink) |
                                      ConnectionEvent::Bit(ConnectionEvent::kLinkAttempted);
};

} // namespace kit
