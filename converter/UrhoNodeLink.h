#pragma once
// The link from a converted FBX node to its engine node, kept in the FBX node's user data
// under the node's own id. The scene build sets it; the settings and the animation export go
// from FBX node to engine node through it.

#include "engine/Node.h"

namespace kit
{
class FbxNode;
}

// The engine node linked to the FBX node; null for null or an unlinked node.
Urho3D::Node* UrhoNodeOf(const kit::FbxNode* node);
// Links the engine node to the FBX node (not owned: its engine parent owns it).
void LinkUrhoNode(kit::FbxNode* fbxNode, Urho3D::Node* node);
