/*
 * Stores and reads the engine node pointer in the FBX node's user data, keyed by its serial id.
 */
#include "converter/UrhoNodeLink.h"

#include "scene/FbxNode.h"

using namespace Urho3D;
using namespace kit;

Node* UrhoNodeOf(const FbxNode* node)
{
    return node ? static_cast<Node*>(node->UserPointerOf(node->SerialId())) : nullptr;
}

void LinkUrhoNode(FbxNode* fbxNode, Node* node)
{
    fbxNode->StoreUserPointer(fbxNode->SerialId(), node);
}
