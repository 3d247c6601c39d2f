/*
 * Tests GeometryShapeAnimation. ShapeChannelCurve finds or creates the curve that animates a
 * blend-shape channel's deform percentage in a layer. ConvertLegacyShapeAnimations joins the curve
 * on each per-target property with the curve on its "(Shape)" twin. The fixture creates a layer
 * per test. ShapedGeometry builds a geometry with one blend shape whose single channel targets the
 * given shapes. PutOnNode parents it to a node under the scene root. AnimatedProperty gives the
 * geometry a number property with a two-key curve in its own curve node. ExpectJoined checks that
 * a twin's curve moved onto the kept property's node and that the twin's node is gone.
 */
#include "AnimationTestKit.h"

#include "animation/GeometryShapeAnimation.h"
#include "animation/PropertyAnimation.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "objects/DataTypeRegistry.h"
#include "scene/FbxScene.h"

using namespace kit;
using animtest::AnimationTest;

namespace
{

class GeometryShapeAnimationTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        // Every curve node in a test is made in this layer, and CurveNodeOf looks only here.
        layer = Layer(Stack("take"), "layer");
    }
    // A geometry with one blend shape of one channel targeting the named shapes.
    template <class Geometry> Geometry* ShapedGeometry(std::initializer_list<const char*> targets)
    {
        Geometry* geometry = Geometry::MakeInContainer(scene, "geometry");
        FbxBlendShape* blendShape = FbxBlendShape::MakeInContainer(scene, "blend");
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInContainer(scene, "channel");
        for (const char* name : targets)
            channel->AttachTarget(FbxShape::MakeInContainer(scene, name), 100.0);
        blendShape->AttachChannel(channel);
        blendShape->AttachToGeometry(geometry);
        return geometry;
    }
    void PutOnNode(FbxNodeAttribute* attribute)
    {
        FbxNode* node = Node("node");
        // The node is put under the scene's root node; the loose-geometry test shows that a
        // geometry not on a node is left unconverted.
        static_cast<FbxScene*>(scene)->RootNodeOf()->AttachChild(node);
        // A failed ASSERT here returns only from this helper, not from the calling test.
        ASSERT_TRUE(node->ConnectNodeAttribute(attribute));
    }
    // An animatable number on the geometry with a curve node in the layer holding one curve.
    FbxAnimCurve* AnimatedProperty(FbxGeometry* geometry, const char* name)
    {
        PropertyRef property = PropertyRef::CreateOnObject(
            geometry, DataTypeOf(StandardDataType::Number), name, "", false);
        // The property is made animatable before its curve node is created in the layer.
        property.ChangeFlag(PropertyFlags::Animatable, true);
        FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(property);
        FbxAnimCurve* curve = CurveWithKeys({{0, 0.0f}, {1, 50.0f}});
        curveNode->AttachCurve(curve, 0, false);
        return curve;
    }
    FbxAnimCurveNode* CurveNodeOf(FbxGeometry* geometry, const char* name)
    {
        // Passing false makes this a lookup that returns null when the property has no curve node
        // in the layer, which ExpectJoined relies on for the removed twin.
        return PropertyAnimation::CurveNodeInLayer(geometry->LookupProperty(name, true), layer,
                                                   false);
    }

    // The property's curve node holds its own curve, then the twin's; the twin's node is gone.
    void ExpectJoined(FbxGeometry* geometry, const char* property, FbxAnimCurve* first,
                      FbxAnimCurve* joined, const char* twin)
    {
        // Failures are tagged with the property name, since each test calls this more than once.
        SCOPED_TRACE(property);
        FbxAnimCurveNode* kept = CurveNodeOf(geometry, property);
        ASSERT_NE(kept, nullptr);
        // Channel 0 holds two curves in order: the property's own curve, then the twin's.
        ASSERT_EQ(kept->CountCurvesOnChannel(0, nullptr), 2);
        EXPECT_EQ(kept->CurveOnChannel(0, 0, nullptr), first);
        EXPECT_EQ(kept->CurveOnChannel(0, 1, nullptr), joined);
        EXPECT_EQ(CurveNodeOf(geometry, twin), nullptr);
    }

    FbxAnimLayer* layer = nullptr;
};

} // namespace

TEST_F(GeometryShapeAnimationTest, ChannelCurvesOfDeformPercent)
{
    FbxGeometry* geometry = ShapedGeometry<FbxGeometry>({"smile"});
    KitStatus status;
    // With no layer the call returns null and reports UnknownError.
    EXPECT_EQ(GeometryShapeAnimation::ShapeChannelCurve(geometry, 0, 0, nullptr, true, &status),
              nullptr);
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);
    // The geometry has one blend shape with one channel, so a blend-shape index of 1 or -1, or a
    // channel index of 1, is out of range.
    for (auto [bs, ch] : {std::pair{1, 0}, {0, 1}, {-1, 0}})
    {
        EXPECT_EQ(GeometryShapeAnimation::ShapeChannelCurve(geometry, bs, ch, layer, true, &status),
                  nullptr);
        EXPECT_EQ(status.Code(), KitStatus::IndexOutOfRange);
    }
    // With creation off and no curve yet, the result is null but the status is Success, because
    // the indices were valid.
    EXPECT_EQ(GeometryShapeAnimation::ShapeChannelCurve(geometry, 0, 0, layer, false, &status),
              nullptr);
    EXPECT_EQ(status.Code(), KitStatus::Success);
    FbxAnimCurve* curve =
        GeometryShapeAnimation::ShapeChannelCurve(geometry, 0, 0, layer, true, &status);
    ASSERT_NE(curve, nullptr);
    // Once created, the lookup-only call returns the same curve.
    EXPECT_EQ(GeometryShapeAnimation::ShapeChannelCurve(geometry, 0, 0, layer, false, &status),
              curve);
    // It is the curve that animates the channel's percentage.
    FbxBlendShapeChannel* channel = geometry->ChannelOf(0, 0);
    EXPECT_NE(PropertyAnimation::CurveNodeInLayer(channel->deformPercent, layer, false), nullptr);
}

