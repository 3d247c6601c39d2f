/*
 * Tests FbxCamera's class properties and the Write* setters that clamp values and keep related
 * properties consistent. These cover near and far planes, pixel ratio and camera format, aspect
 * ratio modes, and film formats with their aspect ratio. Further tests check the focal length to
 * field of view conversions for each aperture mode, their behaviour on degenerate and non-finite
 * input, copying, reset, foreground texture links and creation in a container. The fixture makes
 * one camera per test. Number, Integer and Store read or write a property by name without going
 * through the setters, so tests can set the raw values a file might hold. Many tests make a fresh
 * camera for each row, so one row's writes do not carry into the next.
 */
#include "SceneTestClasses.h"

#include "objects/PropertyEntry.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace kit;
using kit_test::SceneTest;

namespace
{

// Stands for a value a file may have stored; the rows check that setters and conversions turn it
// into a finite result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class CameraTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        camera = FbxCamera::MakeInManager(manager, "camera");
        ASSERT_NE(camera, nullptr);
    }
    // The stored value of a double property, as a reader and the converter see it.
    double Number(const char* name) const
    {
        return camera->LookupProperty(name, true).ValueAsDouble();
    }
    int32_t Integer(const char* name) const
    {
        return camera->LookupProperty(name, true).ValueAsInteger();
    }
    // A plain property write, unchecked as a reader's.
    void Store(const char* name, double value)
    {
        camera->LookupProperty(name, true).AssignAsDouble(value);
    }

    FbxCamera* camera = nullptr;
};

} // namespace

TEST_F(CameraTest, FreshCameraDefaults)
{
    struct Row
    {
        const char* name;
        double value;
    };
    // Values that the converter reads, to the last digit; the class values of the field of view
    // and focal length replace their creation defaults.
    const Row numbers[] = {
        {"FieldOfView", 25.114999771118164},
        {"FieldOfViewX", 40},
        {"FieldOfViewY", 40},
        {"NearPlane", 10},
        {"FarPlane", 4000},
        {"AspectWidth", 320},
        {"AspectHeight", 200},
        {"PixelAspectRatio", 1},
        {"FilmWidth", 0.816},
        {"FilmHeight", 0.612},
        {"FilmAspectRatio", 1.3333333333333333},
        {"FilmSqueezeRatio", 1},
        {"OrthoZoom", 1},
        {"SafeAreaAspectRatio", 1.33333333333333},
        {"AntialiasingIntensity", 0.77777},
        {"BackPlaneDistance", 4000},
        {"FrontPlaneDistance", 10},
        {"2D Magnifier Zoom", 100},
        {"Motion Blur Intensity", 1},
        {"FocusAngle", 3.5},
        {"FocusDistance", 200},
        {"BackgroundAlphaTreshold", 0.5},
    };
    // Compared exactly, so every value must match to the last bit; that is why the float-rounded
    // field of view is spelled out in full.
    for (const Row& row : numbers)
        EXPECT_EQ(Number(row.name), row.value) << row.name;
    // tan decides the last bit.
    EXPECT_DOUBLE_EQ(Number("FocalLength"), 34.89327621672628);

    const struct
    {
        const char* name;
        int32_t value;
    } integers[] = {
        {"ApertureMode", FbxCamera::kVertical},
        {"CameraProjectionType", FbxCamera::kPerspective},
        {"AspectRatioMode", FbxCamera::kWindowSize},
        {"FilmFormatIndex", 0},
        {"CameraFormat", 0},
        {"GateFit", 0},
        {"ViewFrustumBackPlaneMode", 2},
        {"BackPlaneDistanceMode", 1},
        {"SafeAreaDisplayStyle", 1},
        {"FrameSamplingType", 1},
        {"FrameSamplingCount", 7},
    };
    for (const auto& row : integers)
        EXPECT_EQ(Integer(row.name), row.value) << row.name;

    EXPECT_TRUE(camera->useRealTimeMotionBlur.ValueAsBool());
    EXPECT_FALSE(camera->useMotionBlur.ValueAsBool());
    EXPECT_TRUE(camera->frontPlateFitImage.ValueAsBool());
    EXPECT_EQ(Vec4d(camera->backgroundColor.ValueAsDouble3()), Vec4d(0.63, 0.63, 0.63));
    EXPECT_EQ(Vec4d(camera->upVector.ValueAsDouble3()), Vec4d(0, 1, 0));
    EXPECT_EQ(Vec4d(camera->frameColor.ValueAsDouble3()), Vec4d(0.3, 0.3, 0.3));
    EXPECT_EQ(Vec4d(camera->color.ValueAsDouble3()), Vec4d(0.8, 0.8, 0.8));
    // All zeros on a fresh camera; ResetToDefaults later gives (0, 1, 0, 1) instead.
    EXPECT_EQ(camera->LastUpVectorOf(), Vec4d(0, 0, 0, 0));
    EXPECT_EQ(camera->BackgroundFileName(), nullptr);
    EXPECT_EQ(camera->ForegroundMediaName(), nullptr);
    // "Color" and the 105 camera properties; a second camera inherits the same class values.
    EXPECT_EQ(camera->PropertyCount(), 106);
    FbxCamera* second = FbxCamera::MakeInManager(manager, "second");
    // The second camera reads the class value, not an overridden copy, so its field of view equals
    // the first camera's.
    EXPECT_EQ(second->fieldOfView.ValueAsDouble(), 25.114999771118164);
    EXPECT_FALSE(second->fieldOfView.IsValueOverridden());
    EXPECT_EQ(second->focalLength.ValueAsDouble(), camera->focalLength.ValueAsDouble());
}

