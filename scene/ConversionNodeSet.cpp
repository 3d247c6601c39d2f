/*
 * Collects the nodes under a root that a conversion rewrites, and through a hook the curve nodes
 * that animate them. Collect handles the root's direct children itself and hands each deeper level
 * to CollectSubtree, which walks it with WalkNodeTreeSteps. Every accepted node goes through Add,
 * which appends it to nodes_ and lets the optional animation hook fill the curve-node lists.
 * Collect appends to what the set already holds, so Clear is what empties it.
 */
#include "scene/ConversionNodeSet.h"

#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/NodeTreeWalk.h"
#include "scene/SceneConversionHooks.h"

namespace kit
{

namespace
{

// A node with no default attribute is never excluded; otherwise the excluded kinds are searched
// one by one.
bool IsExcluded(const FbxNode* node, const KitArray<NodeAttributeKind>& excluded)
{
    const FbxNodeAttribute* attribute = node->DefaultNodeAttribute();
    if (!attribute)
        return false;
    const NodeAttributeKind kind = NodeAttributeKind(attribute->AttributeKind());
    for (NodeAttributeKind skipped : excluded)
    {
        if (skipped == kind)
            return true;
    }
    return false;
}

} // namespace

void ConversionNodeSet::Collect(FbxNode* root, ConversionCollectMode mode,
                                const KitArray<NodeAttributeKind>& excluded)
{
    // root_ is stored even when null, because CollectSubtree compares parents against it.
    root_ = root;
    if (!root)
        return;
    // The loop ends at the first index for which ChildAt yields null.
    for (int i = 0; FbxNode* child = root->ChildAt(i); ++i)
    {
        // In kOwnScaling the root's children are neither tested nor added; only the levels below
        // them are walked.
        if (mode != ConversionCollectMode::kOwnScaling)
        {
            if (IsExcluded(child, excluded))
                continue;
            Add(child);
            // kRootChildren stops here, so no grandchild is ever walked.
            if (mode == ConversionCollectMode::kRootChildren)
                continue;
        }
        for (int j = 0; FbxNode* grandchild = child->ChildAt(j); ++j)
            CollectSubtree(grandchild, mode, excluded);
    }
}

void ConversionNodeSet::CollectFromScene(FbxScene* scene, ConversionCollectMode mode,
                                         const KitArray<NodeAttributeKind>& excluded)
{
    Collect(scene ? scene->RootNodeOf() : nullptr, mode, excluded);
}

void ConversionNodeSet::Clear()
{
    translationCurveNodes_.Clear();
    rotationCurveNodes_.Clear();
    scalingCurveNodes_.Clear();
    nodes_.Clear();
    root_ = nullptr;
}

bool ConversionNodeSet::InheritsParentScaling(const FbxNode* node)
{
    if (!node || !FbxScene::SceneOf(node))
        return false;
    // Every inherit type other than kInheritRrs counts as following the parent's scaling.
    return node->InheritTypeOf() != kInheritRrs;
}

void ConversionNodeSet::Add(FbxNode* node)
{
    nodes_.Append(node);
    // With no collectCurveNodes hook installed, only nodes_ grows.
    if (auto collect = SceneConversionHooks::Animation().collectCurveNodes)
        collect(node, *this);
}

void ConversionNodeSet::CollectSubtree(FbxNode* start, ConversionCollectMode mode,
                                       const KitArray<NodeAttributeKind>& excluded)
{
    WalkNodeTreeSteps(start,
                      [&](const FbxNode* visited, int)
                      {
                          FbxNode* node = const_cast<FbxNode*>(visited);
                          // An excluded node is not added, and its whole subtree is skipped.
                          if (IsExcluded(node, excluded))
                              return NodeWalkStep::kSkipChildren;
                          // In kOwnScaling a node is added only if it keeps its own scaling and
                          // its parent is not root_; its children are entered either way.
                          if (mode != ConversionCollectMode::kOwnScaling ||
                              (!InheritsParentScaling(node) && node->ParentNode() != root_))
                              Add(node);
                          return NodeWalkStep::kEnterChildren;
                      });
}

} // namespace kit
