/*
 * Implements the scene document: the fixed members InitProperties makes (root node, global
 * settings, evaluator), the legacy light and camera settings, the cached current animation stack
 * and a reference-counted time-warp table. Evaluator notifications go through process-wide hooks
 * that the animation layer installs; until then nothing is marked stale. DropAllMembers and
 * TearDown take the fixed members apart in a set order, and DropAllMembers builds them again.
 * Cloning gathers every member but the global settings into a clone set, keeps the deformer chain
 * out, and finds the new root node by name in the clone. Time-warp sets are shared between scenes
 * that copy each other and deleted when the last reference goes.
 */
#include "scene/FbxScene.h"

#include "objects/ClassInfo.h"
#include "objects/ClassRegistry.h"
#include "objects/ConnectionHolder.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObjectManager.h"
#include "objects/ObjectCloneManager.h"
#include "objects/ObjectFilter.h"
#include "scene/FbxNodeAttribute.h"
#include "scene/LegacyCameraSettings.h"

namespace kit
{

namespace
{

// Classes of the animation layer, found by name once registered.
const ClassByName kAnimStack("FbxAnimStack");
// The evaluator class MakeEvaluator creates, under kEvaluatorName.
const ClassByName kAnimEvalClassic("FbxAnimEvalClassic");

// Starts with every hook null; InstallEvaluatorHooks replaces all three together, so an install
// must pass every hook it wants kept.
FbxScene::EvaluatorHooks gEvaluatorHooks = {nullptr, nullptr, nullptr};
// Starts at 1 and only grows, so a stored count of 0 never equals the current one.
uint64_t gEvaluatorChanges = 1;

constexpr const char* kEvaluatorName = "DerUriSceneEvaluator";

} // namespace

void FbxScene::InstallEvaluatorHooks(const EvaluatorHooks& hooks)
{
    gEvaluatorHooks = hooks;
}

const FbxScene::EvaluatorHooks& FbxScene::CurrentEvaluatorHooks()
{
    return gEvaluatorHooks;
}

FbxScene* FbxScene::SceneOf(const FbxObject* object)
{
    FbxObject* scene = object ? object->OwnerScene() : nullptr;
    // A null object, no owner scene or an owner of another class gives null; the class test guards
    // the downcast.
    return scene && scene->ClassOf().IsA(ClassId) ? static_cast<FbxScene*>(scene) : nullptr;
}

FbxObject* FbxScene::RootNodeQuery(FbxObject* scene)
{
    // Hands the private root node to lower layers that cannot name FbxScene; a null or non-scene
    // object gives null.
    return scene && scene->ClassOf().IsA(ClassId) ? static_cast<FbxScene*>(scene)->rootNode_
                                                  : nullptr;
}

void FbxScene::EvaluatorsChanged()
{
    // One process-wide counter serves every scene, so a change in any scene moves it.
    ++gEvaluatorChanges;
}

uint64_t FbxScene::EvaluatorChangeCount()
{
    return gEvaluatorChanges;
}

void FbxScene::MarkAllStale(FbxObject* evaluator) const
{
    // Does nothing without an evaluator or before the animation layer installs markAllStale.
    if (evaluator && gEvaluatorHooks.markAllStale)
        gEvaluatorHooks.markAllStale(evaluator);
}

FbxObject* FbxScene::MakeEvaluator()
{
    FbxObjectManager* manager = OwnerManager();
    // Without an owning manager no evaluator is made and the scene keeps a null one.
    return manager ? manager->CreateObject(kAnimEvalClassic.Get(), kEvaluatorName, this) : nullptr;
}

// --- Life cycle ---

void FbxScene::InitProperties(FbxObject* source)
{
    // Base initialisation runs first; what follows builds the scene's own members and settings.
    FbxDocument::InitProperties(source);
    // Made under the fixed name that MakeClone later searches for to find the cloned root.
    rootNode_ = FbxNode::MakeInContainer(this, "RootNode");
    lightSettings_.ResetAll();
    // Owned by the scene: TearDown deletes it with KitDelete.
    cameraSettings_ = KitNew<LegacyCameraSettings>(this);
    FbxGlobalSettings::MakeInContainer(this, "GlobalSettings");
    // Writing the evaluator also moves the shared change counter.
    WriteEvaluatorMember(MakeEvaluator());
    // Cleared so that CurrentAnimStack searches the members on first use.
    currentStack_ = nullptr;
    // Settings are copied only from another scene, and only after this scene has made its own
    // objects to copy into.
    if (source && source->ClassOf().IsA(ClassId))
        CopySettingsFrom(static_cast<const FbxScene&>(*source));
}

void FbxScene::CopySettingsFrom(const FbxScene& from)
{
    // Light settings are values and always copied; camera and global settings are copied only when
    // both scenes have them.
    lightSettings_.CopyFrom(from.lightSettings_);
    if (cameraSettings_ && from.cameraSettings_)
        cameraSettings_->CopyFrom(*from.cameraSettings_);
    FbxGlobalSettings* settings = GlobalSettingsOf();
    FbxGlobalSettings* fromSettings = from.GlobalSettingsOf();
    if (settings && fromSettings)
        settings->CopyFrom(*fromSettings);
}

FbxScene::~FbxScene()
{
    // Tear-down released the entries; only the table's own storage is left.
    timeWarps_.RemoveAll();
}

void FbxScene::TearDown(bool recursive)
{
    // Dropped under the tear-down switch, the scene goes alone: its members stay, so it takes
    // its links out of them as if the switch were off (which would keep a record of the gone
    // scene in each member); without sources it owns nothing, and destroys nothing.
    if (ObjectTearDownSwitch())
    {
        // With the sources unlinked, the recursive branch below finds no member, so the members
        // survive.
        RootProperty().UnlinkAllSources();
        // The nested call takes the ordinary path once; the switch is restored for the caller
        // afterwards.
        SetObjectTearDownSwitch(false);
        FbxScene::TearDown(recursive);
        SetObjectTearDownSwitch(true);
        return;
    }
    // Clears the pointer without dropping the evaluator, and moves the change counter.
    WriteEvaluatorMember(nullptr);
    currentStack_ = nullptr;
    lightSettings_.ResetAll();
    // From here CameraSettings() returns null until the scene is gone.
    KitDelete(cameraSettings_);
    cameraSettings_ = nullptr;
    // Each set loses one reference; sets still shared with another scene stay alive there.
    ClearTimeWarps();
    ClearTakeRecords();
    DropLoneThumbnail();
    if (recursive)
    {
        const PropertyRef& root = RootProperty();
        // Always takes source 0, so the loop ends only if dropping a member takes it off the root
        // property.
        while (FbxObject* member = root.SourceObjectAt(0))
            member->DropObject(false);
    }
    // The base tear-down runs last, after the scene's own state is released.
    FbxDocument::TearDown(recursive);
}

void FbxScene::DropLoneThumbnail()
{
    FbxDocumentInfo* info = InfoObject();
    FbxObject* thumbnail = info ? info->ThumbnailObject() : nullptr;
    if (!thumbnail)
        return;
    const PropertyRef& root = thumbnail->RootProperty();
    // All four kinds of link are summed: 1 + 0 + 0 + 0 = 1 drops the thumbnail, 1 + 1 + 0 + 0 = 2
    // keeps it.
    const int links = root.SourceObjectCount() + root.DestinationObjectCount() +
                      root.SourcePropertyCount() + root.DestinationPropertyCount();
    if (links <= 1)
        thumbnail->DropObject(false);
}

void FbxScene::DropAllMembers()
{
    // The settings are dropped with the members and made again below: their class page stays.
    const ClassPageHold settingsPage(FbxGlobalSettings::ClassId);
    // Cleared first, because the stacks are among the members dropped below.
    currentStack_ = nullptr;
    // Root node and evaluator leave the member list before the mass drop so that they survive it;
    // both join again below.
    if (rootNode_)
        DropMember(rootNode_);
    if (evaluator_)
        DropMember(evaluator_);
    if (cameraSettings_)
    {
        // Producer cameras live in the manager, so they are reset rather than dropped with the
        // members.
        cameraSettings_->ResetProducerCameras();
        // A switcher a reader took from the members goes with them, not left dangling.
        FbxNodeAttribute* switcher = cameraSettings_->CameraSwitcher();
        FbxNode* owner = switcher ? switcher->OwnerNodeAt(0) : nullptr;
        if (switcher && (SceneOf(switcher) == this || (owner && SceneOf(owner) == this)))
            cameraSettings_->WriteCameraSwitcher(nullptr);
    }
    const PropertyRef& root = RootProperty();
    // Unlike TearDown, each member is dropped with its own dependents.
    while (FbxObject* member = root.SourceObjectAt(0))
        member->DropObject(true);
    lightSettings_.ResetAll();
    // Clears the active stack name, since the stacks it named are gone.
    ActiveAnimStackNameProperty().AssignAsString(KitString());
    ClearTakeRecords();
    ResetContent();
    // The kept root node joins again; its children went with the other members.
    if (rootNode_)
        JoinMember(rootNode_);
    if (evaluator_)
    {
        // A kept evaluator may hold evaluations of dropped objects, so all are marked stale before
        // it rejoins.
        MarkAllStale(evaluator_);
        JoinMember(evaluator_);
    }
    else
    {
        WriteEvaluatorMember(MakeEvaluator());
    }
    // New settings replace those dropped above; none join when they cannot be made.
    if (FbxGlobalSettings* settings =
            FbxGlobalSettings::MakeInManager(OwnerManager(), "GlobalSettings"))
        JoinMember(settings);
    // The manager's own evaluator is not made here, only told when it exists.
    if (FbxObjectManager* manager = OwnerManager())
        MarkAllStale(manager->ExistingDefaultEvaluator());
}

// --- Copy and clone ---

FbxObject* FbxScene::CopyFrom(const FbxObject& other)
{
    // Another class leaves this scene unchanged; the result is this scene either way.
    if (!IsSameClass(&other))
        return this;
    // Document values first, then the scene's settings and a share of the other's time warps; no
    // member is copied.
    FbxDocument::CopyFrom(other);
    const FbxScene& from = static_cast<const FbxScene&>(other);
    CopySettingsFrom(from);
    ShareTimeWarpsOf(from);
    return this;
}

FbxObject* FbxScene::MakeClone(int, FbxObject* container, CloneSet* cloneSet)
{
    FbxObjectManager* manager = OwnerManager();
    FbxObject* made = manager ? manager->CreateObject(ClassId, ReadName()) : nullptr;
    if (!made)
        return nullptr;
    FbxScene* clone = static_cast<FbxScene*>(made);
    clone->CopyFrom(*this);
    // The clone's own root node goes: the clone of this scene's root node, gathered with the
    // members below, takes its place.
    if (clone->rootNode_)
        clone->rootNode_->DropObject(false);
    clone->rootNode_ = nullptr;

    ObjectCloneManager cloner;
    const CloneSetEntry entryTemplate(CloneSetEntry::kRedirectMemberSources, 0, 0);
    CloneSet localSet;
    // A caller's set is used and extended in place; without one, a local set lasts only for this
    // call.
    CloneSet& set = cloneSet ? *cloneSet : localSet;
    const ObjectFilter everything = ObjectFilter::ForClass(FbxObject::ClassId);
    const FbxGlobalSettings* settings = GlobalSettingsOf();
    KitArray<FbxObject*> deformerChain;
    KitArray<FbxObject*> extras;
    auto addMember = [&](FbxObject* object)
    {
        // An object already in the set, e.g. reached as a dependent of an earlier member, is
        // skipped with its dependents.
        if (set.Lookup(object))
            return;
        // Dependents of every class, up to 255 levels deep, are gathered before the object itself.
        cloner.AddDependents(set, object, entryTemplate, everything, 255);
        set.Insert(object, entryTemplate);
    };
    const PropertyRef& root = RootProperty();
    const int count = root.SourceObjectCount();
    for (int i = 0; i < count; ++i)
    {
        FbxObject* member = root.SourceObjectAt(i);
        // The global settings are left out; the clone keeps the copy CopyFrom gave it.
        if (!member || member == settings)
            continue;
        // Chain objects are still added below so that their dependents are gathered; only the
        // objects themselves are erased afterwards.
        if (cloner.IsDeformerChainObject(member))
            deformerChain.Append(member);
        else
            cloner.RelinkDestinations(member, set, extras);
        addMember(member);
    }
    // The deformer family is cloned with its geometry, never as members of its own.
    for (FbxObject* object : deformerChain)
        set.Erase(object);
    // Extras join after the erase, so an extra that is also a chain object stays in the set.
    for (FbxObject* object : extras)
        addMember(object);

    // On failure the partly built clone is dropped; the caller's set keeps the entries added here.
    if (!cloner.CloneObjects(set, clone))
    {
        clone->DropObject(false);
        return nullptr;
    }
    // The clone joins the container only once cloning has succeeded.
    if (container)
        container->RootProperty().LinkSourceObject(clone, 0);
    // The first member named "RootNode" becomes the root; a non-node of that name leaves the clone
    // without one.
    FbxObject* newRoot = clone->RootProperty().SourceObjectNamed("RootNode", 0);
    clone->rootNode_ = newRoot && newRoot->ClassOf().IsA(FbxNode::ClassId)
                           ? static_cast<FbxNode*>(newRoot)
                           : nullptr;
    return clone;
}

// --- Members ---

int FbxScene::CountMembersOf(ClassRef classRef) const
{
    // A null class reference counts nothing.
    if (classRef.IsNull())
        return 0;
    return RootProperty().SourceObjectCountOf(ObjectFilter::ForClass(classRef));
}

FbxObject* FbxScene::MemberOfAt(ClassRef classRef, int index) const
{
    if (classRef.IsNull())
        return nullptr;
    return RootProperty().SourceObjectOfAt(ObjectFilter::ForClass(classRef), index);
}

FbxObject* FbxScene::MemberOfNamed(ClassRef classRef, const char* name) const
{
    if (classRef.IsNull())
        return nullptr;
    return RootProperty().SourceObjectOfNamed(ObjectFilter::ForClass(classRef), name, 0);
}

void FbxScene::CollectMembersOf(ClassRef classRef, KitArray<FbxObject*>& members) const
{
    members.Clear();
    const int count = CountMembersOf(classRef);
    // When the resize fails the array stays empty.
    if (!members.SetSize(count))
        return;
    for (int i = 0; i < count; ++i)
        members[i] = MemberOfAt(classRef, i);
}

FbxNode* FbxScene::FindNodeNamed(const char* name) const
{
    // Linear search in connection order; the first exact match wins, so a later node of the same
    // name is never returned.
    const int count = CountNodes();
    for (int i = 0; i < count; ++i)
    {
        FbxNode* node = NodeAt(i);
        if (node && node->NameCopy() == name)
            return node;
    }
    return nullptr;
}

FbxGlobalSettings* FbxScene::GlobalSettingsOf() const
{
    // Null when the scene has no settings member, e.g. inside DropAllMembers before new settings
    // join.
    return static_cast<FbxGlobalSettings*>(MemberOfAt(FbxGlobalSettings::ClassId, 0));
}

// --- Animation stack ---

FbxObject* FbxScene::CurrentAnimStack() const
{
    // A cached stack is returned unchecked; ForgetCurrentAnimStack is what clears it when the
    // stack goes.
    if (currentStack_)
        return currentStack_;
    const ClassRef stackClass = kAnimStack.Get();
    const int count = CountMembersOf(stackClass);
    // With a single stack the active name is not read: that stack is used whatever its name.
    if (count >= 2)
    {
        const KitString active = ActiveAnimStackNameProperty().ValueAsString();
        // The first stack whose name equals the active name wins: stacks A, B, A with active A
        // pick index 0.
        for (int i = 0; i < count && !currentStack_; ++i)
        {
            FbxObject* stack = MemberOfAt(stackClass, i);
            if (stack && stack->NameCopy() == active)
                currentStack_ = stack;
        }
    }
    // No match or fewer than two stacks falls back to index 0; with no stacks the cache stays null
    // and the search runs again next call.
    if (!currentStack_)
        currentStack_ = MemberOfAt(stackClass, 0);
    return currentStack_;
}

void FbxScene::WriteCurrentAnimStackMember(FbxObject* stack)
{
    // Writing the same stack again marks nothing stale.
    if (stack == currentStack_)
        return;
    currentStack_ = stack;
    MarkAllStale(evaluator_);
}

void FbxScene::ForgetCurrentAnimStack(const FbxObject* stack)
{
    // A null stack never matches, so a null cache is not rewritten.
    if (stack && stack == currentStack_)
        WriteCurrentAnimStackMember(nullptr);
}

// --- Time warps ---

TimeWarpSet* FbxScene::RegisterNameEntry(const char* takeName)
{
    TimeWarpSet* set = KitNew<TimeWarpSet>();
    // The set starts with one reference; when the table refuses it, it is deleted and null
    // returned.
    if (set && !timeWarps_.Insert(takeName, set))
    {
        KitDelete(set);
        return nullptr;
    }
    return set;
}

TimeWarpSet* FbxScene::FindNameEntry(const char* takeName) const
{
    return timeWarps_.Lookup(takeName);
}

void FbxScene::ClearTimeWarps()
{
    int index = 0;
    // The index moves only past sets still shared, since erasing moves the next entry into the
    // same index: counts 2 and 1 become 1 (kept) and 0 (deleted), leaving one entry.
    while (index < timeWarps_.Count())
    {
        TimeWarpSet* set = timeWarps_.EntryAt(index);
        if (--set->references > 0)
        {
            ++index;
            continue;
        }
        KitDelete(set);
        timeWarps_.EraseAt(index);
    }
    // An empty table also releases its storage.
    if (timeWarps_.Count() == 0)
        timeWarps_.RemoveAll();
}

void FbxScene::ShareTimeWarpsOf(const FbxScene& other)
{
    // Releases this scene's own sets before taking references to the other's.
    ClearTimeWarps();
    for (int i = 0; i < other.timeWarps_.Count(); ++i)
    {
        const char* name = nullptr;
        TimeWarpSet* set = other.timeWarps_.EntryAt(i, &name);
        // A set gains a reference only when its name was inserted here; a refused name leaves its
        // count unchanged.
        if (timeWarps_.Insert(name, set))
            ++set->references;
    }
}

} // namespace kit