TEST_F(CameraTest, RegistrationKindAndFlags)
{
    EXPECT_EQ(camera->AttributeKind(), kCameraAttribute);
    KitStringList tags = camera->KindTags();
    ASSERT_EQ(tags.Count(), 1);
    EXPECT_STREQ(tags.TextAt(0), "Camera");
    EXPECT_STREQ(camera->FileSubTypeName().ConstChars(), "Camera");
    EXPECT_STREQ(camera->ClassPrefix().ConstChars(), "NodeAttribute::");
    // A lookup by file type and subtype name finds the camera class, the pair that
    // CreationInAContainer also relies on.
    EXPECT_TRUE(manager->FindClassByFileType("NodeAttribute", "Camera").SameAs(FbxCamera::ClassId));

    // Exactly the rows marked animatable carry flag 2; every one carries flag 1.
    const char* const animatable[] = {
        "Position",          "UpVector",          "InterestPosition",   "Roll",
        "OpticalCenterX",    "OpticalCenterY",    "BackgroundColor",    "TurnTable",
        "Motion Blur Intensity", "FilmOffsetX",   "FilmOffsetY",        "PreScale",
        "FilmTranslateX",    "FilmTranslateY",    "FilmRollPivotX",     "FilmRollPivotY",
        "FilmRollValue",     "FieldOfView",       "FieldOfViewX",       "FieldOfViewY",
        "FocalLength",       "BackPlaneDistance", "FrontPlaneDistance", "BackPlaneOffsetX",
        "BackPlaneOffsetY",  "BackPlaneRotation", "BackPlaneScaleX",    "BackPlaneScaleY",
        "FrontPlaneOffsetX", "FrontPlaneOffsetY", "FrontPlaneRotation", "FrontPlaneScaleX",
        "FrontPlaneScaleY",  "2D Magnifier Zoom", "2D Magnifier X",     "2D Magnifier Y",
    };
    int animatableCount = 0;
    // Each property must carry the class-defined flag. The animatable count must equal the list
    // size, and the loop after it checks each listed name, so the animatable set is exactly the
    // list.
    for (PropertyRef p = camera->PropertyWalkStart(); p.Exists(); p = camera->PropertyWalkNext(p))
    {
        EXPECT_TRUE(p.HasFlag(PropertyFlags::ClassDefined)) << p.NameChars();
        animatableCount += p.HasFlag(PropertyFlags::Animatable) ? 1 : 0;
    }
    EXPECT_EQ(animatableCount, int(std::size(animatable)));
    for (const char* name : animatable)
        EXPECT_TRUE(camera->LookupProperty(name, true).HasFlag(PropertyFlags::Animatable)) << name;

    const struct
    {
        const char* name;
        double minimum;
        double maximum;
    } bounds[] = {
        {"PixelAspectRatio", 0.05, 20}, {"FieldOfView", 1, 179},     {"FieldOfViewX", 1, 179},
        {"FieldOfViewY", 1, 179},       {"NearPlane", 0.001, 600000}, {"FarPlane", 0.001, 600000},
    };
    for (const auto& row : bounds)
    {
        const PropertyRef p = camera->LookupProperty(row.name, true);
        // Bounds are compared exactly as stored on the property.
        EXPECT_EQ(p.LowerBound(), row.minimum) << row.name;
        EXPECT_EQ(p.UpperBound(), row.maximum) << row.name;
    }
    EXPECT_FALSE(camera->focalLength.HasLowerBound());
}

