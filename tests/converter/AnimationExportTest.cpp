/*
 * Tests how keyed FBX node transforms are sampled into engine object animations and registered
 * with the animation manager and the node animation controllers. The fixture's Sample fills one
 * animation for a node and frame range. Build converts the whole scene; the tests that look up
 * engine nodes with UrhoNodeOf call it first. Each test keys nodes through the kit helpers, which
 * hold each key's value until the next key. It then checks key frames and values, child-index
 * track names, file naming and saving, default animations, the frame and node-frame limits, and
 * the handling of zero scales.
 */
#include "AnimationTestKit.h"
#include "ProgramRun.h"

#include "converter/FbxImporterException.h"
#include "converter/NodeTransform.h"
#include "converter/SamplingBudget.h"
#include "converter/SceneBuilder.h"
#include "converter/TransformAnimation.h"
#include "converter/UrhoNodeLink.h"
#include "engine/Scene.h"
#include "scene/FbxLight.h"
#include "support/SmallStack.h"

#include <climits>
#include <cmath>
#include <filesystem>

using namespace kit;
using namespace Urho3D;
using converter_test::AnimationTest;
using converter_test::ReadWhole;

namespace
{

// Collects the X component of every key in the named track, in key order; the track must exist,
// since the lookup result is used without a check.
std::vector<float> KeyedX(const ObjectAnimation& animation, const char* track)
{
    std::vector<float> values;
    for (const VAnimKeyFrame& key : animation.GetTrack(track)->animation_->GetKeyFrames())
        values.push_back(key.value_.GetVector3().x_);
    return values;
}

} // namespace

class AnimationExportTest : public AnimationTest
{
protected:
    // Samples the node, and its descendants when children is set, over frames from to to into a
    // fresh animation in the global context, with an empty animation name.
    SharedPtr<ObjectAnimation> Sample(FbxNode* node, int32_t from, int32_t to, bool children = true)
    {
        SharedPtr<ObjectAnimation> animation(new ObjectAnimation(Globals().context));
        BuildNodeAnimationTracks(animation, node, "", AnimationDesc("", from, to, children));
        return animation;
    }
    // Converts the fixture's whole FBX scene with default options; the engine nodes it returns are
    // what UrhoNodeOf finds later.
    SharedPtr<Node> Build() { return BuildScene(scene, ConversionOptions()); }
};

TEST_F(AnimationExportTest, KeepsTheFramesAroundEachChange)
{
    FbxNode* door = AddNode("Door");
    KeyTranslationX(door, {{0, 0.0f}, {15, 1.0f}, {16, 2.0f}});
    ASSERT_TRUE(HasTransformAnimation(door));
    const SharedPtr<ObjectAnimation> animation = Sample(door, 10, 20);
    // All three tracks appear, in this order, even though only translation is keyed.
    EXPECT_EQ(TrackNames(*animation), (std::vector<std::string>{"Position", "Rotation", "Scale"}));
    // Key times count from frame 10. Absolute frames 10, 14, 15, 16, 19 and 20 are kept: the first
    // frame, the frame before the change at 15, both changed frames, and the last two.
    EXPECT_EQ(KeyFrames(*animation, "Position"), (std::vector<int>{0, 4, 5, 6, 9, 10}));
    EXPECT_EQ(KeyedX(*animation, "Position"), (std::vector<float>{0, 0, 1, 2, 2, 2}));
    // Unchanged from first to last: the last frame's value is keyed once more just before it.
    EXPECT_EQ(KeyFrames(*animation, "Rotation"), (std::vector<int>{0, 9, 10}));
    EXPECT_EQ(KeyFrames(*animation, "Scale"), (std::vector<int>{0, 9, 10}));
    const AttributeAnimationTrack* scale = animation->GetTrack("Scale");
    // Tracks clamp at their ends and play at unit speed; the unkeyed scale keys the unit scale.
    EXPECT_EQ(scale->wrapMode_, WM_CLAMP);
    EXPECT_EQ(scale->speed_, 1.0f);
    EXPECT_EQ(scale->animation_->GetKeyFrames()[0].value_.GetVector3(), Vector3(1.0f, 1.0f, 1.0f));
}

