// The nodes a scene conversion rewrites, with the translation, rotation and scaling curve nodes
// that animate them in every animation stack of their scene (translations in every layer,
// rotations and scalings in the first; a curve node shared by several stacks or nodes is listed
// once per occurrence). Curve nodes are objects of the animation layer; they are found and
// rewritten through the hooks of SceneConversionHooks.h and are held here as plain objects. A
// set lives for one conversion call.
#pragma once

#include "foundation/KitArray.h"
#include "scene/FbxNodeAttribute.h"

namespace kit
{

class FbxNode;
class FbxObject;
class FbxScene;

// Which nodes below the root a set collects.
enum class ConversionCollectMode : int
{
    // The root's direct children.
    kRootChildren = 0,
    // Every node below the root.
    kAllDescendants = 1,
    // The nodes below the root's children whose scaling does not follow their parent's.
    kOwnScaling = 2,
};

class ConversionNodeSet
{
public:
    virtual ~ConversionNodeSet() = default;

    // Appends the root's nodes of the mode, skipping every node (with its subtree) whose
    // default attribute is of an excluded kind; the set's root becomes the root.
    void Collect(FbxNode* root, ConversionCollectMode mode,
                 const KitArray<NodeAttributeKind>& excluded);
    void CollectFromScene(FbxScene* scene, ConversionCollectMode mode,
                          const KitArray<NodeAttributeKind>& excluded);
    void Clear();

    // False outside a scene and for a node of inherit type "Rrs", true otherwise.
    static bool InheritsParentScaling(const FbxNode* node);

    KitArray<FbxObject*> translationCurveNodes_;
    KitArray<FbxObject*> rotationCurveNodes_;
    KitArray<FbxObject*> scalingCurveNodes_;
    KitArray<FbxNode*> nodes_;
    FbxNode* root_ = nullptr;

private:
    void Add(FbxNode* node);
    void CollectSubtree(FbxNode* start, ConversionCollectMode mode,
                        const KitArray<NodeAttributeKind>& excluded);
};

} // namespace kit