TEST_F(CameraTest, EnumLabels)
{
    const struct
    {
        const char* name;
        int32_t count;
        int32_t index;
        const char* label;
    } rows[] = {
        {"AspectRatioMode", 5, 4, "Fixed Height"},
        {"FilmFormatIndex", 12, 11, "IMax"},
        {"FilmFormatIndex", 12, 0, "Aperture Format"},
        {"FilmRollOrder", 2, 1, "Translate-Rotate"},
        {"ApertureMode", 4, 3, "Focal Length"},
        {"GateFit", 6, 5, "Stretch Fit"},
        {"CameraFormat", 11, 10, "Full Screen"},
        {"CameraFormat", 11, 0, "Custom Format"},
        {"ViewFrustumBackPlaneMode", 3, 2, "When Media"},
        {"BackPlaneDistanceMode", 2, 1, "Absolute From Camera"},
        {"ViewFrustumFrontPlaneMode", 3, 0, "Disabled"},
        {"FrontPlaneDistanceMode", 2, 0, "Relative To Interest"},
        {"SafeAreaDisplayStyle", 2, 1, "Square"},
        {"CameraProjectionType", 2, 1, "Orthogonal"},
        {"FocusSource", 2, 1, "Specific Distance"},
        {"AntialiasingMethod", 2, 0, "Camera Interest"},
        {"AntialiasingMethod", 2, 1, "Specific Distance"},
        {"FrameSamplingType", 2, 1, "Stochastic"},
    };
    // A later camera's build adds no label twice.
    FbxCamera* second = FbxCamera::MakeInManager(manager, "second");
    for (const auto& row : rows)
    {
        const PropertyRef p = second->LookupProperty(row.name, true);
        // A label added twice by the second build would raise the count; the index check pins the
        // order.
        EXPECT_EQ(p.EnumLabelCount(), row.count) << row.name;
        EXPECT_STREQ(p.EnumLabelAt(row.index), row.label) << row.name;
    }
}

