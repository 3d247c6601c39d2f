/*
 * Tests how the property animation helpers find, create and evaluate curve nodes and curves for a
 * node's properties across stacks and layers, and how a node's animation time span is gathered.
 * The fixture makes one node and two stacks, each with one layer. The tests then attach curve
 * nodes or keys to those layers and switch the scene's current stack, which decides the layer that
 * current-layer lookups and evaluated reads use. Evaluated reads return a property's static value
 * unless a curve in the current stack's layer overrides one of its channels.
 */
#include "AnimationTestKit.h"

#include "animation/FbxAnimEvalClassic.h"
#include "animation/NodeTransforms.h"
#include "animation/PropertyAnimation.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"
#include "scene/FbxScene.h"

using namespace kit;
using animtest::AnimationTest;
using animtest::Sec;

namespace
{

class PropertyAnimationTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        node = Node("node");
        first = Stack("first");
        second = Stack("second");
        firstLayer = Layer(first, "first layer");
        secondLayer = Layer(second, "second layer");
    }
    // The fixture holds the scene through a base pointer. This cast reaches the FbxScene members,
    // the evaluator and the current-stack setter, and assumes the object really is an FbxScene.
    FbxScene* Scene() { return static_cast<FbxScene*>(scene); }

    FbxNode* node = nullptr;
    FbxAnimStack* first = nullptr;
    FbxAnimStack* second = nullptr;
    FbxAnimLayer* firstLayer = nullptr;
    FbxAnimLayer* secondLayer = nullptr;
};

} // namespace

