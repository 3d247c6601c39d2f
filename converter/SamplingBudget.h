#pragma once
// What the animation entries of one run may still sample, counted in node-frames: one node's
// transform at one frame, which costs an evaluation and up to three keys that stay in memory
// until the animations are written at the end of the run. Entries come from the input file
// too, any number of them on a node, so their total is bounded; an entry is charged before it
// is sampled, so one that would pass the bound costs nothing. The animated-node counts that
// entries are charged by are kept per node: the scene no longer changes once entries apply, so
// each node is looked at once per run however many entries reach it.

#include <cstdint>
#include <unordered_map>

namespace kit
{
class FbxNode;
}

// Node-frames one run may sample: ten times a busy scene's (a hundred animated nodes over a
// thousand frames), and as many as one entry may range over. Where every value changes at
// every frame, a node-frame keeps three keys (about 210 bytes while sampled) and writes about
// 200 bytes of text, but writing an animation builds its whole XML document first, about
// 1.3 KB more per node-frame: at the bound a run takes about 1.5 GB and writes 200 MB.
constexpr int64_t kMaxSampledNodeFrames = 1000000;

class SamplingBudget
{
public:
    // How many nodes of the node's subtree, the node included, have a keyed transform
    // (HasTransformAnimation). Deep trees take no stack.
    int64_t AnimatedNodesIn(kit::FbxNode* node);

    // Takes the node-frames from what is left of kMaxSampledNodeFrames; false, taking nothing,
    // when fewer are left.
    bool Take(int64_t nodeFrames);

private:
    int64_t taken_ = 0;
    std::unordered_map<const kit::FbxNode*, int64_t> animatedNodesIn_;
};