TEST_F(CameraTest, FieldOfViewAndFocalLengthBothWays)
{
    // The fresh camera's focal length gives its field of view back.
    EXPECT_NEAR(camera->FieldOfViewFromFocalLength(camera->focalLength.ValueAsDouble()), 25.115,
                1e-12);
    // Vertical mode uses film height 0.612 in: half of 0.612 × 25.4 is 7.7724 mm, and 7.7724 /
    // tan(20°) ≈ 21.354 for 40°. The same gives 2·atan(7.7724 / 34.893) ≈ 25.115 above.
    EXPECT_DOUBLE_EQ(camera->FocalLengthFromFieldOfView(40), 21.354493494969105);

    // Only "Vertical" spans the film height; every other mode the width times the squeeze.
    const struct
    {
        int32_t mode;
        double squeeze;
        double fovOfFocal50;
        double focalOfFov60;
    } rows[] = {
        {FbxCamera::kVertical, 1, 17.6715951526037, 13.462191696748341},
        {FbxCamera::kHorizontal, 1, 23.419113446715336, 17.949588928997787},
        {FbxCamera::kHorizontalAndVertical, 2, 45.03075172918492, 35.899177857995575},
        {FbxCamera::kFocalLength, 1, 23.419113446715336, 17.949588928997787},
    };
    for (const auto& row : rows)
    {
        // Mode and squeeze are both written for each row because the same camera is reused across
        // rows.
        camera->WriteApertureMode(row.mode);
        camera->WriteFilmSqueezeRatio(row.squeeze);
        EXPECT_EQ(camera->ApertureModeOf(), row.mode);
        // For 50 mm: vertical gives 2·atan(7.7724 / 50) ≈ 17.67°. Width-based modes use half of
        // 0.816 × 25.4 = 10.3632, giving ≈ 23.42°, and with squeeze 2 the half-width of 20.7264
        // gives ≈ 45.03°.
        EXPECT_DOUBLE_EQ(camera->FieldOfViewFromFocalLength(50), row.fovOfFocal50) << row.mode;
        EXPECT_DOUBLE_EQ(camera->FocalLengthFromFieldOfView(60), row.focalOfFov60) << row.mode;
        // A round trip at 33° must return the same angle in every mode.
        EXPECT_NEAR(camera->FieldOfViewFromFocalLength(camera->FocalLengthFromFieldOfView(33)), 33,
                    1e-12);
    }
    // Zero in gives zero out in both directions, rather than a division by zero or tan(0).
    EXPECT_EQ(camera->FieldOfViewFromFocalLength(0), 0);
    EXPECT_EQ(camera->FocalLengthFromFieldOfView(0), 0);
}

TEST_F(CameraTest, DegenerateFilmAndAnglesGiveFiniteResults)
{
    // A focal length so small that the quotient overflows still gives a finite angle.
    EXPECT_EQ(camera->FieldOfViewFromFocalLength(1e-320), 180);
    const double inf = std::numeric_limits<double>::infinity();
    // Non-finite angles and a subnormal angle all give a focal length of 0.
    for (double value : {kNaN, inf, -inf, 1e-320})
        EXPECT_EQ(camera->FocalLengthFromFieldOfView(value), 0) << value;
    EXPECT_EQ(camera->FieldOfViewFromFocalLength(kNaN), 0);

    // Film sizes a file stored: zero height, NaN width or squeeze.
    const struct
    {
        const char* name;
        double value;
        int32_t mode;
    } films[] = {
        {"FilmHeight", 0, FbxCamera::kVertical},
        {"FilmHeight", kNaN, FbxCamera::kVertical},
        {"FilmWidth", kNaN, FbxCamera::kHorizontal},
        {"FilmSqueezeRatio", kNaN, FbxCamera::kHorizontalAndVertical},
        {"FilmWidth", inf, FbxCamera::kHorizontal},
    };
    for (const auto& row : films)
    {
        // A fresh camera per row keeps one row's bad film value out of the others.
        FbxCamera* c = FbxCamera::MakeInManager(manager, "degenerate");
        // Written raw, bypassing the film setters' clamps, as a reader would store it.
        c->LookupProperty(row.name, true).AssignAsDouble(row.value);
        c->WriteApertureMode(row.mode);
        for (double x : {0.001, 35.0, 170.0})
        {
            EXPECT_TRUE(std::isfinite(c->FieldOfViewFromFocalLength(x))) << row.name;
            EXPECT_TRUE(std::isfinite(c->FocalLengthFromFieldOfView(x))) << row.name;
        }
        // Editing the other dimension recomputes the ratio: never inf or NaN.
        c->WriteFilmSqueezeRatio(3);
        EXPECT_TRUE(std::isfinite(c->filmAspectRatio.ValueAsDouble())) << row.name;
    }
    // A zero height keeps the ratio the film back had.
    Store("FilmHeight", 0);
    // Height 0 would make width / height infinite, so the ratio stays at 0.816 / 0.612 from the
    // default film back.
    camera->WriteFilmWidth(1);
    EXPECT_EQ(Number("FilmAspectRatio"), 1.3333333333333333);
    EXPECT_EQ(camera->FilmFormatOf(), 0);
}

