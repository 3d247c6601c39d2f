/*
 * Tests curve nodes: the channels made for each kind of property, channel and sub-node look-ups,
 * evaluation of attached curves into a caller's buffer, curve order on a channel, default values
 * of new curves, searches through linked nodes that form a loop, quaternion modes and copies, and
 * the collection of curves by stack and by object. Each test works on a node made by the fixture
 * in the fixture's manager and scene.
 */
#include "AnimationTestKit.h"

#include "animation/AnimKeyCurve.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"

#include <array>
#include <string>

using namespace kit;
using animtest::AnimationTest;
using animtest::Sec;

namespace
{

class AnimCurveNodeTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        // The assertion ends SetUp when the node could not be made, so no test body runs with a
        // null node.
        node = Node("node");
        ASSERT_NE(node, nullptr);
    }
    // A user property of the given type on the fixture's node, for the cases that have no built-in
    // property.
    PropertyRef UserProperty(StandardDataType type, const char* name)
    {
        return PropertyRef::CreateOnObject(node, DataTypeOf(type), name, "", false);
    }
    // Each channel name is followed by one space, so the expected strings end with a space.
    std::string Names(const FbxAnimCurveNode* curveNode)
    {
        std::string names;
        for (int i = 0; i < curveNode->CountChannels(); ++i)
            names += curveNode->ChannelName(i).Chars() + std::string(" ");
        return names;
    }

    FbxNode* node = nullptr;
};

} // namespace

TEST_F(AnimCurveNodeTest, ChannelsFollowTheComponentsOfTheProperty)
{
    node->lclRotation.AssignAsDouble3(double3{{10, 20, 30}});
    FbxAnimCurveNode* rotation = FbxAnimCurveNode::CreateForProperty(node->lclRotation, scene);
    ASSERT_NE(rotation, nullptr);
    // A rotation curve node takes the short name R and one channel per component, each starting at
    // the property's value.
    EXPECT_STREQ(rotation->ReadName(), "R");
    EXPECT_EQ(rotation->Kind(), FbxAnimCurveNode::kRotationValue);
    EXPECT_EQ(Names(rotation), "X Y Z ");
    EXPECT_EQ(rotation->ChannelCountAtCreation(), 3);
    EXPECT_EQ(rotation->ChannelValueAt(1, -1.0f), 20.0f);
    EXPECT_EQ(rotation->ChannelValueNamed("Z", -1.0f), 30.0f);
    // Index 3 is past the three channels, so the fallback -1 comes back.
    EXPECT_EQ(rotation->ChannelValueAt(3, -1.0f), -1.0f);
    EXPECT_TRUE(rotation->ChannelPropertyAt(0).HasFlag(PropertyFlags::Animatable));
    // Creating a curve node for a property with a scene links it to the scene's root property.
    EXPECT_TRUE(scene->RootProperty().HasSourceObject(rotation));

    struct Case
    {
        StandardDataType type;
        const char* name;
        const char* channels;
    } cases[] = {
        {StandardDataType::Bool, "Flag", "Flag "},
        {StandardDataType::Number, "Amount", "Amount "},
        {StandardDataType::ColorAndAlpha, "Tint", "X Y Z W "},
        {StandardDataType::Vector2, "Pair", "X Y "},
        {StandardDataType::Matrix, "Frame", "0 1 2 3 4 5 6 7 8 9 A B C D E F "},
    };
    // Single-value types take the property's name as their only channel, vectors take X, Y, Z, W
    // as far as they reach, and a matrix takes sixteen channels; all of them are of the other
    // kind.
    for (const Case& c : cases)
    {
        FbxAnimCurveNode* curveNode =
            FbxAnimCurveNode::CreateForProperty(UserProperty(c.type, c.name), scene);
        ASSERT_NE(curveNode, nullptr);
        EXPECT_EQ(Names(curveNode), c.channels) << c.name;
        EXPECT_EQ(curveNode->Kind(), FbxAnimCurveNode::kOtherValue);
    }
    PropertyRef matrix = UserProperty(StandardDataType::Matrix, "Other");
    // Translation (7, 8, 9) with scaling 2: channel 0 reads the 2 of the scaling, channel 1 reads
    // 0, and channel 13 reads the translation's 8.
    matrix.AssignAsMatrix(AffineMatrix(Vec4d(7, 8, 9), Vec4d(), Vec4d(2, 2, 2)));
    FbxAnimCurveNode* frame = FbxAnimCurveNode::CreateForProperty(matrix, scene);
    EXPECT_EQ(frame->ChannelValueAt(0, -1.0f), 2.0f);
    EXPECT_EQ(frame->ChannelValueAt(1, -1.0f), 0.0f);
    EXPECT_EQ(frame->ChannelValueAt(13, -1.0f), 8.0f);

    // A property that does not exist, or a null scene, makes no curve node.
    EXPECT_EQ(FbxAnimCurveNode::CreateForProperty(PropertyRef(), scene), nullptr);
    EXPECT_EQ(FbxAnimCurveNode::CreateForProperty(node->lclRotation, nullptr), nullptr);
}

