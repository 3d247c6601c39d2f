/*
 * Tests the constant-key reducer at two levels: the curve filter (CurveFilterConstantKeyReducer on
 * an FbxAnimCurve) and the key-curve filter (KeyCurveFilterConstantKeyReducer on an AnimKeyCurve).
 * Both get the same flat, mixed and spiked curves and must leave the same keys. Fill builds curves
 * with one key per second and Values reads them back. ReduceInPlace restates the reduction run by
 * run, so a long generated curve can be checked key by key against the reducer. Other cases cover
 * the keep-first-and-last and keep-one-key options, which key kinds may go, the band a node's name
 * selects, and refusals on quaternion, constant-only or keyless input.
 */
#include "AnimationTestKit.h"
#include "ChannelTreeTestKit.h"

#include "animation/CurveFilterConstantKeyReducer.h"
#include "animation/KeyCurveFilterConstantKeyReducer.h"
#include "foundation/KitStatus.h"

#include <vector>

using namespace kit;
using animtest::AnimationTest;
using channeltest::AddKeys;
using channeltest::Leaf;
using channeltest::TreeOwner;

namespace
{

// Keys one second apart with the values, cubic auto (flat where the values are).
void Fill(AnimKeyCurve& curve, const std::vector<float>& values,
          uint32_t interpolation = KeyFlags::kCubic, uint32_t mode = KeyFlags::kAuto)
{
    // Key i sits at i seconds, so index and time in seconds match. AddKeys ORs the tangent mode in
    // only for cubic keys, so the mode is ignored for linear and constant fills.
    for (size_t i = 0; i < values.size(); ++i)
        AddKeys(curve, {{double(i), values[i]}}, interpolation, mode);
}

// Reads values in index order, so a whole curve compares against a vector in one EXPECT_EQ.
std::vector<float> Values(const AnimKeyCurve& curve)
{
    std::vector<float> values;
    for (int i = 0; i < curve.KeyCount(); ++i)
        values.push_back(curve.KeyValue(i));
    return values;
}

class ConstantKeyReducerTest : public AnimationTest
{
};

} // namespace

