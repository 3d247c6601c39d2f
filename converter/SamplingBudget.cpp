/*
 * Counts the animated nodes of each subtree by walking it with its own stack and caching the total
 * of every finished node, and charges node-frames against the run's bound.
 */
#include "converter/SamplingBudget.h"

#include "converter/TransformAnimation.h"
#include "engine/Containers.h"
#include "scene/FbxNode.h"

using namespace kit;

int64_t SamplingBudget::AnimatedNodesIn(FbxNode* node)
{
    if (const auto known = animatedNodesIn_.find(node); known != animatedNodesIn_.end())
        return known->second;
    // Depth first: a node's count is known once its last child's is, and is added to its
    // parent's then. Subtrees counted before are not entered again.
    struct Level
    {
        FbxNode* node;
        int nextChild;
        int64_t animated;
    };
    Urho3D::Vector<Level> stack{{node, 0, HasTransformAnimation(node) ? 1 : 0}};
    for (;;)
    {
        Level& level = stack.back();
        if (level.nextChild < level.node->CountChildren())
        {
            FbxNode* child = level.node->ChildAt(level.nextChild++);
            // A child counted by an earlier call adds its cached total and is not walked again.
            if (const auto known = animatedNodesIn_.find(child); known != animatedNodesIn_.end())
                level.animated += known->second;
            else
                stack.push_back({child, 0, HasTransformAnimation(child) ? 1 : 0});
            continue;
        }
        // Copied before the pop, since level refers to the stack's last element.
        const Level done = level;
        animatedNodesIn_.emplace(done.node, done.animated);
        stack.pop_back();
        if (stack.empty())
            return done.animated;
        stack.back().animated += done.animated;
    }
}

bool SamplingBudget::Take(int64_t nodeFrames)
{
    // Compared against what is left, so the sum never overflows: with 999,000 taken, 1,500 fails
    // since 1,500 > 1,000.
    if (nodeFrames > kMaxSampledNodeFrames - taken_)
        return false;
    taken_ += nodeFrames;
    return true;
}
