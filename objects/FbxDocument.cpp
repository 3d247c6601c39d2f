/*
 * Implements the document's class properties, copying, memory trimming across nested documents,
 * lookups along the document chain, animation stacks with their take records, and loading or
 * unloading member content through the peripheral. Take records are owned in takes_. They are
 * pushed to stacks through a process-wide applier installed by the animation layer. TrimMemory
 * uses a thread-local walk, so a single outermost call trims nested and looping documents once
 * each. The stack and layer classes are fetched by name on each use, so they only work after that
 * layer registers them.
 */
#include "objects/FbxDocument.h"

#include "foundation/KitMap.h"
#include "foundation/ProcessHashKey.h"
#include "objects/ClassRegistry.h"
#include "objects/ConnectionEvent.h"
#include "objects/DataTypeRegistry.h"
#include "objects/DocumentCast.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObjectManager.h"
#include "objects/LayerClasses.h"
#include "objects/ObjectFilter.h"
#include "objects/PropertyEntry.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace kit
{

namespace
{

// Process-wide and unguarded; while it is null, KeepTakeRecord stores records without applying
// them.
FbxDocument::TakeRecordApplier gTakeRecordApplier = nullptr;

// The documents that the outermost TrimMemory call running still has to trim, each taken once:
// files nest documents to any depth and in loops.
struct TrimWalk
{
    KitArray<FbxDocument*> pending;
    KitMap<const FbxDocument*, bool> visited;

    void Add(FbxDocument* document)
    {
        // The second member of Insert's result reports a new key, so a visited document is never
        // queued again; this ends loops such as A in B in A.
        if (visited.Insert(document, true).second)
            pending.Append(document);
    }
};
// Thread-local, so walks on different threads never join each other; it is non-null only while an
// outermost TrimMemory runs.
thread_local TrimWalk* gTrimWalk = nullptr;

// The animation classes belong to a later layer; they are found by name once registered.
using namespace LayerClasses;

ClassRef AnimStackClass()
{
    return kAnimStack.Get();
}

ClassRef AnimLayerClass()
{
    return kAnimLayer.Get();
}

} // namespace

void FbxDocument::InstallTakeRecordApplier(TakeRecordApplier applier)
{
    gTakeRecordApplier = applier;
}

// --- Life cycle ---

void FbxDocument::InitProperties(FbxObject* source)
{
    FbxCollection::InitProperties(source);
    peripheral_ = nullptr;
    // Every instance gets a fresh information object, which is then filled from the source
    // document's when there is one.
    info_ = FbxDocumentInfo::MakeInManager(OwnerManager(), "");
    // The document alone owns its information object.
    if (info_ && OwnerManager())
        OwnerManager()->UntrackObject(info_);
    FbxDocument* from = CastToDocument(source);
    if (info_ && from && from->info_)
    {
        info_->CopyFrom(*from->info_);
        // The thumbnail object is handed over by its own call after CopyFrom.
        info_->ReplaceThumbnail(from->info_->ThumbnailObject());
    }
}

void FbxDocument::BuildClassProperties(bool firstInstance)
{
    FbxCollection::BuildClassProperties(firstInstance);
    bool existed = false;
    // The existed flag tells whether the property was already on the object. Its sources are
    // cleared only for the first instance or for a newly made property, and only when
    // NotifyBeforeSet agrees.
    sourceObject_ = PropertyRef::CreateOnObject(this, DataTypeOf(StandardDataType::Object),
                                                "SourceObject", "", true, &existed);
    if ((firstInstance || !existed) && sourceObject_.NotifyBeforeSet())
        sourceObject_.UnlinkAllSources();
    sourceObject_.ChangeFlag(PropertyFlags::ClassDefined, true);

    existed = false;
    activeAnimStackName_ = PropertyRef::CreateOnObject(this, DataTypeOf(StandardDataType::KString),
                                                       "ActiveAnimStackName", "", true, &existed);
    // The same first-instance-or-new rule resets the name to empty text.
    if (firstInstance || !existed)
    {
        KitString empty;
        activeAnimStackName_.WriteTyped(&empty, TypeCode::String, false);
    }
    activeAnimStackName_.ChangeFlag(PropertyFlags::ClassDefined, true);
}

FbxObject* FbxDocument::CopyFrom(const FbxObject& other)
{
    // An object of another class leaves this one unchanged, but this is still returned.
    if (!IsSameClass(&other))
        return this;
    FbxCollection::CopyFrom(other);
    auto* document = static_cast<const FbxDocument*>(&other);
    // Only the pointer is copied, so both documents then use the same loader.
    peripheral_ = document->peripheral_;
    KitString active = document->activeAnimStackName_.ValueAsString();
    activeAnimStackName_.WriteTyped(&active, TypeCode::String, true);
    // Copies are added after the records already held, not in their place; a copy whose append
    // fails is freed.
    for (TakeRecord* record : document->takes_)
        if (TakeRecord* copy = KitNew<TakeRecord>(*record))
            if (takes_.Append(copy) < 0)
                KitDelete(copy);
    if (info_)
    {
        // Cleared first, so nothing of the old content survives when the other document has no
        // info.
        info_->Clear();
        if (document->info_)
            info_->CopyFrom(*document->info_);
    }
    return this;
}

void FbxDocument::TrimMemory()
{
    // A member document asked by the walk below joins it instead of walking on its own.
    if (gTrimWalk)
    {
        gTrimWalk->Add(this);
        return;
    }
    // Documents are taken last in, first out. A member document reached inside TrimMembersAndTakes
    // lands in pending and is handled by this same loop, so nesting never recurses.
    TrimWalk walk;
    gTrimWalk = &walk;
    walk.Add(this);
    while (!walk.pending.IsEmpty())
        walk.pending.TakeLast()->TrimMembersAndTakes();
    gTrimWalk = nullptr;
}

void FbxDocument::TrimMembersAndTakes()
{
    int count = MemberCount();
    for (int i = 0; i < count; ++i)
        if (FbxObject* member = MemberAt(i))
            member->TrimMemory();
    takes_.SetSize(takes_.Count());
}

void FbxDocument::TearDown(bool recursive)
{
    // Take records and the info object are released before the base class tears down the rest.
    takes_.DeleteAllAndFree();
    ReplaceInfoObject(nullptr);
    FbxCollection::TearDown(recursive);
}

void FbxDocument::ResetContent()
{
    ReplaceInfoObject(nullptr);
    FbxCollection::DropAllMembers();
}

void FbxDocument::ReplaceInfoObject(FbxDocumentInfo* info)
{
    // The old info is dropped before the new pointer is stored, so the argument must not be the
    // current info_.
    if (info_)
        info_->DropObject(false);
    info_ = info;
}

void FbxDocument::AttachToDocument(FbxObject* document)
{
    const PropertyRef& root = RootProperty();
    // The current enclosing document is unlinked first, so through this call the document lies in
    // at most one document.
    if (FbxObject* current = DirectDocument())
        root.UnlinkDestinationObject(current);
    // The check keeps a second identical link from being made.
    if (document && !root.HasDestinationObject(document))
        root.LinkDestinationObject(document, 0);
}

bool FbxDocument::OnConnectionEvent(const ConnectionEvent& event)
{
    // Refuses a request to link an object's root into this document's root when that root already
    // has this document as a destination. Every other event goes on to the collection's handler.
    if (event.kind == ConnectionEvent::kMayLink &&
        event.side == ConnectionEvent::kAskedOnDestination && event.destination &&
        event.destination->SameAs(RootProperty()) && event.source)
    {
        // Only a root property stands for a whole object, so a link from any other property is not
        // checked here.
        FbxObject* source = event.source->IsRoot() ? event.source->OwnerObject() : nullptr;
        if (source && source->RootProperty().HasDestinationObject(this))
            return false;
    }
    return FbxCollection::OnConnectionEvent(event);
}

// --- Members and names ---

bool FbxDocument::HasRootMember(const FbxObject* object) const
{
    return sourceObject_.HasSourceObject(object);
}

int FbxDocument::RootMemberCount() const
{
    // The FbxObject class filter counts only the sources that are objects.
    return sourceObject_.SourceObjectCountOf(ObjectFilter::ForClass(FbxObject::ClassId));
}

FbxObject* FbxDocument::RootMemberAt(int index) const
{
    return sourceObject_.SourceObjectOfAt(ObjectFilter::ForClass(FbxObject::ClassId), index);
}

void FbxDocument::DocumentChain(const FbxObject* object, KitArray<FbxObject*>& chain, bool clear)
{
    if (clear)
        chain.Clear();
    if (!object)
        return;
    KitArray<FbxObject*> found;
    KitMap<const FbxObject*, bool> visited;
    const FbxObject* current = object;
    // A file may link documents in a cycle: each document is taken once.
    while (current && visited.Insert(current, true).second)
    {
        found.Append(const_cast<FbxObject*>(current));
        current = current->DirectDocument();
    }
    // Outermost first, in front of what the chain held.
    KitArray<FbxObject*> ordered;
    // found runs from the object outward, and reversing it puts the outermost first: object X in
    // D2 in D1 gives [D1, D2, X].
    for (int i = found.Count() - 1; i >= 0; --i)
        ordered.Append(found[i]);
    ordered.AppendArray(chain);
    chain = static_cast<KitArray<FbxObject*>&&>(ordered);
}

KitString FbxDocument::QualifiedName(const FbxObject* object)
{
    if (!object)
        return KitString();
    KitArray<FbxObject*> chain;
    DocumentChain(object, chain, true);
    KitString name;
    // The outermost document stands alone; each inner level adds its name without name space.
    for (int i = 0; i < chain.Count(); ++i)
    {
        KitString part = chain[i]->NameWithoutNameSpace();
        // Separators go only between parts, so [D1, D2, X] gives "D1::D2::X".
        if (!name.IsEmptyText())
            name += "::";
        name += part;
    }
    return name;
}

// --- Animation stacks and take records ---

FbxObject* FbxDocument::AnimStackNamed(const char* name) const
{
    // The first stack of that name in the root's connection order.
    return RootProperty().SourceObjectOfNamed(ObjectFilter::ForClass(AnimStackClass()), name, 0);
}

bool FbxDocument::CreateAnimStack(const char* name, KitStatus* status)
{
    if (status)
        status->Reset();
    // A duplicate name is refused before anything is created.
    if (AnimStackNamed(name))
    {
        if (status)
            status->SetFormatted(KitStatus::UnknownError,
                                 "An AnimStack with this name already exists: %s",
                                 name ? name : "");
        return false;
    }
    FbxObjectManager* manager = OwnerManager();
    FbxObject* stack = manager ? manager->CreateObject(AnimStackClass(), name, this) : nullptr;
    // The layer is made only when the stack was, with the same manager.
    FbxObject* layer = stack ? manager->CreateObject(AnimLayerClass(), "Layer0", this) : nullptr;
    // A stack that is not a collection cannot take the layer as a member, so it is reported as a
    // failure.
    if (!stack || !layer || !stack->ClassOf().IsA(FbxCollection::ClassId))
    {
        if (status)
            status->SetFormatted(KitStatus::UnknownError,
                                 "Unable to create the the animation stack: %s", name ? name : "");
        return false;
    }
    static_cast<FbxCollection*>(stack)->JoinMember(layer);
    return true;
}

bool FbxDocument::DestroyAnimStack(const char* name)
{
    FbxObject* stack = AnimStackNamed(name);
    if (!stack)
        return false;
    // Only the first stack of that name is dropped; its take record stays in takes_.
    stack->DropObject(false);
    return true;
}

void FbxDocument::ListAnimStackNames(KitStringPtrArray& names) const
{
    names.Clear();
    ObjectFilter stacks = ObjectFilter::ForClass(AnimStackClass());
    const PropertyRef& root = RootProperty();
    int count = root.SourceObjectCountOf(stacks);
    for (int i = 0; i < count; ++i)
        if (FbxObject* stack = root.SourceObjectOfAt(stacks, i))
            names.Append(stack->ReadName());
}

bool FbxDocument::HasAnimStackNamed(const char* name) const
{
    if (!name)
        return false;
    KitStringPtrArray names;
    ListAnimStackNames(names);
    for (int i = 0; i < names.Count(); ++i)
        if (names.At(i) && *names.At(i) == name)
            return true;
    return false;
}

TakeRecord* FbxDocument::FindTakeRecord(const char* name) const
{
    if (!name)
        return nullptr;
    // Linear search in which the first record of that name wins.
    for (TakeRecord* record : takes_)
        if (record->name == name)
            return record;
    return nullptr;
}

TakeRecord* FbxDocument::KeepTakeRecord(FbxObject* stack, TakeRecord* held,
                                        const TakeRecord& record)
{
    // An existing record is overwritten in place, so pointers to it stay valid.
    if (held)
    {
        *held = record;
    }
    else
    {
        held = KitNew<TakeRecord>(record);
        if (!held)
            return nullptr;
        // A negative result means the array could not grow, so the copy is freed.
        if (takes_.Append(held) < 0)
        {
            KitDelete(held);
            return nullptr;
        }
    }
    // The applier receives the caller's record, not the held copy.
    if (gTakeRecordApplier)
        gTakeRecordApplier(stack, &record);
    return held;
}

bool FbxDocument::StoreTakeRecord(const TakeRecord& record)
{
    FbxObject* stack = AnimStackNamed(record.name);
    // A name without a stack stores nothing, even when a record of that name is held.
    return stack && KeepTakeRecord(stack, FindTakeRecord(record.name), record);
}

int FbxDocument::StoreTakeRecords(const KitArray<const TakeRecord*>& records)
{
    // Per name, what StoreTakeRecord searches for: the first stack of it in connection order
    // and the first record held of it. Keys are the stacks' own names, which storing and
    // applying leave alone (a held record's name text may be reallocated by the copy).
    struct Target
    {
        FbxObject* stack;
        TakeRecord* held;
    };
    // Keys view the stacks' own name text, so no text is copied.
    std::unordered_map<std::string_view, Target, KeyedTextHash,
                       std::equal_to<std::string_view>,
                       KitAllocator<std::pair<const std::string_view, Target>>>
        targets;
    const ObjectFilter stacks = ObjectFilter::ForClass(AnimStackClass());
    const PropertyRef& root = RootProperty();
    const int stackCount = root.SourceObjectCountOf(stacks);
    targets.reserve(size_t(stackCount));
    for (int i = 0; i < stackCount; ++i)
        if (FbxObject* stack = root.SourceObjectOfAt(stacks, i))
            targets.emplace(stack->RootProperty().NameChars(), Target{stack, nullptr});
    for (TakeRecord* held : takes_)
    {
        const auto found = targets.find(held->name.ConstChars());
        // Only the first held record of each name is kept, as FindTakeRecord would find it.
        if (found != targets.end() && !found->second.held)
            found->second.held = held;
    }
    int stored = 0;
    for (const TakeRecord* record : records)
    {
        // Null records and names without a stack are skipped and not counted.
        const auto found = record ? targets.find(record->name.ConstChars()) : targets.end();
        if (found == targets.end())
            continue;
        Target& target = found->second;
        if (TakeRecord* held = KeepTakeRecord(target.stack, target.held, *record))
        {
            // Remembering the record now held lets a later record of the same name overwrite it
            // rather than add another, as repeated StoreTakeRecord calls would.
            target.held = held;
            ++stored;
        }
    }
    return stored;
}

// --- Content off-load ---

int FbxDocument::MembersContent(KitStatus* status, bool load)
{
    int count = MemberCount();
    // With no members the result is 0, before the status is reset or the peripheral checked.
    if (count == 0)
        return 0;
    if (status)
        status->Reset();
    if (!peripheral_)
    {
        if (status)
            status->SetFormatted(KitStatus::UnknownError, "%s",
                                 "There is no Off-load peripheral associated to the Document");
        return 0;
    }
    int done = 0;
    for (int i = 0; i < count; ++i)
    {
        FbxObject* member = MemberAt(i);
        if (!member)
            continue;
        // A result of 1 counts as done and 0 sets the failure status; any other result does
        // neither. Three members returning 1, 0 and 1 give 2, with the failure message in the
        // status.
        int result = load ? member->AcquireContent() : member->ReleaseContent();
        if (result == 1)
            ++done;
        else if (result == 0 && status)
            status->SetFormatted(KitStatus::UnknownError, "%s",
                                 "Failed to off-load one or more objects");
    }
    return done;
}

int FbxDocument::UnloadMembersContent(KitStatus* status)
{
    return MembersContent(status, false);
}

int FbxDocument::LoadMembersContent(KitStatus* status)
{
    return MembersContent(status, true);
}

} // namespace kit
