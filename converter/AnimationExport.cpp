#include "converter/AnimationExport.h"

#include "animation/FbxAnimCurveNode.h"
#include "animation/PropertyAnimation.h"
#include "converter/FbxImporterException.h"
#include "converter/NodeAnimationController.h"
#include "converter/NodeTransform.h"
#include "converter/RunGlobals.h"
#include "engine/Scene.h"
#include "scene/FbxNode.h"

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

// Samples the node's own transform over the entry's frames into three tracks named after the
// path. The frame counter is 64-bit, so a range ending at the largest frame number ends.
void SampleNodeTracks(ObjectAnimation* animation, FbxNode* node, const String& path,
                      const AnimationDesc& entry)
{
    if (!HasTransformAnimation(node))
        return;
    Context* context = animation->GetContext();
    TrackSampler<Vector3> position(context, Vector3(0.0f, 0.0f, 0.0f));
    TrackSampler<Quaternion> rotation(context, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    TrackSampler<Vector3> scale(context, Vector3(0.0f, 0.0f, 0.0f));
    const int64_t from = entry.from;
    const int64_t to = entry.to;
    for (int64_t frame = from; frame <= to; ++frame)
    {
        const EngineTransform transform =
            EngineTransformOf(NodeTransformAt(node, TimeValue::FromFrameNumber(frame)));
        const bool endFrame = frame == from || frame == to;
        const float time = FramesInSeconds(frame - from);
        const float previousTime = FramesInSeconds(frame - from - 1);
        position.Sample(transform.position, endFrame, time, previousTime);
        rotation.Sample(transform.rotation, endFrame, time, previousTime);
        scale.Sample(transform.scale, endFrame, time, previousTime);
    }
    animation->AddAttributeAnimation(path + "Position", position.Track(), WM_CLAMP, 1.0f);
    animation->AddAttributeAnimation(path + "Rotation", rotation.Track(), WM_CLAMP, 1.0f);
    animation->AddAttributeAnimation(path + "Scale", scale.Track(), WM_CLAMP, 1.0f);
}

void CheckFrameRange(const Node* node, const AnimationDesc& entry)
{
    if (int64_t(entry.to) - entry.from + 1 > kMaxAnimationFrames)
        throw FbxImporterException("Too many frames to sample for node '" + node->GetName() +
                                   "': " + std::to_string(entry.from) + " to " +
                                   std::to_string(entry.to));
}

} // namespace

void AddAnimationFromDesc(Node* node, FbxNode* fbxNode, const AnimationDesc& entry)
{
    CheckFrameRange(node, entry);
    const String base = node->IsInstanceOf<Scene>() ? String("scene") : node->GetName();
    AnimationManager& manager = *Globals().animationManager;
    auto* controller = node->GetComponent<NodeAnimationController>();
    if (!controller)
    {
        controller = node->CreateComponent<NodeAnimationController>();
        const SharedPtr<ObjectAnimation> rest = manager.CreateAnimation(base + "_default");
        BuildNodeAnimationTracks(rest, fbxNode, String(),
                                 AnimationDesc(String(), 0, 1, entry.children));
        controller->SetDefaultAnimation(rest);
    }
    const SharedPtr<ObjectAnimation> animation =
        manager.CreateAnimation(entry.name.empty() ? base : base + "_" + entry.name);
    BuildNodeAnimationTracks(animation, fbxNode, String(), entry);
    controller->AddAnimation(animation);
    controller->AddAnimationName(entry.name);
}

bool HasTransformAnimation(FbxNode* node)
{
    for (const PropertyRef* property :
         {&node->lclTranslation, &node->lclRotation, &node->lclScaling})
    {
        const FbxAnimCurveNode* curveNode =
            PropertyAnimation::CurveNodeOfCurrentLayer(*property, false);
        if (curveNode && curveNode->HasKeyedChannels(false))
            return true;
    }
    return false;
}

void BuildNodeAnimationTracks(ObjectAnimation* animation, FbxNode* node, const String& prefix,
                              const AnimationDesc& entry)
{
    SampleNodeTracks(animation, node, prefix, entry);
    if (!entry.children)
        return;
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
        path.resize(level.pathLength);
        path += "#" + std::to_string(index) + "/";
        SampleNodeTracks(animation, child, path, entry);
        stack.push_back({child, path.size(), 0});
    }
}
