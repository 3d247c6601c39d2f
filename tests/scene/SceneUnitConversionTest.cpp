/*
 * Tests that converting a scene from centimetres to metres scales it. The root's children have
 * their translations divided by 100 and are given 0.01 scaling, while deeper nodes keep their
 * local values. Every node's translation limits, camera clip planes, light sizes, decayed
 * intensities and translation curves in every layer are divided by 100. Fixture helpers build
 * named children, add animatable properties, key a light's intensity on a lazily made layer, and
 * rebuild a node's static local matrix for before-and-after comparison.
 */
#include "SceneTestClasses.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxScene.h"
#include "scene/SceneUnitConversion.h"

using namespace kit;
using kit_test::D3;
using kit_test::ExpectNearXyz;
using kit_test::SceneTest;

namespace
{

// Target unit with scale factor 100, against the default system unit's factor of 1.
constexpr UnitScale kMetre = UnitScale::FromFactors(100.0, 1.0);

class SceneUnitConversionTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene = FbxScene::MakeInManager(manager, "");
        ASSERT_NE(scene, nullptr);
    }
    FbxNode* Child(const char* name, FbxNode* parent)
    {
        FbxNode* node = FbxNode::MakeInContainer(scene, name);
        parent->AttachChild(node);
        return node;
    }
    PropertyRef AddProperty(FbxObject* object, StandardDataType type, const char* name)
    {
        PropertyRef property =
            PropertyRef::CreateOnObject(object, DataTypeOf(type), name, "", false);
        // Marked animatable, like the built-in properties the conversion scales.
        property.ChangeFlag(PropertyFlags::Animatable, true);
        return property;
    }
    // A light with the given decay whose "Intensity" is keyed once at 100.
    FbxAnimCurve* AnimatedLight(const char* name, int decay)
    {
        FbxLight* light = Attribute<FbxLight>(name);
        light->decayType.AssignAsInteger(decay);
        light->intensity.AssignAsDouble(100.0);
        Child(name, scene->RootNodeOf())->ConnectNodeAttribute(light);
        FbxAnimCurveNode* curveNode = Layer()->NewCurveNodeForProperty(light->intensity);
        EXPECT_NE(curveNode, nullptr);
        // The curve goes on channel 0 under the curve node's own name.
        FbxAnimCurve* curve = curveNode->NewCurveOnChannel(curveNode->ReadName(), 0);
        EXPECT_NE(curve, nullptr);
        const int key = curve->AddDefaultKeyAt(TimeValue::FromSeconds(1.0), nullptr);
        curve->SetValueOfKey(key, 100.0f);
        return curve;
    }
    FbxAnimLayer* Layer()
    {
        // Made on first use and reused, so every light in a test is keyed on the same layer, which
        // is linked to the scene's root property.
        if (!layer)
        {
            FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, "Take");
            layer = FbxAnimLayer::MakeInContainer(stack, "Base");
            scene->RootProperty().LinkSourceObject(layer, 0);
        }
        return layer;
    }
    // Composes translation · rotation · scaling from the node's static properties. The rotation
    // comes from the node data's Euler conversion, and the translation column comes from
    // PivotedTranslation of the local translation with that rotation and scaling.
    static AffineMatrix StaticLocal(const FbxNode& node)
    {
        const NodeTransformData& data = node.TransformData();
        AffineMatrix rotation;
        data.RotationMatrixFromEuler(rotation, Vec4d(node.lclRotation.ValueAsDouble3()), true);
        const Vec4d s(node.lclScaling.ValueAsDouble3());
        const AffineMatrix scaling(Vec4d(), Vec4d(), Vec4d(s.x, s.y, s.z));
        AffineMatrix translation;
        translation.ReplaceTranslation(data.PivotedTranslation(
            Vec4d(node.lclTranslation.ValueAsDouble3()), rotation, scaling));
        return translation * rotation * scaling;
    }

    FbxScene* scene = nullptr;
    FbxAnimLayer* layer = nullptr;
};

} // namespace