TEST_F(PropertyAnimationTest, CurveNodesAreFoundOrMadeInALayer)
{
    const PropertyRef& translation = node->lclTranslation;
    // The evaluator of a property on a node in this scene is the scene's own evaluator.
    EXPECT_EQ(PropertyAnimation::Evaluator(translation), Scene()->EvaluatorOf());
    // Without create, the lookup gives null while the layer holds no curve node for the property.
    EXPECT_EQ(PropertyAnimation::CurveNodeInLayer(translation, firstLayer, false), nullptr);
    // Not animatable: nothing is made.
    EXPECT_EQ(PropertyAnimation::CurveNodeInLayer(node->inheritType, firstLayer, true), nullptr);
    // A refused creation must also leave no source connected to the property.
    EXPECT_EQ(node->inheritType.SourceObjectCount(), 0);

    // With create on an animatable property, the curve node is put in the layer and connected as a
    // source of the property, and the property gains the Animated flag; the next three checks
    // cover each of these.
    FbxAnimCurveNode* made = PropertyAnimation::CurveNodeInLayer(translation, firstLayer, true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(firstLayer->HoldsMember(made));
    EXPECT_TRUE(translation.HasSourceObject(made));
    EXPECT_TRUE(translation.HasFlag(PropertyFlags::Animated));
    // A second call with create finds the existing curve node instead of making a duplicate.
    EXPECT_EQ(PropertyAnimation::CurveNodeInLayer(translation, firstLayer, true), made);
    EXPECT_EQ(PropertyAnimation::CurveNodeInLayer(translation, secondLayer, false), nullptr);
    // A null layer or an empty property reference gives null even when create is asked.
    EXPECT_EQ(PropertyAnimation::CurveNodeInLayer(translation, nullptr, true), nullptr);
    EXPECT_EQ(PropertyAnimation::CurveNodeInLayer(PropertyRef(), firstLayer, true), nullptr);

    // Unlike the lookup with create, this call always makes a new curve node, so a second one now
    // sits beside the first in the same layer.
    FbxAnimCurveNode* again = PropertyAnimation::CreateCurveNodeInLayer(translation, firstLayer);
    EXPECT_NE(again, nullptr);
    EXPECT_NE(again, made);
    EXPECT_EQ(PropertyAnimation::CreateCurveNodeInLayer(translation, nullptr), nullptr);
}

TEST_F(PropertyAnimationTest, StacksAndTheCurrentLayer)
{
    const PropertyRef& rotation = node->lclRotation;
    FbxAnimCurveNode* inFirst = firstLayer->NewCurveNodeForProperty(rotation);
    FbxAnimCurveNode* inSecond = secondLayer->NewCurveNodeForProperty(rotation);
    Scene()->WriteCurrentAnimStackMember(second);
    // A null stack is the scene's first stack, whichever is current.
    EXPECT_EQ(PropertyAnimation::CurveNodeInStack(rotation, nullptr, false), inFirst);
    // With an explicit stack, the lookup searches that stack's layer whatever stack is current.
    EXPECT_EQ(PropertyAnimation::CurveNodeInStack(rotation, second, false), inSecond);
    // With second current, the current-layer lookup finds inSecond; after first is made current it
    // finds inFirst.
    EXPECT_EQ(PropertyAnimation::CurveNodeOfCurrentLayer(rotation, false), inSecond);
    Scene()->WriteCurrentAnimStackMember(first);
    EXPECT_EQ(PropertyAnimation::CurveNodeOfCurrentLayer(rotation, false), inFirst);

    // A layer's own property finds its curve node in that layer, whatever stack is current.
    FbxAnimCurveNode* weight = secondLayer->NewCurveNodeForProperty(secondLayer->weight);
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(PropertyAnimation::CurveNodeOfCurrentLayer(secondLayer->weight, false), weight);
    EXPECT_EQ(PropertyAnimation::CurveNodeInStack(secondLayer->weight, first, false), weight);

    // A node made only in the manager is in no scene, so there is no stack to search and create
    // cannot make anything.
    FbxNode* loose = FbxNode::MakeInManager(manager, "loose");
    EXPECT_EQ(PropertyAnimation::CurveNodeInStack(loose->lclRotation, first, true), nullptr);
    EXPECT_EQ(PropertyAnimation::CurveNodeOfCurrentLayer(loose->lclRotation, true), nullptr);
}

TEST_F(PropertyAnimationTest, CurvesOnChannels)
{
    const PropertyRef& scaling = node->lclScaling;
    // A missing curve node name gives null even with create.
    EXPECT_EQ(PropertyAnimation::CurveInLayer(scaling, firstLayer, "", "X", true), nullptr);
    EXPECT_EQ(PropertyAnimation::CurveInLayer(scaling, firstLayer, nullptr, "X", true), nullptr);
    EXPECT_EQ(PropertyAnimation::CurveInLayer(scaling, firstLayer, "S", "X", false), nullptr);
    // The later lookup under "S" returns this same curve, so a lookup without create finds the
    // existing curve node even though the name passed differs.
    FbxAnimCurve* curve = PropertyAnimation::CurveInLayer(scaling, firstLayer, "Lcl Scaling", "Y", true);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->EvaluateAt(Sec(1), nullptr), 1.0f); // the channel's value as default
    EXPECT_EQ(PropertyAnimation::CurveInLayer(scaling, firstLayer, "S", "Y", false), curve);
    // A channel the curve node lacks gives nothing, even with create.
    EXPECT_EQ(PropertyAnimation::CurveInLayer(scaling, firstLayer, "S", "W", true), nullptr);

    // A curve with no keys does not count as animation; one key makes the property animated in
    // that layer.
    EXPECT_FALSE(PropertyAnimation::IsAnimatedInLayer(scaling, firstLayer));
    curve->AddDefaultKeyAt(Sec(1), nullptr);
    EXPECT_TRUE(PropertyAnimation::IsAnimatedInLayer(scaling, firstLayer));
    Scene()->WriteCurrentAnimStackMember(first);
    // A null layer means the current stack's layer, here first's, while secondLayer holds nothing
    // for scaling.
    EXPECT_TRUE(PropertyAnimation::IsAnimatedInLayer(scaling, nullptr));
    EXPECT_FALSE(PropertyAnimation::IsAnimatedInLayer(scaling, secondLayer));
    EXPECT_FALSE(PropertyAnimation::IsAnimatedInLayer(PropertyRef(), firstLayer));
}

