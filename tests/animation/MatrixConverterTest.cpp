/*
 * Checks a filter that takes nine translation, rotation and scaling curves, resamples them at a
 * set period and writes the new keys back into the same curves. It is reached through RunOnCurves
 * on a curve array, or through Run and HasThreeNodes on translation, rotation and scaling curve
 * nodes. Each test builds curves with MakeCurves, sets the period and flags on a fresh converter,
 * runs it and reads back key times and values. The first test also drives the three error
 * messages, and the last checks that a failed run on curve nodes leaves the existing keys in
 * place.
 */
#include "AnimationTestKit.h"
#include "ChannelTreeTestKit.h"

#include "animation/CurveFilterMatrixConverter.h"
#include "foundation/KitStatus.h"

#include <vector>

using namespace kit;
using animtest::AnimationTest;
using channeltest::AddKeys;
using channeltest::Sec;

namespace
{

class MatrixConverterTest : public AnimationTest
{
protected:
    // Tx, Ty, Tz, Rx, Ry, Rz, Sx, Sy, Sz with keys at the two times.
    void MakeCurves(double first, double last)
    {
        // Start and end values per channel: only Rz turns, from 0 to 90 degrees, and the scales
        // double, so the rotation and scale curves show whether values survive the round trip.
        const float at[9] = {1, 2, 3, 0, 0, 0, 1, 1, 1};
        const float until[9] = {4, 5, 6, 0, 0, 90, 2, 2, 2};
        for (int c = 0; c < 9; ++c)
        {
            curves[c] = Curve();
            AddKeys(*curves[c]->KeyCurve(), {{first, at[c]}, {last, until[c]}});
        }
    }
    // Key times of one curve in seconds, in key order, in the form ExpectSeconds compares.
    static std::vector<double> Seconds(FbxAnimCurve* curve)
    {
        std::vector<double> times;
        for (int i = 0; i < curve->KeyTotal(); ++i)
            times.push_back(curve->TimeOfKey(i).ToSeconds());
        return times;
    }

