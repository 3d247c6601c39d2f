// The skeleton fix-up the readers run after a read: producers of "Model" records older than
// version 232 wrote the top joint of a chain with inherit type "Rrs", which a parent that is no
// joint cannot honour; that joint gets "RSrs". Joints below another joint keep "Rrs".
#include "scene/FbxScene.h"
#include "scene/FbxSkeleton.h"
#include "scene/NodeTreeWalk.h"

namespace kit
{

int FbxScene::FixSkeletonInheritTypes(FbxNode* node)
{
    if (!node)
        return 0;
    WalkNodeTree(node,
                 [node](const FbxNode* visited, int)
                 {
                     // The parent is looked up last: most nodes fail the cheap tests.
                     FbxNode* child = const_cast<FbxNode*>(visited);
                     if (child == node || !child->IsLegacyModel() ||
                         child->InheritTypeOf() != kInheritRrs || !child->SkeletonAttribute())
                         return true;
                     const FbxNode* parent = child->ParentNode();
                     if (parent && !parent->SkeletonAttribute())
                         child->WriteInheritType(kInheritRSrs);
                     return true;
                 });
    return node->CountChildren();
}

} // namespace kit
