/*
 * Checks the scene's global settings and the types they rest on. AxisConvention is tested for its
 * predefined and constructed conventions, its matrices and the Y-up to Z-up conversion.
 * FbxGlobalSettings is tested for its defaults, guarded reads of axis, time mode and protocol
 * values, time markers stored as text, and copying. LegacyLightSettings is tested for clamping and
 * shadow planes. The fixture saves the process-wide time mode and time text protocol in SetUp and
 * restores them in TearDown, because tests change them and the settings fall back to them.
 */
#include "SceneTestClasses.h"

#include "foundation/TimeMode.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"
#include "scene/AxisConvention.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/LegacyLightSettings.h"

using namespace kit;
using kit_test::SceneTest;

namespace
{

class GlobalSettingsTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Saved before any test body runs, so TearDown can undo changes made through
        // SetProcessTimeMode and SetTimeTextProtocol.
        savedMode_ = GetProcessTimeMode();
        savedProtocol_ = GetTimeTextProtocol();
        settings = FbxGlobalSettings::MakeInManager(manager, "GlobalSettings");
    }
    void TearDown() override
    {
        // Restored before the base teardown; the custom rate passed back is 0.0.
        SetProcessTimeMode(savedMode_, 0.0);
        SetTimeTextProtocol(savedProtocol_);
        SceneTest::TearDown();
    }
    // Builds a marker from a name, raw tick count and loop flag, so tests can use tick values that
    // a double cannot hold.
    SceneTimeMarker Marker(const char* name, int64_t ticks, bool loop)
    {
        SceneTimeMarker marker;
        marker.name = name;
        marker.time = TimeValue(ticks);
        marker.loop = loop;
        return marker;
    }
    FbxGlobalSettings* settings = nullptr;

private:
    // Placeholders only; SetUp overwrites both with the process values.
    TimeMode savedMode_ = TimeModeFrames30;
    int32_t savedProtocol_ = 0;
};

} // namespace

TEST(AxisConvention, PredefinedConventions)
{
    const AxisConvention zUp = AxisConvention::FromPredefined(2);
    EXPECT_EQ(zUp.UpAxis(), 2);
    EXPECT_EQ(zUp.UpSign(), 1);
    EXPECT_EQ(zUp.FrontAxis(), 1);
    EXPECT_EQ(zUp.FrontSign(), -1);
    EXPECT_EQ(zUp.CoordAxis(), 0);
    EXPECT_EQ(zUp.CoordSign(), 1);
    EXPECT_EQ(zUp.CoordSystemOf(), 0);
    // Index 0 gives the same convention as index 2.
    EXPECT_EQ(AxisConvention::FromPredefined(0), zUp);

    const AxisConvention yUp;
    // Indices 1, 3 and 4 and the out-of-range -1 and 99 all give the default Y-up convention.
    for (int index : {1, 3, 4, -1, 99})
        EXPECT_EQ(AxisConvention::FromPredefined(index), yUp) << index;
    EXPECT_EQ(yUp.UpAxis(), 1);
    EXPECT_EQ(yUp.FrontAxis(), 2);
    EXPECT_EQ(yUp.CoordAxis(), 0);

    // Indices 5 and 6 give a left-handed convention: coord sign -1 and coordinate system 1.
    const AxisConvention left = AxisConvention::FromPredefined(5);
    EXPECT_EQ(left.CoordSign(), -1);
    EXPECT_EQ(left.CoordSystemOf(), 1);
    EXPECT_TRUE(AxisConvention::FromPredefined(6).Equals(left));

    int32_t sign = 0;
    // The vector forms are one-based (Z is 3, Y is 2), and the sign comes back through the out
    // parameter.
    EXPECT_EQ(zUp.UpVectorOf(sign), 3);
    EXPECT_EQ(sign, 1);
    EXPECT_EQ(zUp.FrontVectorOf(sign), 2); // Y with up not X
    EXPECT_EQ(sign, -1);
}

