// "NodeAttribute" records: the subtype chooses the class, the fields that older files write
// outside the property block are read first, then the block.
#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"
#include "fileio/ReadObjectCreation.h"
#include "objects/FbxObject.h"
#include "objects/PropertyEntry.h"
#include "readers/fbx7/Fbx7MediaFiles.h"
#include "readers/fbx7/Fbx7ObjectRecord.h"
#include "readers/fbx7/Fbx7ObjectTable.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraStereo.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxMarker.h"
#include "scene/FbxNull.h"
#include "scene/FbxSkeleton.h"
#include "scene/PlainNodeAttributes.h"

#include <cstring>

namespace kit
{

namespace
{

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
    {"Effector", FbxSkeleton::kEffector},
    {"Limb", FbxSkeleton::kLimb},
    {"LimbNode", FbxSkeleton::kLimbNode},
};

// Exact, case-sensitive subtypes.
bool Is(const char* subtype, const char* name)
{
    return std::strcmp(subtype, name) == 0;
}

template <size_t N> const SubtypeCode* FindSubtype(const SubtypeCode (&table)[N], const char* subtype)
{
    for (const SubtypeCode& row : table)
    {
        if (Is(subtype, row.subtype))
            return &row;
    }
    return nullptr;
}

template <class T>
T* Make(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record, const char* overrideClass = "")
{
    return CreateObjectForRead<T>(reader.Manager(), record.name, record.referenced,
                                  &reader.Templates(), overrideClass);
}

// The object after read has filled it; null stays null.
template <class T, class Read> T* Filled(T* object, Read read)
{
    if (object)
        read(*object);
    return object;
}

// The first value of a record at the current level, when there is one.
bool DoubleIfPresent(FieldFile& file, const char* name, double& value)
{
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

void ReadNullFields(FieldFile& file, FbxNull& null)
{
    InPropertiesBlock(file, [&] {
        double size;
        if (DoubleIfPresent(file, "Size", size))
            null.size.AssignAsDouble(size);
    });
}

void ReadCameraFields(FieldFile& file, FbxCamera& camera)
{
    double3 vector;
    if (Double3IfPresent(file, "Position", vector))
        camera.position.AssignAsDouble3(vector);
    if (Double3IfPresent(file, "Up", vector))
        camera.upVector.AssignAsDouble3(vector);
    if (Double3IfPresent(file, "LookAt", vector))
        camera.interestPosition.AssignAsDouble3(vector);
    camera.showInfoOnMoving.AssignAsBool(file.BoolOf("ShowInfoOnMoving", true));
    camera.showAudio.AssignAsBool(file.BoolOf("ShowAudio", false));
    double3 audioColor{{0, 1, 0}};
    Double3IfPresent(file, "AudioColor", audioColor);
    camera.audioColor.AssignAsDouble3(audioColor);
    camera.orthoZoom.AssignAsDouble(file.DoubleOf("CameraOrthoZoom", 1.0));
}

// The type is written first: only limbs and limb nodes take a colour.
void ReadSkeletonFields(FieldFile& file, FbxSkeleton& skeleton)
{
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
        if (type != FbxSkeleton::kRoot && Double3IfPresent(file, "Color", colour))
            skeleton.WriteLimbNodeColor(Color4d(colour, 1.0));
    });
    // Older limb nodes give a bare size in hundredths.
    if (!hadBlock && type == FbxSkeleton::kLimbNode && DoubleIfPresent(file, "Size", value))
        skeleton.size.AssignAsDouble(value * 100.0);
}

// The older channel form of a marker's colour: a "Color" channel with "X", "Y", "Z" channels
// giving red, green and blue.
void ReadMarkerColorChannels(FieldFile& file, double3& colour)
{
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
                const char* axis = component.Length() == 1
                                       ? std::strchr(axes, component.ConstChars()[0])
                                       : nullptr;
                if (axis && *axis && file.EnterChildren())
                {
                    double& slot = colour.v[axis - axes];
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
    file.RewindScope();
}

void ReadMarkerFields(FieldFile& file, FbxMarker& marker)
{
    double3 colour = marker.color.ValueAsDouble3();
    const bool hadBlock = InPropertiesBlock(file, [&] {
        marker.look.AssignAsInteger(file.IntOf("Look", marker.look.ValueAsInteger()));
        marker.size.AssignAsDouble(file.DoubleOf("Size", marker.size.ValueAsDouble()));
        Double3IfPresent(file, "Color", colour);
        double3 pivot;
        if (Double3IfPresent(file, "IKPivot", pivot))
            marker.ikPivot.AssignAsDouble3(pivot);
        const int32_t showLabel = file.IntOf("ShowLabel", marker.showLabel.ValueAsBool() ? 1 : 0);
        marker.showLabel.AssignAsBool(showLabel != 0);
    });
    if (!hadBlock)
        ReadMarkerColorChannels(file, colour);
    marker.color.AssignAsDouble3(colour);
    if (marker.MarkerTypeOf() != FbxMarker::kIkEffector)
        return;
    marker.WriteIKReachTranslation(file.DoubleOf("IKReachTranslation", 0.0));
    marker.WriteIKReachRotation(file.DoubleOf("IKReachRotation", 0.0));
    marker.WriteIKPull(file.DoubleOf("IKPull", 0.0));
    marker.WriteIKPullHips(file.DoubleOf("IKPullHips", 0.0));
}

} // namespace

