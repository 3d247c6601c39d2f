// Scene information, poses and the "Version5" settings of 6.x files: counts that files claim
// are bounded by the records present, and missing fields keep what the scene holds.
#include "Fbx6ReadFixture.h"

#include "foundation/KitStatus.h"
#include "foundation/TimeMode.h"
#include "objects/FbxDocumentInfo.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"
#include "scene/LegacyLightSettings.h"

#include <cstdint>
#include <string>

using namespace kit;
using namespace kit_test;

namespace
{

// Written as the timeline start, with three times it as the stop; both are read back unchanged as
// ticks.
constexpr int64_t kSecond = 46186158000;

// Two Null models, A and B, each with a Version record of 232 and its own closing End.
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
    // A count far beyond the records would take minutes to loop through.
    for (int32_t announced : {3, INT32_MAX})
    {
        SCOPED_TRACE(announced);
        // TearDown then SetUp rebuild the fixture, so each announced count is read into a fresh
        // scene.
        TearDown();
        SetUp();
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Model", "Pose"});
                w.Begin("Objects");
                WriteNulls(w);
                BeginObject(w, "Pose", "Bind", "BindPose");
                // The announced count is either 3 or INT32_MAX, and both exceed the two PoseNode
                // records that follow.
                w.Begin("NbPoseNodes").Int(announced).End();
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
        // The entries are bounded by the two records whatever count was announced, and they keep
        // the records' order.
        EXPECT_EQ(pose->EntryCount(), 2);
        EXPECT_EQ(pose->NodeAt(0), scene->FindNodeNamed("A"));
        EXPECT_EQ(pose->NodeAt(1), scene->FindNodeNamed("B"));
    }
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
            // The record is named "FlogEnable" as written, and it is this record that turns fog on
            // in the check below.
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
            // A frame rate of zero, written as a string, so the timeline times are read without
            // one.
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
            // With a count of zero, the UseShadow and ShadowIntensity records later in the same
            // block leave the defaults untouched.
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

TEST_P(Fbx6SettingsTest, SceneInformationIsReadForTheUserDataTypeInAnyCase)
{
    const struct
    {
        const char* type;
        int32_t thumbnailEncoding;
        bool read;
        bool thumbnail;
    } kCases[] = {
        {"UserData", 0, true, true},
        {"userdata", 1, true, false},
        {"Custom", 0, false, false},
    };
    // Type matching ignores case ("userdata" is read); the thumbnail is kept only for encoding 0,
    // and "Custom" reads nothing.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        TearDown();
        SetUp();
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"SceneInfo"});
                w.Begin("Objects");
                BeginObject(w, "SceneInfo", "GlobalInfo", c.type);
                w.Begin("Type").String(c.type).End();
                w.Begin("Version").Int(100).End();
                w.Begin("Thumbnail");
                w.Begin("Format").Int(0).End();
                w.Begin("Size").Int(64).End();
                w.Begin("ImageEncoding").Int(c.thumbnailEncoding).End();
                // Two integers stand as the image data of the thumbnail.
                w.Begin("ImageData").Int(1).Int(2).End();
                w.End();
                w.Begin("MetaData").Begin("Title").String("Read").End().End();
                w.End();
                w.End();
            }))
            << status.MessageText();
        FbxDocumentInfo* info = scene->InfoObject();
        // The info object may be missing, so the title check guards against null first; a title of
        // "Read" shows the metadata was taken in.
        const bool read = info && info->title == "Read";
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(info && info->ThumbnailObject(), c.thumbnail);
    }
}

TEST_P(Fbx6SettingsTest, AFrameRateOfZeroTakesTheLegacyModeAndKeepsTheModeWithoutOne)
{
    const struct
    {
        const char* frameRate;
        int32_t legacyCode; // -1: no "TimeMode" record
        int32_t mode;
    } kCases[] = {
        {"0.0", -1, TimeModeFrames24},
        {"0.0", 2, TimeModePal},
        {"60", 2, TimeModeFrames60},
    };
    // Zero with no legacy TimeMode keeps Frames24; zero with legacy code 2 gives Pal; a rate of 60
    // gives Frames60 despite the same code.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.frameRate) + " " + std::to_string(c.legacyCode));
        // Unlike the loops above, the scene is not reset between cases, but each file first sets
        // TimeMode to Frames24 in Properties60.
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"GlobalSettings"});
                w.Begin("Objects");
                w.Begin("GlobalSettings");
                w.Begin("Version").Int(1000).End();
                w.Begin("Properties60");
                BeginProperty(w, "TimeMode", "enum", nullptr, "").Int(TimeModeFrames24).End();
                w.End();
                w.End();
                w.End();
                w.Begin("Version5");
                w.Begin("Settings");
                w.Begin("FrameRate").String(c.frameRate).End();
                if (c.legacyCode >= 0)
                    w.Begin("TimeMode").Int(c.legacyCode).End();
                w.End();
                w.End();
            }))
            << status.MessageText();
        EXPECT_EQ(scene->GlobalSettingsOf()->TimeModeOf(), c.mode);
    }
}