TEST_F(AnimCurveNodeTest, ChannelLookUps)
{
    FbxAnimCurveNode* translation =
        FbxAnimCurveNode::CreateForProperty(node->lclTranslation, scene);
    EXPECT_EQ(translation->Kind(), FbxAnimCurveNode::kTranslationValue);
    // An empty or null channel name finds the first channel, while a name matching no channel
    // answers -1.
    EXPECT_EQ(translation->IndexOfChannel(""), 0);
    EXPECT_EQ(translation->IndexOfChannel(nullptr), 0);
    EXPECT_EQ(translation->IndexOfChannel("Z"), 2);
    EXPECT_EQ(translation->IndexOfChannel("W"), -1);
    EXPECT_TRUE(
        translation->ChannelPropertyNamed(nullptr).SameAs(translation->ChannelPropertyAt(0)));
    // Unlike IndexOfChannel, ChannelPropertyNamed finds the first channel for null but nothing for
    // an empty name.
    EXPECT_FALSE(translation->ChannelPropertyNamed("").Exists());
    // A channel index past the end gives an empty name, and writing channel 3 of three fails.
    EXPECT_STREQ(translation->ChannelName(5).Chars(), "");
    EXPECT_TRUE(translation->WriteChannelValue(2, 7.5));
    EXPECT_FALSE(translation->WriteChannelValue(3, 7.5));
    EXPECT_EQ(translation->ChannelValueAt(2, 0.0f), 7.5f);

    // FindSubNode matches the node itself by its property's full name or by its short name.
    EXPECT_EQ(translation->FindSubNode("Lcl Translation"), translation);
    EXPECT_EQ(translation->FindSubNode("T"), translation);
    EXPECT_EQ(translation->FindSubNode("R"), nullptr);
    EXPECT_EQ(translation->FindSubNode(""), nullptr);
    // ShortTRSName maps a local transform name to its letter and null to an empty string, and
    // passes any other name through.
    EXPECT_STREQ(FbxAnimCurveNode::ShortTRSName("Lcl Scaling"), "S");
    EXPECT_STREQ(FbxAnimCurveNode::ShortTRSName(nullptr), "");
    EXPECT_STREQ(FbxAnimCurveNode::ShortTRSName("Other"), "Other");

    // A channel added directly raises the count to four; DropExtraChannels cuts it back to the
    // property's three.
    translation->channels.CreateChild(DataTypeOf(StandardDataType::Number), "Extra", "", false);
    EXPECT_EQ(translation->CountChannels(), 4);
    translation->DropExtraChannels();
    EXPECT_EQ(Names(translation), "X Y Z ");
}

