// The camera fields of 5.x "Model" records. Later files keep most of a camera in the model's
// property block and write only its vectors and a few display fields; older files write all of
// it here, the meaning of some fields changing with the camera's "Version".
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/LegacyNodeFields.h"
#include "fileio/TextNumbers.h"
#include "foundation/DoubleTuples.h"
#include "readers/legacy/NamedCodes.h"
#include "scene/FbxCamera.h"

#include <optional>
#include <string_view>

namespace kit
{

namespace
{

// Versions from which the aspect is written as doubles, the background as a file name, and the
// lens as a focal length.
constexpr int32_t kDoubleAspectVersion = 117;
constexpr int32_t kBackgroundFileVersion = 200;
constexpr int32_t kFocalLengthVersion = 210;

void AssignIfPresent(FieldFile& file, const char* name, const PropertyRef& property)
{
    if (file.SelectField(name))
    {
        property.AssignAsDouble(file.NextDouble());
        file.ReleaseField();
    }
}

void AssignDouble3Or(FieldFile& file, const char* name, const PropertyRef& property,
                     const double3& fallback)
{
    double3 value = fallback;
    if (file.SelectField(name))
    {
        file.NextDouble3(value.v);
        file.ReleaseField();
    }
    property.AssignAsDouble3(value);
}

// The selected record's next value when it is an integer: by its type letter in a binary file;
// an ASCII token carries no type, so there a number is a token that starts like one (read as
// the scalar getters read it).
std::optional<int32_t> NextInteger(FieldFile& file)
{
    if (file.IsBinaryFile())
    {
        const char type = file.NextValueType();
        if (type == 'I' || type == 'L' || type == 'Y' || type == 'C')
            return file.NextInt();
        return std::nullopt;
    }
    const std::string_view text = file.NextStringView();
    const size_t digit = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (digit >= text.size() || text[digit] < '0' || text[digit] > '9')
        return std::nullopt;
    return int32_t(uint32_t(TextNumbers::ParseUnsigned(text.data(), text.size())));
}

// An older camera model holds two "Type" records: the attribute's kind ("Camera") and then its
// projection. Only the number is the projection: the text read as one gives its first bytes in
// a binary file. Perspective when no record holds a number.
int32_t ProjectionTypeOf(FieldFile& file)
{
    const int count = file.RecordCountOf("Type");
    for (int i = 0; i < count; ++i)
    {
        if (!file.SelectRecordOf("Type", i))
            continue;
        const std::optional<int32_t> projection = NextInteger(file);
        file.ReleaseField();
        if (projection)
            return *projection;
    }
    return FbxCamera::kPerspective;
}

void ReadOldAspectAndFormat(FieldFile& file, FbxCamera& camera, int32_t version)
{
    camera.roll.AssignAsDouble(file.DoubleOf("Roll", 0.0));
    camera.cameraProjectionType.AssignAsInteger(ProjectionTypeOf(file));
    const bool doubles = version >= kDoubleAspectVersion;
    const double height = doubles ? file.DoubleOf("AspectH", 0.0) : file.IntOf("AspectH", 0);
    const double width = doubles ? file.DoubleOf("AspectW", 0.0) : file.IntOf("AspectW", 0);
    camera.WriteAspect(file.IntOf("AspectType", 0), width, height);
    camera.WritePixelRatio(file.DoubleOf("PixelRatio", 1.0));
    static constexpr NamedCode kFormats[] = {
        {"NTSC", 2},    {"D1 NTSC", 1},  {"PAL", 3},     {"D1 PAL", 4},
        {"HD", 5},      {"640x480", 6},  {"320x200", 7}, {"320x240", 8},
        {"128x128", 9}, {"Full Screen", 10}};
    camera.WriteCameraFormat(CodeOfName(kFormats, file.StringOf("FormatName", ""), 0));
    camera.lockMode.AssignAsBool(file.BoolOf("CameraLock", false));
}

void ReadOldLens(FieldFile& file, FbxCamera& camera, int32_t version)
{
    camera.WriteApertureMode(file.IntOf("ApertureMode", 0));
    if (file.SelectField("CameraAperture"))
    {
        const double width = file.NextDouble();
        const double height = file.NextDouble();
        camera.WriteFilmWidth(width);
        camera.WriteFilmHeight(height);
        file.ReleaseField();
    }
    camera.WriteFilmSqueezeRatio(file.DoubleOf("SqueezeRatio", 0.0));
    static constexpr NamedCode kFilmFormats[] = {
        {"", 4},
        {"16mm Theatrical", 1},
        {"Super 16mm", 2},
        {"35mm Academy", 3},
        {"35mm TV Projection", 4},
        {"35mm Full Aperture", 5},
        {"35mm 1.85 Projection", 6},
        {"35mm Anamorphic", 7},
        {"70mm Projection", 8},
        {"VistaVision", 9},
        {"Dynavision", 10},
        {"Imax", 11}};
    const KitString filmFormat = StripNamePrefix(file.StringOf("ApertureFormat", ""));
    camera.WriteFilmFormat(CodeOfName(kFilmFormats, filmFormat.ConstChars(), 0));
    camera.WriteNearPlane(file.DoubleOf("NearPlane", 10.0));
    camera.WriteFarPlane(file.DoubleOf("FarPlane", 4000.0));
    if (version >= kFocalLengthVersion)
        camera.focalLength.AssignAsDouble(file.DoubleOf("FocalLength", 35.0));
    else
        camera.fieldOfView.AssignAsDouble(file.DoubleOf("Aperture", 0.0));
    AssignIfPresent(file, "FieldOfViewXProperty", camera.fieldOfViewX);
    AssignIfPresent(file, "FieldOfViewYProperty", camera.fieldOfViewY);
    AssignIfPresent(file, "OpticalCenterXProperty", camera.opticalCenterX);
    AssignIfPresent(file, "OpticalCenterYProperty", camera.opticalCenterY);
    if (file.SelectField("TurnTable"))
    {
        camera.turnTable.AssignAsDouble(file.NextDouble());
        file.ReleaseField();
    }
}

void ReadOldDisplay(FieldFile& file, FbxCamera& camera)
{
    camera.viewFrustumBackPlaneMode.AssignAsInteger(file.IntOf("ViewFrustumPlane", 2));
    camera.showFrontplate.AssignAsBool(file.BoolOf("ForegroundTransparent", true));
    camera.backgroundAlphaTreshold.AssignAsDouble(file.DoubleOf("BackgroundTreshold", 0.5));
    const int32_t display = file.IntOf("DisplayMode", 6);
    camera.backPlateFitImage.AssignAsBool((display & 1) != 0);
    camera.backPlateCenter.AssignAsBool((display & 2) != 0);
    camera.backPlateKeepRatio.AssignAsBool((display & 4) != 0);
    camera.backPlateCrop.AssignAsBool((display & 8) != 0);
    camera.backPlaneDistance.AssignAsDouble(file.DoubleOf("ViewFrustumPlaneDistance", 100.0));
    camera.backPlaneDistanceMode.AssignAsInteger(file.IntOf("ViewFrustumPlaneDistanceMode", 0));
    camera.viewCameraToLookAt.AssignAsBool(file.BoolOf("ViewLookAt", true));
    camera.viewFrustumNearFarPlane.AssignAsBool(file.BoolOf("ViewFrustum", false));
    camera.showGrid.AssignAsBool(file.BoolOf("ShowGrid", true));
    camera.showAzimut.AssignAsBool(file.BoolOf("ShowAzimut", true));
    camera.showName.AssignAsBool(file.BoolOf("ShowName", true));
    camera.showTimeCode.AssignAsBool(file.BoolOf("ShowTimeCode", false));
    camera.displaySafeArea.AssignAsBool(file.BoolOf("DisplaySafeArea", false));
    camera.safeAreaDisplayStyle.AssignAsInteger(file.IntOf("SafeAreaStyle", 1));
    camera.displaySafeAreaOnRender.AssignAsBool(file.BoolOf("DisplaySafeAreaOnRender", false));
    AssignDouble3Or(file, "BackGroundColor", camera.backgroundColor, double3{{0, 0, 0}});
    camera.useFrameColor.AssignAsBool(file.BoolOf("UseFrameColor", false));
    AssignDouble3Or(file, "FrameColor", camera.frameColor, double3{{0.3, 0.3, 0.3}});
}

void ReadCameraAndLens(FieldFile& file, FbxCamera& camera)
{
    if (!file.SelectField("CameraAndLens"))
        return;
    if (file.EnterChildren())
    {
        if (file.SelectField("DepthOfField"))
        {
            camera.useDepthOfField.AssignAsBool(file.NextBool());
            camera.focusSource.AssignAsInteger(file.NextInt());
            camera.focusAngle.AssignAsDouble(file.NextDouble());
            camera.focusDistance.AssignAsDouble(file.NextDouble());
            file.ReleaseField();
        }
        if (file.SelectField("Antialiasing"))
        {
            // The first value (an enable switch) is stored nowhere.
            file.NextBool();
            camera.antialiasingMethod.AssignAsInteger(file.NextInt());
            camera.antialiasingIntensity.AssignAsDouble(file.NextDouble());
            file.ReleaseField();
        }
        if (file.SelectField("OverSampling"))
        {
            camera.frameSamplingCount.AssignAsInteger(file.NextInt());
            camera.frameSamplingType.AssignAsInteger(file.NextInt());
            camera.useAccumulationBuffer.AssignAsBool(file.NextBool());
            file.ReleaseField();
        }
        camera.useRealTimeDOFAndAA.AssignAsBool(file.IntOf("UseOverSamplingTime", 1) == 0);
        file.LeaveChildren();
    }
    file.ReleaseField();
}

} // namespace

void Fbx5Reader::ReadCamera(FbxCamera& camera)
{
    FieldFile& file = *file_;
    // The camera's version is its model's "Version", which the model has read already.
    file.RewindScope();
    const int32_t version = file.IntOf("Version", 0);
    LegacyNodeFields::ReadCamera(file, camera);
    if (!IsOldLayout())
        return;
    ReadOldAspectAndFormat(file, camera, version);
    ReadOldLens(file, camera, version);
    if (version >= kBackgroundFileVersion)
        camera.WriteBackgroundFileName(file.StringOf("Media", ""));
    else
    {
        KitString media;
        for (const char* name : {"BackgroundTexture", "VideoClipTexture"})
            if (file.SelectField(name))
            {
                media = file.NextString();
                file.ReleaseField();
            }
        if (!media.IsEmptyText())
        {
            camera.WriteBackgroundMediaName(media.ConstChars());
            pendingBackgroundTextures_.emplace_back(media, &camera);
        }
    }
    ReadOldDisplay(file, camera);
    ReadCameraAndLens(file, camera);
}

} // namespace kit