TEST_F(AnimationExportTest, RangeEdges)
{
    FbxNode* door = AddNode("Door");
    KeyTranslationX(door, {{0, 0.0f}, {3, 1.0f}});
    for (const char* track : {"Position", "Rotation", "Scale"})
    {
        SCOPED_TRACE(track);
        // A one-frame range gives a single key at time 0.
        EXPECT_EQ(KeyFrames(*Sample(door, 5, 5), track), std::vector<int>{0});
        // A reversed range still creates each track but puts no keys in it.
        const SharedPtr<ObjectAnimation> reversed = Sample(door, 6, 5);
        ASSERT_NE(reversed->GetTrack(track), nullptr);
        EXPECT_TRUE(KeyFrames(*reversed, track).empty());
        // The frame counter runs in 64 bits: the largest frame ends the loop, and the key times
        // count from "from" whatever its size.
        EXPECT_EQ(KeyFrames(*Sample(door, INT_MAX - 2, INT_MAX), track),
                  (std::vector<int>{0, 1, 2}));
        // The smallest start frame also yields key times 0, 1 and 2.
        EXPECT_EQ(KeyFrames(*Sample(door, INT_MIN, INT_MIN + 2), track),
                  (std::vector<int>{0, 1, 2}));
    }
}

TEST_F(AnimationExportTest, DescendantsByChildIndexPath)
{
    FbxNode* parent = AddNode("Parent");
    AddNode("Still", parent);
    FbxNode* holder = AddNode("Holder", parent);
    FbxNode* moving = AddNode("Moving", holder);
    AddNode("Other", holder);
    FbxNode* last = AddNode("Last", holder);
    KeyTranslationX(moving, {{0, 0.0f}, {1, 1.0f}});
    KeyTranslationX(last, {{0, 0.0f}, {1, 1.0f}});
    // The parent has no keys of its own, so only its descendants contribute tracks.
    EXPECT_FALSE(HasTransformAnimation(parent));

    // Holder is the parent's child 1, and Moving and Last are Holder's children 0 and 2. Still and
    // Other are unkeyed and get no tracks.
    EXPECT_EQ(TrackNames(*Sample(parent, 0, 1)),
              (std::vector<std::string>{"#1/#0/Position", "#1/#0/Rotation", "#1/#0/Scale",
                                        "#1/#2/Position", "#1/#2/Rotation", "#1/#2/Scale"}));
    // Without children, only the unkeyed parent is sampled, so there are no tracks at all.
    EXPECT_TRUE(Sample(parent, 0, 1, false)->GetTracks().empty());
}

