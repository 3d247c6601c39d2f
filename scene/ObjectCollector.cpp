/*
 * Walks the tree below a start node and, for each node, matches its name and its geometry's
 * materials, textures and videos (through the installed media function) against names already
 * noted in this collector and members of the reference scene. NoteSeen keeps each seen list and
 * its two indexes in step. A node that matched directly or through its media goes to the results.
 * State lasts across runs until ForgetAll, so a later run also matches names from earlier ones.
 */
#include "scene/ObjectCollector.h"

#include "objects/ClassRegistry.h"
#include "scene/FbxScene.h"
#include "scene/NodeTreeWalk.h"

namespace kit
{

namespace
{

// Classes of later layers, found by name once registered.
const ClassByName kGeometry("FbxGeometry");
// Indexed by Kind, so the order must follow the enum: nodes, materials, textures, videos, generic
// nodes.
const ClassByName kReferenceClasses[ObjectCollector::kKindCount] = {
    ClassByName("FbxNode"),  ClassByName("FbxSurfaceMaterial"), ClassByName("FbxTexture"),
    ClassByName("FbxVideo"), ClassByName("FbxGenericNode"),
};

// Shared by every collector; while it is null, CollectMedia returns false.
ObjectCollector::GeometryMedia gGeometryMedia = nullptr;

} // namespace

void ObjectCollector::InstallGeometryMedia(GeometryMedia media)
{
    gGeometryMedia = media;
}

ObjectCollector::ObjectCollector(const FbxScene* referenceScene) : referenceScene_(referenceScene)
{
}

void ObjectCollector::ForgetAll()
{
    // Flags and the cached reference node names are kept; only what runs gathered is cleared.
    for (int kind = 0; kind < kKindCount; ++kind)
    {
        seen_[kind].Clear();
        matched_[kind].Clear();
        seenNames_[kind].clear();
        seenObjects_[kind].clear();
    }
    results_.Clear();
}

const KitArray<FbxNode*>& ObjectCollector::Run(FbxNode* start)
{
    // The visit always returns true, so the whole subtree is walked; results_ is appended to and
    // not reset.
    WalkNodeTree(start,
                 [this](const FbxNode* node, int)
                 {
                     FbxNode* visited = const_cast<FbxNode*>(node);
                     if (TestNode(visited))
                         results_.Append(visited);
                     return true;
                 });
    return results_;
}

bool ObjectCollector::TestNode(FbxNode* node)
{
    const bool nameMatched = MatchNodeName(node);
    const FbxNodeAttribute* geometry =
        node->DefaultNodeAttribute() ? node->DefaultGeometryOf(kGeometry.Get()) : nullptr;
    if (!geometry)
        return nameMatched;
    // All three kinds are collected even after a match, so each medium gets noted; videos never
    // make the node a result.
    const bool materials = CollectMedia(geometry, node, kMaterials);
    const bool textures = CollectMedia(geometry, node, kTextures);
    CollectMedia(geometry, node, kVideos);
    return nameMatched || materials || textures;
}

void ObjectCollector::NoteSeen(Kind kind, FbxObject* object)
{
    seen_[kind].Append(object);
    seenNames_[kind].insert(TextKey(object->ReadName()));
    seenObjects_[kind].insert(object);
}

bool ObjectCollector::MatchNodeName(FbxNode* node)
{
    if (!flags_[kNodes])
    {
        NoteSeen(kNodes, node);
        return false;
    }
    // The name is checked before the node is noted, so a node cannot match itself: for names A, B,
    // A, only the third node matches.
    const bool matched =
        InReferenceScene(kNodes, node->ReadName()) || Holds(seenNames_[kNodes], node->ReadName());
    if (matched)
        matched_[kNodes].Append(node);
    if (!seenObjects_[kNodes].count(node))
        NoteSeen(kNodes, node);
    return matched;
}

bool ObjectCollector::InReferenceScene(Kind kind, const char* name) const
{
    if (!referenceScene_)
        return false;
    if (kind != kNodes)
        return referenceScene_->MemberOfNamed(kReferenceClasses[kind].Get(), name) != nullptr;
    // The names below the reference root, listed once.
    if (!referenceNodesListed_)
    {
        // The listing is cached inside a const method by casting const away; the root (depth 0) is
        // left out.
        auto& names = const_cast<NameSet&>(referenceNodeNames_);
        WalkNodeTree(referenceScene_->RootNodeOf(),
                     [&names](const FbxNode* below, int depth)
                     {
                         if (depth > 0)
                             names.insert(TextKey(below->ReadName()));
                         return true;
                     });
        const_cast<bool&>(referenceNodesListed_) = true;
    }
    return Holds(referenceNodeNames_, name);
}

bool ObjectCollector::CollectMedia(const FbxNodeAttribute* geometry, const FbxNode* node, Kind kind)
{
    if (!gGeometryMedia)
        return false;
    KitArray<FbxObject*> objects;
    KitArray<int> groupEnds;
    gGeometryMedia(geometry, node, kind, objects, groupEnds);
    bool result = false;
    int index = 0;
    // With groupEnds {2, 5}, indexes 0–1 form one group and 2–4 the next; index carries over from
    // the previous end and stops at objects.Count().
    for (int end : groupEnds)
    {
        // Materials look for a repeat while none matched in the whole call, the others while
        // none matched in the group.
        bool matchedHere = kind == kMaterials ? result : false;
        for (; index < end && index < objects.Count(); ++index)
        {
            FbxObject* object = objects[index];
            if (!object)
                continue;
            if (flags_[kind])
            {
                const char* name = object->ReadName();
                // A reference match counts every time, but a seen-name match only until something
                // has matched in the group, or in the whole call for materials.
                if (InReferenceScene(kind, name) || (!matchedHere && Holds(seenNames_[kind], name)))
                {
                    matched_[kind].Append(object);
                    result = matchedHere = true;
                }
                // With the flag on, an object already indexed is not noted again; with it off,
                // every object is noted, duplicates included.
                if (seenObjects_[kind].count(object))
                    continue;
            }
            NoteSeen(kind, object);
        }
    }
    return result;
}

bool ObjectCollector::MatchGenericNodeName(const char* name)
{
    if (!name || !flags_[kGenericNodes])
        return false;
    if (FbxObject* generic = referenceScene_ ? referenceScene_->MemberOfNamed(
                                                   kReferenceClasses[kGenericNodes].Get(), name)
                                             : nullptr)
    {
        matched_[kGenericNodes].Append(generic);
        return true;
    }
    for (FbxObject* seen : seen_[kGenericNodes])
        if (seen->NameCopy() == name)
        {
            matched_[kGenericNodes].Append(seen);
            return true;
        }
    return false;
}

bool ListCollectedNames(FbxNode* start, KitString& text)
{
    // There is no reference scene, so only names met earlier in the walk match; media are still
    // noted but cannot match.
    ObjectCollector collector;
    collector.SetKindFlag(ObjectCollector::kNodes, true);
    collector.SetKindFlag(ObjectCollector::kMaterials, false);
    collector.SetKindFlag(ObjectCollector::kTextures, false);
    collector.Run(start);
    const KitArray<FbxObject*>& repeats = collector.Matched(ObjectCollector::kNodes);
    if (repeats.IsEmpty())
        return true;
    // A name is listed at its first repeat.
    TextKeySet listed;
    for (FbxObject* node : repeats)
    {
        // A name met three times has two entries in Matched; the set keeps one line per name.
        if (!listed.insert(TextKey(node->ReadName())).second)
            continue;
        text += "\n    ";
        text += node->ReadName();
    }
    return false;
}

} // namespace kit