TEST_F(SceneUnitConversionTest, CentimetresToMetresScaleTheTopOfTheTree)
{
    FbxNode* top = Child("top", scene->RootNodeOf());
    FbxNode* below = Child("below", top);
    top->lclTranslation.AssignAsDouble3(D3(100, 0, 0));
    below->lclTranslation.AssignAsDouble3(D3(100, 0, 0));
    top->TransformData().TranslationLimits().WriteMax(Vec4d(500, 0, 0));
    below->TransformData().TranslationLimits().WriteMax(Vec4d(500, 0, 0));
    FbxCamera* camera = Attribute<FbxCamera>("camera");
    camera->nearPlane.AssignAsDouble(10.0);
    camera->farPlane.AssignAsDouble(4000.0);
    below->ConnectNodeAttribute(camera);

    SceneUnitConversion::ApplyToScene(kMetre, scene, UnitConversionOptions());

    // top's translation 100 becomes 1 and its scaling 0.01, with pivots and offsets left at zero.
    // below keeps its local 100 and unit scaling.
    ExpectNearXyz(Vec4d(top->lclTranslation.ValueAsDouble3()), Vec4d(1, 0, 0));
    ExpectNearXyz(Vec4d(top->lclScaling.ValueAsDouble3()), Vec4d(0.01, 0.01, 0.01));
    ExpectNearXyz(Vec4d(below->lclTranslation.ValueAsDouble3()), Vec4d(100, 0, 0));
    ExpectNearXyz(Vec4d(below->lclScaling.ValueAsDouble3()), Vec4d(1, 1, 1));
    ExpectNearXyz(top->RotationPivotOf(kSourcePivotSet), Vec4d(0, 0, 0));
    ExpectNearXyz(top->ScalingOffsetOf(kSourcePivotSet), Vec4d(0, 0, 0));
    // Limits and clip planes of every node below the root.
    ExpectNearXyz(top->TransformData().TranslationLimits().MaxOf(), Vec4d(5, 0, 0));
    ExpectNearXyz(below->TransformData().TranslationLimits().MaxOf(), Vec4d(5, 0, 0));
    // Clip planes of a camera two levels deep are scaled too: 10 becomes 0.1 and 4000 becomes 40.
    EXPECT_DOUBLE_EQ(camera->nearPlane.ValueAsDouble(), 0.1);
    EXPECT_DOUBLE_EQ(camera->farPlane.ValueAsDouble(), 40.0);
    // The new unit is stored, and the scene's previous factor of 1 is kept as the original unit.
    EXPECT_DOUBLE_EQ(scene->GlobalSettingsOf()->SystemUnitOf().ScaleFactorOf(), 100.0);
    EXPECT_DOUBLE_EQ(scene->GlobalSettingsOf()->OriginalSystemUnitOf().ScaleFactorOf(), 1.0);
}

TEST_F(SceneUnitConversionTest, ASceneInTheTargetUnitOnlyRecordsIt)
{
    FbxNode* top = Child("top", scene->RootNodeOf());
    top->lclTranslation.AssignAsDouble3(D3(100, 0, 0));
    scene->GlobalSettingsOf()->WriteSystemUnit(kMetre);
    SceneUnitConversion::ApplyToScene(kMetre, scene, UnitConversionOptions());
    ExpectNearXyz(Vec4d(top->lclTranslation.ValueAsDouble3()), Vec4d(100, 0, 0));
    // Nothing is rescaled, but the current unit is still recorded as the original.
    EXPECT_DOUBLE_EQ(scene->GlobalSettingsOf()->OriginalSystemUnitOf().ScaleFactorOf(), 100.0);
    // A null scene is accepted; the test only needs the call to return.
    SceneUnitConversion::ApplyToScene(kMetre, nullptr, UnitConversionOptions());
}

