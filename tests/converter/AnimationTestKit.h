#pragma once
// Animated FBX nodes for the animation and settings tests: keys that hold their value until the
// next key, on the first layer of the scene's one stack or on a later one.

#include "ConverterFixture.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/KeyAttr.h"
#include "converter/AnimationExport.h"
#include "converter/NodeAnimationController.h"
#include "engine/ObjectAnimation.h"

#include <utility>

namespace converter_test
{

class AnimationTest : public ConverterTest
{
protected:
    kit::FbxAnimLayer* Layer()
    {
        if (!layer)
        {
            stack = kit::FbxAnimStack::MakeInContainer(scene, "Take 001");
            layer = kit::FbxAnimLayer::MakeInContainer(stack, "Base");
        }
        return layer;
    }

    // Keys the node's X translation (the engine's X too) at the frames, each value held until
    // the next key.
    void KeyTranslationX(kit::FbxNode* node, std::initializer_list<std::pair<int, float>> keys)
    {
        KeyChannel(Layer(), node->lclTranslation, 0, keys);
    }

    // A second layer of the stack, after the first.
    kit::FbxAnimLayer* AddLayer(const char* name)
    {
        Layer();
        return kit::FbxAnimLayer::MakeInContainer(stack, name);
    }

    // Keys one channel of the property in the layer, each value held until the next key.
    static void KeyChannel(kit::FbxAnimLayer* layer, const kit::PropertyRef& property, int channel,
                           std::initializer_list<std::pair<int, float>> keys)
    {
        kit::FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(property);
        ASSERT_NE(curveNode, nullptr);
        kit::FbxAnimCurve* curve = curveNode->NewCurveOnChannel(
            kit::FbxAnimCurveNode::ShortTRSName(property.NameChars()), channel);
        ASSERT_NE(curve, nullptr);
        kit::KeyAttrSettings settings;
        settings.interpolation = kit::KeyFlags::kConstant;
        // Holding the key's own value, not the next one's.
        settings.tangentMode = kit::KeyFlags::kUser;
        for (const auto& [frame, value] : keys)
        {
            const kit::TimeValue time = kit::TimeValue::FromFrameNumber(frame);
            curve->SetWholeKey(curve->AddDefaultKeyAt(time, nullptr), time, value, settings);
        }
    }

    // The key times of a track in frames, rounded to whole frames.
    static std::vector<int> KeyFrames(const Urho3D::ObjectAnimation& animation, const char* track)
    {
        std::vector<int> frames;
        const Urho3D::AttributeAnimationTrack* found = animation.GetTrack(track);
        if (!found)
            return frames;
        const double frameSeconds = kit::TimeValue::FromFrameNumber(1).ToSeconds();
        for (const Urho3D::VAnimKeyFrame& key : found->animation_->GetKeyFrames())
            frames.push_back(int(key.time_ / frameSeconds + 0.5));
        return frames;
    }

    static std::vector<std::string> TrackNames(const Urho3D::ObjectAnimation& animation)
    {
        std::vector<std::string> names;
        for (const Urho3D::AttributeAnimationTrack& track : animation.GetTracks())
            names.push_back(track.name_);
        return names;
    }

    kit::FbxAnimStack* stack = nullptr;
    kit::FbxAnimLayer* layer = nullptr;
};

} // namespace converter_test