TEST_F(GeometryShapeAnimationTest, LegacyShapeCurvesJoinTheShapesProperty)
{
    // The second target's name has a trailing blank and no "(Shape)" twin: its numbered twin
    // "Shape 02 (Shape)" is taken instead.
    FbxGeometry* geometry = ShapedGeometry<FbxGeometry>({"Smile", "Frown "});
    PutOnNode(geometry);
    FbxAnimCurve* smile = AnimatedProperty(geometry, "Smile");
    FbxAnimCurve* smileTwin = AnimatedProperty(geometry, "Smile (Shape)");
    FbxAnimCurve* frown = AnimatedProperty(geometry, "Frown ");
    FbxAnimCurve* frownTwin = AnimatedProperty(geometry, "Shape 02 (Shape)");
    // "Smile" joins "Smile (Shape)"; "Frown " has no "Frown (Shape)" twin, so as the second target
    // it joins "Shape 02 (Shape)".
    GeometryShapeAnimation::ConvertLegacyShapeAnimations(geometry, layer);

    ExpectJoined(geometry, "Smile", smile, smileTwin, "Smile (Shape)");
    ExpectJoined(geometry, "Frown ", frown, frownTwin, "Shape 02 (Shape)");
}

TEST_F(GeometryShapeAnimationTest, LegacyConversionLeavesMeshesAndLooseGeometriesAlone)
{
    FbxMesh* mesh = ShapedGeometry<FbxMesh>({"Smile"});
    PutOnNode(mesh);
    AnimatedProperty(mesh, "Smile");
    AnimatedProperty(mesh, "Smile (Shape)");
    // Not on a node.
    FbxGeometry* loose = ShapedGeometry<FbxGeometry>({"Smile"});
    AnimatedProperty(loose, "Smile");
    AnimatedProperty(loose, "Smile (Shape)");
    // The mesh is on a node and the loose geometry is not; neither may be converted.
    GeometryShapeAnimation::ConvertLegacyShapeAnimations(mesh, layer);
    GeometryShapeAnimation::ConvertLegacyShapeAnimations(loose, layer);
    // The single-target form given a null layer must also leave the mesh untouched.
    GeometryShapeAnimation::ConvertLegacyShapeAnimation(mesh, nullptr, 0);
    for (FbxGeometry* geometry : {static_cast<FbxGeometry*>(mesh), loose})
    {
        // Each property keeps its one curve, and the twin's curve node still exists.
        EXPECT_EQ(CurveNodeOf(geometry, "Smile")->CountCurvesOnChannel(0, nullptr), 1);
        EXPECT_NE(CurveNodeOf(geometry, "Smile (Shape)"), nullptr);
    }
}

TEST_F(GeometryShapeAnimationTest, NumberedTwinsCountTheTargetsOfEveryBlendShape)
{
    // Two targets on the first blend shape, then one on each channel of a second: "Blink " and
    // "Wink " are the third and fourth targets, so their numbered twins are "Shape 03 (Shape)"
    // and "Shape 04 (Shape)".
    FbxGeometry* geometry = ShapedGeometry<FbxGeometry>({"Smile", "Frown"});
    FbxBlendShape* second = FbxBlendShape::MakeInContainer(scene, "second");
    for (const char* name : {"Blink ", "Wink "})
    {
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInContainer(scene, name);
        channel->AttachTarget(FbxShape::MakeInContainer(scene, name), 100.0);
        second->AttachChannel(channel);
    }
    // The second blend shape adds two channels of one target each, so targets are counted across
    // blend shapes and total 4.
    second->AttachToGeometry(geometry);
    ASSERT_EQ(geometry->TargetShapeTotal(), 4);
    PutOnNode(geometry);
    FbxAnimCurve* blink = AnimatedProperty(geometry, "Blink ");
    FbxAnimCurve* blinkTwin = AnimatedProperty(geometry, "Shape 03 (Shape)");
    FbxAnimCurve* wink = AnimatedProperty(geometry, "Wink ");
    FbxAnimCurve* winkTwin = AnimatedProperty(geometry, "Shape 04 (Shape)");
    GeometryShapeAnimation::ConvertLegacyShapeAnimations(geometry, layer);

    ExpectJoined(geometry, "Blink ", blink, blinkTwin, "Shape 03 (Shape)");
    ExpectJoined(geometry, "Wink ", wink, winkTwin, "Shape 04 (Shape)");
}