TEST_F(CameraTest, NearAndFarPlanesClampAndPushEachOther)
{
    const struct
    {
        bool nearWrite;
        double value;
        double nearAfter;
        double farAfter;
    } rows[] = {
        {true, 0, 0.001, 4000},           {true, 5000, 5000, 5000},
        {true, 1e9, 600000, 600000},      {true, 25, 25, 4000},
        {true, kNaN, 0.001, 4000},        {false, 1, 1, 1},
        {false, 1000000, 10, 600000},     {false, -3, 0.001, 0.001},
        {false, kNaN, 0.001, 0.001},      {false, 50, 10, 50},
    };
    for (const auto& row : rows)
    {
        // Each row starts from the defaults near 10 and far 4000. Writes are clamped to [0.001,
        // 600000]. A near plane past the far one pushes the far plane (5000 → both 5000), a far
        // plane below the near one pulls the near plane (1 → both 1), and NaN becomes 0.001.
        FbxCamera* c = FbxCamera::MakeInManager(manager, "planes");
        if (row.nearWrite)
            c->WriteNearPlane(row.value);
        else
            c->WriteFarPlane(row.value);
        EXPECT_EQ(c->NearPlaneOf(), row.nearAfter) << row.value;
        EXPECT_EQ(c->FarPlaneOf(), row.farAfter) << row.value;
    }
    // A NaN far plane a file stored gives way to the near one.
    Store("FarPlane", kNaN);
    camera->WriteNearPlane(20);
    // The stored NaN far plane is replaced by the new near value, 20.
    EXPECT_EQ(camera->FarPlaneOf(), 20);
    Store("NearPlane", kNaN);
    camera->WriteFarPlane(30);
    // Likewise, the NaN near plane takes the new far value, 30.
    EXPECT_EQ(camera->NearPlaneOf(), 30);
    // A plain write is never clamped.
    Store("NearPlane", 0);
    EXPECT_EQ(camera->NearPlaneOf(), 0);
}

TEST_F(CameraTest, PixelRatioClampsAndMakesTheFormatCustom)
{
    const struct
    {
        double ratio;
        double stored;
    } rows[] = {{100, 20}, {0.01, 0.05}, {2.5, 2.5}, {kNaN, 0.05}};
    for (const auto& row : rows)
    {
        // Format 5 is set before each write so the switch to custom format 0 shows on every row.
        camera->WriteCameraFormat(5);
        ASSERT_EQ(camera->CameraFormatOf(), 5);
        camera->WritePixelRatio(row.ratio);
        // Clamped to [0.05, 20]; NaN becomes the lower bound 0.05.
        EXPECT_EQ(camera->PixelRatioOf(), row.stored) << row.ratio;
        EXPECT_EQ(camera->CameraFormatOf(), 0) << row.ratio;
    }
    // The current ratio changes nothing, the format included.
    camera->WriteCameraFormat(5);
    // Format 5's own pixel ratio (see CameraFormatsFromWindowSize), so the write is a no-op and
    // the format stays 5.
    camera->WritePixelRatio(0.99999999995625);
    EXPECT_EQ(camera->CameraFormatOf(), 5);
}

TEST_F(CameraTest, CameraFormatsFromWindowSize)
{
    const struct
    {
        int32_t format;
        double width;
        double height;
        double ratio;
    } rows[] = {
        {1, 720, 486, 0.8999999999775},    {2, 640, 480, 0.999999999975},
        {3, 570, 486, 1.1368421052347366}, {4, 720, 576, 1.06666666664},
        {5, 1920, 1080, 0.99999999995625}, {6, 640, 480, 0.999999999975},
        {7, 320, 200, 0.8333333333124999}, {8, 320, 240, 0.999999999975},
        {9, 128, 128, 1.3333333333},       {10, 1280, 1024, 1.06666666664},
    };
    for (const auto& row : rows)
    {
        FbxCamera* c = FbxCamera::MakeInManager(manager, "format");
        // Each format sets width, height, pixel ratio and fixed-resolution mode together.
        c->WriteCameraFormat(row.format);
        EXPECT_EQ(c->aspectWidth.ValueAsDouble(), row.width) << row.format;
        EXPECT_EQ(c->aspectHeight.ValueAsDouble(), row.height) << row.format;
        EXPECT_EQ(c->PixelRatioOf(), row.ratio) << row.format;
        EXPECT_EQ(c->AspectRatioModeOf(), FbxCamera::kFixedResolution) << row.format;
        EXPECT_EQ(c->CameraFormatOf(), row.format);
    }
    // Outside 1 .. 10 only the format becomes custom.
    for (int32_t format : {11, 0, -1})
    {
        // Format 5 first sets width 1920 and its ratio, which must survive the out-of-range write
        // that follows.
        camera->WriteCameraFormat(5);
        camera->WriteCameraFormat(format);
        EXPECT_EQ(camera->CameraFormatOf(), 0);
        EXPECT_EQ(Number("AspectWidth"), 1920);
        EXPECT_EQ(camera->PixelRatioOf(), 0.99999999995625);
    }
}

