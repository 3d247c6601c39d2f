#include "converter/AnimationExport.h"

#include "converter/FbxImporterException.h"
#include "converter/NodeAnimationController.h"
#include "converter/NodeTransform.h"
#include "converter/RunGlobals.h"
#include "converter/SamplingBudget.h"
#include "converter/TransformAnimation.h"
#include "engine/Scene.h"
#include "scene/FbxNode.h"

#include <algorithm>
#include <string>

using namespace Urho3D;
using namespace kit;

namespace
{

// One track under the key-reduction rule: the first and last frame are keyed, and so is every
// frame whose value differs from the last key; after a run of unchanged frames, the unchanged
// value is keyed again one frame before the change, so that it holds until then.
template <class T> class TrackSampler
{
public:
    TrackSampler(Context* context, const T& start)
        : track_(new ValueAnimation(context)), last_(start)
    {
    }

    void Sample(const T& value, bool endFrame, float time, float previousTime)
    {
        if (!endFrame && value == last_)
        {
            previousKeyed_ = false;
            return;
        }
        if (!previousKeyed_)
            track_->SetKeyFrame(previousTime, Variant(last_));
        track_->SetKeyFrame(time, Variant(value));
        last_ = value;
        previousKeyed_ = true;
    }

    ValueAnimation* Track() const { return track_; }

private:
    SharedPtr<ValueAnimation> track_;
    T last_;
    bool previousKeyed_ = true;
};

float FramesInSeconds(int64_t frames)
{
    return float(TimeValue::FromFrameNumber(frames).ToSeconds());
}

// The three tracks of one animated node, named after its path.
struct NodeTracks
{
    NodeTracks(Context* context, FbxNode* node, const String& path)
        : node(node), correction(NodeCorrectionOf(node)), path(path),
          position(context, Vector3(0.0f, 0.0f, 0.0f)),
          rotation(context, Quaternion(1.0f, 0.0f, 0.0f, 0.0f)),
          scale(context, Vector3(0.0f, 0.0f, 0.0f))
    {
    }