TEST_F(AnimCurveNodeTest, CurvesOnChannelsEvaluate)
{
    node->lclTranslation.AssignAsDouble3(double3{{1, 2, 3}});
    FbxAnimCurveNode* translation =
        FbxAnimCurveNode::CreateForProperty(node->lclTranslation, scene);
    // Keys of 10 at 0 s and 30 at 2 s, so 1 s evaluates halfway, to 20.
    FbxAnimCurve* curve = CurveWithKeys({{0, 10.0f}, {2, 30.0f}});
    ASSERT_TRUE(translation->AttachCurve(curve, 1, false));
    EXPECT_EQ(translation->CurveOnChannel(1, 0, nullptr), curve);
    EXPECT_EQ(translation->CountCurvesOnChannel(1, "T"), 1);
    EXPECT_EQ(translation->CountCurvesOnChannel(0, nullptr), 0);

    std::array<double, 3> values{};
    // X and Z carry no curve and keep their stored 1 and 3.
    translation->EvaluateChannels(values.data(), 3, Sec(1));
    EXPECT_EQ(values, (std::array<double, 3>{1, 20, 3}));
    translation->EvaluateChannels(values.data(), 3, Sec(2));
    EXPECT_EQ(values[1], 30.0);
    // EvaluateIntoBuffer refuses a buffer of two for three channels; given three, it fills them.
    EXPECT_FALSE(translation->EvaluateIntoBuffer(values.data(), 2, Sec(1)));
    EXPECT_TRUE(translation->EvaluateIntoBuffer(values.data(), 3, Sec(0)));
    EXPECT_EQ(values[1], 10.0);

    // A curve without keys gives its default value.
    FbxAnimCurve* empty = Curve();
    empty->KeyCurve()->SetDefaultValue(-4.0f);
    ASSERT_TRUE(translation->AttachCurve(empty, 2, true));
    translation->EvaluateChannels(values.data(), 3, Sec(1));
    EXPECT_EQ(values[2], -4.0);

    EXPECT_TRUE(translation->HasKeyedChannels(false));
    // The span starts inverted, from infinity to minus infinity, so any key widens it; the keyless
    // curve on Z adds nothing, which leaves 0 to 2 s.
    TimeSpan span(TimeValue::Infinite(), TimeValue::MinusInfinite());
    EXPECT_TRUE(translation->KeySpanOfChannels(span));
    EXPECT_EQ(span, TimeSpan(Sec(0), Sec(2)));

    EXPECT_TRUE(translation->DetachCurve(curve, 1));
    // Index 7 is no channel and null is no curve, so both detaches fail; with the keyed curve gone
    // only the keyless one remains, so no channel counts as keyed.
    EXPECT_FALSE(translation->DetachCurve(curve, 7));
    EXPECT_FALSE(translation->DetachCurve(nullptr, 1));
    EXPECT_FALSE(translation->HasKeyedChannels(false));
}

// A channel beyond the components of the buffer a caller gives is never written: a curve node
// read from a file may carry more channels than its property has components.
TEST_F(AnimCurveNodeTest, ExtraChannelsNeverWritePastTheGivenCount)
{
    FbxAnimCurveNode* translation =
        FbxAnimCurveNode::CreateForProperty(node->lclTranslation, scene);
    translation->channels.CreateChild(DataTypeOf(StandardDataType::Number), "W", "", false);
    // The fourth channel holds 99, but a count of three keeps the call from touching values[3].
    translation->WriteChannelValue(3, 99.0);
    std::array<double, 4> values{-1, -1, -1, -1};
    translation->EvaluateChannels(values.data(), 3, Sec(1));
    EXPECT_EQ(values[3], -1.0);
    // Given the room, the fourth channel evaluates too, although the hints were made for three.
    ASSERT_TRUE(translation->AttachCurve(CurveWithKeys({{0, 5.0f}, {1, 6.0f}}), 3, false));
    // At 1 s the fourth channel's curve gives the 6 of its second key.
    translation->EvaluateChannels(values.data(), 4, Sec(1));
    EXPECT_EQ(values[3], 6.0);
}

