// The links of files before 5.8, made once every model is read: the hierarchy from the models'
// "Children" lists, skin clusters to their link and associate nodes, and look-at and up-vector
// targets, all by bare node name.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxSkin.h"
#include "objects/ObjectCast.h"
#include "readers/legacy/LegacyScenePasses.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace kit
{

namespace
{

FbxNode* Find(const std::unordered_map<std::string, FbxNode*>& byName, const char* name)
{
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

} // namespace

bool Fbx5Reader::ResolveOldLayoutLinks(FbxScene& scene)
{
    if (!IsOldLayout())
        return true;
    BuildOldLayoutHierarchy(scene);
    if (OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Link", true))
        LinkClusterNodes(scene.RootNodeOf());
    ResolvePendingTargets(scene.RootNodeOf(), true);
    ResolvePendingTargets(scene.RootNodeOf(), false);
    return true;
}

void Fbx5Reader::BuildOldLayoutHierarchy(FbxScene& scene)
{
    // Each child goes to the last node that lists it. The lists come from the file: a link that
    // would close a loop of parents is refused (the latest link of the loop), so that no node
    // becomes its own ancestor; names of no node are passed over.
    struct Link
    {
        FbxNode* parent = nullptr;
        size_t order = 0;
    };
    std::unordered_map<FbxNode*, Link> parentOf;
    std::vector<FbxNode*> linked;
    size_t order = 0;
    const std::vector<ModelNameList::Entry>& nodes = nodesByName_.Sorted();
    for (const ModelNameList::Entry& entry : nodes)
        for (int i = 0, count = entry.node->CountChildNames(); i < count; ++i)
        {
            FbxNode* child = NodeNamed(entry.node->ChildNameAt(i));
            if (!child || child == entry.node)
                continue;
            Link& link = parentOf[child];
            if (!link.parent)
                linked.push_back(child);
            link = {entry.node, ++order};
        }
    // Each node has at most one parent: a walk up from any node either ends or enters a loop,
    // which is broken where it was closed last. Nodes already walked are not walked again.
    std::unordered_map<FbxNode*, int> walk; // 1 on the current path, 2 done
    std::vector<FbxNode*> path;
    for (FbxNode* start : linked)
    {
        path.clear();
        FbxNode* node = start;
        while (node && !walk.count(node))
        {
            walk[node] = 1;
            path.push_back(node);
            auto found = parentOf.find(node);
            node = found == parentOf.end() ? nullptr : found->second.parent;
        }
        if (node && walk[node] == 1)
        {
            // node starts the loop that the path ends in.
            FbxNode* latest = node;
            for (FbxNode* member = parentOf[node].parent; member != node;
                 member = parentOf[member].parent)
                if (parentOf[member].order > parentOf[latest].order)
                    latest = member;
            parentOf[latest].parent = nullptr;
        }
        for (FbxNode* member : path)
            walk[member] = 2;
    }
    std::sort(linked.begin(), linked.end(),
              [&](FbxNode* a, FbxNode* b) { return parentOf[a].order < parentOf[b].order; });
    for (FbxNode* child : linked)
        if (FbxNode* parent = parentOf[child].parent)
            parent->AttachChild(child);
    FbxNode* root = scene.RootNodeOf();
    for (const ModelNameList::Entry& entry : nodes)
        if (root && entry.node != root && !entry.node->ParentNode())
            root->AttachChild(entry.node);
}

void Fbx5Reader::LinkClusterNodes(FbxNode* root)
{
    if (!root)
        return;
    const std::unordered_map<std::string, FbxNode*> byName = NodesBelowByName(root);
    std::vector<FbxNode*> pending{root};
    while (!pending.empty())
    {
        FbxNode* node = pending.back();
        pending.pop_back();
        FbxGeometry* geometry = node->GeometryAttribute();
        FbxSkin* skin = geometry && geometry->DeformerCountOfType(kSkinDeformer) > 0
                            ? ObjectCast<FbxSkin>(
                                  geometry->DeformerOfTypeAt(0, kSkinDeformer))
                            : nullptr;
        for (int32_t i = 0, count = skin ? skin->ClusterCount() : 0; i < count; ++i)
        {
            FbxCluster* cluster = skin->ClusterAt(i);
            if (FbxNode* link = Find(byName, cluster->LinkNodeName().ConstChars()))
                cluster->AttachLinkNode(link);
            const KitString associate = cluster->AssociateNodeName();
            if (!associate.IsEmptyText())
                cluster->StoreAssociateNode(Find(byName, associate.ConstChars()));
        }
        for (int i = node->CountChildren(); i > 0; --i)
            pending.push_back(node->ChildAt(i - 1));
    }
}

void Fbx5Reader::ResolvePendingTargets(FbxNode* root, bool lookAt)
{
    auto& pending = lookAt ? pendingLookAtTargets_ : pendingUpVectorNodes_;
    if (pending.empty())
        return;
    const std::unordered_map<std::string, FbxNode*> byName = NodesBelowByName(root);
    std::stable_sort(pending.begin(), pending.end(),
                     [](const auto& a, const auto& b) { return a.first.Collate(b.first) < 0; });
    for (const auto& [name, node] : pending)
        if (FbxNode* target = Find(byName, name.ConstChars()))
        {
            if (lookAt)
                node->ConnectLookAtTargetNode(target);
            else
                node->ConnectUpTargetNode(target);
        }
    pending.clear();
}

} // namespace kit