TEST(AxisConvention, EveryConstructedConventionIsHandedAsAsked)
{
    // Every mix of up (±1 to ±3), front (±1, ±2) and handedness must give a valid convention.
    for (int up : {1, 2, 3, -1, -2, -3})
        for (int front : {1, 2, -1, -2})
            for (int handedness : {0, 1})
            {
                const AxisConvention c(up, front, handedness);
                ASSERT_TRUE(c.IsValid());
                EXPECT_EQ(c.CoordSystemOf(), handedness);
                // coord x up = front for right-handed, -front for left-handed.
                const AffineMatrix m = c.ToMatrix();
                const Vec4d cross = m.Row(0).Cross3(m.Row(1));
                const Vec4d front3 = m.Row(2) * (handedness == 0 ? 1.0 : -1.0);
                EXPECT_EQ(cross, front3) << up << " " << front << " " << handedness;
            }
}

TEST(AxisConvention, ConversionFromYUpToZUp)
{
    const AffineMatrix m(
        AxisConvention::FromPredefined(2).ConversionMatrixFrom(AxisConvention(2, 2, 0)).Data());
    const Vec4d converted = m.TransformPoint(Vec4d(1, 2, 3, 1));
    // (1, 2, 3) becomes (1, -3, 2), the same mapping the scene conversion tests expect.
    EXPECT_EQ(converted, Vec4d(1, -3, 2));
}

TEST(AxisConvention, InvalidAxesMapAsTheDefault)
{
    // Up and front both on axis 1 make the convention invalid.
    const AxisConvention broken = AxisConvention::FromAxes(1, 1, 1, 1, 0, 1);
    EXPECT_FALSE(broken.IsValid());
    // ToMatrix falls back to the default convention's matrix, whose nonzero determinant keeps it
    // invertible.
    EXPECT_EQ(broken.ToMatrix(), AxisConvention().ToMatrix());
    EXPECT_NE(broken.ToMatrix().Determinant3x3(), 0.0);
}

TEST_F(GlobalSettingsTest, Defaults)
{
    EXPECT_EQ(settings->AxisConventionOf(), AxisConvention());
    EXPECT_EQ(settings->OriginalUpAxisOf(), -1);
    EXPECT_DOUBLE_EQ(settings->SystemUnitOf().ScaleFactorOf(), 1.0);
    EXPECT_EQ(settings->AmbientColorOf(), Color4d(0, 0, 0, 1));
    EXPECT_STREQ(settings->DefaultCameraName(), "Producer Perspective");
    // A stored time mode of 0 stands for the default, which the next test shows resolves to the
    // process mode.
    EXPECT_EQ(settings->timeMode.ValueAsInteger(), 0);
    EXPECT_EQ(settings->timeProtocol.ValueAsInteger(), 2);
    EXPECT_EQ(settings->SnapOnFrameModeOf(), 0);
    EXPECT_EQ(settings->TimelineSpanOf(), TimeSpan(TimeValue(0), TimeValue(46186158000)));
    EXPECT_DOUBLE_EQ(settings->customFrameRate.ValueAsDouble(), -1.0);
    EXPECT_EQ(settings->CountTimeMarkers(), 0);
    EXPECT_EQ(settings->CurrentTimeMarkerOf(), -1);
    // Label 18 is the count entry, which is why 18 counts as out of range in the time mode test.
    EXPECT_STREQ(settings->timeMode.EnumLabelAt(18), "TimeModeCount");
    // The marker parent property is not class-defined, unlike the current-marker index.
    EXPECT_FALSE(settings->timeMarker.HasFlag(PropertyFlags::ClassDefined));
    EXPECT_TRUE(settings->currentTimeMarker.HasFlag(PropertyFlags::ClassDefined));
}

