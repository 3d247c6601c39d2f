#pragma once
// Whether a node's transform is animated: the question both the sampling of animations and
// the count of what they may sample ask of every node they meet.

namespace kit
{
class FbxNode;
}

// Whether the node's own translation, rotation or scaling has a keyed curve in some layer of
// the scene's current stack; other animated properties do not count.
bool HasTransformAnimation(kit::FbxNode* node);
