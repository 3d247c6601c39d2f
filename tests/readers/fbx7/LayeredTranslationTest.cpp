// Translations keyed only in later layers of a stack, read from a file and converted to the
// converter's axes: the base layer is empty, an accumulating layer keys X and Z of one node's
// translation (and of a second node's), an overriding layer keys all three of the first node.
// Every layer's channels are in the file's Y-up axes and must come out in Z-up ones.
#include "Fbx7ReadFixture.h"

#include "animation/NodeTransforms.h"
#include "scene/AxisConvention.h"
#include "scene/FbxNode.h"
#include "support/AsciiFbxWriter.h"
#include "support/SampleScene.h"

using kit_test::AsciiFbxWriter;

namespace
{

using namespace kit_test::sample_scene;

enum : int64_t
{
    kBoth = 1,
    kAccumulatedOnly = 2,
    kEmptyBase = 10,
    kAccumulate = 11,
    kOverride = 12,
};

// Linear keys at 0 s and 1 s.
void LinearCurve(AsciiFbxWriter& file, int64_t id, float first, float second)
{
    Curve(file, id, first, second, kLinearKeys);
}

void Layer(AsciiFbxWriter& file, int64_t id, const std::string& name, int blendMode)
{
    BeginObject(file, "AnimationLayer", id, name, "AnimLayer", "");
    file.Begin("Properties70");
    P(file, "BlendMode", "enum", "", "").Int(blendMode).End();
    // Rotations blended by channel, as the file this mirrors has them.
    P(file, "RotationAccumulationMode", "enum", "", "").Int(1).End();
    file.End();
    file.End();
}

// A translation curve node whose channels hold the values, connected to the node in the
// layer; the curves are connected by the caller.
void TranslationCurveNode(AsciiFbxWriter& file, int64_t id, const double (&values)[3])
{
    BeginObject(file, "AnimationCurveNode", id, "T", "AnimCurveNode", "");
    file.Begin("Properties70");
    P(file, "d|X", "Number", "", "A").Double(values[0]).End();
    P(file, "d|Y", "Number", "", "A").Double(values[1]).End();
    P(file, "d|Z", "Number", "", "A").Double(values[2]).End();
    file.End();
    file.End();
}

std::string LayeredFile()
{
    AsciiFbxWriter file("7.5.0");
    file.HeaderExtension(7500);
    kit_test::WriteDefinitions(file, {"Model", "AnimationStack", "AnimationLayer",
                                      "AnimationCurveNode", "AnimationCurve"});

    file.Begin("Objects");
    Model(file, kBoth, "Both", "Null", {{100, 200, 300}, {0, 0, 0}, {1, 1, 1}});
    Model(file, kAccumulatedOnly, "AccumulatedOnly", "Null",
          {{100, 200, 300}, {0, 0, 0}, {1, 1, 1}});
    BeginObject(file, "AnimationStack", 9, "Take 001", "AnimStack", "");
    file.Begin("Properties70").End();
    file.End();
    Layer(file, kEmptyBase, "BaseLayer", 0);
    Layer(file, kAccumulate, "X", 0);
    Layer(file, kOverride, "Y", 1);
    // Accumulating layer: curves on X and Z only, Y keeps its channel value.
    TranslationCurveNode(file, 20, {0, 7, 0});
    LinearCurve(file, 21, 0, 2);
    LinearCurve(file, 22, 0, 4);
    TranslationCurveNode(file, 30, {0, 6, 0});
    LinearCurve(file, 31, 1, 3);
    LinearCurve(file, 32, -2, 8);
    // Overriding layer: all three.
    TranslationCurveNode(file, 40, {0, 0, 0});
    LinearCurve(file, 41, 1, 3);
    LinearCurve(file, 42, 10, 0);
    LinearCurve(file, 43, 5, -5);
    file.End();

    file.Begin("Connections");
    Connect(file, "OO", kBoth, 0);
    Connect(file, "OO", kAccumulatedOnly, 0);
    for (int64_t layer : {kEmptyBase, kAccumulate, kOverride})
        Connect(file, "OO", layer, 9);
    Connect(file, "OO", 20, kAccumulate);
    Connect(file, "OP", 20, kBoth, "Lcl Translation");
    Connect(file, "OP", 21, 20, "d|X");
    Connect(file, "OP", 22, 20, "d|Z");
    Connect(file, "OO", 30, kAccumulate);
    Connect(file, "OP", 30, kAccumulatedOnly, "Lcl Translation");
    Connect(file, "OP", 31, 30, "d|X");
    Connect(file, "OP", 32, 30, "d|Z");
    Connect(file, "OO", 40, kOverride);
    Connect(file, "OP", 40, kBoth, "Lcl Translation");
    Connect(file, "OP", 41, 40, "d|X");
    Connect(file, "OP", 42, 40, "d|Y");
    Connect(file, "OP", 43, 40, "d|Z");
    file.End();
    return file.Text();
}

// Y-up (x, y, z) as the converter's Z-up axes see it.
kit::Vec4d ZUpOf(double x, double y, double z)
{
    return kit::Vec4d(x, -z, y);
}

} // namespace

class LayeredTranslationTest : public Fbx7SceneReadTest
{
};

TEST_F(LayeredTranslationTest, LaterLayersTranslateInTheConvertedAxes)
{
    ASSERT_TRUE(Read(LayeredFile())) << status.MessageText();
    kit::AxisConvention::FromPredefined(kit::AxisConvention::kConverterPredefined)
        .ApplyToScene(scene);
    auto* both = kit::ObjectAs<kit::FbxNode>(ObjectById(kBoth));
    auto* accumulated = kit::ObjectAs<kit::FbxNode>(ObjectById(kAccumulatedOnly));
    ASSERT_TRUE(both && accumulated);

    // In the file's axes: "Both" follows the overriding layer at its full weight; the other is
    // keyed only in the accumulating layer, the first layer that holds anything, which therefore
    // replaces the static position rather than adding to it.
    const struct
    {
        kit::FbxNode* node;
        double seconds;
        kit::Vec4d expected;
    } cases[] = {
        {both, 0.0, ZUpOf(1, 10, 5)},         {both, 0.25, ZUpOf(1.5, 7.5, 2.5)},
        {both, 0.6, ZUpOf(2.2, 4, -1)},       {both, 1.0, ZUpOf(3, 0, -5)},
        {accumulated, 0.0, ZUpOf(1, 6, -2)},  {accumulated, 0.25, ZUpOf(1.5, 6, 0.5)},
        {accumulated, 0.6, ZUpOf(2.2, 6, 4)}, {accumulated, 1.0, ZUpOf(3, 6, 8)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.node->ReadName()) + " at " + std::to_string(c.seconds));
        const kit::Vec4d translation =
            kit::NodeTransforms::LocalTranslationAt(c.node, kit::TimeValue::FromSeconds(c.seconds));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(translation[axis], c.expected[axis], 1e-5) << "axis " << axis;
    }
    // The static position is converted as before.
    const kit::Vec4d still =
        kit::NodeTransforms::LocalTranslationAt(both, kit::TimeValue::Infinite());
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(still[axis], ZUpOf(100, 200, 300)[axis], 1e-9) << "axis " << axis;
}