TEST_F(CameraTest, CameraFormatKeepsARatioModesForm)
{
    const struct
    {
        int32_t mode;
        double width;
        double height;
    } rows[] = {
        {FbxCamera::kFixedRatio, 1920.0 / 1080.0 * 0.99999999995625, 1},
        {FbxCamera::kFixedWidth, 1920, 1080.0 / 1920.0},
        {FbxCamera::kFixedHeight, 1920.0 / 1080.0, 1080},
        {FbxCamera::kFixedResolution, 1920, 1080},
    };
    for (const auto& row : rows)
    {
        FbxCamera* c = FbxCamera::MakeInManager(manager, "ratio");
        // Sets the ratio mode first; format 5 then stores its 1920×1080 in that mode's form. For
        // example, fixed width keeps 1920 and stores the height as 1080 / 1920, and fixed ratio
        // stores 1920 / 1080 times the pixel ratio over a height of 1.
        c->WriteAspect(row.mode, 4, 3);
        c->WriteCameraFormat(5);
        EXPECT_EQ(c->aspectWidth.ValueAsDouble(), row.width) << row.mode;
        EXPECT_EQ(c->aspectHeight.ValueAsDouble(), row.height) << row.mode;
        EXPECT_EQ(c->AspectRatioModeOf(), row.mode);
        EXPECT_EQ(c->CameraFormatOf(), 5);
        EXPECT_EQ(c->PixelRatioOf(), 0.99999999995625);
    }
}

TEST_F(CameraTest, AspectWritesApplyTheModesLimits)
{
    const struct
    {
        int32_t mode;
        double width;
        double height;
        double storedWidth;
        double storedHeight;
    } rows[] = {
        {0, -5, 3, -5, 3},          {1, 0, 7, 0.001, 1},      {1, 2.5, 7, 2.5, 1},
        {2, 0.5, 0.5, 1, 1},        {2, 800, 600, 800, 600},  {3, 0.5, 0, 1, 0.001},
        {4, 0, 0, 0.001, 1},        {2, kNaN, kNaN, 1, 1},    {9, 640, 480, 1920, 1080},
    };
    for (const auto& row : rows)
    {
        FbxCamera* c = FbxCamera::MakeInManager(manager, "aspect");
        c->WriteCameraFormat(5);
        // Each mode applies its own limits: mode 0 stores even negative sizes, mode 1 forces
        // height 1 and width at least 0.001, and mode 2 floors both at 1 (NaN included). Mode 9
        // keeps format 5's sizes. Any aspect write makes the format custom.
        c->WriteAspect(row.mode, row.width, row.height);
        EXPECT_EQ(c->aspectWidth.ValueAsDouble(), row.storedWidth) << row.mode;
        EXPECT_EQ(c->aspectHeight.ValueAsDouble(), row.storedHeight) << row.mode;
        EXPECT_EQ(c->AspectRatioModeOf(), row.mode);
        EXPECT_EQ(c->CameraFormatOf(), 0);
    }
}

