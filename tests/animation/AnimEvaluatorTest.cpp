#include "AnimationTestKit.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimEvalClassic.h"
#include "animation/LayerBlending.h"
#include "animation/NodeTransforms.h"
#include "animation/PropertyAnimation.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"
#include "scene/FbxCamera.h"
#include "scene/FbxScene.h"

#include <cmath>
#include <numbers>
#include <pthread.h>
#include <unordered_map>

using namespace kit;
using animtest::AnimationTest;
using animtest::Sec;

namespace
{

constexpr TimeValue kStatic = TimeValue::Infinite();

void ExpectNear(const Vec4d& actual, const Vec4d& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const AffineMatrix& actual, const AffineMatrix& expected, double tolerance = 1e-9)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(actual.Element(i, j), expected.Element(i, j), tolerance)
                << "element " << i << "," << j;
}

// Public, so that the case tables' set-up functions can build with it.
class EvaluatorTest : public AnimationTest
{
public:
    using AnimationTest::CurveWithKeys;
    FbxScene* Scene() { return static_cast<FbxScene*>(scene); }
    FbxAnimEvaluator* Evaluator() { return static_cast<FbxAnimEvaluator*>(Scene()->EvaluatorOf()); }
    // A node under the scene's root node.
    FbxNode* Child(const char* name, FbxNode* parent = nullptr)
    {
        FbxNode* node = Node(name);
        (parent ? parent : Scene()->RootNodeOf())->AttachChild(node);
        return node;
    }
    // That many nodes without animation under the scene's root node.
    KitArray<FbxNode*> StaticNodes(int count)
    {
        KitArray<FbxNode*> nodes;
        for (int i = 0; i < count; ++i)
            nodes.Append(Child("static"));
        return nodes;
    }
    // Curves on every channel of the property's curve node in the layer, each constant at the
    // vector's component (a key at 0 s and one at 10 s).
    FbxAnimCurveNode* Animate(FbxAnimLayer* layer, const PropertyRef& property, const Vec4d& at,
                              const Vec4d& until)
    {
        FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(property);
        for (int i = 0; i < curveNode->CountChannels(); ++i)
            curveNode->AttachCurve(CurveWithKeys({{0, float(at[i])}, {10, float(until[i])}}), i,
                                   false);
        return curveNode;
    }
    FbxAnimCurveNode* Animate(FbxAnimLayer* layer, const PropertyRef& property, const Vec4d& v)
    {
        return Animate(layer, property, v, v);
    }
    Vec4d Translation(FbxNode* node, TimeValue time)
    {
        return NodeTransforms::LocalTranslationAt(node, time);
    }
    // A curve node with no channels yet on the node's translation, in one layer of a new stack.
    FbxAnimCurveNode* ChannelFreeTranslation(FbxNode* node)
    {
        FbxAnimLayer* layer = Layer(Stack("take"), "layer");
        auto* curveNode = FbxAnimCurveNode::MakeInContainer(scene, "T");
        layer->JoinMember(curveNode);
        node->lclTranslation.LinkSourceObject(curveNode, 0);
        return curveNode;
    }
};

} // namespace

TEST_F(EvaluatorTest, StaticValuesAtTheInfiniteTime)
{
    FbxNode* node = Child("node");
    node->lclTranslation.AssignAsDouble3(double3{{1, 2, 3}});
    node->lclRotation.AssignAsDouble3(double3{{0, 0, 90}});
    node->lclScaling.AssignAsDouble3(double3{{2, 2, 2}});
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    Animate(layer, node->lclTranslation, Vec4d(7, 7, 7));

    const AffineMatrix& local = NodeTransforms::LocalTransformAt(node, kStatic);
    ExpectNear(local.Translation(), Vec4d(1, 2, 3));
    ExpectNear(local.Row(0), Vec4d(0, 2, 0)); // X turned onto Y, scaled by 2
    ExpectNear(NodeTransforms::LocalRotationAt(node, kStatic), Vec4d(0, 0, 90));
    ExpectNear(NodeTransforms::GlobalTransformAt(node, kStatic).Translation(), Vec4d(1, 2, 3));
    // At a finite time the layer's curves replace the translation.
    ExpectNear(Translation(node, Sec(1)), Vec4d(7, 7, 7));
}

TEST_F(EvaluatorTest, WithoutAStackEveryTimeIsStatic)
{
    FbxNode* loose = FbxNode::MakeInManager(manager, "loose");
    loose->lclTranslation.AssignAsDouble3(double3{{4, 5, 6}});
    ExpectNear(Translation(loose, Sec(3)), Vec4d(4, 5, 6));
    // A node in no scene is answered by the manager's default evaluator, which a write to the
    // node must reach as the scene's evaluator would.
    loose->lclTranslation.AssignAsDouble3(double3{{7, 8, 9}});
    ExpectNear(Translation(loose, Sec(3)), Vec4d(7, 8, 9));
    FbxNode* node = Child("node");
    node->lclTranslation.AssignAsDouble3(double3{{1, 1, 1}});
    ExpectNear(Translation(node, Sec(3)), Vec4d(1, 1, 1));
}