TEST_F(AnimationExportTest, ALightIsSampledWithItsTurn)
{
    FbxNode* lamp = AddNode("Lamp");
    // Attaching a light makes the node's engine transform carry an extra turn.
    lamp->ConnectNodeAttribute(FbxLight::MakeInContainer(scene, "Light"));
    KeyTranslationX(lamp, {{0, 0.0f}, {1, 1.0f}});
    const SharedPtr<ObjectAnimation> animation = Sample(lamp, 0, 1);
    // The light's turn at frame 0 differs from the identity, although no rotation is keyed.
    const Quaternion turned =
        EngineTransformOf(NodeTransformAt(lamp, TimeValue::FromFrameNumber(0))).rotation;
    EXPECT_NE(turned, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // Every rotation key equals that turn, so the light's turn is applied at each sampled frame.
    for (const VAnimKeyFrame& key : animation->GetTrack("Rotation")->animation_->GetKeyFrames())
        EXPECT_EQ(key.value_.GetQuaternion(), turned);
}

TEST_F(AnimationExportTest, CurveNodesWithoutKeysDoNotCount)
{
    FbxNode* node = AddNode("Node");
    // A curve node with no curves or keys under it must not mark the node as animated.
    ASSERT_NE(Layer()->NewCurveNodeForProperty(node->lclRotation), nullptr);
    EXPECT_FALSE(HasTransformAnimation(node));
    EXPECT_TRUE(Sample(node, 0, 1)->GetTracks().empty());
}

TEST_F(AnimationExportTest, DeepChainIsSampledWithoutRecursion)
{
    FbxNode* top = AddNode("Top");
    // Deep enough to overflow the small stack with a frame per level; a 100000-deep chain
    // passes as well, in about twice the time.
    const int depth = 50000;
    // Each new link is the only child of the previous one, so only the bottom node is keyed.
    FbxNode* bottom = top;
    for (int i = 0; i < depth; ++i)
        bottom = AddNode("Link", bottom);
    KeyTranslationX(bottom, {{0, 0.0f}, {1, 1.0f}});
    SharedPtr<ObjectAnimation> animation;
    RunOnSmallStack([&] { animation = Sample(top, 0, 1); });
    ASSERT_EQ(animation->GetTracks().size(), 3u);
    const String& name = animation->GetTracks()[0].name_;
    // Each level adds "#0/" (3 characters) and the attribute adds "Position" (8), giving 50000 × 3
    // + 8.
    EXPECT_EQ(name.size(), std::size_t(depth) * 3 + 8);
    // "#0/#0/Position" is 14 characters long, so the name ends with the bottom node's position
    // track.
    EXPECT_EQ(name.rfind("#0/#0/Position"), name.size() - 14);

    // An entry counts the nodes it will sample the same way.
    const SharedPtr<Node> root = Build();
    RunOnSmallStack(
        [&]
        {
            // Both registering the entry and counting animated nodes run on the small stack; only
            // the bottom node is animated, so the count is 1.
            AddAnimationFromDesc(UrhoNodeOf(top), top, AnimationDesc("fall", 0, 1, true));
            EXPECT_EQ(Globals().animationManager->Sampling().AnimatedNodesIn(top), 1);
        });
    const auto* controller = UrhoNodeOf(top)->GetComponent<NodeAnimationController>();
    ASSERT_EQ(controller->GetAnimations().size(), 1u);
    EXPECT_EQ(controller->GetAnimations()[0]->GetTracks().size(), 3u);
}

TEST_F(AnimationExportTest, NamesFilesAndController)
{
    // out/level.xml: scene directory out, relative resource directory level_Data.
    const std::string out = folder / "out";
    // The global manager is replaced so that names start with "level_Data/Animations/" and files
    // are saved under out.
    Globals().animationManager = new AnimationManager(Globals().context, out, "level_Data");
    FbxNode* door = AddNode("Door");
    // A node named with a dot is used to show how its file name is formed.
    FbxNode* dotted = AddNode("a.b");
    KeyTranslationX(door, {{0, 0.0f}, {1, 1.0f}});
    const SharedPtr<Node> root = Build();
    Node* doorNode = UrhoNodeOf(door);
    // The same entry twice on Door shows how a repeated name is made unique.
    AddAnimationFromDesc(doorNode, door, AnimationDesc("open", 0, 1, true));
    AddAnimationFromDesc(doorNode, door, AnimationDesc("open", 0, 1, true));
    AddAnimationFromDesc(UrhoNodeOf(dotted), dotted, AnimationDesc("open", 0, 1, true));
    // An empty animation name on the scene root is used to show the bare node-name file.
    AddAnimationFromDesc(root, scene->RootNodeOf(), AnimationDesc("", 0, 1, true));
    AddAnimationFromDesc(root, scene->RootNodeOf(), AnimationDesc("walk", 0, 1, true));

    std::vector<std::string> names;
    for (const SharedPtr<ObjectAnimation>& animation : Globals().animationManager->Animations())
        names.push_back(animation->GetName());
    // Each node's first entry adds a "<node>_default" animation ahead of its own. A repeated name
    // gets "_1", the dot becomes "_", and an empty name leaves just the node name, as in
    // "scene.xml".
    EXPECT_EQ(names, (std::vector<std::string>{
                         "level_Data/Animations/Door_default.xml",
                         "level_Data/Animations/Door_open.xml",
                         "level_Data/Animations/Door_open_1.xml",
                         "level_Data/Animations/a_b_default.xml",
                         "level_Data/Animations/a_b_open.xml",
                         "level_Data/Animations/scene_default.xml",
                         "level_Data/Animations/scene.xml",
                         "level_Data/Animations/scene_walk.xml",
                     }));

    const auto* controller = doorNode->GetComponent<NodeAnimationController>();
    ASSERT_NE(controller, nullptr);
    // The controller lists its entries' names, duplicates included, but not the default animation.
    EXPECT_EQ(controller->GetAnimationNames(), (StringVector{"open", "open"}));
    EXPECT_EQ(controller->GetDefaultAnimation()->GetName(),
              "level_Data/Animations/Door_default.xml");
    // The default animation samples frames 0 and 1.
    EXPECT_EQ(KeyFrames(*controller->GetDefaultAnimation(), "Position"), (std::vector<int>{0, 1}));
    // The root's controller resolves its tracks through the node: "#0/Position" is Door's.
    String attribute;
    auto* rootController = root->GetComponent<NodeAnimationController>();
    // The root's controller maps "#0/Position" to its child 0, Door, and hands back the attribute
    // part.
    EXPECT_EQ(rootController->FindAttributeAnimationTarget("#0/Position", attribute), doorNode);
    EXPECT_EQ(attribute, "Position");
    // A child index with no matching child resolves to no node.
    EXPECT_EQ(rootController->FindAttributeAnimationTarget("#7/Position", attribute), nullptr);

    // Each animation is written to the scene directory joined with its resource name.
    Globals().animationManager->SaveAll();
    const std::string saved = ReadWhole(out + "/level_Data/Animations/Door_open.xml");
    // Searching backwards from position 0 matches only at the start, so this checks that the file
    // begins with this text.
    EXPECT_EQ(
        saved.rfind("<?xml version=\"1.0\"?>\n<objectanimation>\n\t<attributeanimation "
                    "name=\"Position\" interpolationmethod=\"Linear\" wrapmode=\"Clamp\" "
                    "speed=\"1\">\n\t\t<keyframe time=\"0\" type=\"Vector3\" value=\"0 0 0\" />",
                    0),
        0u)
        << saved;
    EXPECT_TRUE(std::filesystem::is_regular_file(out + "/level_Data/Animations/scene_walk.xml"));
}

TEST_F(AnimationExportTest, AnEarlierControllerGetsNoDefaultAnimation)
{
    FbxNode* door = AddNode("Door");
    const SharedPtr<Node> root = Build();
    Node* doorNode = UrhoNodeOf(door);
    // A controller that already exists receives the entry, but no default animation is made for
    // it.
    auto* controller = doorNode->CreateComponent<NodeAnimationController>();
    AddAnimationFromDesc(doorNode, door, AnimationDesc("open", 0, 1, true));
    EXPECT_EQ(controller->GetDefaultAnimation(), nullptr);
    ASSERT_EQ(controller->GetAnimations().size(), 1u);
    // Only the named entry is made, with no default alongside it.
    EXPECT_EQ(Globals().animationManager->Animations().size(), 1u);
}

TEST_F(AnimationExportTest, TooLongARangeEndsTheRun)
{
    FbxNode* door = AddNode("Door");
    const SharedPtr<Node> root = Build();
    try
    {
        // Frames 0 to INT_MAX exceed the per-entry frame limit, so an exception is thrown even
        // though Door has no keys.
        AddAnimationFromDesc(UrhoNodeOf(door), door, AnimationDesc("open", 0, INT_MAX, true));
        ADD_FAILURE() << "sampled";
    }
    catch (const FbxImporterException& error)
    {
        EXPECT_EQ(error.Message(), "Too many frames to sample for node 'Door': 0 to 2147483647");
    }
    // The refused entry leaves no animation behind.
    EXPECT_TRUE(Globals().animationManager->Animations().empty());
    // A million frames is still allowed (nothing animated here, so nothing is sampled).
    AddAnimationFromDesc(UrhoNodeOf(door), door, AnimationDesc("open", 1, 1000000, true));
}

TEST_F(AnimationExportTest, EntriesShareTheRunsBoundOnSampledNodeFrames)
{
    FbxNode* rig = AddNode("Rig");
    // Four keyed bones sit under the rig, while Still and its Leaf stay unkeyed.
    for (int i = 0; i < 4; ++i)
        KeyTranslationX(AddNode("Bone", rig), {{0, 0.0f}, {1, 1.0f}});
    FbxNode* still = AddNode("Still", rig);
    AddNode("Leaf", still);
    const SharedPtr<Node> root = Build();
    Node* rigNode = UrhoNodeOf(rig);
    SamplingBudget& budget = Globals().animationManager->Sampling();
    // AnimatedNodesIn counts keyed nodes in a subtree: none under Still, and the same four under
    // both the scene root and the rig.
    EXPECT_EQ(budget.AnimatedNodesIn(still), 0);
    EXPECT_EQ(budget.AnimatedNodesIn(scene->RootNodeOf()), 4);
    EXPECT_EQ(budget.AnimatedNodesIn(rig), 4);

    // Four nodes over frames 0 to 9 and, for the default animation, 0 and 1: 48 node-frames.
    AddAnimationFromDesc(rigNode, rig, AnimationDesc("a", 0, 9, true));
    // Taking all but 4 of the shared limit leaves exactly room for "b": 1 frame × 4 nodes.
    ASSERT_TRUE(budget.Take(kMaxSampledNodeFrames - 48 - 4));
    AddAnimationFromDesc(rigNode, rig, AnimationDesc("b", 5, 5, true));
    const std::size_t made = Globals().animationManager->Animations().size();
    try
    {
        // "c" would need 4 more node-frames, one past the 1000000 limit.
        AddAnimationFromDesc(rigNode, rig, AnimationDesc("c", 5, 5, true));
        ADD_FAILURE() << "sampled";
    }
    catch (const FbxImporterException& error)
    {
        EXPECT_EQ(error.Message(), "Too many node-frames to sample for node 'Rig', animation "
                                   "'c': the run's entries would pass 1000000");
    }
    // Refused before anything was made for it.
    EXPECT_EQ(Globals().animationManager->Animations().size(), made);
    // Only "a" and "b" reached Rig's controller.
    EXPECT_EQ(rigNode->GetComponent<NodeAnimationController>()->GetAnimations().size(), 2u);
    // Entries that sample no animated node cost nothing, whatever their range.
    AddAnimationFromDesc(rigNode, rig, AnimationDesc("alone", 0, 999999, false));
    // Still's subtree has no keyed node, so its animation is made but has no tracks.
    AddAnimationFromDesc(UrhoNodeOf(still), still, AnimationDesc("still", 0, 999999, true));
    EXPECT_TRUE(Globals().animationManager->Animations().back()->GetTracks().empty());
}

TEST_F(AnimationExportTest, ANodeKeyedOnlyInALaterLayerIsSampledAsEvaluated)
{
    FbxNode* door = AddNode("Door");
    FbxNode* still = AddNode("Still");
    // Creating the base layer first makes "Second" a later layer of the same stack.
    Layer();
    KeyChannel(AddLayer("Second"), door->lclTranslation, 0, {{0, 0.0f}, {2, 1.0f}});
    EXPECT_TRUE(HasTransformAnimation(door));
    EXPECT_FALSE(HasTransformAnimation(still));
    const SharedPtr<ObjectAnimation> animation = Sample(door, 0, 3);
    // The change at frame 2 keeps frame 1, and frames 0 and 3 are the range ends, so every frame
    // is keyed.
    EXPECT_EQ(KeyFrames(*animation, "Position"), (std::vector<int>{0, 1, 2, 3}));
    std::vector<float> evaluated;
    for (int frame : {0, 1, 2, 3})
    {
        const AffineMatrix matrix = NodeTransformAt(door, TimeValue::FromFrameNumber(frame));
        evaluated.push_back(EngineTransformOf(matrix).position.x_);
    }
    EXPECT_EQ(KeyedX(*animation, "Position"), evaluated);
    // The held key keeps 0 until frame 2, where it becomes 1.
    EXPECT_EQ(evaluated, (std::vector<float>{0, 0, 1, 1}));
}

namespace
{

// True when no component is infinite or NaN.
bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x_) && std::isfinite(v.y_) && std::isfinite(v.z_);
}