TEST_F(AnimCurveNodeTest, AttachingFirstKeepsTheOthersInOrder)
{
    FbxAnimCurveNode* translation =
        FbxAnimCurveNode::CreateForProperty(node->lclTranslation, scene);
    FbxAnimCurve* a = Curve("a");
    FbxAnimCurve* b = Curve("b");
    FbxAnimCurve* c = Curve("c");
    // a and b attach at the end in turn; c, attached with true, goes in front and pushes a and b
    // to indexes 1 and 2.
    ASSERT_TRUE(translation->AttachCurveByChannelName(a, "X", false));
    ASSERT_TRUE(translation->AttachCurveByChannelName(b, "X", false));
    ASSERT_TRUE(translation->AttachCurveByChannelName(c, "X", true));
    EXPECT_EQ(translation->CurveOnChannelProperty(0, 0), c);
    EXPECT_EQ(translation->CurveOnChannelProperty(0, 1), a);
    EXPECT_EQ(translation->CurveOnChannelProperty(0, 2), b);
    EXPECT_EQ(translation->CurveOnChannelProperty(0, 3), nullptr);
    // A channel name that does not exist fails, and so does a null curve.
    EXPECT_FALSE(translation->AttachCurveByChannelName(a, "Q", false));
    EXPECT_FALSE(translation->AttachCurve(nullptr, 0, false));
}

TEST_F(AnimCurveNodeTest, NewCurvesTakeTheChannelValueAsDefault)
{
    node->lclScaling.AssignAsDouble3(double3{{2, 3, 4}});
    FbxAnimCurveNode* scaling = FbxAnimCurveNode::CreateForProperty(node->lclScaling, scene);
    // The new curve's default is the Y channel's value 3, so with no keys it evaluates to 3 at any
    // time; like the curve node, it is linked to the scene.
    FbxAnimCurve* curve = scaling->NewCurveOnNamedChannel("S", "Y");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(scaling->CurveOnChannel(1, 0, "Lcl Scaling"), curve);
    EXPECT_EQ(curve->EvaluateAt(Sec(5), nullptr), 3.0f);
    EXPECT_TRUE(scene->RootProperty().HasSourceObject(curve));
    // Channel Q does not exist; the first arguments "" and "T" fail where "S" works; index 3 is
    // past the channels.
    EXPECT_EQ(scaling->NewCurveOnNamedChannel("S", "Q"), nullptr);
    EXPECT_EQ(scaling->NewCurveOnChannel("", 0), nullptr);
    EXPECT_EQ(scaling->NewCurveOnChannel("T", 0), nullptr);
    EXPECT_EQ(scaling->NewCurveOnChannel("S", 3), nullptr);

    // A curve node made in the manager alone has no scene for a new curve, so even a matching name
    // and channel give none.
    FbxAnimCurveNode* loose = FbxAnimCurveNode::MakeInManager(manager, "loose");
    loose->channels.CreateChild(DataTypeOf(StandardDataType::Number), "X", "", false);
    EXPECT_EQ(loose->NewCurveOnChannel("loose", 0), nullptr); // no scene
}

TEST_F(AnimCurveNodeTest, ChildNodesAreFoundOnceEvenInALoop)
{
    // top holds middle, middle holds the translation node, and the translation node links back to
    // top.
    FbxAnimCurveNode* top = FbxAnimCurveNode::MakeInContainer(scene, "top");
    FbxAnimCurveNode* middle = FbxAnimCurveNode::MakeInContainer(top, "middle");
    FbxAnimCurveNode* translation =
        FbxAnimCurveNode::CreateForProperty(node->lclTranslation, scene);
    middle->RootProperty().LinkSourceObject(translation, 0);
    // A file can link curve nodes into a loop.
    translation->RootProperty().LinkSourceObject(top, 0);

    // top has no channels of its own, so it is an empty composite, yet the search through its
    // children still reaches the translation node and ends despite the loop.
    EXPECT_TRUE(top->IsEmptyComposite());
    EXPECT_FALSE(translation->IsEmptyComposite());
    EXPECT_EQ(top->FindSubNode("Lcl Translation"), translation);
    // top is not returned from its own children even though the loop leads back to it.
    EXPECT_EQ(top->FindSubNodeInChildren("top"), nullptr);
    EXPECT_EQ(top->FindSubNode("nothing"), nullptr);
    EXPECT_EQ(top->CurveOnChannel(0, 0, "T"), nullptr);
    EXPECT_FALSE(top->HasKeyedChannels(true));
    translation->AttachCurve(CurveWithKeys({{1, 0.0f}, {3, 1.0f}}), 0, false);
    // Without recursion only top's own channels count, and it has none; with recursion the keys at
    // 1 s and 3 s below it count and give the span.
    EXPECT_FALSE(top->HasKeyedChannels(false));
    EXPECT_TRUE(top->HasKeyedChannels(true));
    TimeSpan span(TimeValue::Infinite(), TimeValue::MinusInfinite());
    EXPECT_TRUE(top->KeySpanOfChannels(span));
    EXPECT_EQ(span, TimeSpan(Sec(1), Sec(3)));
}