// The layer rules, each on a fresh node: static (1, 2, 3) translation, two layers.
TEST_F(EvaluatorTest, LayersReplaceThenBlend)
{
    struct Case
    {
        const char* name;
        void (*setUp)(EvaluatorTest&, FbxNode*, FbxAnimLayer*, FbxAnimLayer*);
        Vec4d expected;
    } cases[] = {
        {"all muted keep the static value",
         [](EvaluatorTest& t, FbxNode* n, FbxAnimLayer* a, FbxAnimLayer* b)
         {
             t.Animate(a, n->lclTranslation, Vec4d(9, 9, 9));
             a->mute.AssignAsBool(true);
             b->mute.AssignAsBool(true);
         },
         Vec4d(1, 2, 3)},
        {"the first layer replaces",
         [](EvaluatorTest& t, FbxNode* n, FbxAnimLayer* a, FbxAnimLayer*)
         { t.Animate(a, n->lclTranslation, Vec4d(9, 8, 7)); },
         Vec4d(9, 8, 7)},
        {"only the second layer, additive, weight 100: the static value was reset",
         [](EvaluatorTest& t, FbxNode* n, FbxAnimLayer* a, FbxAnimLayer* b)
         {
             t.Animate(a, n->lclRotation, Vec4d(0, 0, 0));
             t.Animate(b, n->lclTranslation, Vec4d(4, 5, 6));
         },
         Vec4d(4, 5, 6)},
        {"additive weight 50 adds half",
         [](EvaluatorTest& t, FbxNode* n, FbxAnimLayer* a, FbxAnimLayer* b)
         {
             t.Animate(a, n->lclTranslation, Vec4d(10, 10, 10));
             t.Animate(b, n->lclTranslation, Vec4d(4, 6, 8));
             b->weight.AssignAsDouble(50.0);
         },
         Vec4d(12, 13, 14)},
        {"override weight 50 takes half the layer, not a mix",
         [](EvaluatorTest& t, FbxNode* n, FbxAnimLayer* a, FbxAnimLayer* b)
         {
             t.Animate(a, n->lclTranslation, Vec4d(10, 10, 10));
             t.Animate(b, n->lclTranslation, Vec4d(4, 6, 8));
             b->weight.AssignAsDouble(50.0);
             b->blendMode.AssignAsInteger(FbxAnimLayer::kBlendOverride);
         },
         Vec4d(2, 3, 4)},
        {"override-passthrough weight 50 mixes",
         [](EvaluatorTest& t, FbxNode* n, FbxAnimLayer* a, FbxAnimLayer* b)
         {
             t.Animate(a, n->lclTranslation, Vec4d(10, 10, 10));
             t.Animate(b, n->lclTranslation, Vec4d(4, 6, 8));
             b->weight.AssignAsDouble(50.0);
             b->blendMode.AssignAsInteger(FbxAnimLayer::kBlendOverridePassthrough);
         },
         Vec4d(7, 8, 9)},
        {"a bypassed double3 type blends in override mode",
         [](EvaluatorTest& t, FbxNode* n, FbxAnimLayer* a, FbxAnimLayer* b)
         {
             t.Animate(a, n->lclTranslation, Vec4d(10, 10, 10));
             t.Animate(b, n->lclTranslation, Vec4d(4, 6, 8));
             b->SetBlendModeBypass(TypeCode::Double3, true);
         },
         Vec4d(4, 6, 8)},
        {"a muted first layer leaves the second to replace",
         [](EvaluatorTest& t, FbxNode* n, FbxAnimLayer* a, FbxAnimLayer* b)
         {
             t.Animate(a, n->lclTranslation, Vec4d(10, 10, 10));
             t.Animate(b, n->lclTranslation, Vec4d(4, 6, 8));
             a->mute.AssignAsBool(true);
         },
         Vec4d(4, 6, 8)},
        {"an animated weight",
         [](EvaluatorTest& t, FbxNode* n, FbxAnimLayer* a, FbxAnimLayer* b)
         {
             t.Animate(a, n->lclTranslation, Vec4d(0, 0, 0));
             t.Animate(b, n->lclTranslation, Vec4d(4, 6, 8));
             FbxAnimCurveNode* weight = b->NewCurveNodeForProperty(b->weight);
             weight->AttachCurve(t.CurveWithKeys({{0, 25.0f}, {10, 25.0f}}), 0, false);
         },
         Vec4d(1, 1.5, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FbxAnimStack* stack = Stack(c.name);
        Scene()->WriteCurrentAnimStackMember(stack);
        FbxAnimLayer* first = Layer(stack, "first");
        FbxAnimLayer* second = Layer(stack, "second");
        FbxNode* node = Child(c.name);
        node->lclTranslation.AssignAsDouble3(double3{{1, 2, 3}});
        c.setUp(*this, node, first, second);
        ExpectNear(Translation(node, Sec(1)), c.expected);
    }
}

TEST_F(EvaluatorTest, ALayerThatHoldsNothingIsNotTheFirst)
{
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* empty = Layer(stack, "empty");
    FbxAnimLayer* first = Layer(stack, "first");
    FbxAnimLayer* second = Layer(stack, "second");
    FbxNode* node = Child("node");
    Animate(first, node->lclTranslation, Vec4d(10, 10, 10));
    Animate(second, node->lclTranslation, Vec4d(1, 1, 1));
    second->blendMode.AssignAsInteger(FbxAnimLayer::kBlendOverride);
    (void)empty;
    // Had the empty layer counted as first, both would blend: override 1 + nothing.
    ExpectNear(Translation(node, Sec(1)), Vec4d(1, 1, 1));
    second->mute.AssignAsBool(true);
    ExpectNear(Translation(node, Sec(2)), Vec4d(10, 10, 10));
}

// A node bound while its first layer was the only one to blend reads the layers again once a
// later layer holds a curve node, and at every time after.
TEST_F(EvaluatorTest, ALaterLayerBlendsFromTheTimeItHoldsACurveNode)
{
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* first = Layer(stack, "first");
    FbxAnimLayer* second = Layer(stack, "second");
    FbxNode* node = Child("node");
    Animate(first, node->lclTranslation, Vec4d(10, 10, 10));
    ExpectNear(Translation(node, Sec(1)), Vec4d(10, 10, 10));
    Animate(second, node->lclTranslation, Vec4d(1, 2, 3));
    ExpectNear(Translation(node, Sec(2)), Vec4d(11, 12, 13));
    ExpectNear(Translation(node, Sec(3)), Vec4d(11, 12, 13));
    second->mute.AssignAsBool(true);
    ExpectNear(Translation(node, Sec(4)), Vec4d(10, 10, 10));
}

// A node whose first layer alone animates its translation, rotation and scaling reads no
// static value; one whose first layer animates only some keeps the static others.
TEST_F(EvaluatorTest, TheFirstLayerReplacesOnlyWhatItAnimates)
{
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    FbxNode* some = Child("some");
    FbxNode* all = Child("all");
    for (FbxNode* node : {some, all})
    {
        node->lclRotation.AssignAsDouble3(double3{{10, 20, 30}});
        node->lclScaling.AssignAsDouble3(double3{{2, 2, 2}});
        Animate(layer, node->lclTranslation, Vec4d(1, 2, 3));
    }
    Animate(layer, all->lclRotation, Vec4d(0, 0, 45));
    Animate(layer, all->lclScaling, Vec4d(3, 3, 3));
    for (const double seconds : {1.0, 2.0})
    {
        ExpectNear(Translation(some, Sec(seconds)), Vec4d(1, 2, 3));
        ExpectNear(NodeTransforms::LocalRotationAt(some, Sec(seconds)), Vec4d(10, 20, 30));
        ExpectNear(NodeTransforms::LocalScalingAt(some, Sec(seconds)), Vec4d(2, 2, 2));
        ExpectNear(Translation(all, Sec(seconds)), Vec4d(1, 2, 3));
        ExpectNear(NodeTransforms::LocalRotationAt(all, Sec(seconds)), Vec4d(0, 0, 45));
        ExpectNear(NodeTransforms::LocalScalingAt(all, Sec(seconds)), Vec4d(3, 3, 3));
    }
}

TEST_F(EvaluatorTest, RotationAndScalingBlends)
{
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* first = Layer(stack, "first");
    FbxAnimLayer* second = Layer(stack, "second");
    FbxNode* turned = Child("turned");
    Animate(first, turned->lclRotation, Vec4d(0, 0, 0));
    Animate(second, turned->lclRotation, Vec4d(0, 0, 270));
    // By layer, through quaternions: the angles come back from a matrix.
    ExpectNear(NodeTransforms::LocalRotationAt(turned, Sec(1)), Vec4d(0, 0, -90));

    FbxNode* mirrored = Child("mirrored");
    Animate(first, mirrored->lclScaling, Vec4d(2, 3, 4));
    Animate(second, mirrored->lclScaling, Vec4d(-1, -1, -1));
    ExpectNear(NodeTransforms::LocalScalingAt(mirrored, Sec(1)), Vec4d(2, 3, 4));

    // A later layer scaling a node whose first layer leaves scaling alone starts from 1: the
    // node does not collapse to nothing.
    FbxNode* scaled = Child("scaled");
    Animate(first, scaled->lclTranslation, Vec4d(0, 0, 0));
    Animate(second, scaled->lclScaling, Vec4d(3, 3, 3));
    ExpectNear(NodeTransforms::LocalScalingAt(scaled, Sec(1)), Vec4d(3, 3, 3));
    second->scaleAccumulationMode.AssignAsInteger(FbxAnimLayer::kScaleAdditive);
    ExpectNear(NodeTransforms::LocalScalingAt(scaled, Sec(2)), Vec4d(3, 3, 3));
}

TEST_F(EvaluatorTest, FirstLayerChannelsBeyondThreeAreNotRead)
{
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    FbxNode* node = Child("node");
    FbxAnimCurveNode* curveNode = Animate(layer, node->lclTranslation, Vec4d(1, 2, 3));
    curveNode->channels.CreateChild(DataTypeOf(StandardDataType::Number), "W", "", false);
    curveNode->AttachCurve(CurveWithKeys({{0, 99.0f}, {1, 99.0f}}), 3, false);
    const Vec4d& translation = Translation(node, Sec(1));
    ExpectNear(translation, Vec4d(1, 2, 3));
    EXPECT_EQ(translation.w, 1.0);
}

// Sampling keeps the first layer's channels and each node's parent between frames: a channel
// added to the curve node and a new parent are still seen at the next time.
TEST_F(EvaluatorTest, KeptChannelsAndParentsFollowChanges)
{
    FbxNode* node = Child("node");
    FbxAnimCurveNode* curveNode = ChannelFreeTranslation(node);
    const DataTypeRef& number = DataTypeOf(StandardDataType::Number);
    curveNode->channels.CreateChild(number, "X", "", false);
    curveNode->AttachCurve(CurveWithKeys({{0, 4.0f}, {10, 4.0f}}), 0, false);
    ExpectNear(Translation(node, Sec(1)), Vec4d(4, 0, 0));
    curveNode->channels.CreateChild(number, "Y", "", false).AssignAsDouble(7.0);
    ExpectNear(Translation(node, Sec(2)), Vec4d(4, 7, 0));

    FbxNode* first = Child("first");
    first->lclTranslation.AssignAsDouble3(double3{{0, 10, 0}});
    FbxNode* second = Child("second");
    second->lclTranslation.AssignAsDouble3(double3{{0, 20, 0}});
    first->AttachChild(node);
    ExpectNear(NodeTransforms::GlobalTransformAt(node, Sec(3)).Translation(), Vec4d(4, 17, 0));
    second->AttachChild(node);
    ExpectNear(NodeTransforms::GlobalTransformAt(node, Sec(4)).Translation(), Vec4d(4, 27, 0));
}

// A channel removed from the middle of a bound curve node, then one added after the last, are
// both seen at the next time: the kept channel list follows the channels themselves.
TEST_F(EvaluatorTest, KeptChannelsFollowAChannelRemovedFromTheMiddle)
{
    FbxNode* node = Child("node");
    FbxAnimCurveNode* curveNode = ChannelFreeTranslation(node);
    const DataTypeRef& number = DataTypeOf(StandardDataType::Number);
    curveNode->channels.CreateChild(number, "X", "", false);
    PropertyRef y = curveNode->channels.CreateChild(number, "Y", "", false);
    y.AssignAsDouble(5.0);
    curveNode->channels.CreateChild(number, "Z", "", false);
    curveNode->AttachCurve(CurveWithKeys({{0, 4.0f}, {10, 4.0f}}), 0, false);
    curveNode->AttachCurve(CurveWithKeys({{0, 6.0f}, {10, 6.0f}}), 2, false);
    ExpectNear(Translation(node, Sec(1)), Vec4d(4, 5, 6));
    ASSERT_TRUE(y.DestroyProperty());
    ExpectNear(Translation(node, Sec(2)), Vec4d(4, 6, 0));
    curveNode->channels.CreateChild(number, "W", "", false).AssignAsDouble(7.0);
    ExpectNear(Translation(node, Sec(3)), Vec4d(4, 6, 7));
}

// Sampling keeps each channel's curve segment and the node's settings between frames: a key
// edited, and a limit switched on, between two frames are seen at the next time, while an edit
// at the same time stays unseen until the time moves.
TEST_F(EvaluatorTest, KeptSegmentsAndSettingsFollowEdits)
{
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    FbxNode* node = Child("node");
    FbxAnimCurveNode* curveNode =
        Animate(layer, node->lclTranslation, Vec4d(0, 0, 0), Vec4d(10, 0, 0));
    ExpectNear(Translation(node, Sec(1)), Vec4d(1, 0, 0));
    ExpectNear(Translation(node, Sec(2)), Vec4d(2, 0, 0));
    curveNode->CurveOnChannelProperty(0, 0)->KeyCurve()->SetKeyValue(1, 20.0f);
    ExpectNear(Translation(node, Sec(2)), Vec4d(2, 0, 0));
    ExpectNear(Translation(node, Sec(3)), Vec4d(6, 0, 0));

    node->TransformData().TranslationLimits().WriteMax(Vec4d(5, 5, 5));
    node->TransformData().TranslationLimits().WriteMaxEnabled(true, true, true);
    ExpectNear(Translation(node, Sec(4)), Vec4d(8, 0, 0));
    node->translationActive.AssignAsBool(true);
    ExpectNear(Translation(node, Sec(5)), Vec4d(5, 0, 0));
    node->translationActive.AssignAsBool(false);
    ExpectNear(Translation(node, Sec(6)), Vec4d(12, 0, 0));
}

// A node's settings written while it is in no scene and no default evaluator exists are seen by
// the scene's evaluator once the node is back.
TEST_F(EvaluatorTest, SettingsWrittenOutsideTheSceneAreSeenOnReturn)
{
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    FbxNode* node = Child("node");
    Animate(layer, node->lclTranslation, Vec4d(0, 0, 0), Vec4d(10, 0, 0));
    node->TransformData().TranslationLimits().WriteMax(Vec4d(5, 5, 5));
    node->TransformData().TranslationLimits().WriteMaxEnabled(true, true, true);
    ExpectNear(Translation(node, Sec(8)), Vec4d(8, 0, 0));

    ASSERT_TRUE(Scene()->DropMember(node));
    ASSERT_EQ(manager->ExistingDefaultEvaluator(), nullptr);
    node->translationActive.AssignAsBool(true);
    ASSERT_TRUE(Scene()->JoinMember(node));
    ExpectNear(Translation(node, Sec(9)), Vec4d(5, 0, 0));
}

TEST_F(EvaluatorTest, TwoKeysSampledAtThirtyFramesPerSecond)
{
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    FbxNode* parent = Child("parent");
    parent->lclTranslation.AssignAsDouble3(double3{{0, 10, 0}});
    FbxNode* node = Child("node", parent);
    Animate(layer, node->lclTranslation, Vec4d(0, 0, 0), Vec4d(300, 0, 0));
    Animate(layer, node->lclRotation, Vec4d(0, 0, 0), Vec4d(0, 0, 90));
    for (int frame = 0; frame <= 30; ++frame)
    {
        const TimeValue time = Sec(frame / 30.0);
        const double x = 300.0 * frame / 300.0;
        const double angle = 90.0 * frame / 300.0;
        SCOPED_TRACE(frame);
        const AffineMatrix expectedLocal(Vec4d(x, 0, 0), Vec4d(0, 0, angle), Vec4d(1, 1, 1));
        ExpectNear(NodeTransforms::LocalTransformAt(node, time), expectedLocal, 1e-4);
        ExpectNear(NodeTransforms::GlobalTransformAt(node, time).Translation(), Vec4d(x, 10, 0),
                   1e-4);
    }
}

TEST_F(EvaluatorTest, InheritTypesUnderANonUniformScale)
{
    FbxNode* parent = Child("parent");
    parent->lclScaling.AssignAsDouble3(double3{{2, 1, 1}});
    const Vec4d t(1, 0, 0), r(0, 0, 90), s(1, 3, 1);
    const AffineMatrix T(t, Vec4d(), Vec4d(1, 1, 1));
    const AffineMatrix R(Vec4d(), r, Vec4d(1, 1, 1));
    const AffineMatrix S(Vec4d(), Vec4d(), s);
    const AffineMatrix P(Vec4d(), Vec4d(), Vec4d(2, 1, 1));
    // The child's translation placed by the parent.
    const AffineMatrix placed(P.TransformPoint(t), Vec4d(), Vec4d(1, 1, 1));
    struct Case
    {
        int32_t type;
        AffineMatrix expected;
    } cases[] = {
        // Global rotation (parent's, then the child's) times global scaling (the same).
        {kInheritRrSs, placed * R * P * S},
        // The parent's scaling taken in the child's rotated frame: the plain product.
        {kInheritRSrs, P * T * R * S},
        // The parent's own scaling is not inherited.
        {kInheritRrs, placed * R * S},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        FbxNode* child = Child("child", parent);
        child->lclTranslation.AssignAsDouble3(double3{{t.x, t.y, t.z}});
        child->lclRotation.AssignAsDouble3(double3{{r.x, r.y, r.z}});
        child->lclScaling.AssignAsDouble3(double3{{s.x, s.y, s.z}});
        child->WriteInheritType(c.type);
        ExpectNear(NodeTransforms::GlobalTransformAt(child, kStatic), c.expected);
        ExpectNear(NodeTransforms::LocalTransformAt(child, kStatic), P.Inverted() * c.expected);
    }
}

// A child's global and local matrices agree, to rounding, with the parent's rotation read
// back through Euler angles, whether the parent's global matrix is free of shear (mirrored
// too), sheared (a rotated child inheriting RSrs under a non-uniform scale) or in gimbal lock.
TEST_F(EvaluatorTest, ChildrenAgreeWithTheParentRotationThroughEulerAngles)
{
    const auto place = [](FbxNode* node, const Vec4d& t, const Vec4d& r, const Vec4d& s)
    {
        node->lclTranslation.AssignAsDouble3(double3{{t.x, t.y, t.z}});
        node->lclRotation.AssignAsDouble3(double3{{r.x, r.y, r.z}});
        node->lclScaling.AssignAsDouble3(double3{{s.x, s.y, s.z}});
    };
    FbxNode* mirrored = Child("mirrored");
    place(mirrored, Vec4d(1, 2, 3), Vec4d(30, 40, 50), Vec4d(2, -1, 3));
    FbxNode* sheared = Child("sheared", mirrored);
    place(sheared, Vec4d(0.5, 1, -1), Vec4d(10, 20, 70), Vec4d(1, 2, 0.5));
    sheared->WriteInheritType(kInheritRSrs);
    FbxNode* locked = Child("locked");
    place(locked, Vec4d(0, 1, 0), Vec4d(0, 90, 0), Vec4d(1, 2, 3));
    // Axes general inversion takes for singular: no inverse, the local matrix is the child's
    // own.
    FbxNode* tiny = Child("tiny");
    place(tiny, Vec4d(0, 1, 0), Vec4d(10, 20, 30), Vec4d(1e-6, 1e-6, 1e-6));
    const Vec4d t(1, 0, 2), r(-20, 15, 5), s(1.5, 1, 0.25);
    for (FbxNode* parent : {mirrored, sheared, locked, tiny})
    {
        SCOPED_TRACE(parent->ReadName());
        FbxNode* child = Child("child", parent);
        place(child, t, r, s);
        const AffineMatrix parentGlobal = NodeTransforms::GlobalTransformAt(parent, kStatic);
        AffineMatrix parentRotation;
        parentRotation.SetRotationEulerXYZ(parentGlobal.EulerRotation());
        AffineMatrix parentScaleShear = parentRotation.Inverted() * parentGlobal;
        parentScaleShear.SetTRow(Vec4d());
        AffineMatrix expected = parentRotation * AffineMatrix(Vec4d(), r, Vec4d(1, 1, 1));
        expected.SetTRow(parentGlobal.TransformPoint(t));
        expected *= parentScaleShear * AffineMatrix(Vec4d(), Vec4d(), s);
        ExpectNear(NodeTransforms::GlobalTransformAt(child, kStatic), expected, 1e-12);
        ExpectNear(NodeTransforms::LocalTransformAt(child, kStatic),
                   parent == tiny ? AffineMatrix(t, r, s) : parentGlobal.Inverted() * expected,
                   1e-12);
    }
}

// Scaling a node to nothing on some axes (how rigs hide parts) leaves its children's global
// matrices finite: the parent's rotation is that of its other axes, so the products keep the
// zeros. Without an inverse, the local matrix is the child's own local values'.
TEST_F(EvaluatorTest, ChildrenOfANodeScaledToNothingHaveFiniteMatrices)
{
    struct Case
    {
        Vec4d rotation;
        Vec4d scaling;
    } cases[] = {
        {Vec4d(), Vec4d(0, 1, 1)},
        {Vec4d(30, -40, 50), Vec4d(2, 0, 3)},
        {Vec4d(-70, 5, 45), Vec4d(1.5, 2, 0)},
        {Vec4d(), Vec4d(0, 2, 0)},
        {Vec4d(), Vec4d(0, 0, 0)},
    };
    const Vec4d t(1, 2, 3), r(-20, 15, 75), s(1.5, 0.5, 2);
    const AffineMatrix T(t, Vec4d(), Vec4d(1, 1, 1));
    const AffineMatrix R(Vec4d(), r, Vec4d(1, 1, 1));
    const AffineMatrix S(Vec4d(), Vec4d(), s);
    for (const Case& c : cases)
    {
        FbxNode* parent = Child("parent");
        parent->lclTranslation.AssignAsDouble3(double3{{4, 5, 6}});
        parent->lclRotation.AssignAsDouble3(double3{{c.rotation.x, c.rotation.y, c.rotation.z}});
        parent->lclScaling.AssignAsDouble3(double3{{c.scaling.x, c.scaling.y, c.scaling.z}});
        const AffineMatrix P(Vec4d(4, 5, 6), c.rotation, c.scaling);
        const AffineMatrix PR(Vec4d(), c.rotation, Vec4d(1, 1, 1));
        const AffineMatrix PS(Vec4d(), Vec4d(), c.scaling);
        const AffineMatrix placed(P.TransformPoint(t), Vec4d(), Vec4d(1, 1, 1));
        // Rrs: the parent's own scaling has no inverse to take out, as inverting it gives.
        const AffineMatrix expected[] = {placed * PR * R * PS * S, P * T * R * S,
                                         placed * PR * PS * PS.Inverted() * R * S};
        for (int32_t type : {kInheritRrSs, kInheritRSrs, kInheritRrs})
        {
            SCOPED_TRACE(testing::Message() << "scaling " << c.scaling.x << " " << c.scaling.y
                                            << " " << c.scaling.z << ", inherit type " << type);
            FbxNode* child = Child("child", parent);
            child->lclTranslation.AssignAsDouble3(double3{{t.x, t.y, t.z}});
            child->lclRotation.AssignAsDouble3(double3{{r.x, r.y, r.z}});
            child->lclScaling.AssignAsDouble3(double3{{s.x, s.y, s.z}});
            child->WriteInheritType(type);
            ExpectNear(NodeTransforms::GlobalTransformAt(child, kStatic), expected[type], 1e-12);
            ExpectNear(NodeTransforms::LocalTransformAt(child, kStatic), T * R * S, 1e-12);
        }
    }
}

TEST_F(EvaluatorTest, PivotsAndPreAndPostRotation)
{
    FbxNode* pivoted = Child("pivoted");
    pivoted->lclRotation.AssignAsDouble3(double3{{0, 0, 90}});
    pivoted->WriteRotationPivot(kSourcePivotSet, Vec4d(1, 0, 0));
    // Turning about (1, 0, 0) moves the origin to (1, -1, 0).
    ExpectNear(NodeTransforms::GlobalTransformAt(pivoted, kStatic).Translation(), Vec4d(1, -1, 0));

    FbxNode* scaled = Child("scaled");
    scaled->lclScaling.AssignAsDouble3(double3{{2, 2, 2}});
    scaled->WriteScalingPivot(kSourcePivotSet, Vec4d(1, 0, 0));
    scaled->WriteRotationOffset(kSourcePivotSet, Vec4d(0, 0, 5));
    ExpectNear(NodeTransforms::GlobalTransformAt(scaled, kStatic).Translation(), Vec4d(-1, 0, 5));

    // Pre- and post-rotation only apply while the rotation is active.
    FbxNode* pre = Child("pre");
    pre->WritePreRotation(kSourcePivotSet, Vec4d(0, 0, 90));
    pre->WritePostRotation(kSourcePivotSet, Vec4d(90, 0, 0));
    ExpectNear(NodeTransforms::GlobalTransformAt(pre, kStatic), AffineMatrix());
    pre->WriteRotationActive(true);
    const AffineMatrix expected = AffineMatrix(Vec4d(), Vec4d(0, 0, 90), Vec4d(1, 1, 1)) *
                                  AffineMatrix(Vec4d(), Vec4d(90, 0, 0), Vec4d(1, 1, 1)).Inverted();
    ExpectNear(NodeTransforms::GlobalTransformAt(pre, kStatic, 0, false, true), expected);
    // The local rotation stays the node's own angles.
    ExpectNear(NodeTransforms::LocalRotationAt(pre, kStatic), Vec4d(0, 0, 0));
}

TEST_F(EvaluatorTest, LimitsClampTheLocalValues)
{
    FbxNode* node = Child("node");
    node->lclTranslation.AssignAsDouble3(double3{{5, -5, 0}});
    node->TransformData().TranslationLimits().WriteMax(Vec4d(2, 2, 2));
    node->TransformData().TranslationLimits().WriteMaxEnabled(true, true, true);
    ExpectNear(Translation(node, kStatic), Vec4d(5, -5, 0));
    node->translationActive.AssignAsBool(true);
    ExpectNear(Translation(node, kStatic), Vec4d(2, -5, 0));
}

TEST_F(EvaluatorTest, DestinationPivotSetEvaluatesAndIsPutBack)
{
    FbxNode* node = Child("node");
    node->lclRotation.AssignAsDouble3(double3{{0, 0, 90}});
    node->WriteRotationPivot(kDestinationPivotSet, Vec4d(1, 0, 0));
    ExpectNear(NodeTransforms::GlobalTransformAt(node, kStatic, kDestinationPivotSet).Translation(),
               Vec4d(1, -1, 0));
    ExpectNear(NodeTransforms::GlobalTransformAt(node, kStatic, kSourcePivotSet).Translation(),
               Vec4d(0, 0, 0));
    EXPECT_FALSE(node->TransformData().HasRotationPivot());
}

TEST_F(EvaluatorTest, ADestroyedNodeLeavesNoRecordBehind)
{
    // Records hold pointers into their node: none may outlive it, or a later node at the same
    // address would be evaluated through them. The other nodes keep theirs.
    Layer(Stack("take"), "layer");
    FbxNode* parent = Child("parent");
    FbxNode* node = Child("node", parent);
    FbxNode* other = Child("other");
    NodeTransforms::GlobalTransformAt(node, Sec(1));
    NodeTransforms::GlobalTransformAt(other, Sec(1));
    Evaluator()->StateAsDouble3(node->lclTranslation, Sec(1), false);
    Evaluator()->StateAsDouble3(other->lclTranslation, Sec(1), false);
    AnimEvalStateCache& cache = Evaluator()->CacheAt(Sec(1));
    const int records = cache.NodeRecordCount();
    ASSERT_TRUE(cache.HoldsNodeRecord(node));
    ASSERT_GT(cache.PropertyRecordCount(), 0);
    node->DropObject(false);
    EXPECT_FALSE(Evaluator()->CacheAt(Sec(1)).HoldsNodeRecord(node));
    EXPECT_EQ(cache.NodeRecordCount(), records - 1);
    // Property records are not kept by node: they all go with any node.
    EXPECT_EQ(cache.PropertyRecordCount(), 0);
    EXPECT_TRUE(cache.HoldsNodeRecord(parent));
    EXPECT_TRUE(cache.HoldsNodeRecord(other));
    ExpectNear(NodeTransforms::GlobalTransformAt(parent, Sec(1)).Translation(), Vec4d(0, 0, 0));
    // A node made now takes the forgotten record, under the node that remains.
    FbxNode* later = Child("later", parent);
    later->lclTranslation.AssignAsDouble3(double3{{1, 2, 3}});
    ExpectNear(NodeTransforms::GlobalTransformAt(later, Sec(1)).Translation(), Vec4d(1, 2, 3));
    EXPECT_EQ(cache.NodeRecordCount(), records);

    // More nodes torn down between two uses than the cache can follow one by one: it starts
    // over, and holds none of them.
    KitArray<FbxNode*> many;
    for (int i = 0; i < 100; ++i)
    {
        many.Append(Child("many"));
        NodeTransforms::LocalTransformAt(many.Last(), Sec(1));
    }
    for (FbxNode* gone : many)
        gone->DropObject(false);
    for (FbxNode* gone : many)
        EXPECT_FALSE(Evaluator()->CacheAt(Sec(1)).HoldsNodeRecord(gone));
    ExpectNear(NodeTransforms::GlobalTransformAt(later, Sec(1)).Translation(), Vec4d(1, 2, 3));
}

TEST_F(EvaluatorTest, SamplingInLastFramesOrderFollowsNodesThatGoAndCome)
{
    // Sampling fetches ahead the records evaluated after each one the frame before. Nodes torn
    // down with their curves, nodes made, a reset and another order between frames leave every
    // answer as it was.
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    KitArray<FbxNode*> nodes;
    std::unordered_map<FbxNode*, double> offsets;
    std::unordered_map<FbxNode*, FbxObject*> curvesOf;
    auto add = [&](FbxNode* parent)
    {
        FbxNode* node = Child("node", parent);
        const double k = double(nodes.Count());
        // x = k + t over the first ten seconds.
        curvesOf[node] = Animate(layer, node->lclTranslation, Vec4d(k, 0, 0), Vec4d(k + 10, 0, 0));
        offsets[node] = k;
        nodes.Append(node);
        return node;
    };
    for (int chain = 0; chain < 6; ++chain)
    {
        FbxNode* parent = nullptr;
        for (int depth = 0; depth < 4; ++depth)
            parent = add(parent);
    }
    // Enough nodes besides that the cache fetches ahead at all.
    const KitArray<FbxNode*> padding = StaticNodes(AnimEvalStateCache::kFetchAheadFrom);
    auto sampleAll = [&](double seconds, bool leafFirst)
    {
        for (FbxNode* node : padding)
            NodeTransforms::GlobalTransformAt(node, Sec(seconds));
        for (int n = 0; n < nodes.Count(); ++n)
        {
            FbxNode* node = nodes[leafFirst ? nodes.Count() - 1 - n : n];
            double global = 0.0;
            for (FbxNode* up = node; offsets.count(up); up = up->ParentNode())
                global += offsets[up] + seconds;
            EXPECT_NEAR(NodeTransforms::LocalTransformAt(node, Sec(seconds)).Translation().x,
                        offsets[node] + seconds, 1e-4);
            EXPECT_NEAR(NodeTransforms::GlobalTransformAt(node, Sec(seconds)).Translation().x,
                        global, 1e-4);
        }
    };
    auto dropLeaf = [&](int index)
    {
        FbxNode* leaf = nodes[index];
        nodes.RemoveRange(index, 1);
        offsets.erase(leaf);
        curvesOf[leaf]->DropObject(true);
        leaf->DropObject(false);
    };
    for (int frame = 0; frame < 12; ++frame)
    {
        const double seconds = frame * 0.25;
        sampleAll(seconds, frame < 8);
        if (frame == 2)
            for (int chain = 5; chain >= 0; chain -= 2)
                dropLeaf(chain * 4 + 3);
        if (frame == 4)
            for (int i = 0; i < 3; ++i)
                add(nodes[i * 4]);
        if (frame == 6)
            Evaluator()->MarkAllStale();
    }
}

// A curve torn down while its node stays leaves the node's record, and the hint to it from the
// record evaluated before it, in place: fetching ahead must not read the curve's keys through
// them. Keys every second and frames between keys make each sample leave its segments.
TEST_F(EvaluatorTest, SamplingOnAfterACurveGoesWhileItsNodeStaysReadsNothingFreed)
{
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    KitArray<FbxNode*> nodes;
    KitArray<FbxAnimCurve*> curves;
    for (int n = 0; n < 6; ++n)
    {
        FbxNode* node = Child("node");
        FbxAnimCurve* curve =
            CurveWithKeys({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
        layer->NewCurveNodeForProperty(node->lclTranslation)->AttachCurve(curve, 0, false);
        nodes.Append(node);
        curves.Append(curve);
    }
    const KitArray<FbxNode*> padding = StaticNodes(AnimEvalStateCache::kFetchAheadFrom);
    constexpr int kDropped = 3;
    for (int frame = 0; frame < 5; ++frame)
    {
        const double seconds = frame + 0.5;
        for (FbxNode* node : padding)
            NodeTransforms::GlobalTransformAt(node, Sec(seconds));
        for (int n = 0; n < nodes.Count(); ++n)
            EXPECT_NEAR(Translation(nodes[n], Sec(seconds)).x,
                        n == kDropped && frame > 2 ? 0.0 : seconds, 1e-4)
                << "node " << n << ", frame " << frame;
        if (frame == 2)
            curves[kDropped]->DropObject(true);
    }
}

// An attribute torn down with its node keeps no record either: a new object at its address
// would read the old values at an unchanged time.
TEST_F(EvaluatorTest, TearingDownANodeForgetsItsAttributesPropertyRecords)
{
    Layer(Stack("take"), "layer");
    FbxNode* node = Child("cameraNode");
    FbxCamera* camera = FbxCamera::MakeInContainer(scene, "camera");
    ASSERT_TRUE(node->ConnectNodeAttribute(camera));
    Evaluator()->StateAsDouble3(camera->interestPosition, Sec(1), false);
    AnimEvalStateCache& cache = Evaluator()->CacheAt(Sec(1));
    ASSERT_GT(cache.PropertyRecordCount(), 0);
    camera->DropObject(false);
    node->DropObject(false);
    EXPECT_EQ(Evaluator()->CacheAt(Sec(1)).PropertyRecordCount(), 0);
}

// Nor does an object torn down alone (a light's, a material's animated property): a new
// object at its address must evaluate its own value, not the old one at an unchanged time.
TEST_F(EvaluatorTest, AnObjectTornDownAloneForgetsItsPropertyRecords)
{
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    auto evaluated = [&](FbxCamera* camera)
    {
        return PropertyAnimation::EvaluatedAsDouble3(camera->interestPosition, Sec(1), false)[0];
    };
    FbxCamera* camera = FbxCamera::MakeInContainer(scene, "camera");
    Animate(layer, camera->interestPosition, Vec4d(5, 0, 0));
    ASSERT_DOUBLE_EQ(evaluated(camera), 5.0);
    ASSERT_GT(Evaluator()->CacheAt(Sec(1)).PropertyRecordCount(), 0);
    camera->DropObject(false);
    EXPECT_EQ(Evaluator()->CacheAt(Sec(1)).PropertyRecordCount(), 0);

    FbxCamera* later = FbxCamera::MakeInContainer(scene, "later");
    later->interestPosition.AssignAsDouble3(double3{{7, 0, 0}});
    EXPECT_DOUBLE_EQ(evaluated(later), 7.0);
}

// A node that left its scene and is torn down while no evaluator answers for it: the scene's
// evaluator, which still holds its records, forgets them all the same.
TEST_F(EvaluatorTest, ANodeTornDownOutsideItsSceneLeavesNoRecordBehind)
{
    Layer(Stack("take"), "layer");
    FbxNode* node = Child("node");
    NodeTransforms::GlobalTransformAt(node, Sec(1));
    ASSERT_GT(Evaluator()->CacheAt(Sec(1)).NodeRecordCount(), 0);
    Scene()->RootNodeOf()->DetachChild(node);
    ASSERT_TRUE(Scene()->DropMember(node));
    ASSERT_EQ(manager->ExistingDefaultEvaluator(), nullptr);
    node->DropObject(false);
    EXPECT_FALSE(Evaluator()->CacheAt(Sec(1)).HoldsNodeRecord(node));
}

TEST_F(EvaluatorTest, EachNodeEvaluatesOncePerTime)
{
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    FbxNode* parent = Child("parent");
    FbxNode* node = Child("node", parent);
    FbxAnimCurveNode* curveNode = Animate(layer, node->lclTranslation, Vec4d(1, 1, 1));
    AnimKeyCurve* keys = curveNode->CurveOnChannel(0, 0, nullptr)->KeyCurve();
    ExpectNear(NodeTransforms::LocalTransformAt(node, Sec(1)).Translation(), Vec4d(1, 1, 1));
    // Keys edited behind the evaluator's back: the same time answers from the cache.
    keys->SetKeyValue(0, 5.0f);
    keys->SetKeyValue(1, 5.0f);
    ExpectNear(NodeTransforms::GlobalTransformAt(node, Sec(1)).Translation(), Vec4d(1, 1, 1));
    ExpectNear(Translation(node, Sec(2)), Vec4d(5, 1, 1));
    keys->SetKeyValue(0, 6.0f);
    keys->SetKeyValue(1, 6.0f);
    ExpectNear(NodeTransforms::LocalTranslationAt(node, Sec(2), 0, false, true), Vec4d(6, 1, 1));
    // One record per node (and the root's), whatever the number of frames.
    for (int frame = 0; frame < 10; ++frame)
        NodeTransforms::GlobalTransformAt(node, Sec(frame));
    EXPECT_EQ(Evaluator()->CacheAt(Sec(9)).NodeRecordCount(), 3);
    // A property write marks the node stale.
    node->lclRotation.AssignAsDouble3(double3{{0, 0, 90}});
    ExpectNear(NodeTransforms::LocalRotationAt(node, Sec(9)), Vec4d(0, 0, 90));
}

TEST_F(EvaluatorTest, TargetsAndPivotSetsHaveRecordsOfTheirOwn)
{
    FbxNode* node = Child("node");
    FbxNode* target = Child("target");
    target->lclTranslation.AssignAsDouble3(double3{{0, 0, 5}});
    ASSERT_TRUE(node->ConnectLookAtTargetNode(target));
    // Looking at the target turns the node's X axis towards +Z.
    ExpectNear(NodeTransforms::GlobalTransformAt(node, kStatic, 0, true).Row(0), Vec4d(0, 0, 1));
    // The same time without targets is not the state computed with them.
    ExpectNear(NodeTransforms::GlobalTransformAt(node, kStatic, 0, false).Row(0), Vec4d(1, 0, 0));
    ExpectNear(NodeTransforms::GlobalTransformAt(node, kStatic, 0, true).Row(0), Vec4d(0, 0, 1));

    // An up-vector target along the view gives no up direction: the node keeps its rotation.
    FbxNode* up = Child("up");
    up->lclTranslation.AssignAsDouble3(double3{{0, 0, 10}});
    ASSERT_TRUE(node->ConnectUpTargetNode(up));
    const AffineMatrix& global = NodeTransforms::GlobalTransformAt(node, kStatic, 0, true, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(std::isnan(global.Row(i).x));
    ExpectNear(global.Row(0), Vec4d(1, 0, 0));
}

// A chain deeper than a small stack could hold one frame per level for evaluates there: 10^4
// levels in a 256 KiB stack leave under 30 bytes a level, far below any call frame.
TEST_F(EvaluatorTest, ADeepChainEvaluatesOnASmallStack)
{
    constexpr int kDepth = 10000;
    FbxNode* root = FbxNode::MakeInManager(manager, "root");
    FbxNode* node = root;
    for (int i = 0; i < kDepth; ++i)
    {
        FbxNode* child = FbxNode::MakeInManager(manager, "n");
        child->lclTranslation.AssignAsDouble3(double3{{1, 0, 0}});
        node->RootProperty().LinkSourceObject(child, 0);
        node = child;
    }
    struct Walk
    {
        FbxNode* leaf;
        double x;
    } walk{node, 0.0};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void*
                  {
                      auto* w = static_cast<Walk*>(argument);
                      w->x = NodeTransforms::GlobalTransformAt(w->leaf, kStatic).Translation().x;
                      return nullptr;
                  },
                  &walk),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_NEAR(walk.x, kDepth, 1e-6);

    // A loop of parents stops where it closes.
    FbxNode* a = FbxNode::MakeInManager(manager, "a");
    FbxNode* b = FbxNode::MakeInManager(manager, "b");
    a->RootProperty().LinkSourceObject(b, 0);
    b->RootProperty().LinkSourceObject(a, 0);
    a->lclTranslation.AssignAsDouble3(double3{{1, 0, 0}});
    b->lclTranslation.AssignAsDouble3(double3{{1, 0, 0}});
    EXPECT_FALSE(std::isnan(NodeTransforms::GlobalTransformAt(a, kStatic).Translation().x));
}

TEST(LayerBlending, QuaternionPowersAndBlends)
{
    // A w a hair beyond 1 keeps the quaternion instead of making it NaN.
    const Quaternion4d almost(0.0, 0.0, 0.0, 1.0 + 1e-15);
    const Quaternion4d raised = LayerBlending::RaiseToWeight(almost, 0.5);
    EXPECT_FALSE(std::isnan(raised.w));
    const Quaternion4d quarter(Vec4d(0, 0, 1), 90.0);
    EXPECT_EQ(LayerBlending::RaiseToWeight(quarter, 0.5), Quaternion4d(Vec4d(0, 0, 1), 45.0));
    EXPECT_EQ(Quaternion4d().SphericalBlend(quarter, 0.5), Quaternion4d(Vec4d(0, 0, 1), 45.0));
    EXPECT_EQ(Quaternion4d().SphericalBlend(quarter, 0.0), Quaternion4d());
    const Quaternion4d minusIdentity(0, 0, 0, -1);
    EXPECT_EQ(Quaternion4d().SphericalBlend(minusIdentity, 0.3), minusIdentity);
}

TEST_F(EvaluatorTest, PropertiesBlendEveryLayerOntoZero)
{
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* first = Layer(stack, "first");
    FbxAnimLayer* second = Layer(stack, "second");
    FbxNode* node = Child("node");
    PropertyRef amount = PropertyRef::CreateOnObject(node, DataTypeOf(StandardDataType::Number),
                                                     "Amount", "", false);
    amount.ChangeFlag(PropertyFlags::Animatable, true);
    amount.AssignAsDouble(3.0);
    FbxAnimEvaluator* evaluator = Evaluator();
    double read = 0.0;
    ASSERT_TRUE(evaluator->PropertyValueAt(amount, Sec(1), false)->ReadAs(&read, TypeCode::Double));
    EXPECT_EQ(read, 3.0);
    FbxAnimCurveNode* one = first->NewCurveNodeForProperty(amount);
    one->AttachCurve(CurveWithKeys({{0, 2.0f}, {10, 2.0f}}), 0, false);
    EXPECT_DOUBLE_EQ(PropertyAnimation::EvaluatedAsDouble(amount, Sec(2), false), 2.0);
    FbxAnimCurveNode* two = second->NewCurveNodeForProperty(amount);
    two->AttachCurve(CurveWithKeys({{0, 5.0f}, {10, 5.0f}}), 0, false);
    EXPECT_DOUBLE_EQ(PropertyAnimation::EvaluatedAsDouble(amount, Sec(3), false), 7.0);
    EXPECT_DOUBLE_EQ(PropertyAnimation::EvaluatedAsDouble(amount, kStatic, false), 3.0);
    EXPECT_EQ(PropertyAnimation::EvaluatedAsInteger(amount, Sec(3), false), 7);
    // The three-double form of a translation.
    Animate(first, node->lclTranslation, Vec4d(1, 2, 3));
    const double3 value = evaluator->StateAsDouble3(node->lclTranslation, Sec(4), false);
    EXPECT_EQ(Vec4d(value), Vec4d(1, 2, 3, 1));
    // A string has no components: nothing is evaluated, the zero value is read.
    PropertyRef text =
        PropertyRef::CreateOnObject(node, DataTypeOf(StandardDataType::KString), "Text", "", false);
    EXPECT_FALSE(evaluator->PropertyStateAt(text, Sec(4), false).IsValid());
    EXPECT_EQ(PropertyAnimation::EvaluatedAsDouble(text, Sec(4), false), 0.0);
    EXPECT_EQ(PropertyAnimation::EvaluatedAsDouble(PropertyRef(), Sec(4), false), 0.0);
}

TEST_F(EvaluatorTest, DestroyingTheCurrentStackLeavesStaticValues)
{
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* layer = Layer(stack, "layer");
    FbxNode* node = Child("node");
    Animate(layer, node->lclTranslation, Vec4d(3, 3, 3));
    ASSERT_EQ(Scene()->CurrentAnimStack(), stack);
    ExpectNear(Translation(node, Sec(1)), Vec4d(3, 3, 3));
    stack->DropObject(false);
    EXPECT_EQ(Scene()->CurrentAnimStack(), nullptr);
    ExpectNear(Translation(node, Sec(2)), Vec4d(0, 0, 0));
}

TEST_F(EvaluatorTest, StackSpansAndLocalValuesFromAGlobalMatrix)
{
    FbxAnimEvaluator* evaluator = Evaluator();
    EXPECT_EQ(evaluator->ClampToCurrentStackSpan(Sec(5)), TimeValue());
    FbxAnimStack* stack = Stack("take");
    stack->SetLocalSpan(TimeSpan(Sec(1), Sec(3)));
    EXPECT_EQ(evaluator->ClampToCurrentStackSpan(Sec(5)), Sec(3));
    EXPECT_EQ(evaluator->ClampToCurrentStackSpan(Sec(0)), Sec(1));
    EXPECT_EQ(evaluator->ClampToCurrentStackSpan(Sec(2)), Sec(2));

    FbxNode* parent = Child("parent");
    parent->lclTranslation.AssignAsDouble3(double3{{0, 5, 0}});
    parent->lclRotation.AssignAsDouble3(double3{{0, 0, 30}});
    FbxNode* node = Child("node", parent);
    node->WriteRotationPivot(kSourcePivotSet, Vec4d(1, 1, 0));
    const AffineMatrix wanted = NodeTransforms::GlobalTransformAt(parent, kStatic) *
                                AffineMatrix(Vec4d(2, 0, 1), Vec4d(10, 20, 30), Vec4d(1, 2, 3));
    Vec4d t, r, s;
    evaluator->LocalTRSFromGlobal(t, r, s, node, wanted, kStatic, 0, false, false);
    node->lclTranslation.AssignAsDouble3(double3{{t.x, t.y, t.z}});
    node->lclRotation.AssignAsDouble3(double3{{r.x, r.y, r.z}});
    node->lclScaling.AssignAsDouble3(double3{{s.x, s.y, s.z}});
    ExpectNear(NodeTransforms::GlobalTransformAt(node, kStatic), wanted, 1e-9);
}

TEST_F(EvaluatorTest, BakingMergesTheLayersIntoTheBase)
{
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* base = Layer(stack, "base");
    FbxAnimLayer* upper = Layer(stack, "upper");
    FbxNode* node = Child("node");
    Animate(base, node->lclTranslation, Vec4d(0, 0, 0), Vec4d(10, 0, 0));
    Animate(upper, node->lclTranslation, Vec4d(1, 1, 1));
    FbxAnimEvaluator* evaluator = Evaluator();
    EXPECT_FALSE(stack->BakeLayers(evaluator, Sec(0), Sec(1), TimeValue()));
    EXPECT_FALSE(stack->BakeLayers(nullptr, Sec(0), Sec(1), Sec(0.5)));
    ASSERT_TRUE(stack->BakeLayers(evaluator, Sec(0), Sec(1), Sec(0.5)));
    EXPECT_EQ(stack->LayerCount(), 1);
    FbxAnimCurveNode* baked = evaluator->CachedPropertyCurveNode(node->lclTranslation, base);
    ASSERT_NE(baked, nullptr);
    FbxAnimCurve* x = baked->CurveOnChannel(0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->KeyTotal(), 3);
    EXPECT_FLOAT_EQ(x->ValueOfKey(1), 1.5f);
    EXPECT_EQ(stack->LocalSpan(), TimeSpan(Sec(0), Sec(1)));
    ExpectNear(Translation(node, Sec(1)), Vec4d(2, 1, 1), 1e-5);
    EXPECT_FALSE(stack->BakeLayers(evaluator, Sec(0), Sec(1), Sec(0.5))); // one layer left
}