TEST_F(GlobalSettingsTest, AxisValuesAreReadSafely)
{
    settings->upAxis.AssignAsInteger(5);
    settings->upAxisSign.AssignAsInteger(0);
    settings->frontAxis.AssignAsInteger(2);
    settings->coordAxis.AssignAsInteger(1);
    settings->coordAxisSign.AssignAsInteger(-7);
    // Out-of-range stored values are normalized on read: axis 5 reads as 0, a sign of 0 reads as 1
    // and a sign of -7 reads as -1.
    AxisConvention read = settings->AxisConventionOf();
    EXPECT_EQ(read.UpAxis(), 0);
    EXPECT_EQ(read.UpSign(), 1);
    EXPECT_EQ(read.CoordSign(), -1);

    // Up and front on one axis is no convention: the default stands in.
    settings->upAxis.AssignAsInteger(2);
    read = settings->AxisConventionOf();
    EXPECT_EQ(read, AxisConvention());

    // Writing a convention stores each axis and sign separately; Z-up's front sign is -1.
    settings->WriteAxisConvention(AxisConvention::FromPredefined(2));
    EXPECT_EQ(settings->upAxis.ValueAsInteger(), 2);
    EXPECT_EQ(settings->frontAxisSign.ValueAsInteger(), -1);
    EXPECT_EQ(settings->AxisConventionOf(), AxisConvention::FromPredefined(2));

    // Only the up axis of the given convention is recorded, so Z-up records 2 over the default -1.
    settings->WriteOriginalUpAxis(AxisConvention::FromPredefined(2));
    EXPECT_EQ(settings->OriginalUpAxisOf(), 2);
}

TEST_F(GlobalSettingsTest, TimeModeFallsBackToTheProcessMode)
{
    // The stored mode is still the default, so the read returns the process mode.
    SetProcessTimeMode(TimeModeFrames24, 0.0);
    EXPECT_EQ(settings->TimeModeOf(), TimeModeFrames24);
    settings->WriteTimeMode(TimeModePal);
    EXPECT_EQ(settings->TimeModeOf(), TimeModePal);
    // A stored mode outside the table stands for the default too.
    for (int32_t stored : {18, 1000, -3})
    {
        settings->timeMode.AssignAsInteger(stored);
        EXPECT_EQ(settings->TimeModeOf(), TimeModeFrames24) << stored;
    }

    settings->WriteTimeMode(TimeModeCustom);
    settings->WriteCustomFrameRate(12.5);
    EXPECT_DOUBLE_EQ(settings->CustomFrameRateOf(), 12.5);
    // Outside the custom mode the rate reads as -1.
    settings->WriteTimeMode(TimeModeFrames30);
    EXPECT_DOUBLE_EQ(settings->CustomFrameRateOf(), -1.0);

    settings->WriteTimeProtocol(TimeProtocolTimeCode);
    EXPECT_EQ(settings->TimeProtocolOf(), TimeProtocolTimeCode);
    settings->WriteTimeProtocol(TimeProtocolDefault);
    // With both the settings and the process protocol at Default, the read settles on FrameCount.
    SetTimeTextProtocol(TimeProtocolDefault);
    EXPECT_EQ(settings->TimeProtocolOf(), TimeProtocolFrameCount);
}

TEST_F(GlobalSettingsTest, MarkersKeepNamesWithBarsAndExactTicks)
{
    // 2^53 + 1 has no exact double, so the ticks must survive the marker's text form as an
    // integer.
    const int64_t beyondDouble = (int64_t(1) << 53) + 1;
    settings->AppendTimeMarker(Marker("Start", 46186158000, true));
    settings->AppendTimeMarker(Marker("a|b", beyondDouble, false));
    ASSERT_EQ(settings->CountTimeMarkers(), 2);
    // Each marker is stored as a string child named by its index, in the form name|ticks|loop.
    EXPECT_STREQ(settings->timeMarker.FindChild("0", true).ValueAsString(), "Start|46186158000|1");

    KitStatus status;
    SceneTimeMarker read = settings->TimeMarkerAt(1, &status);
    EXPECT_EQ(status.Code(), KitStatus::Success);
    // A name that itself contains a bar must come back whole.
    EXPECT_STREQ(read.name, "a|b");
    EXPECT_EQ(read.time.Ticks(), beyondDouble);
    EXPECT_FALSE(read.loop);

    settings->ReplaceTimeMarkerAt(0, Marker("Again", -5, false));
    EXPECT_EQ(settings->TimeMarkerAt(0).time.Ticks(), -5);
    // With two markers, index 2 is out of range, and so is -1 below.
    settings->ReplaceTimeMarkerAt(2, Marker("x", 0, false), &status);
    EXPECT_EQ(status.Code(), KitStatus::IndexOutOfRange);
    settings->TimeMarkerAt(-1, &status);
    EXPECT_EQ(status.Code(), KitStatus::IndexOutOfRange);
}

