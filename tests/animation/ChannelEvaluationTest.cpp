/*
 * Tests how AnimCurveChannelNode evaluation turns curves into values. It covers time warps through
 * a linked node and the per-node values block. Layers blend by layer type: add, multiply, compose
 * rotations or multiply quaternions, through Combine, InverseValue and LayerIdentity. The tests
 * also cover defaults, the caller's output capacity, parents that concatenate their children's
 * values, and quaternion modes that interpolate Euler rotations. Rotations are checked as XYZ
 * matrices, since different Euler triples can give the same rotation.
 */
#include "ChannelTreeTestKit.h"

#include "foundation/AffineMatrix.h"
#include "scene/EulerOrderMath.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace kit;
using namespace channeltest;

namespace
{

// The node's three values at the time.
Vec4d Triple(AnimCurveChannelNode* node, TimeValue time, bool useCache = false)
{
    double values[3] = {};
    // Every call through this helper must report exactly three values written.
    EXPECT_EQ(node->Evaluate(values, 3, time, nullptr, useCache), 3);
    return Vec4d(values[0], values[1], values[2]);
}

AffineMatrix XyzMatrix(const Vec4d& euler)
{
    AffineMatrix m;
    m.SetRotationEulerXYZ(euler);
    return m;
}

void ExpectSameRotation(const Vec4d& euler, const AffineMatrix& expected)
{
    const AffineMatrix actual = XyzMatrix(euler);
    // Only the upper-left 3 × 3 block is compared, each element within 1e-6.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(actual.Element(i, j), expected.Element(i, j), 1e-6) << i << "," << j;
}

AffineMatrix AboutZ(double degrees)
{
    return XyzMatrix(Vec4d(0, 0, degrees));
}

// A quaternion node (type 4) whose channels hold the quaternion constantly.
AnimCurveChannelNode* QuaternionNode(const Quaternion4d& q)
{
    // Each component is a leaf with a single key at 0 s, so the quaternion holds at every time.
    AnimCurveChannelNode* node =
        AnimCurveChannelNode::Create("Q", "Q", AnimValueTypeTable(AnimValueType::kLclQuaternion),
                                     AnimCurveChannelNode::kQuaternionLayer);
    const char* names[] = {"X", "Y", "Z", "W"};
    for (int i = 0; i < 4; ++i)
        node->AppendChild(Leaf(names[i], {{0, float(q[i])}}));
    return node;
}

Quaternion4d AboutZQuaternion(double degrees)
{
    return Quaternion4d(Vec4d(0, 0, 1), degrees);
}

} // namespace

