/*
 * Defines the camera attribute's class properties from a table, stores value bounds on some of
 * them, and keeps linked properties consistent when one of them is written. BuildClassProperties
 * creates the properties in table order, computing two defaults from rows already built. The
 * writers tie camera-format presets to the aspect and pixel ratio, film-format presets to the film
 * size and film aspect ratio, and the near plane to the far plane. Setting a tied value by hand
 * resets the preset index to 0. Field of view and focal length convert through the aperture in
 * millimetres. The foreground texture is a source link that is read back only when it is an object
 * of the texture class.
 */
#include "scene/FbxCamera.h"

#include "objects/ClassRegistry.h"
#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"

#include <cmath>

namespace kit
{

namespace
{

using D = StandardDataType;
using V = ClassDefault;

constexpr uint32_t kAnimatable = PropertyFlags::Animatable;

// In each null-terminated name list, the position of a name is the integer its enum property
// stores.
constexpr const char* kAspectRatioModes[] = {"Window Size", "Fixed Ratio", "Fixed Resolution",
                                             "Fixed Width", "Fixed Height", nullptr};
// Index 0 has no preset; indices 1 to 11 select kFilmFormatPresets entries 0 to 10.
constexpr const char* kFilmFormats[] = {
    "Aperture Format",     "16mm Theatrical",    "Super 16mm",      "35mm Academy",
    "35mm TV Projection",  "35mm Full Aperture", "35mm 185 Projection",
    "35mm Anamorphic",     "70mm Projection",    "VistaVision",     "DynaVision",
    "IMax",                nullptr};
constexpr const char* kFilmRollOrders[] = {"Rotate-Translate", "Translate-Rotate", nullptr};
constexpr const char* kApertureModes[] = {"Horizontal And Vertical", "Horizontal", "Vertical",
                                          "Focal Length", nullptr};
constexpr const char* kGateFits[] = {"No Fit",    "Vertical Fit",  "Horizontal Fit",
                                     "Fill Fit",  "Overscan Fit",  "Stretch Fit", nullptr};
// Index 0 has no preset; indices 1 to 10 select kCameraFormatPresets entries 0 to 9.
constexpr const char* kCameraFormats[] = {
    "Custom Format", "D1 NTSC",   "NTSC",      "PAL",       "D1 PAL",      "HD",
    "640 x 480",     "320 x 200", "320 x 240", "128 x 128", "Full Screen", nullptr};
constexpr const char* kPlaneModes[] = {"Disabled", "Always", "When Media", nullptr};
constexpr const char* kPlaneDistanceModes[] = {"Relative To Interest", "Absolute From Camera",
                                               nullptr};
constexpr const char* kSafeAreaStyles[] = {"Round", "Square", nullptr};
constexpr const char* kProjectionTypes[] = {"Perspective", "Orthogonal", nullptr};
// "AntialiasingMethod" offers the same texts as "FocusSource".
constexpr const char* kFocusSources[] = {"Camera Interest", "Specific Distance", nullptr};
constexpr const char* kFrameSamplingTypes[] = {"Uniform", "Stochastic", nullptr};

// The two rows whose defaults are computed from the properties made before them carry 0 here.
const ClassPropertyRow<FbxCamera> kCameraProperties[] = {
    {&FbxCamera::position, {"Position", D::Vector, V::Vector(0, 0, 0), nullptr, kAnimatable}},
    {&FbxCamera::upVector, {"UpVector", D::Vector, V::Vector(0, 1, 0), nullptr, kAnimatable}},
    {&FbxCamera::interestPosition,
     {"InterestPosition", D::Vector, V::Vector(0, 0, 0), nullptr, kAnimatable}},
    {&FbxCamera::roll, {"Roll", D::Roll, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::opticalCenterX,
     {"OpticalCenterX", D::OpticalCenterX, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::opticalCenterY,
     {"OpticalCenterY", D::OpticalCenterY, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::backgroundColor,
     {"BackgroundColor", D::Color, V::Vector(0.63, 0.63, 0.63), nullptr, kAnimatable}},
    {&FbxCamera::turnTable, {"TurnTable", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::displayTurnTableIcon, {"DisplayTurnTableIcon", D::Bool, V::Bool(false)}},
    {&FbxCamera::useMotionBlur, {"UseMotionBlur", D::Bool, V::Bool(false)}},
    {&FbxCamera::useRealTimeMotionBlur, {"UseRealTimeMotionBlur", D::Bool, V::Bool(true)}},
    {&FbxCamera::motionBlurIntensity,
     {"Motion Blur Intensity", D::Number, V::Number(1), nullptr, kAnimatable}},
    {&FbxCamera::aspectRatioMode,
     {"AspectRatioMode", D::Enum, V::Integer(0), kAspectRatioModes}},
    {&FbxCamera::aspectWidth, {"AspectWidth", D::Number, V::Number(320)}},
    {&FbxCamera::aspectHeight, {"AspectHeight", D::Number, V::Number(200)}},
    {&FbxCamera::pixelAspectRatio, {"PixelAspectRatio", D::Number, V::Number(1)}},
    {&FbxCamera::filmOffsetX, {"FilmOffsetX", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::filmOffsetY, {"FilmOffsetY", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::filmWidth, {"FilmWidth", D::Number, V::Number(0.816)}},
    {&FbxCamera::filmHeight, {"FilmHeight", D::Number, V::Number(0.612)}},
    {&FbxCamera::filmAspectRatio, {"FilmAspectRatio", D::Number, V::Number(0)}},
    {&FbxCamera::filmSqueezeRatio, {"FilmSqueezeRatio", D::Number, V::Number(1)}},
    {&FbxCamera::filmFormatIndex, {"FilmFormatIndex", D::Enum, V::Integer(0), kFilmFormats}},
    {&FbxCamera::preScale, {"PreScale", D::Number, V::Number(1), nullptr, kAnimatable}},
    {&FbxCamera::filmTranslateX,
     {"FilmTranslateX", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::filmTranslateY,
     {"FilmTranslateY", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::filmRollPivotX,
     {"FilmRollPivotX", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::filmRollPivotY,
     {"FilmRollPivotY", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::filmRollValue, {"FilmRollValue", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::filmRollOrder, {"FilmRollOrder", D::Enum, V::Integer(0), kFilmRollOrders}},
    {&FbxCamera::apertureMode, {"ApertureMode", D::Enum, V::Integer(2), kApertureModes}},
    {&FbxCamera::gateFit, {"GateFit", D::Enum, V::Integer(0), kGateFits}},
    {&FbxCamera::fieldOfView,
     {"FieldOfView", D::FieldOfView, V::Number(40), nullptr, kAnimatable}},
    {&FbxCamera::fieldOfViewX,
     {"FieldOfViewX", D::FieldOfViewX, V::Number(1), nullptr, kAnimatable}},
    {&FbxCamera::fieldOfViewY,
     {"FieldOfViewY", D::FieldOfViewY, V::Number(1), nullptr, kAnimatable}},
    {&FbxCamera::focalLength, {"FocalLength", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::cameraFormat, {"CameraFormat", D::Enum, V::Integer(0), kCameraFormats}},
    {&FbxCamera::useFrameColor, {"UseFrameColor", D::Bool, V::Bool(false)}},
    {&FbxCamera::frameColor, {"FrameColor", D::Color, V::Vector(0.3, 0.3, 0.3)}},
    {&FbxCamera::showName, {"ShowName", D::Bool, V::Bool(true)}},
    {&FbxCamera::showInfoOnMoving, {"ShowInfoOnMoving", D::Bool, V::Bool(true)}},
    {&FbxCamera::showGrid, {"ShowGrid", D::Bool, V::Bool(true)}},
    {&FbxCamera::showOpticalCenter, {"ShowOpticalCenter", D::Bool, V::Bool(false)}},
    {&FbxCamera::showAzimut, {"ShowAzimut", D::Bool, V::Bool(true)}},
    {&FbxCamera::showTimeCode, {"ShowTimeCode", D::Bool, V::Bool(false)}},
    {&FbxCamera::showAudio, {"ShowAudio", D::Bool, V::Bool(false)}},
    {&FbxCamera::audioColor, {"AudioColor", D::Vector, V::Vector(0, 1, 0)}},
    {&FbxCamera::nearPlane, {"NearPlane", D::Number, V::Number(10)}},
    {&FbxCamera::farPlane, {"FarPlane", D::Number, V::Number(4000)}},
    {&FbxCamera::autoComputeClipPanes, {"AutoComputeClipPanes", D::Bool, V::Bool(false)}},
    {&FbxCamera::viewCameraToLookAt, {"ViewCameraToLookAt", D::Bool, V::Bool(true)}},
    {&FbxCamera::viewFrustumNearFarPlane, {"ViewFrustumNearFarPlane", D::Bool, V::Bool(false)}},
    {&FbxCamera::viewFrustumBackPlaneMode,
     {"ViewFrustumBackPlaneMode", D::Enum, V::Integer(2), kPlaneModes}},
    {&FbxCamera::backPlaneDistance,
     {"BackPlaneDistance", D::Number, V::Number(4000), nullptr, kAnimatable}},
    {&FbxCamera::backPlaneDistanceMode,
     {"BackPlaneDistanceMode", D::Enum, V::Integer(1), kPlaneDistanceModes}},
    {&FbxCamera::viewFrustumFrontPlaneMode,
     {"ViewFrustumFrontPlaneMode", D::Enum, V::Integer(2), kPlaneModes}},
    {&FbxCamera::frontPlaneDistance,
     {"FrontPlaneDistance", D::Number, V::Number(10), nullptr, kAnimatable}},
    {&FbxCamera::frontPlaneDistanceMode,
     {"FrontPlaneDistanceMode", D::Enum, V::Integer(1), kPlaneDistanceModes}},
    {&FbxCamera::lockMode, {"LockMode", D::Bool, V::Bool(false)}},
    {&FbxCamera::lockInterestNavigation, {"LockInterestNavigation", D::Bool, V::Bool(false)}},
    {&FbxCamera::backPlateFitImage, {"BackPlateFitImage", D::Bool, V::Bool(false)}},
    {&FbxCamera::backPlateCrop, {"BackPlateCrop", D::Bool, V::Bool(false)}},
    {&FbxCamera::backPlateCenter, {"BackPlateCenter", D::Bool, V::Bool(true)}},
    {&FbxCamera::backPlateKeepRatio, {"BackPlateKeepRatio", D::Bool, V::Bool(true)}},
    {&FbxCamera::backgroundAlphaTreshold, {"BackgroundAlphaTreshold", D::Number, V::Number(0.5)}},
    {&FbxCamera::showBackplate, {"ShowBackplate", D::Bool, V::Bool(true)}},
    {&FbxCamera::backPlaneOffsetX,
     {"BackPlaneOffsetX", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::backPlaneOffsetY,
     {"BackPlaneOffsetY", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::backPlaneRotation,
     {"BackPlaneRotation", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::backPlaneScaleX,
     {"BackPlaneScaleX", D::Number, V::Number(1), nullptr, kAnimatable}},
    {&FbxCamera::backPlaneScaleY,
     {"BackPlaneScaleY", D::Number, V::Number(1), nullptr, kAnimatable}},
    {&FbxCamera::backgroundTexture, {"Background Texture", D::Object, V::NoObject()}},
    {&FbxCamera::frontPlateFitImage, {"FrontPlateFitImage", D::Bool, V::Bool(true)}},
    {&FbxCamera::frontPlateCrop, {"FrontPlateCrop", D::Bool, V::Bool(false)}},
    {&FbxCamera::frontPlateCenter, {"FrontPlateCenter", D::Bool, V::Bool(true)}},
    {&FbxCamera::frontPlateKeepRatio, {"FrontPlateKeepRatio", D::Bool, V::Bool(true)}},
    {&FbxCamera::foregroundOpacity, {"Foreground Opacity", D::Number, V::Number(1)}},
    {&FbxCamera::showFrontplate, {"ShowFrontplate", D::Bool, V::Bool(true)}},
    {&FbxCamera::frontPlaneOffsetX,
     {"FrontPlaneOffsetX", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::frontPlaneOffsetY,
     {"FrontPlaneOffsetY", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::frontPlaneRotation,
     {"FrontPlaneRotation", D::Number, V::Number(0), nullptr, kAnimatable}},
    {&FbxCamera::frontPlaneScaleX,
     {"FrontPlaneScaleX", D::Number, V::Number(1), nullptr, kAnimatable}},
    {&FbxCamera::frontPlaneScaleY,
     {"FrontPlaneScaleY", D::Number, V::Number(1), nullptr, kAnimatable}},
    {&FbxCamera::foregroundTexture, {"Foreground Texture", D::Object, V::NoObject()}},
    {&FbxCamera::displaySafeArea, {"DisplaySafeArea", D::Bool, V::Bool(false)}},
    {&FbxCamera::displaySafeAreaOnRender, {"DisplaySafeAreaOnRender", D::Bool, V::Bool(false)}},
    {&FbxCamera::safeAreaDisplayStyle,
     {"SafeAreaDisplayStyle", D::Enum, V::Integer(1), kSafeAreaStyles}},
    {&FbxCamera::safeAreaAspectRatio,
     {"SafeAreaAspectRatio", D::Number, V::Number(1.33333333333333)}},
    {&FbxCamera::use2DMagnifierZoom, {"Use2DMagnifierZoom", D::Bool, V::Bool(false)}},
    {&FbxCamera::magnifierZoom2D,
     {"2D Magnifier Zoom", D::Number, V::Number(100), nullptr, kAnimatable}},
    {&FbxCamera::magnifierX2D, {"2D Magnifier X", D::Number, V::Number(50), nullptr, kAnimatable}},
    {&FbxCamera::magnifierY2D, {"2D Magnifier Y", D::Number, V::Number(50), nullptr, kAnimatable}},
    {&FbxCamera::cameraProjectionType,
     {"CameraProjectionType", D::Enum, V::Integer(0), kProjectionTypes}},
    {&FbxCamera::orthoZoom, {"OrthoZoom", D::Number, V::Number(1)}},
    {&FbxCamera::useRealTimeDOFAndAA, {"UseRealTimeDOFAndAA", D::Bool, V::Bool(false)}},
    {&FbxCamera::useDepthOfField, {"UseDepthOfField", D::Bool, V::Bool(false)}},
    {&FbxCamera::focusSource, {"FocusSource", D::Enum, V::Integer(0), kFocusSources}},
    {&FbxCamera::focusAngle, {"FocusAngle", D::Number, V::Number(3.5)}},
    {&FbxCamera::focusDistance, {"FocusDistance", D::Number, V::Number(200)}},
    {&FbxCamera::useAntialiasing, {"UseAntialiasing", D::Bool, V::Bool(false)}},
    {&FbxCamera::antialiasingIntensity, {"AntialiasingIntensity", D::Number, V::Number(0.77777)}},
    {&FbxCamera::antialiasingMethod,
     {"AntialiasingMethod", D::Enum, V::Integer(0), kFocusSources}},
    {&FbxCamera::useAccumulationBuffer, {"UseAccumulationBuffer", D::Bool, V::Bool(false)}},
    {&FbxCamera::frameSamplingCount, {"FrameSamplingCount", D::Integer, V::Integer(7)}},
    {&FbxCamera::frameSamplingType,
     {"FrameSamplingType", D::Enum, V::Integer(1), kFrameSamplingTypes}},
};
// Adding or removing a table row must update this count.
static_assert(std::size(kCameraProperties) == 105);

// A range written onto a property after it is built; ClampToBounds reads it back when a value is
// written.
struct PropertyBounds
{
    PropertyRef FbxCamera::*member;
    double minimum;
    double maximum;
};
// Only the properties listed here get stored bounds; writes to any other property are not clamped.
const PropertyBounds kCameraBounds[] = {
    {&FbxCamera::pixelAspectRatio, 0.05, 20},  {&FbxCamera::fieldOfView, 1, 179},
    {&FbxCamera::fieldOfViewX, 1, 179},        {&FbxCamera::fieldOfViewY, 1, 179},
    {&FbxCamera::nearPlane, 0.001, 600000},    {&FbxCamera::farPlane, 0.001, 600000},
};

// The class values that the first build leaves in place of the creation defaults.
constexpr double kClassFieldOfView = double(25.115f);
constexpr double kClassFieldOfViewXY = 40;
constexpr double kClassFocalLengthAngle = 25.115;
constexpr double kCreationFieldOfView = 40;

// WriteCameraFormat applies a preset as a fixed resolution and a pixel ratio.
struct CameraFormatPreset
{
    double width;
    double height;
    double pixelRatio;
};
// Formats 1 to 10; the pixel ratios are the stored values, not rounded fractions.
constexpr CameraFormatPreset kCameraFormatPresets[] = {
    {720, 486, 0.8999999999775},        {640, 480, 0.999999999975},
    {570, 486, 1.1368421052347366},     {720, 576, 1.06666666664},
    {1920, 1080, 0.99999999995625},     {640, 480, 0.999999999975},
    {320, 200, 0.8333333333124999},     {320, 240, 0.999999999975},
    {128, 128, 1.3333333333},           {1280, 1024, 1.06666666664},
};

// WriteFilmFormat copies a preset into filmWidth, filmHeight and filmSqueezeRatio.
struct FilmFormatPreset
{
    double width;
    double height;
    double squeezeRatio;
};
// Film formats 1 to 11, in inches.
constexpr FilmFormatPreset kFilmFormatPresets[] = {
    {0.404, 0.295, 1}, {0.493, 0.292, 1}, {0.864, 0.63, 1},  {0.816, 0.612, 1},
    {0.98, 0.735, 1},  {0.825, 0.446, 1}, {0.864, 0.732, 2}, {2.066, 0.906, 1},
    {1.485, 0.991, 1}, {2.08, 1.48, 1},   {2.772, 2.072, 1},
};

constexpr double kMillimetresPerInch = 25.4;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// The floor WriteFilmDimension applies to film width, height and squeeze ratio.
constexpr double kMinimumFilmDimension = 0.0001;

// The value, or the floor when it is not above the floor (a NaN included).
double AtLeast(double value, double floor)
{
    // For example, AtLeast(0, 1.0) gives 1.0, and AtLeast(NaN, 0.001) gives 0.001.
    return value > floor ? value : floor;
}

// The stored bounds applied: below the minimum (or NaN) the minimum, above the maximum the
// maximum.
double ClampToBounds(const PropertyRef& property, double value)
{
    // With pixel-aspect bounds 0.05 to 20: 0.01 becomes 0.05, 30 becomes 20, and NaN becomes 0.05.
    // Without a lower bound, NaN passes through.
    if (property.HasLowerBound() && !(value >= property.LowerBound()))
        return property.LowerBound();
    if (property.HasUpperBound() && value > property.UpperBound())
        return property.UpperBound();
    return value;
}

double FiniteOrZero(double value)
{
    // Turns the infinite or NaN result of a degenerate atan or tan into 0.
    return std::isfinite(value) ? value : 0.0;
}

// Textures belong to a later layer: their class is found by name once registered.
const ClassByName kTextureClass("FbxTexture");

} // namespace

// --- Life cycle ---

void FbxCamera::BuildClassProperties(bool firstObject)
{
    // The parent's properties are built first, so RootProperty is available to hang these rows on.
    FbxNodeAttribute::BuildClassProperties(firstObject);
    const PropertyRef& root = RootProperty();
    for (const ClassPropertyRow<FbxCamera>& row : kCameraProperties)
    {
        // The row is copied so the shared table keeps its stored defaults.
        ClassPropertyDecl decl = row.decl;
        // Both computed defaults read back the properties just made.
        if (row.member == &FbxCamera::filmAspectRatio)
            decl.value = V::Number(FilmWidthOf() / FilmHeightOf());
        else if (row.member == &FbxCamera::focalLength)
            decl.value = V::Number(FocalLengthFromFieldOfView(kCreationFieldOfView));
        this->*row.member = BuildClassProperty(root, decl, firstObject);
    }
    for (const PropertyBounds& bounds : kCameraBounds)
        (this->*bounds.member).StoreBounds(bounds.minimum, bounds.maximum);
    if (firstObject)
    {
        // kClassFieldOfView is 25.115 rounded through float; the focal length is computed from the
        // unrounded angle.
        fieldOfView.AssignAsDouble(kClassFieldOfView);
        fieldOfViewX.AssignAsDouble(kClassFieldOfViewXY);
        fieldOfViewY.AssignAsDouble(kClassFieldOfViewXY);
        focalLength.AssignAsDouble(FocalLengthFromFieldOfView(kClassFocalLengthAngle));
    }
}

KitStringList FbxCamera::KindTags() const
{
    KitStringList tags;
    tags.Append("Camera");
    return tags;
}

FbxObject* FbxCamera::CopyFrom(const FbxObject& other)
{
    // An object of another class leaves this camera unchanged.
    if (!IsSameClass(&other))
        return this;
    ParentClass::CopyFrom(other);
    const FbxCamera& camera = static_cast<const FbxCamera&>(other);
    // The two file names are plain members, not properties, so they are copied here by hand.
    backgroundFileName_ = camera.backgroundFileName_;
    backgroundMediaName_ = camera.backgroundMediaName_;
    return this;
}

void FbxCamera::ResetToDefaults()
{
    RestoreClassValues();
    lastUpVector_ = Vec4d(0, 1, 0, 1);
}

// --- Resolution, aspect and clipping ---

void FbxCamera::WriteCameraFormat(int32_t format)
{
    // Read before WriteAspect below overwrites the mode with kFixedResolution.
    const int32_t oldMode = AspectRatioModeOf();
    // An index outside 1 to 10 (0 included) only resets the format; the aspect values are left as
    // they are.
    if (format < 1 || format > int32_t(std::size(kCameraFormatPresets)))
    {
        cameraFormat.AssignAsInteger(0);
        return;
    }
    const CameraFormatPreset& preset = kCameraFormatPresets[format - 1];
    // WriteAspect and WritePixelRatio each reset the format to 0, so cameraFormat has to be
    // written after them.
    WriteAspect(kFixedResolution, preset.width, preset.height);
    WritePixelRatio(preset.pixelRatio);
    cameraFormat.AssignAsInteger(format);

    // A ratio-based mode keeps its form: one of the two values is a ratio, not a pixel count.
    switch (oldMode)
    {
    case kFixedRatio:
        // Example with format 1 (720 x 486, pixel ratio about 0.9): the width becomes 720 / 486 *
        // 0.9, about 1.333, and the height becomes 1.
        aspectWidth.AssignAsDouble(aspectWidth.ValueAsDouble() / aspectHeight.ValueAsDouble() *
                                   PixelRatioOf());
        aspectHeight.AssignAsDouble(1.0);
        aspectRatioMode.AssignAsInteger(kFixedRatio);
        break;
    case kFixedWidth:
        // Example with format 4 (720 x 576): the height becomes 0.8, a ratio of the width.
        aspectHeight.AssignAsDouble(aspectHeight.ValueAsDouble() / aspectWidth.ValueAsDouble());
        aspectRatioMode.AssignAsInteger(kFixedWidth);
        break;
    case kFixedHeight:
        // Example with format 4 (720 x 576): the width becomes 1.25, a ratio of the height.
        aspectWidth.AssignAsDouble(aspectWidth.ValueAsDouble() / aspectHeight.ValueAsDouble());
        aspectRatioMode.AssignAsInteger(kFixedHeight);
        break;
    default:
        break;
    }
}

int32_t FbxCamera::CameraFormatOf() const
{
    return cameraFormat.ValueAsInteger();
}

void FbxCamera::WriteAspect(int32_t mode, double width, double height)
{
    // Pixel counts are floored at 1 and ratios at 0.001; window size stores the values as given.
    // An unknown mode writes no size but is still stored as the mode.
    switch (mode)
    {
    case kWindowSize:
        aspectWidth.AssignAsDouble(width);
        aspectHeight.AssignAsDouble(height);
        break;
    case kFixedRatio:
        aspectWidth.AssignAsDouble(AtLeast(width, 0.001));
        aspectHeight.AssignAsDouble(1.0);
        break;
    case kFixedResolution:
        aspectWidth.AssignAsDouble(AtLeast(width, 1.0));
        aspectHeight.AssignAsDouble(AtLeast(height, 1.0));
        break;
    case kFixedWidth:
        aspectWidth.AssignAsDouble(AtLeast(width, 1.0));
        aspectHeight.AssignAsDouble(AtLeast(height, 0.001));
        break;
    case kFixedHeight:
        aspectWidth.AssignAsDouble(AtLeast(width, 0.001));
        aspectHeight.AssignAsDouble(AtLeast(height, 1.0));
        break;
    default:
        break;
    }
    // Format 0 takes the early return in WriteCameraFormat, so the values just written stay as
    // they are.
    WriteCameraFormat(0);
    aspectRatioMode.AssignAsInteger(mode);
}

int32_t FbxCamera::AspectRatioModeOf() const
{
    return aspectRatioMode.ValueAsInteger();
}

void FbxCamera::WritePixelRatio(double ratio)
{
    // Writing an unchanged ratio keeps the current camera format.
    if (ratio == PixelRatioOf())
        return;
    pixelAspectRatio.AssignAsDouble(ClampToBounds(pixelAspectRatio, ratio));
    WriteCameraFormat(0);
}

double FbxCamera::PixelRatioOf() const
{
    return pixelAspectRatio.ValueAsDouble();
}

void FbxCamera::WriteNearPlane(double distance)
{
    nearPlane.AssignAsDouble(ClampToBounds(nearPlane, distance));
    const double nearValue = NearPlaneOf();
    const double farValue = FarPlaneOf();
    // A NaN far plane stored by a reader gives way to the near one.
    farPlane.AssignAsDouble(farValue >= nearValue ? farValue : nearValue);
}

double FbxCamera::NearPlaneOf() const
{
    return nearPlane.ValueAsDouble();
}

void FbxCamera::WriteFarPlane(double distance)
{
    farPlane.AssignAsDouble(ClampToBounds(farPlane, distance));
    const double nearValue = NearPlaneOf();
    const double farValue = FarPlaneOf();
    // The near plane is lowered to the far plane when it is larger; a NaN near plane also takes
    // the far value.
    nearPlane.AssignAsDouble(nearValue <= farValue ? nearValue : farValue);
}

double FbxCamera::FarPlaneOf() const
{
    return farPlane.ValueAsDouble();
}

// --- Film back, aperture, field of view ---

void FbxCamera::WriteFilmFormat(int32_t index)
{
    // An index outside 1 to 11 keeps the film size, but the ratio below is still recomputed.
    if (index < 1 || index > int32_t(std::size(kFilmFormatPresets)))
    {
        filmFormatIndex.AssignAsInteger(0);
    }
    else
    {
        const FilmFormatPreset& preset = kFilmFormatPresets[index - 1];
        filmFormatIndex.AssignAsInteger(index);
        filmWidth.AssignAsDouble(preset.width);
        filmHeight.AssignAsDouble(preset.height);
        filmSqueezeRatio.AssignAsDouble(preset.squeezeRatio);
    }
    // A zero or NaN film size from a file leaves the ratio as it was rather than storing inf.
    const double ratio = FilmWidthOf() / FilmHeightOf();
    if (std::isfinite(ratio))
        filmAspectRatio.AssignAsDouble(ratio);
}

int32_t FbxCamera::FilmFormatOf() const
{
    return filmFormatIndex.ValueAsInteger();
}

void FbxCamera::WriteFilmDimension(const PropertyRef& property, double value)
{
    // An unchanged value keeps the current film format.
    if (value == property.ValueAsDouble())
        return;
    property.AssignAsDouble(AtLeast(value, kMinimumFilmDimension));
    // Resetting the format also recomputes filmAspectRatio from the new size.
    WriteFilmFormat(0);
}

void FbxCamera::WriteFilmWidth(double inches)
{
    WriteFilmDimension(filmWidth, inches);
}

double FbxCamera::FilmWidthOf() const
{
    return filmWidth.ValueAsDouble();
}

void FbxCamera::WriteFilmHeight(double inches)
{
    WriteFilmDimension(filmHeight, inches);
}

double FbxCamera::FilmHeightOf() const
{
    return filmHeight.ValueAsDouble();
}

void FbxCamera::WriteFilmSqueezeRatio(double ratio)
{
    WriteFilmDimension(filmSqueezeRatio, ratio);
}

double FbxCamera::FilmSqueezeRatioOf() const
{
    return filmSqueezeRatio.ValueAsDouble();
}

void FbxCamera::WriteApertureMode(int32_t mode)
{
    apertureMode.AssignAsInteger(mode);
}

int32_t FbxCamera::ApertureModeOf() const
{
    return apertureMode.ValueAsInteger();
}

double FbxCamera::ApertureMillimetres() const
{
    // Vertical mode measures the film height; every other mode measures the film width scaled by
    // the squeeze ratio.
    if (ApertureModeOf() == kVertical)
        return FilmHeightOf() * kMillimetresPerInch;
    // With the defaults this is 0.816 * 25.4 * 1 = 20.7264 mm.
    return FilmWidthOf() * kMillimetresPerInch * FilmSqueezeRatioOf();
}

double FbxCamera::FieldOfViewFromFocalLength(double focalLength) const
{
    // A zero focal length gives 0 rather than the 180 degrees the formula would tend to.
    if (focalLength == 0.0)
        return 0.0;
    // This is 2 * atan(aperture / (2 * focal length)); a focal length of half the aperture gives
    // atan(1) twice, which is 90 degrees.
    return FiniteOrZero(2.0 * std::atan(ApertureMillimetres() / focalLength * 0.5) *
                        kDegreesPerRadian);
}

double FbxCamera::FocalLengthFromFieldOfView(double angle) const
{
    // A zero angle gives 0 rather than an infinite focal length.
    if (angle == 0.0)
        return 0.0;
    // This is the inverse of FieldOfViewFromFocalLength: 90 degrees gives half the aperture.
    return FiniteOrZero(ApertureMillimetres() / std::tan(angle * kRadiansPerDegree * 0.5) * 0.5);
}

// --- Plates ---

void FbxCamera::WriteForegroundTexture(FbxObject* texture)
{
    // If the property refuses the change, the current link is kept.
    if (!foregroundTexture.NotifyBeforeSet())
        return;
    // Any old source is removed before linking, so if linking fails the property is left with no
    // source.
    foregroundTexture.UnlinkAllSources();
    if (foregroundTexture.LinkSourceObject(texture, 0))
    {
        // The inherit state and the set notification are applied only after a successful link.
        foregroundTexture.ForceValueInheritState(0);
        foregroundTexture.NotifyValueSet();
    }
}

FbxObject* FbxCamera::ForegroundTexture() const
{
    if (!foregroundTexture.NotifyBeforeGet())
        return nullptr;
    FbxObject* source = foregroundTexture.SourceObjectAt(0);
    const ClassRef textureClass = kTextureClass.Get();
    // The result is null when there is no source, when the texture class is not registered, or
    // when the source is of another class.
    if (!source || textureClass.IsNull() || !source->RuntimeClassIsA(textureClass))
        return nullptr;
    return source;
}

} // namespace kit