TEST_F(AnimCurveNodeTest, QuaternionModesAndCopies)
{
    FbxAnimCurveNode* rotation = FbxAnimCurveNode::CreateForProperty(node->lclRotation, scene);
    // Modes 5 and -1 are refused, while 3 is accepted and kept.
    EXPECT_FALSE(rotation->SetQuaternionMode(5));
    EXPECT_FALSE(rotation->SetQuaternionMode(-1));
    EXPECT_TRUE(rotation->SetQuaternionMode(3));
    EXPECT_EQ(rotation->QuaternionMode(), 3);
    rotation->WriteChannelValue(0, 45.0);

    FbxAnimCurveNode* copy = FbxAnimCurveNode::MakeInManager(manager, "copy");
    // The copy takes the mode, the channels with their creation count, and the values.
    copy->CopyFrom(*rotation);
    EXPECT_EQ(copy->QuaternionMode(), 3);
    EXPECT_EQ(copy->ChannelCountAtCreation(), 3);
    EXPECT_EQ(copy->CountChannels(), 3);
    EXPECT_EQ(copy->ChannelValueAt(0, 0.0f), 45.0f);

    // SetKindFromProperty sets the kind from the property it is given, here scaling, whatever the
    // copy was made from.
    copy->SetKindFromProperty(node->lclScaling);
    EXPECT_EQ(copy->Kind(), FbxAnimCurveNode::kScalingValue);
}

TEST_F(AnimCurveNodeTest, CurvesAreCollectedByStackAndByObject)
{
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* base = Layer(stack, "base");
    FbxAnimLayer* second = Layer(stack, "second");
    // t is on the base layer; r and the other node's s are on the second layer.
    FbxAnimCurveNode* t = base->NewCurveNodeForProperty(node->lclTranslation);
    FbxAnimCurveNode* r = second->NewCurveNodeForProperty(node->lclRotation);
    FbxNode* other = Node("other");
    FbxAnimCurveNode* s = second->NewCurveNodeForProperty(other->lclScaling);
    ASSERT_TRUE(t && r && s);
    FbxAnimCurve* tx = t->NewCurveOnChannel("T", 0);
    FbxAnimCurve* rz = r->NewCurveOnChannel("R", 2);
    FbxAnimCurve* sy = s->NewCurveOnChannel("S", 1);

    KitArray<FbxAnimCurve*> curves;
    // Curves come in layer order and, within a layer, in the order their curve nodes were made.
    FbxAnimCurveNode::CollectStackCurves(stack, curves);
    ASSERT_EQ(curves.Count(), 3);
    EXPECT_EQ(curves[0], tx);
    EXPECT_EQ(curves[1], rz);
    EXPECT_EQ(curves[2], sy);
    // Only the fixture node's curves remain; the count drops from 3 to 2, so the array is refilled
    // rather than appended to.
    FbxAnimCurveNode::CollectObjectCurves(node, stack, curves);
    ASSERT_EQ(curves.Count(), 2);
    EXPECT_EQ(curves[0], tx);
    EXPECT_EQ(curves[1], rz);
}