TEST_F(GlobalSettingsTest, UnreadableMarkerTextsGiveTheDefaultMarker)
{
    // Texts without enough bar-separated fields are unreadable.
    const char* texts[] = {"abc", "no bars at all", "one|bar"};
    for (const char* text : texts)
    {
        settings->ClearTimeMarkers();
        settings->AppendTimeMarker(Marker("x", 1, true));
        settings->timeMarker.FindChild("0", true).AssignAsString(KitString(text));
        KitStatus status;
        const SceneTimeMarker read = settings->TimeMarkerAt(0, &status);
        // Reading such a text reports UnknownError and returns a default marker: empty name, 0
        // ticks, no loop.
        EXPECT_EQ(status.Code(), KitStatus::UnknownError) << text;
        EXPECT_TRUE(read.name.IsEmptyText());
        EXPECT_EQ(read.time.Ticks(), 0);
        EXPECT_FALSE(read.loop);
    }
}

TEST_F(GlobalSettingsTest, MarkersMadeByAReaderAreCountedOnRequest)
{
    const DataTypeRef& text = DataTypeOf(StandardDataType::KString);
    // The child is created directly, as a file reader would, bypassing AppendTimeMarker.
    settings->timeMarker.CreateChild(text, "0", "", true).AssignAsString(KitString("A|10|0"));
    KitStatus status;
    settings->TimeMarkerAt(0, &status);
    // The new child is not yet counted, so index 0 is out of range until CountTimeMarkers runs;
    // after that, index 0 reads as "A".
    EXPECT_EQ(status.Code(), KitStatus::IndexOutOfRange);
    EXPECT_EQ(settings->CountTimeMarkers(), 1);
    EXPECT_STREQ(settings->TimeMarkerAt(0).name, "A");

    // -1 is accepted as "no current marker". Index 1 is rejected with IndexOutOfRange, and the
    // current marker stays 0.
    EXPECT_TRUE(settings->WriteCurrentTimeMarker(-1));
    EXPECT_TRUE(settings->WriteCurrentTimeMarker(0));
    EXPECT_FALSE(settings->WriteCurrentTimeMarker(1, &status));
    EXPECT_EQ(status.Code(), KitStatus::IndexOutOfRange);
    EXPECT_EQ(settings->CurrentTimeMarkerOf(), 0);
}

TEST_F(GlobalSettingsTest, CopyResolvesTheTimeModeAndKeepsTheCurrentMarker)
{
    SetProcessTimeMode(TimeModeFrames24, 0.0);
    settings->WriteAmbientColor(Color4d(0.1, 0.2, 0.3, 0.5));
    settings->AppendTimeMarker(Marker("one", 1, false));
    settings->AppendTimeMarker(Marker("two", 2, true));
    settings->WriteCurrentTimeMarker(1);
    settings->WriteAxisConvention(AxisConvention::FromPredefined(2));

    FbxGlobalSettings* copy = FbxGlobalSettings::MakeInManager(manager, "copy");
    copy->AppendTimeMarker(Marker("old", 9, false));
    // The copy's own marker "old" is replaced, leaving exactly the two source markers.
    copy->CopyFrom(*settings);
    EXPECT_EQ(copy->timeMode.ValueAsInteger(), TimeModeFrames24); // never "Default"
    // The ambient color's alpha comes out as 1.0 even though the source was 0.5.
    EXPECT_EQ(copy->AmbientColorOf(), Color4d(0.1, 0.2, 0.3, 1.0));
    ASSERT_EQ(copy->CountTimeMarkers(), 2);
    EXPECT_STREQ(copy->TimeMarkerAt(1).name, "two");
    EXPECT_TRUE(copy->TimeMarkerAt(1).loop);
    EXPECT_EQ(copy->CurrentTimeMarkerOf(), 1);
    EXPECT_EQ(copy->AxisConventionOf(), AxisConvention::FromPredefined(2));
}

