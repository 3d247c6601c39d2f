/*
 * Clones a group of objects and rebuilds their connections among the clones. CloneSingle gathers
 * the object's dependents, adds the characters its members feed, drops deformer-chain objects and
 * hands the set to CloneObjects. CloneObjects makes every clone first, and only then relinks layer
 * elements and copies connections member by member, so every redirected link can find its clone.
 * Classes of higher layers are tested through LayerClasses names, and two hooks installed by other
 * layers, held in file-wide pointers, relink layer elements and find a scene's root node. Once the
 * sameDocument_ flag is set it stays set, and it decides whether curve nodes bring their layer and
 * stack along.
 */
#include "objects/ObjectCloneManager.h"

#include "objects/ClassRegistry.h"
#include "objects/CollectConnectedObjects.h"
#include "objects/FbxDocument.h"
#include "objects/FbxObject.h"
#include "objects/LayerClasses.h"
#include "objects/PropertyEntry.h"

#include <cstring>

namespace kit
{

namespace
{

using namespace LayerClasses;

// These are process-wide and shared by every manager; each use reads them afresh, so an install
// affects all later clone calls.
ObjectCloneManager::LayerElementRelinker gLayerElementRelinker = nullptr;
ObjectCloneManager::SceneRootNodeQuery gSceneRootNodeQuery = nullptr;

// An unregistered class matches nothing.
bool IsOf(const FbxObject* object, const ClassByName& name)
{
    // The name is resolved on every call, so a class registered after startup is still recognised.
    const ClassRef classRef = name.Get();
    return object && !classRef.IsNull() && object->RuntimeClassIsA(classRef);
}

// The first destination object of the class; null for a null object.
FbxObject* FirstDestinationOf(const FbxObject* object, ClassRef classRef)
{
    return object ? object->FirstDestinationObjectOfClass(classRef) : nullptr;
}

// A blend-shape channel whose first blend shape lies on a geometry.
bool IsChannelOnGeometry(const FbxObject* channel)
{
    // Follows channel to its first blend shape, then to that shape's first geometry; a missing
    // link gives null, and null passes through the second lookup.
    return FirstDestinationOf(FirstDestinationOf(channel, kBlendShape.Get()), kGeometry.Get());
}

// The first control-set plug linked as a source to any property of the character.
FbxObject* ControlSetPlugOf(const FbxObject* character)
{
    const ClassRef plug = kControlSetPlug.Get();
    // Without a registered plug class nothing can match, so the property walk is skipped.
    if (plug.IsNull())
        return nullptr;
    auto firstPlugOn = [&plug](const PropertyRef& property) -> FbxObject*
    {
        const int count = property.SourceCount();
        for (int i = 0; i < count; ++i)
        {
            const PropertyRef source = property.SourcePropertyAt(i);
            // Only a link from an object's root property stands for the object itself; links from
            // its sub-properties are not taken as plugs.
            FbxObject* owner = source.IsRoot() ? source.OwnerObject() : nullptr;
            if (owner && owner->RuntimeClassIsA(plug))
                return owner;
        }
        return nullptr;
    };
    // The root property is checked before the walked properties, so a plug linked to the character
    // as a whole is found first.
    if (FbxObject* found = firstPlugOn(character->RootProperty()))
        return found;
    for (PropertyRef property = character->PropertyWalkStart(); property.Exists();
         property = character->PropertyWalkNext(property))
        if (FbxObject* found = firstPlugOn(property))
            return found;
    return nullptr;
}

bool HasDestinationPropertyNamed(const PropertyRef& property, const char* name)
{
    // Used so that a clone's property does not gain a second destination property of the same
    // name; only names are compared, not owners.
    const int count = property.DestinationCount();
    for (int i = 0; i < count; ++i)
    {
        const PropertyRef destination = property.DestinationPropertyAt(i);
        if (destination.Exists() && !destination.IsRoot() &&
            std::strcmp(destination.NameChars(), name) == 0)
            return true;
    }
    return false;
}

void CopyFlags(const PropertyRef& from, const PropertyRef& to)
{
    static constexpr uint32_t kCopied[] = {
        PropertyFlags::ClassDefined, PropertyFlags::Animatable,
        PropertyFlags::Animated,     PropertyFlags::CreatedWhileReading,
        PropertyFlags::UserDefined,  PropertyFlags::NotWritten,
        PropertyFlags::Hidden,
    };
    // Each listed flag is set or cleared to match the origin; flags not in the list keep the
    // clone's own state.
    for (uint32_t bit : kCopied)
        to.ChangeFlag(bit, from.HasFlag(bit));
}

// Copies the sources of one property: source objects first, then source properties. False when
// a member source has no clone (or its clone lacks the linked property).
bool CopySources(const ObjectCloneManager& manager, const PropertyRef& from, const PropertyRef& to,
                 int32_t policy, const CloneSet& set)
{
    // Redirection swaps member sources for their clones; keep links outside sources unchanged.
    // With redirection off, members are treated like outside objects.
    const bool redirect = (policy & CloneSetEntry::kRedirectMemberSources) != 0;
    const bool keep = (policy & CloneSetEntry::kKeepSources) != 0;
    bool result = true;
    const int count = from.SourceCount();
    // The first pass handles sources that are whole objects. Deformer-chain objects are skipped,
    // because their geometry carries them.
    for (int i = 0; i < count; ++i)
    {
        const PropertyRef source = from.SourcePropertyAt(i);
        FbxObject* object = source.IsRoot() ? source.OwnerObject() : nullptr;
        if (!object || manager.IsDeformerChainObject(object))
            continue;
        const CloneSet::Entry* member = redirect ? set.Lookup(object) : nullptr;
        // A member with a clone is replaced by that clone. A member without one fails the copy but
        // does not stop the loop. An outside object is linked only when keep is set.
        if (member && member->second.clone)
            to.LinkSourceObject(member->second.clone, 0);
        else if (member)
            result = false;
        else if (keep)
            to.LinkSourceObject(object, 0);
    }
    // The second pass handles sources that are sub-properties of other objects.
    for (int i = 0; i < count; ++i)
    {
        const PropertyRef source = from.SourcePropertyAt(i);
        if (!source.Exists() || source.IsRoot())
            continue;
        FbxObject* owner = source.OwnerObject();
        const CloneSet::Entry* member = redirect && owner ? set.Lookup(owner) : nullptr;
        if (member)
        {
            // The clone's property of the same path stands in for the member's property.
            FbxObject* clone = member->second.clone;
            // The lookup uses the source's full path: a member's property at a given path is
            // replaced by the clone's property at that same path, and if the clone lacks it the
            // copy fails.
            const PropertyRef twin =
                clone ? clone->FindPropertyByPath(source.PathName().ConstChars(), true)
                      : PropertyRef();
            if (twin.Exists())
                to.LinkSourceProperty(twin);
            else
                result = false;
        }
        else if (keep)
        {
            to.LinkSourceProperty(source);
        }
    }
    return result;
}

// Copies the destinations that lie outside the set, never the origin's scene nor, once a scene
// was met, that scene's root node; members are reached from their clones' sources instead.
void CopyDestinations(const ObjectCloneManager& manager, const PropertyRef& from,
                      const PropertyRef& to, const CloneSet& set,
                      ObjectCloneManager::SceneRootNodeQuery rootNodeOf)
{
    // Owners the clone's property already points to are noted first, so links the clone already
    // has are not added twice.
    ConnectedObjectSet present;
    const int presentCount = to.DestinationCount();
    for (int i = 0; i < presentCount; ++i)
    {
        const PropertyRef destination = to.DestinationPropertyAt(i);
        if (destination.IsRoot())
            if (FbxObject* owner = destination.OwnerObject())
                present.Insert(owner, true);
    }
    KitArray<FbxObject*> sceneRoots;
    ConnectedObjectSet notedClones;
    const int count = from.DestinationCount();
    for (int i = 0; i < count; ++i)
    {
        const PropertyRef destination = from.DestinationPropertyAt(i);
        FbxObject* object = destination.IsRoot() ? destination.OwnerObject() : nullptr;
        if (!object || manager.IsDeformerChainObject(object))
            continue;
        // A scene is never linked. Its root node is recorded, and only destinations listed after
        // the scene are skipped because of it.
        if (IsOf(object, kScene))
        {
            if (FbxObject* rootNode = rootNodeOf ? rootNodeOf(object) : nullptr)
                sceneRoots.Append(rootNode);
            continue;
        }
        if (sceneRoots.Find(object) >= 0 || present.Lookup(object))
            continue;
        // A member is never linked directly. Its clone is remembered, and a later destination that
        // is that clone is skipped as well.
        if (const CloneSet::Entry* member = set.Lookup(object))
        {
            if (member->second.clone)
                notedClones.Insert(member->second.clone, true);
            continue;
        }
        if (notedClones.Lookup(object))
            continue;
        to.LinkDestinationObject(object, 0);
    }
    // Property destinations are linked unless their owner is a chain object or a member, and
    // unless the clone's property already has a destination property of that name.
    for (int i = 0; i < count; ++i)
    {
        const PropertyRef destination = from.DestinationPropertyAt(i);
        if (!destination.Exists() || destination.IsRoot())
            continue;
        FbxObject* owner = destination.OwnerObject();
        if (owner && (manager.IsDeformerChainObject(owner) || set.Lookup(owner)))
            continue;
        if (!HasDestinationPropertyNamed(to, destination.NameChars()))
            to.LinkDestinationProperty(destination);
    }
}

} // namespace

void ObjectCloneManager::InstallLayerElementRelinker(LayerElementRelinker relinker)
{
    gLayerElementRelinker = relinker;
}

void ObjectCloneManager::InstallSceneRootNodeQuery(SceneRootNodeQuery query)
{
    gSceneRootNodeQuery = query;
}

bool ObjectCloneManager::CheckSameDocument(FbxObject* object, FbxObject* container)
{
    // Once the flag is true it is never cleared, so later calls return at once.
    if (!object || sameDocument_)
        return true;
    if (!container)
    {
        sameDocument_ = true;
        return true;
    }
    const ClassRef document = FbxDocument::ClassId;
    const bool containerIsDocument = container->RuntimeClassIsA(document);
    const PropertyRef& root = object->RootProperty();
    const int count = root.DestinationCount();
    // Only documents linked to the object's root are considered, and the loop stops at the first
    // match. With a container that is not a document, any such document that the container's root
    // also points to matches.
    for (int i = 0; i < count && !sameDocument_; ++i)
    {
        const PropertyRef destination = root.DestinationPropertyAt(i);
        FbxObject* owner = destination.IsRoot() ? destination.OwnerObject() : nullptr;
        if (!owner || !owner->RuntimeClassIsA(document))
            continue;
        sameDocument_ = containerIsDocument ? owner == container
                                            : container->RootProperty().HasDestinationObject(owner);
    }
    return sameDocument_;
}

void ObjectCloneManager::AddDependents(CloneSet& set, FbxObject* start,
                                       const CloneSetEntry& entryTemplate, ObjectFilter filter,
                                       unsigned budget)
{
    ConnectedObjectSet found;
    CollectConnectedObjects(found, start, std::move(filter), budget);
    // Each found object goes through AddMember, so curve nodes found here bring their layer and
    // stack with them.
    for (const auto& [object, unused] : found)
        AddMember(set, object, entryTemplate);
}

void ObjectCloneManager::AddMember(CloneSet& set, FbxObject* object,
                                   const CloneSetEntry& entryTemplate)
{
    if (!object)
        return;
    // A curve node cloned into another document needs its layer and stack there too.
    if (!sameDocument_ && IsOf(object, kAnimCurveNode))
    {
        if (FbxObject* layer = FirstDestinationOf(object, kAnimLayer.Get()))
        {
            // The layer and stack go in before the curve node. Several curve nodes on one layer
            // add it once, because present entries are kept.
            set.Insert(layer, entryTemplate);
            if (FbxObject* stack = FirstDestinationOf(layer, kAnimStack.Get()))
                set.Insert(stack, entryTemplate);
        }
    }
    set.Insert(object, entryTemplate);
}

void ObjectCloneManager::RelinkDestinations(FbxObject* object, const CloneSet& set,
                                            KitArray<FbxObject*>& characters)
{
    if (!object)
        return;
    const PropertyRef& root = object->RootProperty();
    const int count = root.DestinationCount();
    for (int i = 0; i < count; ++i)
    {
        // Destinations are read by owner without a root check, so a link to any property of a
        // character counts.
        FbxObject* owner = root.DestinationPropertyAt(i).OwnerObject();
        if (!owner || set.Lookup(owner) || characters.Find(owner) >= 0 || !IsOf(owner, kCharacter))
            continue;
        FbxObject* plug = ControlSetPlugOf(owner);
        // The plug is appended before its character, so CloneSingle gathers the plug's dependents
        // first.
        if (plug && !set.Lookup(plug) && characters.Find(plug) < 0)
            characters.Append(plug);
        characters.Append(owner);
    }
}

bool ObjectCloneManager::IsDeformerChainObject(const FbxObject* object) const
{
    if (!object)
        return false;
    // Each test needs the class registered and the expected destination present; for example, a
    // deformer with no geometry destination is not a chain object and is cloned on its own.
    if (IsOf(object, kDeformer) && FirstDestinationOf(object, kGeometry.Get()))
        return true;
    if (IsOf(object, kCluster) && FirstDestinationOf(object, kDeformer.Get()))
        return true;
    if (IsOf(object, kBlendShapeChannel) && IsChannelOnGeometry(object))
        return true;
    if (!IsOf(object, kShape))
        return false;
    // A shape counts when any channel it feeds lies on a geometry, not only its first channel.
    const ClassRef channel = kBlendShapeChannel.Get();
    const PropertyRef& root = object->RootProperty();
    const int count = root.DestinationCount();
    for (int i = 0; i < count; ++i)
    {
        const PropertyRef destination = root.DestinationPropertyAt(i);
        FbxObject* owner = destination.IsRoot() ? destination.OwnerObject() : nullptr;
        if (owner && owner->RuntimeClassIsA(channel) && IsChannelOnGeometry(owner))
            return true;
    }
    return false;
}

bool ObjectCloneManager::CloneObjects(CloneSet& set, FbxObject* container)
{
    bool result = true;
    // The first pass only makes clones, so the second pass can redirect links to any member's
    // clone. A null origin fails the call but does not stop the loop.
    for (auto& [origin, entry] : set)
    {
        if (!origin)
        {
            result = false;
            continue;
        }
        // Called for each origin, because whichever origin first lies in the container's document
        // sets the flag for good.
        CheckSameDocument(origin, container);
        if (!entry.clone)
        {
            // A member whose entry already holds a clone keeps it and is not cloned again.
            entry.clone = origin->MakeClone(entry.kind, container, &set);
            if (!entry.clone)
                result = false;
        }
    }
    for (CloneSet::Entry& member : set)
    {
        const bool relinked = RelinkLayerElements(member, set);
        const bool copied = CopyConnections(member, set);
        // Both calls are made before the && is applied, so a failure never skips the other step or
        // later members.
        result = result && relinked && copied;
    }
    return result;
}

bool ObjectCloneManager::RelinkLayerElements(CloneSet::Entry& member, const CloneSet& set)
{
    FbxObject* origin = member.first;
    CloneSetEntry& entry = member.second;
    if (!origin || !entry.clone)
        return false;
    if (entry.layersRelinked)
        return true;
    if (!IsOf(origin, kLayerContainer))
        return true;
    // The flag is set before the hook runs, so a failed relink is not retried on a later pass.
    entry.layersRelinked = true;
    return gLayerElementRelinker ? gLayerElementRelinker(origin, entry.clone, set) : true;
}

bool ObjectCloneManager::CopyConnections(CloneSet::Entry& member, const CloneSet& set)
{
    FbxObject* origin = member.first;
    CloneSetEntry& entry = member.second;
    // A member with neither policy has nothing to copy, and it counts as a success even without a
    // clone.
    if (entry.sourcePolicy == 0 && entry.destinationPolicy == 0)
        return true;
    if (!origin || !entry.clone)
        return false;
    if (entry.connectionsCopied)
        return true;
    // Marked before copying, so a member whose copy fails is not copied again.
    entry.connectionsCopied = true;
    FbxObject* clone = entry.clone;
    const bool keepDestinations =
        (entry.destinationPolicy & CloneSetEntry::kKeepOutsideDestinations) != 0;
    bool result = true;
    // The root properties pair up whatever the clone is named: they stand for the objects.
    bool atRoot = true;
    PropertyRef from = origin->RootProperty();
    PropertyRef to = clone->RootProperty();
    // The two walks advance one property each in step. A pair is copied only when its paths are
    // equal, and the loop ends when either walk runs out.
    while (from.Exists() && to.Exists())
    {
        if (atRoot || from.PathName() == to.PathName())
        {
            result = CopySources(*this, from, to, entry.sourcePolicy, set) && result;
            if (keepDestinations)
                CopyDestinations(*this, from, to, set, gSceneRootNodeQuery);
        }
        // Flags are copied by walk position, also for pairs whose paths differ. After the first
        // failed source copy, no more flags are copied for this member.
        if (result)
            CopyFlags(from, to);
        // After the roots, both sides move from the root to the start of their property walks.
        from = atRoot ? origin->PropertyWalkStart() : origin->PropertyWalkNext(from);
        to = atRoot ? clone->PropertyWalkStart() : clone->PropertyWalkNext(to);
        atRoot = false;
    }
    return result;
}

FbxObject* ObjectCloneManager::CloneSingle(FbxObject* object, CloneSet* set, FbxObject* container)
{
    if (!object)
        return nullptr;
    CloneSet local;
    CloneSet& members = set ? *set : local;
    // This runs before members are gathered, because AddMember reads the flag to decide whether
    // curve nodes bring their layer and stack.
    CheckSameDocument(object, container);
    // Members redirect their sources to clones and keep destinations that lie outside the set.
    const CloneSetEntry entryTemplate(CloneSetEntry::kRedirectMemberSources,
                                      CloneSetEntry::kKeepOutsideDestinations, 0);
    // A filter on the base class passes every object, so only the depth budget bounds the walk.
    const ObjectFilter everyObject = ObjectFilter::ForClass(FbxObject::ClassId);
    AddDependents(members, object, entryTemplate, everyObject, kMaxConnectionWalkDepth);
    AddMember(members, object, entryTemplate);

    KitArray<FbxObject*> chainMembers;
    KitArray<FbxObject*> characters;
    // The set is not changed during this loop; characters and chain objects are applied
    // afterwards.
    for (const auto& [member, entry] : members)
    {
        if (IsDeformerChainObject(member))
            chainMembers.Append(member);
        else
            RelinkDestinations(member, members, characters);
    }
    for (FbxObject* character : characters)
    {
        AddDependents(members, character, entryTemplate, everyObject, kMaxConnectionWalkDepth);
        AddMember(members, character, entryTemplate);
    }
    // Only chain objects found in the first loop are erased. Objects added with the characters are
    // not checked again.
    for (FbxObject* member : chainMembers)
        members.Erase(member);

    // On failure the origin is returned, not a partly connected clone.
    if (!CloneObjects(members, container))
        return object;
    const CloneSet::Entry* entry = members.Lookup(object);
    // A deformer-chain object is left to its geometry: it has no clone of its own.
    return entry && entry->second.clone ? entry->second.clone : object;
}

FbxObject* ObjectCloneManager::CloneOne(FbxObject* object, FbxObject* container)
{
    if (!object)
        return nullptr;
    // This behaves like CloneSingle with a null set: each call starts from an empty set.
    CloneSet temporary;
    return CloneSingle(object, &temporary, container);
}

} // namespace kit