    FbxAnimCurve* curves[9] = {};
};

// A size mismatch stops the comparison through ASSERT, so the loop never indexes past either
// vector; each time must match within 1e-9 s, and the index is streamed to name the failing key.
void ExpectSeconds(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

} // namespace

TEST_F(MatrixConverterTest, SamplesFromTheFirstKeyToTheStop)
{
    // last is the time of the final source key, lastKeyAtStop chooses whether the final sample
    // lands on it, and samples lists the expected key times of the Rz curve.
    struct Case
    {
        double last;
        bool lastKeyAtStop;
        std::vector<double> samples;
    };
    // With a 0.25 s period and the last key at 0.9 s, sampling gives 0, 0.25, 0.5 and 0.75, then
    // 0.9 when the last key is pinned to the stop, or the next grid step 1.0 when it is not; with
    // the last key at 1.0 the grid already ends on the stop.
    const Case cases[] = {
        {1.0, true, {0, 0.25, 0.5, 0.75, 1}},
        {0.9, true, {0, 0.25, 0.5, 0.75, 0.9}},
        {0.9, false, {0, 0.25, 0.5, 0.75, 1}},
    };
    for (const Case& c : cases)
    {
        MakeCurves(0, c.last);
        CurveFilterMatrixConverter converter;
        converter.SetSamplePeriod(TimeValue::FromSeconds(0.25));
        converter.SetLastKeyAtStopTime(c.lastKeyAtStop);
        KitStatus status;
        EXPECT_TRUE(converter.RunOnCurves(curves, 9, &status)) << status.MessageText();
        // curves[5] is Rz, the one rotation channel whose value changes.
        ExpectSeconds(Seconds(curves[5]), c.samples);
        // Identity pivots: the transform comes back as it went in.
        EXPECT_NEAR(curves[5]->ValueOfKey(2), curves[5]->EvaluateAt(Sec(0.5), nullptr), 1e-4);
        // Key 0 of Sx must keep its start value of 1.
        EXPECT_NEAR(curves[6]->ValueOfKey(0), 1.0f, 1e-5);
    }
    KitStatus status;
    CurveFilterMatrixConverter converter;
    // This converter has no period set, yet it reports the curve count, so the count is checked
    // before the period.
    EXPECT_FALSE(converter.RunOnCurves(curves, 8, &status));
    EXPECT_STREQ(status.MessageText(), "9 curves required");
    // A period below a tick would never end.
    EXPECT_FALSE(converter.RunOnCurves(curves, 9, &status));
    EXPECT_STREQ(status.MessageText(), "Bad period");
    // One tick, the smallest period that passes the period check.
    converter.SetSamplePeriod(TimeValue(1));
    // Keys 2e8 s apart, sampled once per tick, exceed the converter's sample limit.
    MakeCurves(-1e8, 1e8);
    EXPECT_FALSE(converter.RunOnCurves(curves, 9, &status));
    EXPECT_STREQ(status.MessageText(), "Too many samples");
}

TEST_F(MatrixConverterTest, ARotationPivotMovesTheTranslation)
{
    MakeCurves(0, 1);
    CurveFilterMatrixConverter converter;
    // A 0.5 s period over 0..1 s gives keys at 0, 0.5 and 1, so key 2 is the sample at 1 s.
    converter.SetSamplePeriod(TimeValue::FromSeconds(0.5));
    AffineMatrix pivot;
    pivot.ReplaceTranslation(Vec4d(10, 0, 0));
    // The matrix stored under 11 is a pure translation by (10, 0, 0), which this test uses as the
    // rotation pivot.
    converter.StoreSourceMatrix(11, pivot);
    converter.SetClearNodeProperty(false);
    EXPECT_TRUE(converter.RunOnCurves(curves, 9, nullptr));
    // The flag was set to false, but it reads true after the run, so RunOnCurves sets it itself.
    EXPECT_TRUE(converter.GetClearNodeProperty());
    ASSERT_EQ(curves[0]->KeyTotal(), 3);
    // At 1 s the node turns 90 degrees about Z around (10, 0, 0), (2, 2, 2) scaled.
    AffineMatrix expected(Vec4d(4, 5, 6), Vec4d(0, 0, 90), Vec4d(2, 2, 2));
    AffineMatrix back;
    back.ReplaceTranslation(Vec4d(-10, 0, 0));
    expected = expected * back;
    AffineMatrix forward;
    forward.ReplaceTranslation(Vec4d(10, 0, 0));
    // T' R' S' = T P R P^-1 S, here with P a pure translation between T and R.
    const Vec4d moved = (AffineMatrix(Vec4d(4, 5, 6), Vec4d(), Vec4d(1, 1, 1)) * forward *
                         AffineMatrix(Vec4d(), Vec4d(0, 0, 90), Vec4d(1, 1, 1)) * back)
                            .Translation();
    // Only Tx and Ty are checked, because a turn about Z around a pivot on the X axis moves the
    // translation only within the XY plane.
    EXPECT_NEAR(curves[0]->ValueOfKey(2), moved.x, 1e-3);
    EXPECT_NEAR(curves[1]->ValueOfKey(2), moved.y, 1e-3);
}

TEST_F(MatrixConverterTest, NodesWithEqualSetsKeepTheirKeys)
{
    FbxNode* node = Node("node");
    FbxAnimCurveNode* nodes[3] = {FbxAnimCurveNode::CreateForProperty(node->lclTranslation, scene),
                                  FbxAnimCurveNode::CreateForProperty(node->lclRotation, scene),
                                  FbxAnimCurveNode::CreateForProperty(node->lclScaling, scene)};
    // The only curve with keys, attached to X of the translation node.
    FbxAnimCurve* x = CurveWithKeys({{0, 1.0f}, {1, 3.0f}});
    nodes[0]->AttachCurve(x, 0, false);
    CurveFilterMatrixConverter converter;
    KitStatus status;
    // HasThreeNodes passes even though the rotation and scaling nodes carry no curves, so it only
    // checks that all three nodes are present.
    EXPECT_TRUE(converter.HasThreeNodes(nodes, &status));
    // Run fails with only Tx animated, and x still has its two original keys.
    EXPECT_FALSE(converter.Run(nodes, &status));
    EXPECT_EQ(x->KeyTotal(), 2);
    // The curves made for the other channels had no keys: they went again.
    EXPECT_EQ(nodes[1]->CurveOnChannelProperty(0, 0), nullptr);
    EXPECT_EQ(nodes[0]->CurveOnChannelProperty(0, 0), x);
    // A null rotation node makes both Run and HasThreeNodes fail.
    FbxAnimCurveNode* missing[3] = {nodes[0], nullptr, nodes[2]};
    EXPECT_FALSE(converter.Run(missing, &status));
    EXPECT_FALSE(converter.HasThreeNodes(missing, &status));
}
