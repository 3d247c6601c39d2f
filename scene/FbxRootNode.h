// Some files hang their whole scene under one extra top node named like "Fbx_Root", whose
// rotation and scaling carry the scene's axis convention and unit; the conversions that make
// and remove such a node live beside the conversions of the whole scene.
#pragma once

namespace kit
{

class FbxNode;

// Whether the node's name contains "Fbx_Root"; false for null.
bool IsFbxRootNode(const FbxNode* node);

} // namespace kit