TEST_F(CameraTest, FilmFormats)
{
    const struct
    {
        int32_t index;
        double width;
        double height;
        double squeeze;
    } rows[] = {
        {1, 0.404, 0.295, 1}, {2, 0.493, 0.292, 1}, {3, 0.864, 0.63, 1},
        {4, 0.816, 0.612, 1}, {5, 0.98, 0.735, 1},  {6, 0.825, 0.446, 1},
        {7, 0.864, 0.732, 2}, {8, 2.066, 0.906, 1}, {9, 1.485, 0.991, 1},
        {10, 2.08, 1.48, 1},  {11, 2.772, 2.072, 1},
    };
    for (const auto& row : rows)
    {
        // The same camera is reused; each index sets width, height and squeeze, and the ratio
        // becomes width / height.
        camera->WriteFilmFormat(row.index);
        EXPECT_EQ(camera->FilmFormatOf(), row.index);
        EXPECT_EQ(camera->FilmWidthOf(), row.width) << row.index;
        EXPECT_EQ(camera->FilmHeightOf(), row.height) << row.index;
        EXPECT_EQ(camera->FilmSqueezeRatioOf(), row.squeeze) << row.index;
        EXPECT_EQ(Number("FilmAspectRatio"), row.width / row.height) << row.index;
    }

    camera->WriteFilmFormat(7);
    camera->WriteFilmWidth(0.864); // the current value: nothing changes
    EXPECT_EQ(camera->FilmFormatOf(), 7);
    camera->WriteFilmWidth(1);
    // Changing the width makes the format custom; the ratio uses the new width over format 7's
    // 0.732 height, and the squeeze of 2 is kept.
    EXPECT_EQ(camera->FilmFormatOf(), 0);
    EXPECT_EQ(Number("FilmAspectRatio"), 1 / 0.732);
    EXPECT_EQ(camera->FilmSqueezeRatioOf(), 2);

    using Writer = void (*)(FbxCamera&, double);
    const Writer width = [](FbxCamera& c, double v) { c.WriteFilmWidth(v); };
    const Writer height = [](FbxCamera& c, double v) { c.WriteFilmHeight(v); };
    const Writer squeeze = [](FbxCamera& c, double v) { c.WriteFilmSqueezeRatio(v); };
    const struct
    {
        Writer write;
        const char* name;
        double value;
        double stored;
    } singles[] = {
        {width, "FilmWidth", 0, 0.0001},
        {height, "FilmHeight", -2, 0.0001},
        {squeeze, "FilmSqueezeRatio", kNaN, 0.0001},
        {height, "FilmHeight", 0.5, 0.5},
    };
    for (const auto& row : singles)
    {
        // Format 3 before each write, so the switch to custom shows each time. Width, height and
        // squeeze are floored at 0.0001 (NaN included), and a valid 0.5 height is stored as given.
        camera->WriteFilmFormat(3);
        row.write(*camera, row.value);
        EXPECT_EQ(Number(row.name), row.stored) << row.name << " " << row.value;
        EXPECT_EQ(camera->FilmFormatOf(), 0);
    }
    // Outside 1 .. 11 only the index becomes custom; the ratio follows the stored sizes.
    camera->WriteFilmFormat(12);
    EXPECT_EQ(camera->FilmFormatOf(), 0);
    // Width 0.864 from format 3 and height 0.5 from the last single-value row.
    EXPECT_EQ(Number("FilmAspectRatio"), 0.864 / 0.5);
}