TEST_F(SceneUnitConversionTest, PivotsKeepTheShapeOfTheTransform)
{
    FbxNode* top = Child("top", scene->RootNodeOf());
    top->lclTranslation.AssignAsDouble3(D3(100, 20, -30));
    top->lclRotation.AssignAsDouble3(D3(30, 45, 10));
    top->lclScaling.AssignAsDouble3(D3(2, 1, 3));
    top->WriteRotationPivot(kSourcePivotSet, Vec4d(5, 6, 7));
    top->WriteRotationOffset(kSourcePivotSet, Vec4d(1, -2, 3));
    top->WriteScalingPivot(kSourcePivotSet, Vec4d(-4, 2, 1));
    const AffineMatrix before = StaticLocal(*top);

    SceneUnitConversion::ApplyToScene(kMetre, scene, UnitConversionOptions());

    // The whole local matrix must equal a uniform 0.01 scaling applied on the left of the old one,
    // so rotation, non-uniform scaling and pivots keep the transform's shape. All four rows are
    // compared on x, y and z.
    const AffineMatrix expected = AffineMatrix(Vec4d(), Vec4d(), Vec4d(0.01, 0.01, 0.01)) * before;
    const AffineMatrix after = StaticLocal(*top);
    for (int row = 0; row < 4; ++row)
        ExpectNearXyz(after.Row(row), expected.Row(row));
}

TEST_F(SceneUnitConversionTest, IntensityAnimationFollowsTheDecay)
{
    FbxAnimCurve* none = AnimatedLight("none", 0);
    FbxAnimCurve* quadratic = AnimatedLight("quadratic", 2);
    SceneUnitConversion::ApplyToScene(kMetre, scene, UnitConversionOptions());
    // With no decay the intensity key stays 100. With decay type 2 it is divided by 100² = 10000,
    // giving 0.01.
    EXPECT_FLOAT_EQ(none->ValueOfKey(0), 100.0f);
    EXPECT_FLOAT_EQ(quadratic->ValueOfKey(0), 0.01f);
}

TEST_F(SceneUnitConversionTest, LightShapesAndOptions)
{
    FbxLight* light = Attribute<FbxLight>("area");
    AddProperty(light, StandardDataType::Number, "disc_radius").AssignAsDouble(50.0);
    AddProperty(light, StandardDataType::Vector, "cylinder_axis").AssignAsDouble3(D3(0, 100, 0));
    FbxNode* top = Child("top", scene->RootNodeOf());
    top->ConnectNodeAttribute(light);
    top->TransformData().ScalingLimits().WriteMin(Vec4d(100, 100, 100));
    UnitConversionOptions options;
    options.limits = false;

    SceneUnitConversion::ApplyToScene(kMetre, scene, options);

    // Light size properties found by name are divided by 100: radius 50 becomes 0.5 and axis (0,
    // 100, 0) becomes (0, 1, 0).
    EXPECT_DOUBLE_EQ(light->LookupProperty("disc_radius", true).ValueAsDouble(), 0.5);
    ExpectNearXyz(Vec4d(light->LookupProperty("cylinder_axis", true).ValueAsDouble3()),
               Vec4d(0, 1, 0));
    // With options.limits off, the scaling limit minimum stays 100.
    ExpectNearXyz(top->TransformData().ScalingLimits().MinOf(), Vec4d(100, 100, 100));
}

TEST_F(SceneUnitConversionTest, TranslationCurvesOfEveryLayerAreScaled)
{
    FbxNode* top = Child("top", scene->RootNodeOf());
    FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, "Take");
    FbxAnimCurve* curves[2] = {};
    for (FbxAnimCurve*& curve : curves)
    {
        // Two layers in one stack each get their own translation X curve keyed at 250.
        FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(stack, "");
        scene->RootProperty().LinkSourceObject(layer, 0);
        FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(top->lclTranslation);
        ASSERT_NE(curveNode, nullptr);
        curve = curveNode->NewCurveOnChannel("T", 0);
        ASSERT_NE(curve, nullptr);
        curve->SetValueOfKey(curve->AddDefaultKeyAt(TimeValue::FromSeconds(1.0), nullptr), 250.0f);
    }

    SceneUnitConversion::ApplyToScene(kMetre, scene, UnitConversionOptions());

    // Each curve's key ends at 250 / 100 = 2.5, so no layer is skipped.
    for (FbxAnimCurve* curve : curves)
        EXPECT_FLOAT_EQ(curve->ValueOfKey(0), 2.5f);
}