void Fbx7ReaderImpl::ReadPrecompFileContent(FbxCameraStereo& stereo)
{
    if (!OptionBool(kExtractEmbeddedDataOption, true))
        return;
    KitString path = stereo.precompFileName.ValueAsString();
    KitString relativeName = stereo.relativePrecompFileName.ValueAsString();
    FieldFile& file = *File();
    if (path.IsEmptyText() || relativeName.IsEmptyText() || !file.SelectField("PrecompFileContent"))
        return;
    const KitString extractFolder =
        OptionText(kExtractFolderOption, "");
    const KitString folder =
        file.MediaFolder(true, extractFolder.IsEmptyText() ? nullptr : extractFolder.ConstChars());
    // The file layer keeps the name inside the folder and never overwrites a file.
    file.ExtractEmbeddedMedia(path, relativeName, folder.ConstChars(), nullptr);
    mediaFiles_.Forget();
    file.ReleaseField();
}

bool Fbx7ReaderImpl::ReadCameraSwitcherFields(FbxCameraSwitcher& switcher)
{
    FieldFile& file = *File();
    switcher.cameraIndex.AssignAsInteger(file.IntOf("CameraId", 0));
    switcher.ClearCameraNames();
    if (file.SelectField("CameraIndexName"))
    {
        while (file.ValuesLeft() > 0)
            switcher.AppendCameraName(StripNamePrefix(file.NextString()).ConstChars());
        file.ReleaseField();
    }
    return true;
}

bool Fbx7ReaderImpl::CreateNodeAttribute(const Fbx7ObjectRecord& record, FbxNodeAttribute*& made)
{
    FieldFile& file = *File();
    const char* subtype = record.subType;
    const SubtypeCode* marker = FindSubtype(kMarkerTypes, subtype);
    const SubtypeCode* skeleton = FindSubtype(kSkeletonTypes, subtype);
    if (Is(subtype, "CachedEffect"))
        made = Make<FbxCachedEffect>(*this, record);
    else if (Is(subtype, "LodGroup"))
        made = Make<FbxLODGroup>(*this, record);
    else if (Is(subtype, "Null"))
        made = Filled(Make<FbxNull>(*this, record), [&](FbxNull& null) { ReadNullFields(file, null); });
    else if (Is(subtype, "Light"))
        made = Make<FbxLight>(*this, record, "ADSKLightDefinition");
    else if (Is(subtype, "Camera"))
        made = Filled(Make<FbxCamera>(*this, record),
                      [&](FbxCamera& camera) { ReadCameraFields(file, camera); });
    else if (Is(subtype, "CameraStereo"))
        made = Make<FbxCameraStereo>(*this, record);
    else if (Is(subtype, "CameraSwitcher"))
        made = Filled(Make<FbxCameraSwitcher>(*this, record),
                      [&](FbxCameraSwitcher& switcher) { ReadCameraSwitcherFields(switcher); });
    else if (Is(subtype, "Optical"))
        made = Make<FbxOpticalReference>(*this, record);
    else if (marker)
        made = Filled(Make<FbxMarker>(*this, record), [&](FbxMarker& object) {
            object.SetMarkerType(marker->code);
            ReadMarkerFields(file, object);
        });
    else if (skeleton)
        made = Filled(Make<FbxSkeleton>(*this, record), [&](FbxSkeleton& object) {
            object.WriteSkeletonType(skeleton->code);
            ReadSkeletonFields(file, object);
        });
    else
        return false;
    return true;
}

FbxObject* Fbx7ReaderImpl::MakeNodeAttribute(Fbx7ReaderImpl& reader,
                                             const Fbx7ObjectRecord& record)
{
    if (record.id == 0)
        return nullptr;
    FbxNodeAttribute* attribute = nullptr;
    // Any other subtype: a class registered for it, or one made at run time.
    if (!reader.CreateNodeAttribute(record, attribute))
        return ReadGenericObject(reader, record, FbxNodeAttribute::ClassId);
    if (!attribute)
        return nullptr;
    reader.ReadPropertiesWithProgress(attribute);
    if (FbxCameraStereo* stereo = ObjectAs<FbxCameraStereo>(attribute))
        reader.ReadPrecompFileContent(*stereo);
    return attribute;
}

} // namespace kit