TEST_F(ConstantKeyReducerTest, FlatRunsLoseTheirKeysAtBothLevels)
{
    // One row per curve: the values filled, the two reducer options, and the values expected to
    // remain.
    struct Case
    {
        std::vector<float> values;
        bool keepFirstAndLast;
        bool keepOneKey;
        std::vector<float> left;
    };
    // Expected outcomes: five equal keys with neither option leave nothing; keepOneKey leaves one
    // 1; keepFirstAndLast leaves the two ends. Zeros ending in a 5 shrink to 0, 0, 5, and a ramp 0
    // to 3 is kept whole.
    const Case cases[] = {
        {{1, 1, 1, 1, 1}, false, false, {}},        {{1, 1, 1, 1, 1}, false, true, {1}},
        {{1, 1, 1, 1, 1}, true, false, {1, 1}},     {{0, 0, 0, 0, 5}, false, false, {0, 0, 5}},
        {{0, 1, 2, 3}, false, false, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        // Each row runs at both levels, so the two reducers must agree on identical input.
        for (bool curveLevel : {true, false})
        {
            SCOPED_TRACE(testing::Message()
                         << "curve level " << curveLevel << " values " << c.values.size()
                         << " keepFirstAndLast " << c.keepFirstAndLast << " keepOneKey "
                         << c.keepOneKey);
            FbxAnimCurve* curve = Curve();
            AnimKeyCurve& keys = *curve->KeyCurve();
            Fill(keys, c.values);
            // A default unlike every key value lets the check below see whether emptying the curve
            // rewrote the default.
            keys.SetDefaultValue(-7.0f);
            if (curveLevel)
            {
                CurveFilterConstantKeyReducer reducer;
                reducer.SetKeepFirstAndLast(c.keepFirstAndLast);
                reducer.SetKeepOneKey(c.keepOneKey);
                EXPECT_TRUE(reducer.RunOnCurve(curve, nullptr));
            }
            else
            {
                KeyCurveFilterConstantKeyReducer reducer;
                reducer.SetKeepFirstAndLast(c.keepFirstAndLast);
                reducer.SetKeepOneKey(c.keepOneKey);
                EXPECT_TRUE(reducer.RunOnKeyCurve(&keys));
            }
            EXPECT_EQ(Values(keys), c.left);
            // Every key gone: the default is the value the curve held.
            if (c.left.empty())
            {
                // 1.0 is the value of the removed flat run, not the -7 set before reducing.
                EXPECT_EQ(keys.DefaultValue(), 1.0f);
            }
        }
    }
    CurveFilterConstantKeyReducer reducer;
    KitStatus status;
    // A keyless curve makes RunOnCurve return false and leave this text in the status.
    EXPECT_FALSE(reducer.RunOnCurve(Curve(), &status));
    EXPECT_STREQ(status.MessageText(), "No key to be filtered");
}

TEST_F(ConstantKeyReducerTest, KeysAreRemovableByKindAndTangents)
{
    // interpolation and mode apply to the middle key; slope is written to its right tangent and
    // the next key's left; middleGoes says whether any key should be removed.
    struct Case
    {
        uint32_t interpolation;
        uint32_t mode;
        float slope;
        bool autoKeysOnly;
        bool middleGoes;
    };
    // A zero-slope user-break cubic key is kept only under autoKeysOnly; with slope 2 it stays
    // either way. Linear and constant middle keys go even under autoKeysOnly, so that option only
    // restricts cubic keys.
    const Case cases[] = {
        {KeyFlags::kCubic, KeyFlags::kUserBreak, 0.0f, true, false},
        {KeyFlags::kCubic, KeyFlags::kUserBreak, 0.0f, false, true},
        {KeyFlags::kCubic, KeyFlags::kUserBreak, 2.0f, false, false},
        {KeyFlags::kLinear, 0, 5.0f, true, true},
        {KeyFlags::kConstant, 0, 5.0f, true, true},
    };
    for (const Case& c : cases)
    {
        AnimKeyCurve* curve = AnimKeyCurve::Create();
        Fill(*curve, {3, 3, 3, 3, 3, 3, 3});
        // The middle key of the flat run takes the kind; its neighbours stay flat auto keys.
        KeyAttrSettings settings;
        settings.interpolation = c.interpolation;
        settings.tangentMode = c.mode;
        settings.rightSlope = c.slope;
        settings.nextLeftSlope = c.slope;
        // Index 3 is the middle of seven keys at 0 to 6 s. Time and value stay 3, so the run stays
        // flat and only kind and tangents differ.
        curve->SetWholeKey(3, curve->KeyTime(3), 3.0f, settings);
        KeyCurveFilterConstantKeyReducer reducer;
        reducer.SetAutoKeysOnly(c.autoKeysOnly);
        reducer.SetKeepFirstAndLast(true);
        EXPECT_TRUE(reducer.RunOnKeyCurve(curve));
        // The key count is the whole check: seven left means nothing was removed.
        const bool kept = curve->KeyCount() == 7;
        EXPECT_EQ(!kept, c.middleGoes) << c.interpolation << " " << c.mode;
        AnimKeyCurve::Destroy(curve);
    }
}

TEST_F(ConstantKeyReducerTest, NodesChooseTheirBandByName)
{
    // Keys 0.005 apart: inside the rotation band (0.009), outside the translation one (9e-5).
    for (const char* name : {"R", "T"})
    {
        // The node is created with no value-type table, so only its name can tell a rotation from
        // a translation.
        TreeOwner node(AnimCurveChannelNode::Create(name, name, nullptr));
        for (const char* axis : {"X", "Y", "Z"})
        {
            AnimCurveChannelNode* child = Leaf(axis);
            // Values alternate by 0.005: wider than 9e-5, narrower than 0.009.
            Fill(*child->KeyCurve(), {1, 1.005f, 1, 1.005f, 1});
            node->AppendChild(child);
        }
        KeyCurveFilterConstantKeyReducer reducer;
        EXPECT_TRUE(reducer.RunOnChannelNode(node.tree, true));
        // Rotation children lose all five keys; translation children keep all five.
        EXPECT_EQ(node->ChildAt(1)->KeyCurve()->KeyCount(), name[0] == 'R' ? 0 : 5) << name;
        // ValueBand reads 0.009 after both runs, so the band a node's name selects does not
        // overwrite the setting.
        EXPECT_EQ(reducer.ValueBand(), 0.009);
    }
    // Interpolated through quaternions, or only constant keys: left alone.
    TreeOwner quaternion(channeltest::Rotation({{0, 1}, {1, 1}}));
    quaternion->SetQuaternionMode(2);
    KeyCurveFilterConstantKeyReducer reducer;
    // Quaternion mode 2 makes the node refuse; its keys are not reduced.
    EXPECT_FALSE(reducer.RunOnChannelNode(quaternion.tree, true));
    TreeOwner constant(Leaf("c", {{0, 1}, {1, 1}}, KeyFlags::kConstant));
    // A leaf whose keys are all constant is refused too.
    EXPECT_FALSE(reducer.RunOnChannelNode(constant.tree, true));

    FbxNode* node = Node("node");
    FbxAnimCurveNode* rotation = FbxAnimCurveNode::CreateForProperty(node->lclRotation, scene);
    FbxAnimCurve* x = Curve();
    Fill(*x->KeyCurve(), {1, 1.005f, 1, 1.005f, 1});
    rotation->AttachCurve(x, 0, false);
    CurveFilterConstantKeyReducer curveReducer;
    // Exact doubles because each default is a float widened: 0.009f reads back as
    // 0.008999999612569809.
    EXPECT_EQ(curveReducer.ValueBand(), 0.008999999612569809);
    EXPECT_EQ(curveReducer.PrecisionT(), 9.000000136438757e-05);
    EXPECT_EQ(curveReducer.PrecisionS(), 0.004000000189989805);
    rotation->SetQuaternionMode(1);
    // Quaternion mode 1 is refused at the node level as well, and all five keys stay.
    EXPECT_FALSE(curveReducer.RunOnNode(rotation, nullptr));
    EXPECT_EQ(x->KeyTotal(), 5);
    rotation->SetQuaternionMode(0);
    EXPECT_TRUE(curveReducer.RunOnNode(rotation, nullptr));
    EXPECT_EQ(x->KeyTotal(), 0);
    // After a successful node run no channel tree is left on the node.
    EXPECT_EQ(rotation->ChannelTree(true), nullptr);
}

namespace
{

// The reduction as stated, removing each run from the curve itself (every later key moves):
// what the reducer must leave, however it gets there.
void ReduceInPlace(AnimKeyCurve& curve, double band)
{
    // Key a is removable when every key from a-2 to a+2 inside [first, last] is either not cubic
    // or a flat auto key, and lies inside [low, high]. The negated comparison also rejects NaN
    // values.
    auto removable = [&](int a, int first, int last, double low, double high)
    {
        for (int i = a + 2; i >= a - 2; --i)
        {
            if (i < first || i > last)
                continue;
            if (KeyFlags::IsCubic(curve.KeyFlagsAt(i)) && !curve.IsFlatAutoKey(i))
                return false;
            const double value = curve.KeyValue(i);
            if (!(value >= low && value <= high))
                return false;
        }
        return true;
    };
    // c is the last valid index; it shrinks as runs are dropped.
    int c = curve.KeyCount() - 1;
    int n = c;
    while (n >= 0)
    {
        const double v = curve.KeyValue(n);
        // Bounds are rounded to float to match float key values. Example: v = 1 with band 0.01
        // gives float(0.99) and float(1.01).
        const double low = float(v - band), high = float(v + band);
        int run = 0, lowest = n;
        // Walks left while keys fit the band around the run's highest key n; lowest ends at the
        // run's first key.
        while (n >= 0 && removable(n, 0, c, low, high))
        {
            lowest = n;
            ++run;
            --n;
        }
        // Skips the key that stopped the run, so that key is kept and never starts a new run. A
        // run reaching the start leaves n at -2 and ends the scan.
        --n;
        if (run > 0)
        {
            // Dropping happens after scanning. Only indices at or above lowest shift, and those
            // have already been passed.
            curve.DropKeyRange(lowest, lowest + run - 1);
            c -= run;
        }
    }
}

} // namespace

TEST_F(ConstantKeyReducerTest, LongCurvesLoseWhatRemovingRunByRunLoses)
{
    AnimKeyCurve* reduced = AnimKeyCurve::Create();
    AnimKeyCurve* reference = AnimKeyCurve::Create();
    for (int i = 0; i < 400; ++i)
    {
        // Plateaus of different lengths, some keys linear, now and then a lone spike.
        const float value = float((i / (3 + i % 7 / 3)) % 4) + (i % 53 == 0 ? 0.5f : 0.0f);
        // Every 11th key is linear; the rest are cubic auto.
        const uint32_t interpolation = i % 11 == 0 ? KeyFlags::kLinear : KeyFlags::kCubic;
        for (AnimKeyCurve* curve : {reduced, reference})
            AddKeys(*curve, {{i / 30.0, value}}, interpolation);
    }
    KeyCurveFilterConstantKeyReducer reducer;
    reducer.SetValueBand(0.01);
    ASSERT_TRUE(reducer.RunOnKeyCurve(reduced));
    ReduceInPlace(*reference, 0.01);
    ASSERT_EQ(reduced->KeyCount(), reference->KeyCount());
    // Something must really be removed, so two untouched curves cannot pass the equality above.
    EXPECT_LT(reduced->KeyCount(), 400);
    for (int i = 0; i < reduced->KeyCount(); ++i)
    {
        EXPECT_EQ(reduced->KeyTime(i), reference->KeyTime(i)) << i;
        EXPECT_EQ(reduced->KeyFlagsAt(i), reference->KeyFlagsAt(i)) << i;
        // Besides time and flags, the float at slot 1 of each key's data must match exactly.
        EXPECT_EQ(reduced->KeyDataAt(i).data.FloatAt(1), reference->KeyDataAt(i).data.FloatAt(1))
            << i;
    }
    AnimKeyCurve::Destroy(reduced);
    AnimKeyCurve::Destroy(reference);
}
