// "Model" records of 6.x files and the node attributes they carry: inline, shared with another
// model by name, or made from a referenced object. A model's property block carries its
// attribute's properties along with the node's.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/LegacyNodeFields.h"
#include "fileio/MediaRecords.h"
#include "fileio/ReadObjectCreation.h"
#include "fileio/ReferenceList.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxPatch.h"
#include "objects/ObjectCast.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraStereo.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxMarker.h"
#include "scene/FbxNode.h"
#include "scene/FbxNull.h"
#include "scene/FbxSkeleton.h"
#include "scene/PlainNodeAttributes.h"

#include <cstring>

namespace kit
{

namespace
{

// Names compared by exact, case-sensitive match; a model with one of these names and a camera
// attribute keeps the vectors that its camera fields gave (see ReadModel).
constexpr const char* kProducerCameraNames[] = {
    "Producer Perspective", "Producer Top",  "Producer Front", "Producer Back",
    "Producer Right",       "Producer Left", "Producer Bottom"};

bool IsProducerCameraName(const char* name)
{
    for (const char* producer : kProducerCameraNames)
        if (std::strcmp(name, producer) == 0)
            return true;
    return false;
}

// The record's attribute as class T: the referenced object's clone when there is one, the
// class's template applied.
template <class T>
T* MakeAttribute(Fbx6Reader& reader, const char* name, FbxObject* referenced,
                 const char* overrideClass = "")
{
    return CreateObjectForRead<T>(reader.Manager(), name, referenced, &reader.Templates(),
                                  overrideClass);
}

// The same, read by the reader's member Read when made.
template <class T, auto Read>
T* ReadAttributeAs(Fbx6Reader& reader, const char* name, FbxObject* referenced)
{
    // Read runs only when creation succeeded, and its result is not checked: the attribute is
    // returned even when Read reports a data error.
    T* attribute = MakeAttribute<T>(reader, name, referenced);
    if (attribute)
        (reader.*Read)(*attribute);
    return attribute;
}

// Used both to record lastCamera_ and to compare the block's position with it, so both sides are
// built the same way from three doubles.
Vec4d Double3Of(const PropertyRef& property)
{
    double3 value = property.ValueAsDouble3();
    return Vec4d(value.v[0], value.v[1], value.v[2]);
}

// Only the first three components reach the property.
void AssignVector(const PropertyRef& property, const Vec4d& vector)
{
    property.AssignAsDouble3(double3{{vector[0], vector[1], vector[2]}});
}

// Older exporters name the render size "AspectW" and "AspectH"; the block left them on the camera
// or its node as properties of their own. They are the size that the camera's field of view
// follows, unless the file gave that size under its current names.
void MapLegacyAspectNames(const FbxNode& node, FbxCamera& camera)
{
    // Each legacy name is paired with a pointer to the member it feeds, so one loop serves width
    // and height.
    static constexpr struct
    {
        const char* legacyName;
        PropertyRef FbxCamera::*property;
    } kNames[] = {{"AspectW", &FbxCamera::aspectWidth}, {"AspectH", &FbxCamera::aspectHeight}};
    for (const auto& name : kNames)
    {
        const PropertyRef& property = camera.*name.property;
        // A value the file gave under the current name wins over either legacy property.
        if (property.IsValueOverridden())
            continue;
        // The camera's own legacy property is looked for first, then the node's.
        PropertyRef legacy = camera.FindPropertyByPath(name.legacyName, true);
        if (!legacy.Exists())
            legacy = node.FindPropertyByPath(name.legacyName, true);
        if (legacy.Exists())
            property.AssignAsDouble(legacy.ValueAsDouble());
    }
}

} // namespace

// The order matters: the attribute is made before the property block is read, because making it
// decides whether the block's N records apply. Attribute values, stereo content, aspect names and
// producer-camera vectors are then fixed up afterwards.
bool Fbx6Reader::ReadModel(FbxNode& node, const char* subType, const ReferenceList& references)
{
    FieldFile& file = *file_;
    LegacyNodeFields::ReadModel(file, node);
    bool includeNRecords = true;
    ReadNodeAttributeReference(node, subType, includeNRecords, references);
    ReadPropertiesWithProgress(&node, includeNRecords);
    // Runs after the property block, so it sees the values the block set.
    node.SyncPivotsFromProperties();

    FbxNodeAttribute* attribute = node.DefaultNodeAttribute();
    if (!attribute)
        return true;
    // Attribute values that the model's block kept on the node reach the attribute.
    for (PropertyRef property = attribute->PropertyWalkStart(); property.Exists();
         property = attribute->PropertyWalkNext(property))
    {
        KitString name = property.NameText();
        // Copies only when the node has a property of the same name and the same data type; a
        // same-named property of another type is left alone.
        PropertyRef onNode = node.FindPropertyTyped(name.ConstChars(), property.DataType(), true);
        if (onNode.Exists())
            property.CopyValueFrom(onNode);
    }
    // Only binary files carry the stereo camera's precomputed file.
    if (file.IsBinaryFile())
        if (auto* stereo = ObjectCast<FbxCameraStereo>(attribute))
            ReadPrecompFileContent(*stereo);
    FbxCamera* camera = node.CameraAttribute();
    if (camera)
        MapLegacyAspectNames(node, *camera);
    // Only the position is compared: up and interest are restored only when the position moved.
    // For example, if the camera fields gave position (0,0,100) and the block gave (0,0,50), all
    // three vectors go back to the camera fields' values.
    if (camera && IsProducerCameraName(node.ReadName()) &&
        Double3Of(camera->position) != lastCamera_.position)
    {
        // A producer camera keeps the vectors its camera fields gave, not the block's.
        AssignVector(camera->position, lastCamera_.position);
        AssignVector(camera->upVector, lastCamera_.up);
        AssignVector(camera->interestPosition, lastCamera_.interest);
    }
    return true;
}

// Three cases. A known NodeAttributeName without NodeAttributeRefTo shares that object and returns
// false if it is not a node attribute. A NodeAttributeRefTo makes the attribute from the object
// the reference list points at. Otherwise a new attribute is made. includeNRecords ends false when
// the attribute is shared or none is made.
bool Fbx6Reader::ReadNodeAttributeReference(FbxNode& node, const char* subType,
                                            bool& includeNRecords, const ReferenceList& references)
{
    FieldFile& file = *file_;
    includeNRecords = true;
    KitString referenceName(file.StringOf("NodeAttributeRefTo", ""));
    KitString fullName(file.StringOf("NodeAttributeName", ""));
    FbxObject* referenced = nullptr;
    // A NodeAttributeName that names no object yet falls through to make a new attribute; it is
    // then registered under that name, so later models can share it.
    if (!fullName.IsEmptyText() && referenceName.IsEmptyText())
    {
        // A name read before shares that attribute; its properties are not this model's.
        if (FbxObject* named = ObjectNamed(fullName.ConstChars()))
        {
            includeNRecords = false;
            FbxNodeAttribute* shared = AsNodeAttribute(named);
            if (!shared)
                return false;
            node.ReplaceNodeAttribute(shared);
            return true;
        }
    }
    else if (!referenceName.IsEmptyText())
    {
        // An external entry gives its resolved object, and any other entry gives the object named
        // in it. An unknown reference name leaves referenced null, so the attribute is made fresh.
        if (const ReferenceList::Entry* entry = references.Find(referenceName.ConstChars()))
            referenced =
                entry->external ? entry->resolved : ObjectNamed(entry->objectName.ConstChars());
    }
    // The object takes the stripped name, while the full name is the key MapObject registers.
    KitString name = StripNamePrefix(fullName.ConstChars());
    if (FbxNodeAttribute* attribute =
            ReadNodeAttribute(subType, name.ConstChars(), fullName.ConstChars(), referenced))
        node.ReplaceNodeAttribute(attribute);
    else
        includeNRecords = false;
    return true;
}

FbxNodeAttribute* Fbx6Reader::ReadNodeAttribute(const char* subType, const char* name,
                                                const char* fullName, FbxObject* referenced)
{
    FieldFile& file = *file_;
    FbxNodeAttribute* attribute = nullptr;
    // Both are negative when the subtype is no marker or skeleton kind. They are tested after
    // LodGroup and Null, so those names never reach them.
    const int32_t marker = LegacyNodeFields::MarkerTypeOfSubtype(subType);
    const int32_t skeleton = LegacyNodeFields::SkeletonTypeOfSubtype(subType);
    if (std::strcmp(subType, "LodGroup") == 0)
        attribute = MakeAttribute<FbxLODGroup>(*this, name, referenced);
    else if (std::strcmp(subType, "Null") == 0)
    {
        FbxNull* null = MakeAttribute<FbxNull>(*this, name, referenced);
        if (null)
            LegacyNodeFields::ReadNull(file, *null);
        attribute = null;
    }
    else if (marker >= 0)
    {
        FbxMarker* made = MakeAttribute<FbxMarker>(*this, name, referenced);
        if (made)
        {
            made->SetMarkerType(marker);
            LegacyNodeFields::ReadMarker(file, *made);
        }
        attribute = made;
    }
    else if (skeleton >= 0)
    {
        FbxSkeleton* made = MakeAttribute<FbxSkeleton>(*this, name, referenced);
        if (made)
        {
            made->WriteSkeletonType(skeleton);
            LegacyNodeFields::ReadSkeleton(file, *made);
        }
        attribute = made;
    }
    else if (std::strcmp(subType, "Light") == 0)
    {
        // Lights pass a class name to the creation in place of the empty one that other attributes
        // use.
        FbxLight* light = MakeAttribute<FbxLight>(*this, name, referenced, "ADSKLightDefinition");
        if (light)
            LegacyNodeFields::ReadLight(file, *light);
        attribute = light;
    }
    else if (std::strcmp(subType, "Camera") == 0)
    {
        FbxCamera* camera = MakeAttribute<FbxCamera>(*this, name, referenced);
        if (camera)
        {
            file.IntOf("Version", 0);
            LegacyNodeFields::ReadCamera(file, *camera);
            // Recorded before ReadModel reads the property block, so ReadModel can restore these
            // vectors for producer cameras.
            lastCamera_ = {Double3Of(camera->position), Double3Of(camera->upVector),
                           Double3Of(camera->interestPosition)};
        }
        attribute = camera;
    }
    else if (std::strcmp(subType, "CameraStereo") == 0)
    {
        // Its precomputed-file content is read later, in ReadModel, and only for binary files.
        attribute = MakeAttribute<FbxCameraStereo>(*this, name, referenced);
        file.IntOf("Version", 0);
    }
    else if (std::strcmp(subType, "CameraSwitcher") == 0)
    {
        FbxCameraSwitcher* switcher = MakeAttribute<FbxCameraSwitcher>(*this, name, referenced);
        if (switcher)
            ReadSwitcherCameras(*switcher);
        attribute = switcher;
    }
    else if (std::strcmp(subType, "Optical") == 0)
        attribute = MakeAttribute<FbxOpticalReference>(*this, name, referenced);
    else if (std::strcmp(subType, "Mesh") == 0)
        attribute = ReadAttributeAs<FbxMesh, &Fbx6Reader::ReadMesh>(*this, name, referenced);
    else if (std::strcmp(subType, "Nurb") == 0)
        attribute = ReadAttributeAs<FbxNurbs, &Fbx6Reader::ReadNurb>(*this, name, referenced);
    else if (std::strcmp(subType, "Patch") == 0)
        attribute = ReadAttributeAs<FbxPatch, &Fbx6Reader::ReadPatch>(*this, name, referenced);
    // Other subtypes have no attribute.
    if (attribute && *fullName)
        MapObject(fullName, attribute);
    // Null for a subtype with no attribute or for a failed creation; ReadNodeAttributeReference
    // then clears includeNRecords.
    return attribute;
}

void Fbx6Reader::ReadPrecompFileContent(FbxCameraStereo& stereo)
{
    if (!OptionBool(kExtractEmbeddedDataOption, true))
        return;
    // The extraction renames copies: the camera keeps the names the file gives.
    KitString path = stereo.precompFileName.ValueAsString();
    // path and relativeName are local copies that the extraction may change; the stereo camera's
    // properties are not updated from them.
    KitString relativeName = stereo.relativePrecompFileName.ValueAsString();
    // Nothing is extracted unless both names are non-empty.
    if (!path.IsEmptyText() && !relativeName.IsEmptyText())
        ExtractRecordContent(*file_, "PrecompFileContent",
                             OptionText(kExtractFolderOption, "").ConstChars(), mediaFiles_, path,
                             relativeName);
}

bool Fbx6Reader::ReadSwitcherCameras(FbxCameraSwitcher& switcher)
{
    FieldFile& file = *file_;
    // CameraId is stored as the default camera index, 0 when the record is absent.
    switcher.WriteDefaultCameraIndex(file.IntOf("CameraId", 0));
    LegacyNodeFields::ReadSwitcherCameraNames(file, switcher);
    return true;
}

} // namespace kit
