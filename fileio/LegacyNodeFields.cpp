/*
 * Reads the fields that legacy files keep outside a node's property block into a node or one of
 * its attributes, at the current level of the file. Each reader pulls values by record name
 * through FieldFile's lookups and writes them into the object's properties. Lookups with a default
 * (IntOf, DoubleOf, BoolOf, StringOf) write that default when the record is absent, while the
 * IfPresent helpers leave the object's value as it was. Records inside a "Properties" block go
 * through InPropertiesBlock, and the older forms outside it are read only when that block is
 * absent.
 */
#include "fileio/LegacyNodeFields.h"

#include "fileio/FieldFile.h"
#include "foundation/Color4d.h"
#include "foundation/DoubleTuples.h"
#include "foundation/Vec4d.h"
#include "objects/FbxObject.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxMarker.h"
#include "scene/FbxNode.h"
#include "scene/FbxNull.h"
#include "scene/FbxSkeleton.h"

#include <cstring>

namespace kit
{

namespace
{

// One row of a subtype table: the exact subtype name and the type code it maps to.
struct SubtypeCode
{
    const char* subtype;
    int32_t code;
};

constexpr SubtypeCode kMarkerTypes[] = {
    {"Marker", FbxMarker::kMarker},
    {"OpticalMarker", FbxMarker::kOpticalMarker},
    {"IKEffector", FbxMarker::kIkEffector},
    {"FKEffector", FbxMarker::kFkEffector},
};
constexpr SubtypeCode kSkeletonTypes[] = {
    {"Root", FbxSkeleton::kRoot},
    {"Limb", FbxSkeleton::kLimb},
    {"LimbNode", FbxSkeleton::kLimbNode},
    {"Effector", FbxSkeleton::kEffector},
};

// Scans the rows in order with a case-sensitive strcmp and returns the first match, so "Limb"
// gives FbxSkeleton::kLimb but "limb" gives -1; subtype must not be null.
template <size_t N> int32_t CodeOf(const SubtypeCode (&table)[N], const char* subtype)
{
    for (const SubtypeCode& row : table)
        if (std::strcmp(subtype, row.subtype) == 0)
            return row.code;
    return -1;
}

// Nodes written before this version inherit scale the older way; a fix-up after the read
// looks at the flag.
constexpr int32_t kFirstCurrentInheritVersion = 232;

// Any other letter, including the '\0' that ReadModel passes when "Shading" is absent, gives 0.
int32_t ShadingModeOf(char letter)
{
    switch (letter)
    {
    case 'W':
        return 1;
    case 'F':
        return 2;
    case 'Y':
        return 3;
    case 'T':
        return 4;
    case 'U':
        return 5;
    default:
        return 0;
    }
}

// Exact words only: another spelling is no culling.
int32_t CullingModeOf(const char* word)
{
    if (std::strcmp(word, "CullingOnCCW") == 0)
        return 1;
    if (std::strcmp(word, "CullingOnCW") == 0)
        return 2;
    return 0;
}

// A missing record gives (0, 0, 0).
Vec4d Double3Or0(FieldFile& file, const char* name)
{
    static constexpr double kZero[3] = {0, 0, 0};
    double value[3];
    file.Double3Of(name, value, kZero);
    return Vec4d(value[0], value[1], value[2]);
}

// The first value of a record at the current level, when there is one.
bool DoubleIfPresent(FieldFile& file, const char* name, double& value)
{
    // Only the first value is read; any further values in the record are ignored.
    if (!file.SelectField(name))
        return false;
    value = file.NextDouble();
    file.ReleaseField();
    return true;
}

bool Double3IfPresent(FieldFile& file, const char* name, double3& value)
{
    if (!file.SelectField(name))
        return false;
    file.NextDouble3(value.v);
    file.ReleaseField();
    return true;
}

// Runs read inside the current record's "Properties" block; false when there is no such
// record (a record whose block does not open counts as present).
template <class Read> bool InPropertiesBlock(FieldFile& file, Read read)
{
    // Returns true even when the block does not open and read never runs, so callers skip their
    // older fallback in that case too.
    if (!file.SelectField("Properties"))
        return false;
    if (file.EnterChildren())
    {
        read();
        file.LeaveChildren();
    }
    file.ReleaseField();
    return true;
}

// The older channel form of a marker's colour: a "Color" channel with "X", "Y", "Z" channels
// giving red, green and blue.
void ReadMarkerColorChannels(FieldFile& file, double3& colour)
{
    // Non-"Color" channels are released and skipped; the first "Color" channel is read and then
    // ends the scan through the break.
    while (file.SelectField("Channel"))
    {
        const KitString name = StripNamePrefix(file.NextString());
        if (std::strcmp(name.ConstChars(), "Color") != 0)
        {
            file.ReleaseField();
            continue;
        }
        if (file.EnterChildren())
        {
            while (file.SelectField("Channel"))
            {
                const KitString component = StripNamePrefix(file.NextString());
                const char* axes = "XYZ";
                // Only a one-character name can match; the *axis test at the next line also
                // rejects strchr's match on the terminator. For "Y", axis - axes is 1, the green
                // slot.
                const char* axis = component.Length() == 1
                                       ? std::strchr(axes, component.ConstChars()[0])
                                       : nullptr;
                if (axis && *axis && file.EnterChildren())
                {
                    double& slot = colour.v[axis - axes];
                    // The slot's current value is the default, so a channel without "Default"
                    // keeps what the caller passed in.
                    slot = file.DoubleOf("Default", slot);
                    file.LeaveChildren();
                }
                file.ReleaseField();
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
        break;
    }
    // Rewinds the level once the scan stops, whether at "Color" or at the end of the channels.
    file.RewindScope();
}

} // namespace

namespace LegacyNodeFields
{

int32_t MarkerTypeOfSubtype(const char* subtype)
{
    return CodeOf(kMarkerTypes, subtype);
}

int32_t SkeletonTypeOfSubtype(const char* subtype)
{
    return CodeOf(kSkeletonTypes, subtype);
}

void ReadModel(FieldFile& file, FbxNode& node)
{
    // The default 100 is below 232, so a record without "Version" also gets the legacy flag; the
    // flag is only ever set here.
    if (file.IntOf("Version", 100) < kFirstCurrentInheritVersion)
        node.WriteLegacyModelFlag(true);
    node.WriteShadingMode(ShadingModeOf(file.CharOf("Shading", '\0')));
    node.WriteCullingMode(CullingModeOf(file.StringOf("Culling", "")));
    node.WritePostTargetRotation(Double3Or0(file, "PostTargetRotation"));
    node.WriteUpTargetRotation(Double3Or0(file, "UpTargetRotation"));
}

void ReadNull(FieldFile& file, FbxNull& null)
{
    InPropertiesBlock(file, [&] {
        double size;
        if (DoubleIfPresent(file, "Size", size))
            null.size.AssignAsDouble(size);
    });
}

void ReadCamera(FieldFile& file, FbxCamera& camera)
{
    double3 vector;
    if (Double3IfPresent(file, "Position", vector))
        camera.position.AssignAsDouble3(vector);
    if (Double3IfPresent(file, "Up", vector))
        camera.upVector.AssignAsDouble3(vector);
    if (Double3IfPresent(file, "LookAt", vector))
        camera.interestPosition.AssignAsDouble3(vector);
    // An absent "ShowInfoOnMoving" still writes true over the camera's value.
    camera.showInfoOnMoving.AssignAsBool(file.BoolOf("ShowInfoOnMoving", true));
    camera.showAudio.AssignAsBool(file.BoolOf("ShowAudio", false));
    // Written even when absent, so the default (0, 1, 0) replaces the camera's colour.
    double3 audioColor{{0, 1, 0}};
    Double3IfPresent(file, "AudioColor", audioColor);
    camera.audioColor.AssignAsDouble3(audioColor);
    camera.orthoZoom.AssignAsDouble(file.DoubleOf("CameraOrthoZoom", 1.0));
}

void ReadSkeleton(FieldFile& file, FbxSkeleton& skeleton)
{
    // The type must already be set on the skeleton; an effector reads nothing at all.
    const int32_t type = skeleton.SkeletonTypeOf();
    if (type == FbxSkeleton::kEffector)
        return;
    double value;
    if (type == FbxSkeleton::kLimb && DoubleIfPresent(file, "LimbLength", value))
        skeleton.limbLength.AssignAsDouble(value);
    const bool hadBlock = InPropertiesBlock(file, [&] {
        if (DoubleIfPresent(file, "Size", value))
            skeleton.size.AssignAsDouble(value);
        double3 colour;
        // A root skips the colour; any other type gets it with alpha 1.
        if (type != FbxSkeleton::kRoot && Double3IfPresent(file, "Color", colour))
            skeleton.WriteLimbNodeColor(Color4d(colour, 1.0));
    });
    // Older limb nodes give a bare size in hundredths.
    if (!hadBlock && type == FbxSkeleton::kLimbNode && DoubleIfPresent(file, "Size", value))
        skeleton.size.AssignAsDouble(value * 100.0);
}

void ReadMarker(FieldFile& file, FbxMarker& marker)
{
    // Starts from the marker's colour, so only the components found change, and it is written back
    // at the end even when nothing is found.
    double3 colour = marker.color.ValueAsDouble3();
    const bool hadBlock = InPropertiesBlock(file, [&] {
        marker.look.AssignAsInteger(file.IntOf("Look", marker.look.ValueAsInteger()));
        marker.size.AssignAsDouble(file.DoubleOf("Size", marker.size.ValueAsDouble()));
        Double3IfPresent(file, "Color", colour);
        double3 pivot;
        if (Double3IfPresent(file, "IKPivot", pivot))
            marker.ikPivot.AssignAsDouble3(pivot);
        // Read as an integer with the current flag as 1 or 0 for its default; any nonzero value
        // turns the label on.
        const int32_t showLabel = file.IntOf("ShowLabel", marker.showLabel.ValueAsBool() ? 1 : 0);
        marker.showLabel.AssignAsBool(showLabel != 0);
    });
    if (!hadBlock)
        ReadMarkerColorChannels(file, colour);
    marker.color.AssignAsDouble3(colour);
    // Only an IK effector reads the reach values, each 0 when absent.
    if (marker.MarkerTypeOf() != FbxMarker::kIkEffector)
        return;
    marker.WriteIKReachTranslation(file.DoubleOf("IKReachTranslation", 0.0));
    marker.WriteIKReachRotation(file.DoubleOf("IKReachRotation", 0.0));
}

void ReadLight(FieldFile& file, FbxLight& light)
{
    // Files before this version keep the light's colour and intensity in its properties only.
    constexpr int32_t kFirstLightFieldsVersion = 202;
    // An absent "LightTypeVersion" counts as 0, so the colour fields are skipped; 201 skips them
    // and 202 reads them.
    if (file.IntOf("LightTypeVersion", 0) >= kFirstLightFieldsVersion)
    {
        double3 colour;
        if (Double3IfPresent(file, "Color", colour))
            light.color.AssignAsDouble3(colour);
        light.intensity.AssignAsDouble(file.DoubleOf("Intensity", 0.0));
        light.outerAngle.AssignAsDouble(file.DoubleOf("ConeAngle", 0.0));
        light.fog.AssignAsDouble(file.DoubleOf("Fog", 0.0));
    }
    // Read at every version; absent, they give type 0 and a cast light.
    light.lightType.AssignAsInteger(file.IntOf("LightType", 0));
    light.castLightOnObject.AssignAsBool(file.BoolOf("CastLight", true));
}

void ReadSwitcherCameraNames(FieldFile& file, FbxCameraSwitcher& switcher)
{
    // Cleared first, so a switcher without "CameraIndexName" ends with an empty list.
    switcher.ClearCameraNames();
    if (file.SelectField("CameraIndexName"))
    {
        // Every value left in the record becomes one camera name.
        while (file.ValuesLeft() > 0)
            switcher.AppendCameraName(StripNamePrefix(file.NextString()).ConstChars());
        file.ReleaseField();
    }
}

} // namespace LegacyNodeFields

} // namespace kit
