#include "objects/FbxObject.h"

#include "foundation/KitArray.h"
#include "objects/ClassRegistry.h"
#include "objects/ConnectionEnd.h"
#include "objects/ConnectionEvent.h"
#include "objects/ConnectionHolder.h"
#include "objects/ContentLoader.h"
#include "objects/FbxObjectManager.h"
#include "objects/LayerClasses.h"
#include "objects/ObjectClass.h"
#include "objects/ObjectFilter.h"
#include "objects/ObjectOwnership.h"
#include "objects/PropertyChangedEvent.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyStore.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kit
{

ClassRef FbxObject::ClassId;

namespace
{
// Process-wide and never reset, so ids are never reused within a process.
uint64_t gNextUniqueId = 0;

// While a document attach walk runs, nested attach calls leave the expansion to it.
bool gAttachWalkActive = false;

FbxObject::TearDownListener gTearDownListener = nullptr;

const ClassByName kDocument("FbxDocument");
using namespace LayerClasses;

// How many of the page's own entries, from the first, may hold a link holder. Links are never
// inherited, so only own entries hold them; most pages never held one below the root, and then
// the root's entry, first in id order, is the only one to look at.
int32_t EntriesWithLinks(const PropertyStore& page)
{
    return page.HeldHolderBelowRoot() ? page.OwnEntryCount() : std::min(page.OwnEntryCount(), 1);
}

// This file's connection hook, which passes the owner's OnConnectionEvent the kinds it may act
// on: every link tells both owners three times, and most hooks look at one kind only.
bool OwnConnectionHook(FbxObject* owner, const ConnectionEvent& event)
{
    return !owner->HookSeesKind(event.kind) || owner->OnConnectionEvent(event);
}

void InstallOwnerHooks()
{
    PropertyOwnerHooks hooks{};
    hooks.isConstructed = [](const FbxObject* owner)
    { return owner->TestFlags(FbxObject::kConstructed); };
    hooks.readName = [](const FbxObject* owner) { return owner->ReadName(); };
    hooks.rootProperty = [](const FbxObject* owner) { return owner->RootProperty(); };
    hooks.onPropertyEvent = [](FbxObject* owner, int kind, const PropertyRef& property)
    { return owner->OnPropertyEvent(kind, property); };
    hooks.onConnectionEvent = &OwnConnectionHook;
    hooks.objectClass = [] { return FbxObject::ClassId; };
    hooks.ignoresUnlinks = [](const FbxObject* owner) { return owner->HookIgnoresUnlinks(); };
    InstallPropertyOwnerHooks(hooks);
}

// The object a link end stands for: the owner of a root property.
FbxObject* ObjectOf(const PropertyRef& end)
{
    return end.IsRoot() ? end.OwnerObject() : nullptr;
}

} // namespace

FbxObject* FbxObject::NewInstance(FbxObjectManager* manager, const char* name, FbxObject* source)
{
    return Instantiate<FbxObject>(manager, name, source);
}

FbxObject::FbxObject(FbxObjectManager* manager, const char* name)
    : currentName_(name), manager_(manager), uniqueId_(gNextUniqueId++)
{
    static const bool hooksInstalled = (InstallOwnerHooks(), true);
    (void)hooksInstalled;
}

FbxObject::~FbxObject() = default;

void FbxObject::AssignName(const char* name)
{
    // The initial name takes the current text before it changes; the name given may lie in it.
    if (initialIsCurrent_)
    {
        initialName_ = std::move(currentName_);
        initialIsCurrent_ = false;
    }
    currentName_ = name;
}

void FbxObject::AssignNameAndInitial(const char* name)
{
    currentName_ = name;
    initialName_.Reset();
    initialIsCurrent_ = true;
}

// --- Construction and destruction ---

void FbxObject::InitProperties(FbxObject* source)
{
    const ClassRef classRef = ClassOf();
    ClassInfo::AddInstance(classRef);
    bool firstObject = false;
    bool onClassPage = false;
    PropertyStore* page = nullptr;
    if (source && classRef.IsA(source->ClassOf()))
    {
        page = PropertyStore::MakeInstanceOf(source->root_.Page());
        flags_ = source->flags_;
    }
    else
    {
        PropertyHandle* classPage = ClassInfo::ClassPage(classRef);
        if (classPage && !classPage->Exists())
        {
            PropertyStore* classStore =
                PropertyStore::MakeTyped(ClassInfo::ClassName(classRef), TypeCode::None);
            if (classStore)
            {
                *classPage = PropertyHandle(classStore, 0);
                firstObject = true;
            }
        }
        onClassPage = classPage && classPage->Exists();
        page = onClassPage ? PropertyStore::MakeInstanceOf(classPage->Page())
                           : PropertyStore::MakeEmpty();
    }
    if (!page)
        return;
    root_ = PropertyRef(page, 0);
    PropertyHandle root = root_.Handle();
    root.SetOwner(this);
    // Every object of the class builds the same properties: later objects take what the
    // building found by name from the class's record.
    ClassBuildSession build(onClassPage ? ClassInfo::BuildRecord(classRef) : nullptr, page);
    {
        const PropertyStore::BuildScope building(page, &build);
        root.PushNameIndex();
        BuildClassProperties(firstObject);
        root.PopNameIndex();
    }
    if (firstObject)
        root.PromoteToClassRoot();
    build.Finish();
}

void FbxObject::BuildClassProperties(bool /*firstObject*/) {}

void FbxObject::InstallTearDownListener(TearDownListener listener)
{
    gTearDownListener = listener;
}

void FbxObject::TearDown(bool recursive)
{
    tearingDown_ = true;
    if (reportsTearDown_ && gTearDownListener)
        gTearDownListener(this);
    if (!ObjectTearDownSwitch())
    {
        // Destroying an owned source removes its link, so the index stays; a source whose link
        // stayed in place is passed over rather than visited again. The root's end lives as
        // long as its page, which goes after this. An owner that owns nothing leaves its
        // sources unvisited: at a large scene's end each is a cold object away. An end left
        // without links (the last manager drops them all at once) has nothing to unlink.
        const ConnectionEnd* root = root_.End();
        const ConnectionEnd* end =
            root && root->SourceCount() > 0 && MayOwnForDestroy(this, recursive) ? root : nullptr;
        int index = 0;
        while (end && index < end->SourceCount())
        {
            const int count = end->SourceCount();
            FbxObject* source = ObjectOfEnd(end->SourceAt(index));
            if (source && !source->tearingDown_ && OwnsForDestroy(this, source, recursive))
            {
                source->DropObject(recursive);
                if (end->SourceCount() < count)
                    continue;
            }
            ++index;
        }
        if (root && (root->SourceCount() > 0 || root->DestinationCount() > 0))
            UnlinkRoot();
    }
    KitFree(userData_);
    userData_ = nullptr;
    userDataCount_ = 0;

    PropertyStore::RemovePage(root_.Handle().Page());
    root_ = PropertyRef();

    const ClassRef classRef = ClassOf();
    if (ClassInfo::DropInstance(classRef) == 0)
    {
        PropertyHandle* classPage = ClassInfo::ClassPage(classRef);
        if (classPage && classPage->Exists())
        {
            ClassInfo::BuildRecord(classRef)->Clear();
            classPage->Remove();
            *classPage = PropertyHandle();
        }
    }
}

bool FbxObject::SeesUnlinkEvents(const ConnectionEnd* end)
{
    const ConnectionHolder* holder = ConnectionHolder::Of(end);
    return holder && holder->OwnerSeesUnlinks();
}

// As the root property's UnlinkAllSources and UnlinkAllDestinations, but a link whose two owners
// would ignore the unlink events is removed through the ends alone: nothing could see the events,
// and building them is most of what a teardown spends per link.
void FbxObject::UnlinkRoot()
{
    ConnectionEnd* end = root_.End();
    if (!end || !HookIgnoresUnlinks() ||
        CurrentPropertyOwnerHooks().onConnectionEvent != &OwnConnectionHook)
    {
        root_.UnlinkAllSources();
        root_.UnlinkAllDestinations();
        return;
    }
    UnlinkFromLast([end] { return end->SourceCount(); },
                   [this, end](int n)
                   {
                       ConnectionEnd* source = end->SourceAt(n);
                       return SeesUnlinkEvents(source)
                                  ? root_.UnlinkSource(PropertyRef::OfEnd(source))
                                  : ConnectionEnd::Disconnect(source, end);
                   });
    UnlinkFromLast([end] { return end->DestinationCount(); },
                   [this, end](int n)
                   {
                       ConnectionEnd* destination = end->DestinationAt(n);
                       return SeesUnlinkEvents(destination)
                                  ? root_.UnlinkDestinationProperty(PropertyRef::OfEnd(destination))
                                  : ConnectionEnd::Disconnect(end, destination);
                   });
}

void FbxObject::NoteUnlinkWatching(bool watches)
{
    // Counted where it is uncounted again: in its manager, when it is dropped.
    watchesBulkUnlinks_ = watches && manager_;
    if (watchesBulkUnlinks_)
        manager_->CountUnlinkWatchers(1);
}

void FbxObject::DropObject(bool recursive)
{
    void* block = dynamic_cast<void*>(this);
    const size_t blockBytes = blockBytes_;
    if (manager_)
    {
        manager_->UntrackObject(this);
        if (watchesBulkUnlinks_)
            manager_->CountUnlinkWatchers(-1);
    }
    TearDown(recursive);
    this->~FbxObject();
    SmallBlockPool::Give(block, blockBytes, SmallBlockPool::Arena::Objects);
}

// --- Copies ---

FbxObject* FbxObject::CopyFrom(const FbxObject& other)
{
    if (&other == this || other.ClassOf().Differs(ClassOf()))
        return this;
    spareName_ = other.spareName_;
    initialName_ = other.initialName_;
    currentName_ = other.currentName_;
    initialIsCurrent_ = other.initialIsCurrent_;
    nameSpace_ = other.nameSpace_;
    CopyPropertyValues(other);
    return this;
}

void FbxObject::CopyPropertyValues(const FbxObject& source)
{
    CopyPropertyTree(root_, source.root_);
}

void FbxObject::RestoreClassValues()
{
    CopyPropertyTree(root_, ClassPage());
}

bool FbxObject::HoldsOnlyClassValuesBut(const int32_t* ids, size_t count) const
{
    const PropertyStore* page = root_.Page();
    if (!page || page->InstancedPage() != ClassPage().Page())
        return false;
    for (int32_t i = 0; i < page->OwnEntryCount(); ++i)
    {
        const PropertyEntry* entry = page->OwnEntryAt(i);
        if (entry->definition ||
            (entry->value && std::find(ids, ids + count, entry->id) == ids + count))
            return false;
    }
    return true;
}

void CopyPropertyTree(const PropertyRef& destination, const PropertyRef& source)
{
    if (!source.Exists())
        return;
    PropertyStore* page = source.Page();
    KitArray<int32_t> firstChild;
    KitArray<int32_t> nextSibling;
    if (!page->ChildLinks(source.Id(), firstChild, nextSibling))
        return;
    // Depth first without recursion: each frame is a destination and the next source child
    // to copy under it.
    struct Frame
    {
        PropertyRef destination;
        int32_t child;
    };
    KitArray<Frame> stack;
    stack.Append({destination, firstChild[source.Id()]});
    while (!stack.IsEmpty())
    {
        Frame& top = stack.Last();
        const int32_t childId = top.child;
        if (childId == -1)
        {
            stack.TakeAt(stack.Count() - 1);
            continue;
        }
        top.child = nextSibling[childId];
        const PropertyRef child(page, childId);
        if (child.BaseTypeCode() == TypeCode::Reference)
            continue;
        const PropertyRef copy = top.destination.CreateCopyUnder(child, true);
        copy.CopyValueFrom(child);
        if (firstChild[childId] != -1)
            stack.Append({copy, firstChild[childId]});
    }
}

bool FbxObject::HasSameProperties(const FbxObject& other) const
{
    if (other.ClassOf().Differs(ClassOf()) || PropertyCount() != other.PropertyCount())
        return false;
    PropertyRef mine = PropertyWalkStart();
    PropertyRef theirs = other.PropertyWalkStart();
    for (; mine.Exists(); mine = PropertyWalkNext(mine), theirs = other.PropertyWalkNext(theirs))
    {
        if (mine.BaseTypeCode() == TypeCode::Reference)
            continue;
        PropertyRef match = theirs;
        if (!theirs.Exists() || std::strcmp(theirs.NameChars(), mine.NameChars()) != 0)
            match = other.FindPropertyTyped(mine.NameChars(), mine.DataType(), true);
        if (!match.Exists() || !mine.ValueEquals(match))
            return false;
    }
    return true;
}

void FbxObject::ReleaseRootConnectionStorage()
{
    if (ConnectionEnd* end = root_.End())
        end->DropLinks();
}

bool FbxObject::AppendLinkHolders(KitArray<ConnectionHolder*>& holders) const
{
    if (const PropertyStore* page = root_.Page())
        for (int32_t i = 0, entries = EntriesWithLinks(*page); i < entries; ++i)
            if (ConnectionHolder* holder = page->OwnEntryAt(i)->holder;
                holder && holders.Append(holder) < 0)
                return false;
    return true;
}

// --- Owners and documents ---

FbxObject* FbxObject::DirectDocument() const
{
    return FirstDestinationObjectOfClass(kDocument.Get());
}

FbxObject* FbxObject::TopDocument()
{
    FbxObject* document = DirectDocument();
    if (!document)
        return RuntimeClassIsA(kDocument.Get()) ? this : nullptr;
    // Up the chain of documents; a chain that a file made loop stops once the slow walker is
    // caught up.
    FbxObject* slow = document;
    bool moveSlow = false;
    while (FbxObject* outer = document->DirectDocument())
    {
        document = outer;
        if (moveSlow)
            slow = slow->DirectDocument();
        moveSlow = !moveSlow;
        if (document == slow)
            break;
    }
    return document;
}

FbxObject* FbxObject::FirstDestinationObjectOfClass(ClassRef classRef) const
{
    // Every link and document test of a read asks this: the root's end is looked up once.
    const ConnectionEnd* end = root_.End();
    if (classRef.IsNull() || !end)
        return nullptr;
    const int count = end->DestinationCount();
    for (int i = 0; i < count; ++i)
    {
        FbxObject* object = ObjectOfEnd(end->DestinationAt(i));
        if (object && object->RuntimeClassIsA(classRef))
            return object;
    }
    return nullptr;
}

bool FbxObject::LinksTo(const FbxObject* destination) const
{
    return ConnectionHolder::EndsLinked(destination->root_.Handle(), root_.Handle());
}

FbxObject* FbxObject::OwnerScene() const
{
    return FirstDestinationObjectOfClass(kScene.Get());
}

FbxObject* FbxObject::SourceAnimLayerAt(int index) const
{
    const ClassRef layer = kAnimLayer.Get();
    return layer.IsNull() ? nullptr : root_.SourceObjectOfAt(ObjectFilter::ForClass(layer), index);
}

FbxObject* FbxObject::SourceAnimStackAt(int index) const
{
    const ClassRef stack = kAnimStack.Get();
    return stack.IsNull() ? nullptr : root_.SourceObjectOfAt(ObjectFilter::ForClass(stack), index);
}

int FbxObject::NodeDestinationCount() const
{
    const ClassRef node = kNode.Get();
    if (node.IsNull())
        return 0;
    int nodes = 0;
    const int count = root_.DestinationCount();
    for (int i = 0; i < count; ++i)
    {
        FbxObject* object = ObjectOf(root_.DestinationPropertyAt(i));
        if (object && object->RuntimeClassIsA(node))
            ++nodes;
    }
    return nodes;
}

ContentLoader* FbxObject::ContentPeripheral() const
{
    FbxObject* document = DirectDocument();
    return document && document != this ? document->ContentPeripheral() : nullptr;
}

template <class Fn> bool FbxObject::ForEachSourceObject(Fn&& fn) const
{
    // Only the entries that may hold links are visited, in id order (the root first), instead
    // of every property.
    const PropertyStore* page = root_.Page();
    if (!page)
        return true;
    for (int32_t i = 0, entries = EntriesWithLinks(*page); i < entries; ++i)
    {
        const PropertyEntry* entry = page->OwnEntryAt(i);
        if (!entry->holder)
            continue;
        const ConnectionEnd& end = entry->holder->End();
        for (int source = 0; source < end.SourceCount(); ++source)
            if (FbxObject* object = ObjectOfEnd(end.SourceAt(source)); object && !fn(object))
                return false;
    }
    return true;
}

void FbxObject::AttachToDocument(FbxObject* document)
{
    FbxObject* current = DirectDocument();
    if (!document)
    {
        if (current)
            root_.UnlinkDestinationObject(current);
        return;
    }
    if (current && current != document)
        return;
    // Already in the document, the object changes nothing when no object lies below it or a walk
    // that links those is on: most links of a read reach such an object.
    if (current &&
        (gAttachWalkActive || ForEachSourceObject([](const FbxObject*) { return false; })))
        return;
    const bool outermost = !gAttachWalkActive;
    gAttachWalkActive = true;
    // Already in the document, the object is linked to it.
    if (!current && !LinksTo(document))
        document->root_.LinkSourceObject(this, 0);
    if (outermost)
    {
        AttachSourcesToDocument(document);
        gAttachWalkActive = false;
    }
}

void FbxObject::AttachSourcesToDocument(FbxObject* document)
{
    // Depth first in link order, with an explicit stack: each object is linked into the
    // document before the objects below it. Objects that could not be linked are not expanded,
    // so loops in the graph end.
    KitArray<FbxObject*> pending;
    KitArray<FbxObject*> below;
    auto pushSourcesOf = [&](const FbxObject* object)
    {
        below.Clear();
        object->ForEachSourceObject(
            [&below](FbxObject* source)
            {
                below.Append(source);
                return true;
            });
        for (int i = below.Count() - 1; i >= 0; --i)
            pending.Append(below[i]);
    };
    pushSourcesOf(this);
    while (!pending.IsEmpty())
    {
        FbxObject* object = pending.TakeAt(pending.Count() - 1);
        if (object->DirectDocument())
            continue;
        document->root_.LinkSourceObject(object, 0);
        if (object->DirectDocument() == document)
            pushSourcesOf(object);
    }
}

bool FbxObject::OnConnectionEvent(const ConnectionEvent& event)
{
    if (event.side != ConnectionEvent::kAskedOnDestination || !event.source ||
        !event.source->SameAs(root_) || event.kind != ConnectionEvent::kLinkAttempted)
        return true;
    FbxObject* target = event.destination ? ObjectOf(*event.destination) : nullptr;
    // A link that found no memory is not there: nothing follows from it, and attaching to the
    // document would only try the same link again, and again. Unless links changed since, the
    // link just made is there.
    const bool linkStands =
        event.linkedAtChange != 0 && event.linkedAtChange == ConnectionEnd::LinkChangeCount();
    if (!target || !(linkStands || LinksTo(target)))
        return true;
    if (target->RuntimeClassIsA(kDocument.Get()))
        AttachToDocument(target);
    else if (FbxObject* document = target->DirectDocument())
        AttachToDocument(document);
    return true;
}

bool FbxObject::OnPropertyEvent(int kind, const PropertyRef& property)
{
    if (kind == PropertyRef::kValueSet)
        emitter_.Emit(PropertyChangedEvent(property));
    return true;
}

// --- Names ---

KitString FbxObject::ClassPrefix() const
{
    return ClassInfo::NamePrefix(RuntimeClass());
}

KitString FbxObject::NameWithoutNameSpace() const
{
    if (nameSpace_.IsEmptyText())
        return currentName_;
    const int position = currentName_.IndexOf(nameSpace_.ConstChars());
    // A name that does not hold its name-space text is left whole rather than losing a letter.
    if (position < 0)
        return currentName_;
    KitString rest = currentName_.Prefix(size_t(position)) +
                     currentName_.SubstringToEnd(size_t(position) + nameSpace_.Length());
    return rest.SubstringToEnd(1);
}

void FbxObject::NameSpaceParts(char separator, KitStringPtrArray& parts) const
{
    const char* text = nameSpace_.ConstChars();
    if (!*text)
        return;
    // From the right: each part ends at the text's end or before a separator.
    size_t end = std::strlen(text);
    for (;;)
    {
        size_t start = end;
        while (start > 0 && text[start - 1] != separator)
            --start;
        parts.Append(KitString(text + start, end - start).ConstChars());
        if (start == 0)
            return;
        end = start - 1;
    }
}

KitString StripNamePrefix(const char* text)
{
    if (!text)
        return KitString();
    const char* separator = std::strstr(text, "::");
    return KitString(separator ? separator + 2 : text);
}

// --- Identity ---

bool FbxObject::IsSameClass(const FbxObject* other) const
{
    return other && other != this && other->ClassOf().SameAs(ClassOf());
}

KitString FbxObject::FileSubTypeName() const
{
    return ClassInfo::SubTypeName(RuntimeClass());
}

// --- User data ---

void FbxObject::StoreUserPointer(const uint64_t* key, void* value)
{
    if (!key)
        return;
    for (int32_t i = 0; i < userDataCount_; ++i)
        if (userData_[i].key == *key)
        {
            userData_[i].value = value;
            return;
        }
    if (userDataCount_ == INT32_MAX)
        return;
    void* grown = KitRealloc(userData_, (size_t(userDataCount_) + 1) * sizeof(UserDataPair));
    if (!grown)
        return;
    userData_ = static_cast<UserDataPair*>(grown);
    userData_[userDataCount_++] = {*key, value};
}

void* FbxObject::UserPointerOf(const uint64_t* key) const
{
    if (!key)
        return nullptr;
    for (int32_t i = 0; i < userDataCount_; ++i)
        if (userData_[i].key == *key)
            return userData_[i].value;
    return nullptr;
}

// --- Properties ---

PropertyRef FbxObject::PropertyWalkStart() const
{
    return PropertyRef(root_.Handle().FirstDescendant());
}

PropertyRef FbxObject::PropertyWalkNext(const PropertyRef& property) const
{
    return PropertyRef(root_.Handle().NextDescendant(property.Handle()));
}

int FbxObject::PropertyCount() const
{
    int count = 0;
    for (PropertyRef property = PropertyWalkStart(); property.Exists();
         property = PropertyWalkNext(property))
        ++count;
    return count;
}

PropertyRef FbxObject::FindPropertyTyped(const char* name, const DataTypeRef& type,
                                         bool caseSensitive) const
{
    if (type.IsNull())
        return root_.FindChild(name, caseSensitive);
    return PropertyRef(root_.Handle().FindChildOfType(name, type, caseSensitive));
}

PropertyRef FbxObject::LookupProperty(const char* name, bool caseSensitive) const
{
    return root_.FindChild(name, caseSensitive);
}

PropertyRef FbxObject::FindPropertyByPath(const char* path, bool caseSensitive) const
{
    return root_.FindChildByPath(path, caseSensitive);
}

PropertyRef FbxObject::ClassPage() const
{
    const PropertyHandle* classPage = ClassInfo::ClassPage(ClassOf());
    return classPage ? PropertyRef(*classPage) : PropertyRef();
}

KitString FbxObject::ReadUrl() const
{
    const PropertyRef url = LookupProperty("Url", true);
    return url.Exists() ? url.ValueAsString() : KitString();
}

bool FbxObject::AssignUrl(const char* url)
{
    const PropertyRef property = LookupProperty("Url", true);
    if (!property.Exists())
        return false;
    property.AssignAsString(KitString(url));
    return true;
}

// --- Content loading ---

int FbxObject::AcquireContent()
{
    ContentLoader* loader = ContentPeripheral();
    if (!loader)
        return 0;
    if (HasContent())
    {
        ++contentLoadCount_;
        return 2;
    }
    if (!loader->LoadContent(this))
        return 0;
    SetFlags(kContentLoaded, true);
    ++contentLoadCount_;
    return 1;
}

int FbxObject::ReleaseContent()
{
    ContentLoader* loader = ContentPeripheral();
    if (!loader)
        return 0;
    if (!HasContent())
        return 2;
    if (contentLoadCount_ > 0)
        --contentLoadCount_;
    if (contentLoadCount_ >= 1)
        return 0;
    if (!loader->UnloadContent(this))
        return 0;
    OnContentUnloaded();
    SetFlags(kContentLoaded, false);
    return 1;
}

FbxObject* FbxObject::MakeInManager(FbxObjectManager* manager, const char* name)
{
    return MakeObjectInManager<FbxObject>(manager, name);
}

FbxObject* FbxObject::MakeInContainer(FbxObject* container, const char* name)
{
    return MakeObjectInContainer<FbxObject>(container, name);
}

FbxObject* FbxObject::MakeClone(int kind, FbxObject* container, CloneSet*)
{
    if ((kind != 0 && kind != 1) || !OwnerManager())
        return nullptr;
    FbxObject* clone =
        OwnerManager()->CreateObject(ClassOf(), ReadName(), container, kind == 1 ? this : nullptr);
    return clone ? clone->CopyFrom(*this) : nullptr;
}

const char* FbxObject::TranslateText(const char* text, const char* defaultText)
{
    if (OwnerManager())
        return OwnerManager()->TranslateText(text, defaultText);
    return defaultText ? defaultText : text;
}

} // namespace kit
