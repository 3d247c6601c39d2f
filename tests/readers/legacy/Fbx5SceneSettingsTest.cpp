// The scene settings blocks of 5.x files: ambient light, fog, shadow planes, the default camera,
// time settings with their markers, and the producer cameras of older files.
#include "Fbx5ReadFixture.h"

#include "foundation/TimeMode.h"
#include "scene/FbxCamera.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/LegacyCameraSettings.h"
#include "scene/LegacyLightSettings.h"

using namespace kit;
using namespace kit_test;

using Fbx5SceneSettingsTest = Fbx5ReadTest;
// Instantiates each TEST_P of this suite for every encoding the fixture lists, so each settings
// block is read from both a binary and an ASCII file.
FBX5_ENCODINGS(Fbx5SceneSettingsTest);

namespace
{

// A 5.8 file whose "Version5" block holds what body writes.
template <class Body> auto Version5(Body body)
{
    // The body is captured by value so that the returned fill can outlive this call. The
    // "Definitions" block naming "Model" makes the 5.8 file read in the new layout.
    return [body](auto& w)
    {
        WriteDefinitions(w, {"Model"});
        w.Begin("Version5");
        body(w);
        w.End();
    };
}

} // namespace

TEST_P(Fbx5SceneSettingsTest, FogIsClampedAsItIsWrittenAndItsColourIsOpaque)
{
    ASSERT_TRUE(ReadFile(5800, Version5(
                                   [](auto& w)
                                   {
                                       w.Begin("FogOptions");
                                       Field(w, "FlogEnable", 1);
                                       // The start is written as 2000 and the end as 5000; what
                                       // the start becomes is explained below.
                                       Field(w, "FogStart", 2000.0);
                                       Field(w, "FogEnd", 5000.0);
                                       // The colour's alpha is written as 0.2 and is expected back
                                       // as 1.
                                       w.Begin("FogColor").Double(0.5).Double(0.5).Double(0.5).Double(0.2).End();
                                       w.End();
                                   })))
        << status.MessageText();
    const LegacyLightSettings& light = scene->LightSettings();
    EXPECT_TRUE(light.FogEnableOf());
    // The start meets the reset end (1000) before the end is raised.
    EXPECT_EQ(light.FogStartOf(), 1000.0);
    EXPECT_EQ(light.FogEndOf(), 5000.0);
    EXPECT_EQ(light.FogColorOf().a, 1.0);
    EXPECT_EQ(light.FogColorOf().r, 0.5);
}

TEST_P(Fbx5SceneSettingsTest, AmbientColourComesFromItsBlockOrStaysReset)
{
    ASSERT_TRUE(ReadFile(5800, Version5([](auto& w) { w.Begin("AmbientRenderSettings").End(); })));
    // An empty ambient block gives black both in the legacy light settings and in the global
    // settings.
    EXPECT_EQ(scene->LightSettings().AmbientColorOf().r, 0.0);
    EXPECT_EQ(scene->GlobalSettingsOf()->AmbientColorOf().r, 0.0);
    // Without the block, the ambient colour keeps its reset value of red 0.4 and alpha 0.
    ASSERT_TRUE(ReadFile(5800, Version5([](auto&) {})));
    EXPECT_EQ(scene->LightSettings().AmbientColorOf().r, 0.4);
    EXPECT_EQ(scene->LightSettings().AmbientColorOf().a, 0.0);
}