// True when no component of the quaternion is infinite or NaN.
bool IsFinite(const Quaternion& q)
{
    return std::isfinite(q.w_) && std::isfinite(q.x_) && std::isfinite(q.y_) &&
           std::isfinite(q.z_);
}

} // namespace

TEST_F(AnimationExportTest, AZeroScaleGivesAFiniteRotationThatRebuildsTheNode)
{
    // Each case zeroes at least one scale axis, including a negative axis, two zero axes and all
    // three zero.
    const struct
    {
        Vec4d scaling;
        Vec4d rotation;
    } kCases[] = {
        {{0, 1, 1}, {30, 40, 50}},  {{1, 0, 2}, {30, 40, 50}}, {{1, 1, 0}, {-20, 10, 80}},
        {{0, -1, 1}, {30, 40, 50}}, {{0, 0, 3}, {30, 40, 50}}, {{0, 2, 0}, {0, 90, 0}},
        {{3, 0, 0}, {10, 0, 0}},    {{0, 0, 0}, {30, 40, 50}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.scaling.x << " " << c.scaling.y << " " << c.scaling.z);
        FbxNode* node = AddNode("Hidden");
        node->lclTranslation.AssignAsDouble3(double3{{1, 2, 3}});
        node->lclRotation.AssignAsDouble3(c.rotation.Tuple3());
        node->lclScaling.AssignAsDouble3(c.scaling.Tuple3());
        // The node is evaluated at TimeValue::Infinite and converted the same way the scene
        // conversion does.
        const AffineMatrix matrix = NodeTransformAt(node, TimeValue::Infinite());
        const EngineTransform transform = EngineTransformOf(matrix);
        EXPECT_TRUE(IsFinite(transform.rotation));
        EXPECT_TRUE(IsFinite(transform.scale));
        // The engine's node stores a zero scale component as 0.000001; the keys say the same.
        const Vec4d scaling = matrix.Scaling();
        const float scale[] = {transform.scale.x_, transform.scale.y_, transform.scale.z_};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(scale[i], scaling[i] == 0.0 ? 0.000001f : float(scaling[i]));
        AffineMatrix rebuilt;
        // The exported turn is converted to the x, y, z, w order of Quaternion4d. It is then
        // rebuilt with the original translation and scaling and must reproduce the matrix to
        // within 1e-5, so the turn chosen for a zero axis stays consistent with the node.
        rebuilt.InitTQS(matrix.Translation(),
                        Quaternion4d(transform.rotation.x_, transform.rotation.y_,
                                     transform.rotation.z_, transform.rotation.w_),
                        scaling);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(rebuilt.Element(i, j), matrix.Element(i, j), 1e-5) << i << "," << j;
    }
}