TEST(LegacyLightSettings, WritesAreClamped)
{
    LegacyLightSettings light;
    // Defaults are fog from 0.3 to 1000 and a gray ambient with alpha 0.
    EXPECT_DOUBLE_EQ(light.FogStartOf(), 0.3);
    EXPECT_DOUBLE_EQ(light.FogEndOf(), 1000.0);
    EXPECT_EQ(light.AmbientColorOf(), Color4d(0.4, 0.4, 0.4, 0.0));

    // A fog start of 2000 is clamped to the current end of 1000.
    light.WriteFogStart(2000.0);
    EXPECT_DOUBLE_EQ(light.FogStartOf(), 1000.0);
    light.WriteFogStart(5.0);
    light.WriteFogEnd(2.0);
    // An end of 2 below the start of 5 is raised to 5.
    EXPECT_DOUBLE_EQ(light.FogEndOf(), 5.0);
    light.WriteFogStart(-3.0);
    EXPECT_DOUBLE_EQ(light.FogStartOf(), 0.0);
    // Shadow intensity is held within 0 to 300, and ambient alpha at most 1.
    light.WriteShadowIntensity(500.0);
    EXPECT_DOUBLE_EQ(light.ShadowIntensityOf(), 300.0);
    light.WriteShadowIntensity(-1.0);
    EXPECT_DOUBLE_EQ(light.ShadowIntensityOf(), 0.0);
    light.WriteAmbientColor(Color4d(0.5, 0.5, 0.5, 2.0));
    EXPECT_DOUBLE_EQ(light.AmbientColorOf().a, 1.0);
}

TEST(LegacyLightSettings, ShadowPlanesCopyAndReset)
{
    LegacyLightSettings light;
    LightShadowPlane plane;
    EXPECT_TRUE(plane.enable);
    EXPECT_EQ(plane.normal, Vec4d(0, 1, 0));
    plane.origin = Vec4d(1, 2, 3);
    // AppendShadowPlane returns the new plane's index: 0, then 1.
    EXPECT_EQ(light.AppendShadowPlane(plane), 0);
    EXPECT_EQ(light.AppendShadowPlane(LightShadowPlane()), 1);

    KitStatus status;
    // An out-of-range index gives null and sets IndexOutOfRange on the status.
    EXPECT_EQ(light.ShadowPlaneAt(2, &status), nullptr);
    EXPECT_EQ(status.Code(), KitStatus::IndexOutOfRange);
    ASSERT_NE(light.ShadowPlaneAt(0, &status), nullptr);
    EXPECT_EQ(status.Code(), KitStatus::Success);

    LegacyLightSettings copy;
    copy.WriteFogMode(3);
    // CopyFrom brings over the planes and replaces the copy's fog mode 3 with the source's 0.
    copy.CopyFrom(light);
    EXPECT_EQ(copy.ShadowPlaneCount(), 2);
    EXPECT_EQ(copy.ShadowPlaneAt(0)->origin, Vec4d(1, 2, 3));
    EXPECT_EQ(copy.FogModeOf(), 0);

    light.ResetAll();
    EXPECT_EQ(light.ShadowPlaneCount(), 0);
}
