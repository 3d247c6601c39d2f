// Poses and the "Version5" settings of 6.x files: counts that files claim are bounded by the
// records present, and missing fields keep what the scene holds.
#include "Fbx6ReadFixture.h"

#include "foundation/KitStatus.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"
#include "scene/LegacyLightSettings.h"

#include <string>

using namespace kit;
using namespace kit_test;

namespace
{

constexpr int64_t kSecond = 46186158000;

template <class Writer> void WriteNulls(Writer& w)
{
    for (const char* name : {"A", "B"})
    {
        BeginObject(w, "Model", name, "Null");
        w.Begin("Version").Int(232).End();
        w.End();
    }
}

} // namespace

using Fbx6SettingsTest = Fbx6ReadTest;
FBX6_ENCODINGS(Fbx6SettingsTest);

TEST_P(Fbx6SettingsTest, APoseReadsNoMoreEntriesThanItsRecords)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Model", "Pose"});
            w.Begin("Objects");
            WriteNulls(w);
            BeginObject(w, "Pose", "Bind", "BindPose");
            w.Begin("NbPoseNodes").Int(3).End();
            for (const char* node : {"Model::A", "Model::B"})
            {
                w.Begin("PoseNode");
                w.Begin("Node").String(node).End();
                w.Begin("Matrix")
                    .DoubleArray({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1})
                    .End();
                w.End();
            }
            w.End();
            w.End();
        }))
        << status.MessageText();
    FbxPose* pose = static_cast<FbxPose*>(scene->MemberOfNamed(FbxPose::ClassId, "Bind"));
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->EntryCount(), 2);
    EXPECT_EQ(pose->NodeAt(0), scene->FindNodeNamed("A"));
    EXPECT_EQ(pose->NodeAt(1), scene->FindNodeNamed("B"));
}

TEST_P(Fbx6SettingsTest, Version5SettingsReadTheirBlocks)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Model"});
            w.Begin("Objects");
            WriteNulls(w);
            w.End();
            w.Begin("Version5");
            w.Begin("FogOptions");
            w.Begin("FlogEnable").Int(1).End();
            w.Begin("FogEnd").Double(100).End();
            w.End();
            w.Begin("ShadowPlanes");
            // The count claims more planes than there are.
            w.Begin("Count").Int(1000000000).End();
            w.Begin("Plane")
                .Double(0)
                .Double(0)
                .Double(0)
                .Double(0)
                .Double(1)
                .Double(0)
                .Int(1)
                .End();
            w.Begin("UseShadow").Int(1).End();
            w.Begin("ShadowIntensity").Double(50).End();
            w.End();
            w.Begin("Settings");
            w.Begin("FrameRate").String("0.0").End();
            w.Begin("TimeLineStartTime").Long(kSecond).End();
            w.Begin("TimeLineStopTime").Long(3 * kSecond).End();
            w.End();
            w.End();
        }))
        << status.MessageText();
    const LegacyLightSettings& light = scene->LightSettings();
    EXPECT_TRUE(light.FogEnableOf());
    EXPECT_EQ(light.ShadowPlaneCount(), 1);
    EXPECT_TRUE(light.ShadowEnableOf());
    EXPECT_EQ(light.ShadowIntensityOf(), 50.0);
    FbxGlobalSettings* settings = scene->GlobalSettingsOf();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->TimelineSpanOf().start.Ticks(), kSecond);
    EXPECT_EQ(settings->TimelineSpanOf().stop.Ticks(), 3 * kSecond);
}

TEST_P(Fbx6SettingsTest, ShadowPlanesCountingZeroKeepTheDefaults)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Model"});
            w.Begin("Objects");
            WriteNulls(w);
            w.End();
            w.Begin("Version5");
            w.Begin("ShadowPlanes");
            w.Begin("Count").Int(0).End();
            w.Begin("UseShadow").Int(1).End();
            w.Begin("ShadowIntensity").Double(50).End();
            w.End();
            w.End();
        }))
        << status.MessageText();
    const LegacyLightSettings& light = scene->LightSettings();
    EXPECT_EQ(light.ShadowPlaneCount(), 0);
    EXPECT_FALSE(light.ShadowEnableOf());
    EXPECT_NE(light.ShadowIntensityOf(), 50.0);
}