TEST(ChannelEvaluationTest, TimeWarpsRemapTimeToSeconds)
{
    TreeOwner node(Leaf("v", {{0, 0}, {1, 10}, {2, 20}}));
    AnimCurveChannelNode* warp = Leaf("warp", {{0, 0}, {2, 1}});
    node->SetLinkedNode(warp);
    double value = 0.0;
    struct Case
    {
        double at;
        double expected;
    };
    // The warp curve maps time t to t / 2 seconds, so at 2 s the value curve is read at 1 s and
    // gives 10. At 1 s it is read at 0.5 s and gives 5.
    const Case cases[] = {{2, 10}, {1, 5}, {0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(node->Evaluate(&value, 1, Sec(c.at), nullptr, false), 1);
        EXPECT_NEAR(value, c.expected, 1e-4) << c.at;
    }

    // A warp value that is no time still gives one: NaN the start, infinity the end.
    struct Odd
    {
        float warpValue;
        double expected;
    };
    const Odd odd[] = {{std::numeric_limits<float>::quiet_NaN(), 0.0},
                       {std::numeric_limits<float>::infinity(), 20.0},
                       {-std::numeric_limits<float>::infinity(), 0.0}};
    for (const Odd& o : odd)
    {
        // Each warp here has one key holding the odd value, so every time maps to it.
        TreeOwner warped(Leaf("v", {{0, 0}, {1, 10}, {2, 20}}));
        warped->SetLinkedNode(Leaf("warp", {{0, o.warpValue}}));
        EXPECT_EQ(warped->Evaluate(&value, 1, Sec(1), nullptr, true), 1);
        EXPECT_NEAR(value, o.expected, 1e-4) << o.warpValue;
    }

    // Warps that warp each other are left out where they would warp themselves.
    AnimCurveChannelNode* a = Leaf("a", {{0, 0}, {2, 1}});
    AnimCurveChannelNode* b = Leaf("b", {{0, 0}, {2, 1}});
    b->SetLinkedNode(a);
    a->SetLinkedNode(b);
    // b and a warp each other, yet the evaluation ends and gives a finite value.
    EXPECT_EQ(b->Evaluate(&value, 1, Sec(2), nullptr, true), 1);
    EXPECT_TRUE(std::isfinite(value));
    // Each holds the other only: letting go of one link frees both.
    a->SetLinkedNode(nullptr);
}

TEST(ChannelEvaluationTest, ValuesBlockAnswersTheSameTime)
{
    TreeOwner node(QuaternionNode(AboutZQuaternion(90)));
    // Evaluating with the cache stores the result in the node's values block, tagged with the 1 s
    // time.
    const Vec4d first = Triple(node.tree, Sec(1), true);
    EXPECT_TRUE(node->IsValuesValid());
    EXPECT_EQ(node->ValuesTime(), Sec(1));
    const Vec4d second = Triple(node.tree, Sec(1), true);
    ExpectSameRotation(first, AboutZ(90));
    // The second result comes from the block, so it matches exactly.
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.y, second.y);
    EXPECT_EQ(first.z, second.z);

    // With flag 0x80 the block answers any time, until it is cleared.
    node->SetFlag(AnimCurveChannelNode::kValuesAnyTime, true);
    // The Z component goes to 0 while the block still answers at 5 s. After clearing, the curves
    // are read and only W is left, which is no rotation.
    node->ChildAt(2)->KeyCurve()->SetKeyValue(0, 0.0f);
    ExpectSameRotation(Triple(node.tree, Sec(5), true), AboutZ(90));
    node->ClearCandidate(0, true);
    EXPECT_FALSE(node->IsValuesValid());
    ExpectSameRotation(Triple(node.tree, Sec(5), true), AffineMatrix());
}