TEST_F(PropertyAnimationTest, EvaluatedReads)
{
    node->lclTranslation.AssignAsDouble3(double3{{1, 2, 3}});
    const PropertyRef& translation = node->lclTranslation;
    // With no curves yet, the evaluated reads give the static value (1, 2, 3) and visibility's
    // value 1.
    EXPECT_EQ(Vec4d(PropertyAnimation::EvaluatedAsDouble3(translation, Sec(1), false)),
              Vec4d(1, 2, 3, 1));
    EXPECT_DOUBLE_EQ(PropertyAnimation::EvaluatedAsDouble(node->visibility, Sec(1), false), 1.0);
    EXPECT_TRUE(PropertyAnimation::EvaluatedAsBool(node->visibility, Sec(1), false));
    ASSERT_NE(PropertyAnimation::EvaluatedValueBox(translation, Sec(1), false), nullptr);

    // One key at 0 s, set to 8, on X only. With first current, the read at 2 s gives X 8, while Y
    // and Z keep their static 2 and 3.
    FbxAnimCurve* x = PropertyAnimation::CurveInLayer(translation, firstLayer, "T", "X", true);
    x->AddDefaultKeyAt(Sec(0), nullptr);
    x->SetValueOfKey(0, 8.0f);
    Scene()->WriteCurrentAnimStackMember(first);
    EXPECT_EQ(Vec4d(PropertyAnimation::EvaluatedAsDouble3(translation, Sec(2), false)),
              Vec4d(8, 2, 3, 1));
    // The four-double read of this three-double property gives 0 as the fourth component.
    EXPECT_EQ(Vec4d(PropertyAnimation::EvaluatedAsDouble4(translation, Sec(2), false)),
              Vec4d(8, 2, 3, 0));
    // A matrix read of three doubles does not convert: zeros.
    EXPECT_EQ(PropertyAnimation::EvaluatedAsMatrix(translation, Sec(2), false).Element(0, 0), 0.0);
    // No owner: nothing to evaluate with.
    EXPECT_EQ(PropertyAnimation::EvaluatedValueBox(PropertyRef(), Sec(2), false), nullptr);
    // An empty reference's two-double read gives zeros.
    EXPECT_EQ(Vec4d(PropertyAnimation::EvaluatedAsDouble2(PropertyRef(), Sec(2), false).v[0],
                    0, 0),
              Vec4d());
}

TEST_F(PropertyAnimationTest, AnimationTimeSpans)
{
    TimeSpan span;
    FbxScene* empty = FbxScene::MakeInManager(manager, "empty");
    FbxNode* lonely = FbxNode::MakeInContainer(empty, "lonely");
    // In a scene with no stack, the call fails and leaves the span inverted, from plus infinity to
    // minus infinity.
    EXPECT_FALSE(NodeTransforms::AnimationTimeSpan(lonely, span, nullptr, 0));
    EXPECT_EQ(span, TimeSpan(TimeValue::Infinite(), TimeValue::MinusInfinite()));

    // The node's own curves, those of its default attribute and of its children.
    FbxNode* child = Node("child");
    node->AttachChild(child);
    // The node's X keys at 2 and 4 s and the child's Z keys at 3 and 6 s give the union span, 2 to
    // 6 s.
    FbxAnimCurve* own = PropertyAnimation::CurveInLayer(node->lclTranslation, firstLayer, "T", "X",
                                                        true);
    own->AddDefaultKeyAt(Sec(2), nullptr);
    own->AddDefaultKeyAt(Sec(4), nullptr);
    FbxAnimCurve* below = PropertyAnimation::CurveInLayer(child->lclRotation, firstLayer, "R", "Z",
                                                          true);
    below->AddDefaultKeyAt(Sec(3), nullptr);
    below->AddDefaultKeyAt(Sec(6), nullptr);
    EXPECT_TRUE(NodeTransforms::AnimationTimeSpan(node, span, nullptr, 0));
    EXPECT_EQ(span, TimeSpan(Sec(2), Sec(6)));
    // Layer index 1 does not exist in first, and second holds no curves for these nodes, so both
    // calls fail.
    EXPECT_FALSE(NodeTransforms::AnimationTimeSpan(node, span, nullptr, 1));
    EXPECT_FALSE(NodeTransforms::AnimationTimeSpan(node, span, second, 0));

    FbxNode* viewer = Node("viewer");
    FbxNodeAttribute* attribute = FbxNodeAttribute::MakeInContainer(scene, "lens");
    ASSERT_TRUE(viewer->ConnectNodeAttribute(attribute));
    PropertyRef field =
        PropertyRef::CreateOnObject(attribute, DataTypeOf(StandardDataType::Number), "FieldOfView",
                                    "", false);
    // Without the Animatable flag, creating the curve would be refused, as it was for inheritType.
    field.ChangeFlag(PropertyFlags::Animatable, true);
    FbxAnimCurve* lens = PropertyAnimation::CurveInLayer(field, secondLayer, "FieldOfView", "", true);
    ASSERT_NE(lens, nullptr);
    lens->AddDefaultKeyAt(Sec(1), nullptr);
    lens->AddDefaultKeyAt(Sec(9), nullptr);
    // The attribute's keys at 1 and 9 s in the second stack give the viewer node the span 1 to 9
    // s.
    EXPECT_TRUE(NodeTransforms::AnimationTimeSpan(viewer, span, second, 0));
    EXPECT_EQ(span, TimeSpan(Sec(1), Sec(9)));
}