TEST_F(CameraTest, NamesCopyAndReset)
{
    camera->WriteBackgroundFileName("back.png");
    camera->WriteBackgroundMediaName("BackMedia");
    camera->WriteForegroundFileName("front.png");
    camera->WriteForegroundMediaName("FrontMedia");
    EXPECT_STREQ(camera->BackgroundFileName(), "back.png");
    EXPECT_STREQ(camera->ForegroundMediaName(), "FrontMedia");
    camera->WriteNearPlane(2);
    camera->WriteFilmFormat(7);

    FbxCamera* copy = FbxCamera::MakeInManager(manager, "copy");
    copy->WriteForegroundFileName("mine.png");
    // Copying takes the background names, the near plane, the film squeeze and even the object
    // name. The copy's foreground file name is kept and its foreground media name stays null.
    EXPECT_EQ(copy->CopyFrom(*camera), copy);
    EXPECT_STREQ(copy->BackgroundFileName(), "back.png");
    EXPECT_STREQ(copy->BackgroundMediaName(), "BackMedia");
    EXPECT_STREQ(copy->ForegroundFileName(), "mine.png");
    EXPECT_EQ(copy->ForegroundMediaName(), nullptr);
    EXPECT_EQ(copy->NearPlaneOf(), 2);
    EXPECT_EQ(copy->FilmSqueezeRatioOf(), 2);
    EXPECT_STREQ(copy->ReadName(), "camera");

    // From another class nothing is copied.
    FbxLight* light = FbxLight::MakeInManager(manager, "light");
    FbxCamera* other = FbxCamera::MakeInManager(manager, "other");
    EXPECT_EQ(other->CopyFrom(*light), other);
    EXPECT_STREQ(other->ReadName(), "other");
    // Copying from itself returns the camera unchanged.
    EXPECT_EQ(other->CopyFrom(*other), other);

    // Reset restores near plane 10, squeeze 1 and format 0, and sets the last up vector to (0, 1,
    // 0, 1); the background file name survives.
    camera->ResetToDefaults();
    EXPECT_EQ(camera->NearPlaneOf(), 10);
    EXPECT_EQ(camera->FilmSqueezeRatioOf(), 1);
    EXPECT_EQ(camera->FilmFormatOf(), 0);
    EXPECT_EQ(camera->LastUpVectorOf(), Vec4d(0, 1, 0, 1));
    EXPECT_STREQ(camera->BackgroundFileName(), "back.png");

    // Null and the empty string both clear a name, which then reads back as null.
    camera->WriteBackgroundFileName(nullptr);
    camera->WriteForegroundMediaName("");
    EXPECT_EQ(camera->BackgroundFileName(), nullptr);
    EXPECT_EQ(camera->ForegroundMediaName(), nullptr);
}

TEST_F(CameraTest, ForegroundTextureTakesOneTexture)
{
    // The texture class is looked up by name with FbxObject as its parent, and objects are made
    // from it.
    const ClassRef textureClass = ClassNamed("FbxTexture", FbxObject::ClassId);
    FbxObject* first = Make(textureClass, "first");
    FbxObject* second = Make(textureClass, "second");
    FbxObject* plain = FbxObject::MakeInManager(manager, "plain");
    EXPECT_EQ(camera->ForegroundTexture(), nullptr);

    camera->WriteForegroundTexture(first);
    EXPECT_EQ(camera->ForegroundTexture(), first);
    // Writing a second texture replaces the first instead of adding a link.
    camera->WriteForegroundTexture(second);
    EXPECT_EQ(camera->ForegroundTexture(), second);
    EXPECT_EQ(camera->foregroundTexture.SourceObjectCount(), 1);

    // Another object is linked but is no texture.
    camera->WriteForegroundTexture(plain);
    EXPECT_EQ(camera->ForegroundTexture(), nullptr);
    EXPECT_EQ(camera->foregroundTexture.SourceObjectCount(), 1);
    // Null only empties the property.
    camera->WriteForegroundTexture(nullptr);
    EXPECT_EQ(camera->foregroundTexture.SourceObjectCount(), 0);
}

TEST_F(CameraTest, CreationInAContainer)
{
    FbxObject* container = FbxObject::MakeInManager(manager, "container");
    FbxCamera* held = FbxCamera::MakeInContainer(container, "held");
    ASSERT_NE(held, nullptr);
    // The container's root property gets the new camera as a source object.
    EXPECT_TRUE(container->RootProperty().HasSourceObject(held));
    // With no container, no camera is made.
    EXPECT_EQ(FbxCamera::MakeInContainer(nullptr, "none"), nullptr);
    // The class found by file type and subtype makes a camera as well.
    FbxObject* byType = Make(manager->FindClassByFileType("NodeAttribute", "Camera"), "typed");
    ASSERT_NE(byType, nullptr);
    EXPECT_TRUE(byType->ClassOf().SameAs(FbxCamera::ClassId));
}