TEST(ChannelEvaluationTest, LayersCombineByTheLayerType)
{
    struct Case
    {
        const char* what;
        int32_t layerType;
        Vec4d base;
        Vec4d layer;
        Vec4d expected;
    };
    // Base and layer each hold one constant key. Translation and plain add (1 + 3 = 4), scaling
    // multiplies (2 × 3 = 6) and rotations about Z compose (30 + 60 = 90).
    const Case cases[] = {
        {"translation adds", AnimCurveChannelNode::kTranslationLayer, Vec4d(1, 1, 1),
         Vec4d(1, 2, 3), Vec4d(2, 3, 4)},
        {"plain adds", AnimCurveChannelNode::kPlainLayer, Vec4d(1, 1, 1), Vec4d(1, 2, 3),
         Vec4d(2, 3, 4)},
        {"scaling multiplies", AnimCurveChannelNode::kScalingLayer, Vec4d(2, 2, 2), Vec4d(1, 2, 3),
         Vec4d(2, 4, 6)},
        {"rotations compose", AnimCurveChannelNode::kEulerRotationLayer, Vec4d(0, 0, 30),
         Vec4d(0, 0, 60), Vec4d(0, 0, 90)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TreeOwner node(Vector("n", AnimValueType::kVector, c.layerType, {{0, float(c.base.x)}},
                              {{0, float(c.base.y)}}, {{0, float(c.base.z)}}));
        AnimCurveChannelNode* layer = node->AddLayerNode(1, true);
        for (int i = 0; i < 3; ++i)
            AddKeys(*layer->ChildAt(i)->KeyCurve(), {{0, float(c.layer[i])}});
        const Vec4d blended = Triple(node.tree, Sec(1));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(blended[i], c.expected[i], 1e-9);
        // The layer alone, and the blend rebuilt from the layers one by one.
        const Vec4d alone = [&]
        {
            double v[3];
            EXPECT_EQ(node->EvaluateLayer(v, 3, Sec(1), 1, nullptr), 3);
            return Vec4d(v[0], v[1], v[2]);
        }();
        EXPECT_NEAR(alone.z, c.layer.z, 1e-9);
        double blend[3];
        // LayerIdentity starts the blend at 0 for the adding types and at 1 for scaling, so
        // blending every layer matches Evaluate.
        node->LayerIdentity(blend, 3);
        EXPECT_EQ(node->EvaluateBlended(blend, 3, Sec(1), nullptr, 0, nullptr), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(blend[i], c.expected[i], 1e-9);
        const int32_t ids[] = {1};
        // With only layer 1 in the list, the blend equals that layer alone.
        const ChannelLayerList onlyOne{1, ids};
        node->LayerIdentity(blend, 3);
        node->EvaluateBlended(blend, 3, Sec(1), &onlyOne, 0, nullptr);
        EXPECT_NEAR(blend[2], c.layer.z, 1e-9);
    }

    // Quaternions multiply base x layer, then read as Euler angles.
    TreeOwner quaternion(QuaternionNode(AboutZQuaternion(30)));
    AnimCurveChannelNode* layer = quaternion->AddLayerNode(2, true);
    const Quaternion4d sixty = AboutZQuaternion(60);
    for (int i = 0; i < 4; ++i)
        AddKeys(*layer->ChildAt(i)->KeyCurve(), {{0, float(sixty[i])}});
    // A 30° base times a 60° layer reads back as 90° about Z.
    ExpectSameRotation(Triple(quaternion.tree, Sec(1)), AboutZ(90));
}

TEST(ChannelEvaluationTest, CombineAndInverseUndoEachOther)
{
    struct Case
    {
        int32_t layerType;
        int count;
        double a[4];
        double b[4];
        double combined[4];
    };
    // Scaling gives 3 × 6 = 18, Z angles give 30 + 45 = 75, and the identity quaternion (0, 0, 0,
    // 1) times (1, 0, 0, 0) gives the latter. Only quaternions use four values.
    const Case cases[] = {
        {AnimCurveChannelNode::kTranslationLayer, 3, {1, 2, 3}, {4, 5, 6}, {5, 7, 9}},
        {AnimCurveChannelNode::kScalingLayer, 3, {1, 2, 3}, {4, 5, 6}, {4, 10, 18}},
        {AnimCurveChannelNode::kEulerRotationLayer, 3, {0, 0, 30}, {0, 0, 45}, {0, 0, 75}},
        {AnimCurveChannelNode::kQuaternionLayer, 4, {0, 0, 0, 1}, {1, 0, 0, 0}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layerType);
        TreeOwner node(Translation());
        node->SetLayerType(c.layerType);
        double out[4] = {};
        EXPECT_EQ(node->Combine(out, c.a, c.b), c.count);
        for (int i = 0; i < c.count; ++i)
            EXPECT_NEAR(out[i], c.combined[i], 1e-9);
        double inverse[4] = {};
        node->InverseValue(inverse, c.b);
        // Combining the result with the inverse of b must give a back for each layer type.
        node->Combine(out, out, inverse);
        for (int i = 0; i < c.count; ++i)
            EXPECT_NEAR(out[i], c.a[i], 1e-9);
        double identity[4] = {9, 9, 9, 9};
        EXPECT_EQ(node->LayerIdentity(identity, 4), c.count);
        // The first identity component is 1 only for scaling, and 0 for the others, the
        // quaternion's X included.
        EXPECT_EQ(identity[0], c.layerType == AnimCurveChannelNode::kScalingLayer ? 1.0 : 0.0);
    }
}

TEST(ChannelEvaluationTest, CurvesDefaultsAndOutputCapacity)
{
    // X goes from 1 to 2 over 1 s and Y holds 3, so at 0.5 s they give 1.5 and 3. Z has no keys
    // and gives its default.
    TreeOwner node(Translation({{0, 1}, {1, 2}}, {{0, 3}}, {}));
    double values[3] = {};
    EXPECT_EQ(node->EvaluateCurves(values, 3, Sec(0.5), nullptr), 3);
    EXPECT_NEAR(values[0], 1.5, 1e-6);
    EXPECT_EQ(values[1], 3.0);
    const double defaults[] = {7, 8, 9};
    EXPECT_EQ(node->SetDefaultValues(defaults, 3), 3);
    EXPECT_EQ(node->DefaultValues(values, 3), 3);
    EXPECT_EQ(values[2], 9.0);
    EXPECT_EQ(Triple(node.tree, Sec(0)).z, 9.0);

    // A layer node read from a file may hold more channels than its base: the caller's buffer
    // bounds what is written.
    AnimCurveChannelNode* layer = node->AddLayerNode(1, true);
    for (int i = 0; i < 20; ++i)
        layer->AppendChild(Leaf("extra", {{0, 1}}));
    std::vector<double> exact(3);
    EXPECT_EQ(node->Evaluate(exact.data(), 3, Sec(0), nullptr, true), 3);
    std::vector<double> one(1);
    EXPECT_EQ(node->Evaluate(one.data(), 1, Sec(0), nullptr, true), 1);
    // The single slot gets X's value of 1 at 0 s.
    EXPECT_EQ(one[0], 1.0);
    EXPECT_EQ(node->Evaluate(one.data(), 0, Sec(0), nullptr, true), 0);
    EXPECT_EQ(node->EvaluateLayer(one.data(), 1, Sec(0), 1, nullptr), 1);
    double blend[3] = {0, 0, 0};
    EXPECT_EQ(node->EvaluateBlended(blend, 3, Sec(0), nullptr, 0, nullptr), 3);
    // Unlike Evaluate, which fills a short buffer as far as it goes, EvaluateBlended reports
    // nothing when the capacity is below the node's three values.
    EXPECT_EQ(node->EvaluateBlended(blend, 2, Sec(0), nullptr, 0, nullptr), 0);
}

TEST(ChannelEvaluationTest, ParentOfTranslationAndRotationWritesSixValues)
{
    TreeOwner parent(AnimCurveChannelNode::Create("P", "P", nullptr));
    parent->AppendChild(Translation({{0, 1}}, {{0, 2}}, {{0, 3}}));
    AnimCurveChannelNode* rotation =
        Rotation({{0, 0}, {1, 180}}, {{0, 0}, {1, 180}}, {{0, 0}, {1, 90}});
    rotation->SetQuaternionMode(2);
    parent->AppendChild(rotation);
    double values[6] = {};
    // The translation child fills slots 0–2 and the rotation child slots 3–5, in the order they
    // were appended.
    EXPECT_EQ(parent->Evaluate(values, 6, Sec(0.5), nullptr, true), 6);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[2], 3.0);
    ExpectSameRotation(Vec4d(values[3], values[4], values[5]), AboutZ(-45));
    // Six values do not fit the four-value block: the parent keeps none, its children do.
    EXPECT_FALSE(parent->IsValuesValid());
    EXPECT_TRUE(parent->ChildAt(0)->IsValuesValid());
    double again[6] = {};
    EXPECT_EQ(parent->Evaluate(again, 6, Sec(0.5), nullptr, true), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(again[i], values[i]);
    // A buffer of four is filled as far as it goes.
    double four[4] = {};
    // Four slots take the translation's three values and the first rotation angle.
    EXPECT_EQ(parent->Evaluate(four, 4, Sec(0.5), nullptr, true), 4);
    EXPECT_EQ(four[3], values[3]);
}

TEST(ChannelEvaluationTest, QuaternionModesInterpolateBetweenKeys)
{
    // Keys 0 and (180, 180, 90): a quarter turn back about Z. Component by component the
    // middle would be (90, 90, 45); through quaternions it is half the turn.
    struct Case
    {
        int32_t mode;
        uint32_t interpolation;
        double at;
        AffineMatrix expected;
    };
    // Modes 1 to 4 with linear keys give half the turn at 0.5 s, and mode 2 gives a quarter at
    // 0.25 s. Constant keys hold the first key, no rotation. With kConstantNext they hold the next
    // key, the full −90° about Z.
    const Case cases[] = {
        {2, KeyFlags::kLinear, 0.5, AboutZ(-45)},
        {2, KeyFlags::kLinear, 0.25, AboutZ(-22.5)},
        {3, KeyFlags::kLinear, 0.5, AboutZ(-45)},
        {1, KeyFlags::kLinear, 0.5, AboutZ(-45)},
        {4, KeyFlags::kLinear, 0.5, AboutZ(-45)},
        {4, KeyFlags::kConstant, 0.5, AffineMatrix()},
        {4, KeyFlags::kConstant | KeyFlags::kConstantNext, 0.5, AboutZ(-90)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " interpolation " << c.interpolation
                                        << " at " << c.at);
        TreeOwner node(Rotation());
        const float ends[3] = {180, 180, 90};
        for (int i = 0; i < 3; ++i)
            AddKeys(*node->ChildAt(i)->KeyCurve(), {{0, 0}, {1, ends[i]}}, c.interpolation);
        node->SetQuaternionMode(c.mode);
        ExpectSameRotation(Triple(node.tree, Sec(c.at), true), c.expected);
        // The children remember what they were given.
        EXPECT_TRUE(node->ChildAt(2)->IsValuesValid());
    }
}

TEST(ChannelEvaluationTest, ComponentWiseWhereNoSegmentIsInterpolated)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<double, float>> x;
        double at;
        Vec4d expected;
    };
    // Y goes from 0 to 90 over 1 s and reads 90 · t. X keeps its own value wherever it has no
    // segment around the time: one key, on a key, or before or after its keys.
    const Case cases[] = {
        {"X with one key", {{0, 10}}, 0.5, Vec4d(10, 45, 0)},
        {"on a key of X", {{0, 0}, {1, 30}}, 1.0, Vec4d(30, 90, 0)},
        {"before X's first key", {{0.5, 0}, {1, 30}}, 0.25, Vec4d(0, 22.5, 0)},
        {"after X's last key", {{0, 0}, {0.5, 30}}, 0.75, Vec4d(30, 67.5, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TreeOwner node(Rotation(c.x, {{0, 0}, {1, 90}}, {{0, 0}}));
        node->SetQuaternionMode(2);
        const Vec4d values = Triple(node.tree, Sec(c.at));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-4);
    }
}

TEST(ChannelEvaluationTest, ClassicModeReadsOnlyKeysInsideEachCurve)
{
    // User tangents take the curves' control values; Y and Z without keys give their values
    // instead of keys they do not have.
    TreeOwner withKeys(Rotation());
    TreeOwner empty(Rotation());
    // Both nodes give X cubic keys with user tangents in classic mode 1. Only withKeys also gives
    // Y and Z constant zero keys.
    for (AnimCurveChannelNode* node : {withKeys.tree, empty.tree})
    {
        AddKeys(*node->ChildAt(0)->KeyCurve(), {{0, 0}, {1, 60}, {2, 90}}, KeyFlags::kCubic,
                KeyFlags::kUser);
        node->SetQuaternionMode(1);
    }
    for (int i = 1; i < 3; ++i)
        AddKeys(*withKeys->ChildAt(i)->KeyCurve(), {{0, 0}, {1, 0}, {2, 0}}, KeyFlags::kCubic,
                KeyFlags::kUser);
    for (double at : {0.3, 1.5})
    {
        const Vec4d a = Triple(withKeys.tree, Sec(at));
        const Vec4d b = Triple(empty.tree, Sec(at));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-9) << at;
        // X must move off 0 both between its first keys and between its last ones.
        EXPECT_GT(a.x, 0.0);
    }
    Quaternion4d controls[4];
    EXPECT_TRUE(empty->ClassicControlOrientations(Sec(0.5), controls));
    // Control orientations exist at 0.5 s, between keys, but not at 1 s, which lies on a key.
    EXPECT_FALSE(empty->ClassicControlOrientations(Sec(1), controls));
}