    FbxNode* node;
    NodeCorrection correction;
    String path;
    TrackSampler<Vector3> position;
    TrackSampler<Quaternion> rotation;
    TrackSampler<Vector3> scale;
};

// The animated nodes among the node and (with children) everything below it, depth first,
// children in order, each with its child-index path. Deep trees take no stack. With the run's
// counts, subtrees without an animated node are not entered.
Vector<NodeTracks> AnimatedNodesOf(Context* context, FbxNode* node, const String& prefix,
                                   bool children, SamplingBudget* counts)
{
    Vector<NodeTracks> animated;
    if (counts && children && counts->AnimatedNodesIn(node) == 0)
        return animated;
    if (HasTransformAnimation(node))
        animated.emplace_back(context, node, prefix);
    if (!children)
        return animated;
    struct Level
    {
        FbxNode* node;
        std::size_t pathLength;
        int nextChild;
    };
    // One path text shared by all levels: a level keeps only where its own path ends.
    String path = prefix;
    Vector<Level> stack{{node, path.size(), 0}};
    while (!stack.empty())
    {
        Level& level = stack.back();
        if (level.nextChild >= level.node->CountChildren())
        {
            stack.pop_back();
            continue;
        }
        const int index = level.nextChild++;
        FbxNode* child = level.node->ChildAt(index);
        if (counts && counts->AnimatedNodesIn(child) == 0)
            continue;
        path.resize(level.pathLength);
        path += "#" + std::to_string(index) + "/";
        if (HasTransformAnimation(child))
            animated.emplace_back(context, child, path);
        stack.push_back({child, path.size(), 0});
    }
    return animated;
}

void CheckFrameRange(const Node* node, const AnimationDesc& entry)
{
    if (int64_t(entry.to) - entry.from + 1 > kMaxAnimationFrames)
        throw FbxImporterException("Too many frames to sample for node '" + node->GetName() +
                                   "': " + std::to_string(entry.from) + " to " +
                                   std::to_string(entry.to));
}

// The rest pose a node's first entry samples as the node's default animation: frames 0 and 1
// of the entry's nodes.
AnimationDesc DefaultAnimationOf(const AnimationDesc& entry)
{
    return AnimationDesc(String(), 0, 1, entry.children);
}

int64_t FrameCount(const AnimationDesc& entry)
{
    return std::max<int64_t>(int64_t(entry.to) - entry.from + 1, 0);
}

// Charges the run's budget with what the entry, and the default animation of a node's first
// entry, will sample.
void ChargeNodeFrames(SamplingBudget& budget, const Node* node, FbxNode* fbxNode,
                      const AnimationDesc& entry, bool makesDefault)
{
    const int64_t nodes =
        entry.children ? budget.AnimatedNodesIn(fbxNode) : (HasTransformAnimation(fbxNode) ? 1 : 0);
    const int64_t frames =
        FrameCount(entry) + (makesDefault ? FrameCount(DefaultAnimationOf(entry)) : 0);
    if (!budget.Take(nodes * frames))
        throw FbxImporterException("Too many node-frames to sample for node '" + node->GetName() +
                                   "', animation '" + entry.name +
                                   "': the run's entries would pass " +
                                   std::to_string(kMaxSampledNodeFrames));
}

void BuildTracks(ObjectAnimation* animation, FbxNode* node, const String& prefix,
                 const AnimationDesc& entry, SamplingBudget* counts)
{
    Vector<NodeTracks> animated =
        AnimatedNodesOf(animation->GetContext(), node, prefix, entry.children, counts);
    if (animated.empty())
        return;
    // Frame by frame, every node at one frame before the next frame: the evaluator keeps one
    // time, so each node-frame is one evaluation, parents included. The counter is 64-bit, so a
    // range ending at the largest frame number ends.
    const int64_t from = entry.from;
    const int64_t to = entry.to;
    for (int64_t frame = from; frame <= to; ++frame)
    {
        const TimeValue time = TimeValue::FromFrameNumber(frame);
        const bool endFrame = frame == from || frame == to;
        const float keyTime = FramesInSeconds(frame - from);
        const float previousTime = FramesInSeconds(frame - from - 1);
        for (NodeTracks& tracks : animated)
        {
            const EngineTransform transform =
                EngineTransformOf(NodeTransformAt(tracks.node, time, tracks.correction));
            tracks.position.Sample(transform.position, endFrame, keyTime, previousTime);
            tracks.rotation.Sample(transform.rotation, endFrame, keyTime, previousTime);
            tracks.scale.Sample(transform.scale, endFrame, keyTime, previousTime);
        }
    }
    for (const NodeTracks& tracks : animated)
    {
        animation->AddAttributeAnimation(tracks.path + "Position", tracks.position.Track(),
                                         WM_CLAMP, 1.0f);
        animation->AddAttributeAnimation(tracks.path + "Rotation", tracks.rotation.Track(),
                                         WM_CLAMP, 1.0f);
        animation->AddAttributeAnimation(tracks.path + "Scale", tracks.scale.Track(), WM_CLAMP,
                                         1.0f);
    }
}

} // namespace

void AddAnimationFromDesc(Node* node, FbxNode* fbxNode, const AnimationDesc& entry)
{
    CheckFrameRange(node, entry);
    const String base = node->IsInstanceOf<Scene>() ? String("scene") : node->GetName();
    AnimationManager& manager = *Globals().animationManager;
    SamplingBudget& budget = manager.Sampling();
    auto* controller = node->GetComponent<NodeAnimationController>();
    ChargeNodeFrames(budget, node, fbxNode, entry, !controller);
    if (!controller)
    {
        controller = node->CreateComponent<NodeAnimationController>();
        const SharedPtr<ObjectAnimation> rest = manager.CreateAnimation(base + "_default");
        BuildTracks(rest, fbxNode, String(), DefaultAnimationOf(entry), &budget);
        controller->SetDefaultAnimation(rest);
    }
    const SharedPtr<ObjectAnimation> animation =
        manager.CreateAnimation(entry.name.empty() ? base : base + "_" + entry.name);
    BuildTracks(animation, fbxNode, String(), entry, &budget);
    controller->AddAnimation(animation);
    controller->AddAnimationName(entry.name);
}

void BuildNodeAnimationTracks(ObjectAnimation* animation, FbxNode* node, const String& prefix,
                              const AnimationDesc& entry)
{
    BuildTracks(animation, node, prefix, entry, nullptr);
}