TEST_P(Fbx5SceneSettingsTest, ShadowPlanesAreReadNoMoreOftenThanThereArePlanes)
{
    struct Case
    {
        int32_t count;
        int planes;
        bool shadow;
    } cases[] = {{0, 0, false}, {3, 1, true}, {1000000000, 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        ASSERT_TRUE(ReadFile(5800, Version5(
                                       [&](auto& w)
                                       {
                                           w.Begin("ShadowPlanes");
                                           Field(w, "Count", c.count);
                                           // A plane record holds three doubles, three more
                                           // doubles and an int.
                                           w.Begin("Plane").Double(1).Double(2).Double(3).Double(0).Double(0).Double(1).Int(1).End();
                                           Field(w, "UseShadow", 1);
                                           // The intensity is written as 500. It is expected back
                                           // as 300 when shadows are on, and as 0 in the case
                                           // where the count is 0.
                                           Field(w, "ShadowIntensity", 500.0);
                                           w.End();
                                       })))
            << status.MessageText();
        const LegacyLightSettings& light = scene->LightSettings();
        EXPECT_EQ(light.ShadowPlaneCount(), c.planes);
        EXPECT_EQ(light.ShadowEnableOf(), c.shadow);
        EXPECT_EQ(light.ShadowIntensityOf(), c.shadow ? 300.0 : 0.0);
    }
}

TEST_P(Fbx5SceneSettingsTest, DefaultCameraNamesLoseTheirPrefixes)
{
    struct Case
    {
        const char* written;
        const char* read;
    } cases[] = {{"Model::Producer Top", "Producer Top"},
                 {"Model::Model::Camera Switcher", "Camera Switcher"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(ReadFile(5800, Version5(
                                       [&](auto& w)
                                       {
                                           w.Begin("RendererSetting");
                                           Field(w, "DefaultCamera", c.written);
                                           // The viewing mode is expected in the camera settings,
                                           // not in the global settings.
                                           Field(w, "DefaultViewingMode", 2);
                                           w.End();
                                       })))
            << status.MessageText();
        EXPECT_EQ(scene->GlobalSettingsOf()->DefaultCameraName(), c.read);
        EXPECT_EQ(scene->CameraSettings()->ViewingModeOf(), 2);
    }
}

TEST_P(Fbx5SceneSettingsTest, EachMarkerPassReadsTheReferenceIndexAgainstTheMarkersSoFar)
{
    struct Case
    {
        int32_t reference;
        int current;
    } cases[] = {{1, -1}, {0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        ASSERT_TRUE(ReadFile(5800, Version5(
                                       [&](auto& w)
                                       {
                                           w.Begin("Settings");
                                           // The frame rate is written as the text "0.0", the same
                                           // value the zero-frame-rate test checks.
                                           Field(w, "FrameRate", "0.0");
                                           for (const char* name : {"One", "Two"})
                                           {
                                               w.Begin("TimeMarker").String(name, "Marker");
                                               // Each marker's time is one second, 46186158000
                                               // ticks, and each marker loops.
                                               w.Begin("Time").Long(46186158000).End();
                                               Field(w, "Loop", 1);
                                               w.End();
                                           }
                                           Field(w, "ReferenceTimeIndex", c.reference);
                                           w.End();
                                       })))
            << status.MessageText();
        FbxGlobalSettings* settings = scene->GlobalSettingsOf();
        ASSERT_EQ(settings->CountTimeMarkers(), 2);
        EXPECT_EQ(settings->TimeMarkerAt(1).name, "Two");
        EXPECT_TRUE(settings->TimeMarkerAt(0).loop);
        EXPECT_EQ(settings->CurrentTimeMarkerOf(), c.current);
    }
}

TEST_P(Fbx5SceneSettingsTest, SettingsKeepNoChildlessMarkerAndNoTimeline)
{
    // The timeline expected afterwards runs from 0 to one second; the start and stop written
    // below, at two and three seconds, are not taken.
    const TimeSpan before = TimeSpan(TimeValue(0), TimeValue(46186158000));
    ASSERT_TRUE(ReadFile(5800, Version5(
                                   [](auto& w)
                                   {
                                       w.Begin("Settings");
                                       Field(w, "FrameRate", "0.0");
                                       // A marker with no child fields is dropped rather than kept
                                       // with default values.
                                       w.Begin("TimeMarker").String("Lone", "Marker").End();
                                       w.Begin("TimeLineStartTime").Long(2 * 46186158000).End();
                                       w.Begin("TimeLineStopTime").Long(3 * 46186158000).End();
                                       w.End();
                                   })))
        << status.MessageText();
    FbxGlobalSettings* settings = scene->GlobalSettingsOf();
    EXPECT_EQ(settings->CountTimeMarkers(), 0);
    EXPECT_EQ(settings->TimelineSpanOf().start.Ticks(), before.start.Ticks());
    EXPECT_EQ(settings->TimelineSpanOf().stop.Ticks(), before.stop.Ticks());
}

TEST_P(Fbx5SceneSettingsTest, AZeroFrameRateWithoutALegacyCodeKeepsTheMode)
{
    ASSERT_TRUE(ReadFile(5800, Version5([](auto&) {}))) << status.MessageText();
    // The time mode that a file without a "Settings" block leaves.
    const int32_t before = scene->GlobalSettingsOf()->TimeModeOf();
    // Looked up as a legacy code, the mode would become another.
    ASSERT_NE(int32_t(TimeModeFromLegacyCode(before)), before);
    ASSERT_TRUE(ReadFile(5800, Version5(
                                   [](auto& w)
                                   {
                                       w.Begin("Settings");
                                       Field(w, "FrameRate", "0.0");
                                       w.End();
                                   })))
        << status.MessageText();
    // A zero frame rate leaves the mode as it was, rather than treating the mode as a legacy code.
    EXPECT_EQ(scene->GlobalSettingsOf()->TimeModeOf(), before);
}

TEST_P(Fbx5SceneSettingsTest, OlderFilesGiveTheirProducerCamerasInTheirSettings)
{
    // In a 5000 file, producer cameras sit in "Settings" as "Camera" records.
    ASSERT_TRUE(ReadFile(5000,
                         [](auto& w)
                         {
                             w.Begin("Settings");
                             // A camera named "Producer Bottom" is expected to fill the scene's
                             // bottom producer camera.
                             w.Begin("Camera").String("Producer Bottom", "Model");
                             w.Begin("Position").Double(1).Double(2).Double(3).End();
                             w.End();
                             w.End();
                         }))
        << status.MessageText();
    auto* camera = static_cast<FbxCamera*>(
        scene->CameraSettings()->ProducerCameraOf(LegacyCameraSettings::kBottom));
    ASSERT_NE(camera, nullptr);
    // The y value, 2, comes from the written Position (1, 2, 3).
    EXPECT_EQ(camera->position.ValueAsDouble3().v[1], 2.0);
}
