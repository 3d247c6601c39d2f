#pragma once
// Object animations sampled from the FBX scene: a node's local transform, and by default its
// descendants', once per frame, keeping only the keys a change needs. Each animated node gives
// a position, a rotation and a scale track; descendants' tracks are addressed by child-index
// paths ("#0/#2/Position").

#include "converter/AnimationDesc.h"
#include "engine/Node.h"
#include "engine/ObjectAnimation.h"

namespace kit
{
class FbxNode;
}

// Longest frame range one entry may sample. Entries also come from the input file itself, so
// a range that would sample for hours ends the run instead.
constexpr int64_t kMaxAnimationFrames = 1000000;

// Adds the entry's animation to the engine node's NodeAnimationController, making the
// controller, and with it the node's default animation (frames 0 and 1), at the node's first
// entry. The animation is named after the node ("scene" for the Scene root) and the entry.
// Throws FbxImporterException, before sampling anything, for a range longer than
// kMaxAnimationFrames and when the run's entries would sample more than kMaxSampledNodeFrames
// node-frames (the nodes an entry samples times its frames, the default animation's included).
void AddAnimationFromDesc(Urho3D::Node* node, kit::FbxNode* fbxNode, const AnimationDesc& entry);

// Adds the tracks of the node (when it is animated) and, with the entry's children flag, of
// every node below it, depth first, children in order. Deep trees take no stack.
void BuildNodeAnimationTracks(Urho3D::ObjectAnimation* animation, kit::FbxNode* node,
                              const Urho3D::String& prefix, const AnimationDesc& entry);
