// Walks a node tree and sorts what it meets into lists: the nodes, and the materials, textures
// and videos that their geometry uses; per kind, everything seen and what matched by name an
// object seen earlier in the walk or an object of a reference scene. Its use is finding the
// node names that occur more than once below a node (ListCollectedNames). The lists point at
// scene objects; they own nothing.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitMemory.h"
#include "foundation/KitString.h"
#include "scene/TextKeys.h"

#include <functional>
#include <string_view>
#include <unordered_set>

namespace kit
{

class FbxNode;
class FbxNodeAttribute;
class FbxObject;
class FbxScene;

class ObjectCollector
{
public:
    enum Kind : int
    {
        kNodes = 0,
        kMaterials = 1,
        kTextures = 2,
        kVideos = 3,
        kGenericNodes = 4,
        kKindCount = 5,
    };

    // What a collector needs of a geometry, a class of a later layer, which installs it; until
    // then geometry contributes nothing. Fills objects with the media of one kind (materials,
    // textures or videos) that the node's geometry uses, group after group, and groupEnds with
    // the end of each group in objects:
    // - materials: one group per layer whose material element is not in "Index" mode, each
    //   holding the node's materials in order;
    // - textures: one group per layer and texture channel whose element is not in "Index" mode
    //   and has textures, holding them in order;
    // - videos: the same groups, each texture replaced by its first video (none without).
    using GeometryMedia = void (*)(const FbxNodeAttribute* geometry, const FbxNode* node, Kind kind,
                                   KitArray<FbxObject*>& objects, KitArray<int>& groupEnds);
    static void InstallGeometryMedia(GeometryMedia media);

    // Nodes and generic nodes are collected; the reference scene (may be null) is not owned.
    explicit ObjectCollector(const FbxScene* referenceScene = nullptr);

    void SetKindFlag(Kind kind, bool on) { flags_[kind] = on; }
    bool KindFlag(Kind kind) const { return flags_[kind]; }

    // Walks the tree from the start node (depth first, parent before children, each node once)
    // and returns the nodes that matched, or whose geometry's media matched, in walk order.
    const KitArray<FbxNode*>& Run(FbxNode* start);
    void ForgetAll();

    const KitArray<FbxNode*>& Results() const { return results_; }
    const KitArray<FbxObject*>& Seen(Kind kind) const { return seen_[kind]; }
    const KitArray<FbxObject*>& Matched(Kind kind) const { return matched_[kind]; }

    // A generic node of the reference scene of that name, else a seen generic node of it,
    // goes to the matched generic nodes; false when none, for null and with the flag clear.
    bool MatchGenericNodeName(const char* name);

private:
    using NameSet = TextKeySet;
    using ObjectSet =
        std::unordered_set<const FbxObject*, std::hash<const FbxObject*>,
                           std::equal_to<const FbxObject*>, KitAllocator<const FbxObject*>>;

    bool TestNode(FbxNode* node);
    bool MatchNodeName(FbxNode* node);
    // The media of one kind; a match by name with the seen list is looked for while nothing
    // matched in the group yet (materials: in the whole call).
    bool CollectMedia(const FbxNodeAttribute* geometry, const FbxNode* node, Kind kind);
    bool InReferenceScene(Kind kind, const char* name) const;
    static bool Holds(const NameSet& names, const char* name)
    {
        return names.find(std::string_view(name)) != names.end();
    }
    void NoteSeen(Kind kind, FbxObject* object);

    bool flags_[kKindCount] = {true, false, false, false, true};
    KitArray<FbxObject*> seen_[kKindCount];
    KitArray<FbxObject*> matched_[kKindCount];
    KitArray<FbxNode*> results_;
    // Indexes of the seen lists: their names and members.
    NameSet seenNames_[kKindCount];
    ObjectSet seenObjects_[kKindCount];
    NameSet referenceNodeNames_;
    bool referenceNodesListed_ = false;
    const FbxScene* referenceScene_;
};

// The node names that occur more than once below the start node (itself included), each once,
// in the order their first repeat is met, each appended to text after "\n    ". True, with
// the text unchanged, when no name repeats.
bool ListCollectedNames(FbxNode* start, KitString& text);

} // namespace kit