TEST_F(AnimationExportTest, AZeroScaleIsWrittenAlikeInTheSceneAndInTheKeys)
{
    FbxNode* node = AddNode("Hidden");
    const Vec4d rotation(30, 40, 50);
    const Vec4d scaling(0, 2, 1);
    node->lclRotation.AssignAsDouble3(rotation.Tuple3());
    node->lclScaling.AssignAsDouble3(scaling.Tuple3());
    // Keyed from 0 at frame 0 to 1 at frame 2, as a rig shows a hidden node.
    KeyChannel(Layer(), node->lclScaling, 0, {{0, 0.0f}, {2, 1.0f}});
    const SharedPtr<Node> root = Build();
    const Node* engineNode = UrhoNodeOf(node);
    ASSERT_TRUE(IsFinite(engineNode->GetRotation()));
    const SharedPtr<ObjectAnimation> animation = Sample(node, 0, 2);
    const auto& scales = animation->GetTrack("Scale")->animation_->GetKeyFrames();
    const auto& rotations = animation->GetTrack("Rotation")->animation_->GetKeyFrames();
    // Frames 0 to 2 with a change at frame 2 keep all three frames.
    ASSERT_EQ(scales.size(), 3u);
    ASSERT_FALSE(rotations.empty());
    // The first rotation key matches the rotation the converted scene stored on the node.
    EXPECT_EQ(rotations[0].value_.GetQuaternion(), engineNode->GetRotation());
    // The turn is the node's own whatever the scale of X.
    const Quaternion turn = engineNode->GetRotation();
    for (const VAnimKeyFrame& key : rotations)
    {
        const Quaternion keyed = key.value_.GetQuaternion();
        EXPECT_NEAR(keyed.w_, turn.w_, 1e-6);
        EXPECT_NEAR(keyed.x_, turn.x_, 1e-6);
        EXPECT_NEAR(keyed.y_, turn.y_, 1e-6);
        EXPECT_NEAR(keyed.z_, turn.z_, 1e-6);
    }
    // Y and Z change places in the engine's axes.
    EXPECT_EQ(scales[0].value_.GetVector3(), engineNode->GetScale());
    // FBX scale (0, 2, 1) becomes (0, 1, 2) after the axis swap, with the zero stored as 0.000001.
    EXPECT_EQ(scales[0].value_.GetVector3(), Vector3(0.000001f, 1.0f, 2.0f));
    EXPECT_EQ(scales[2].value_.GetVector3(), Vector3(1.0f, 1.0f, 2.0f));
}
