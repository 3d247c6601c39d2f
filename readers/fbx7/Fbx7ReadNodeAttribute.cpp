// "NodeAttribute" records: the subtype chooses the class, the fields that older files write
// outside the property block are read first, then the block.
#include "fileio/FieldFile.h"
#include "fileio/LegacyNodeFields.h"
#include "fileio/MediaRecords.h"
#include "fileio/ReadObjectCreation.h"
#include "objects/FbxObject.h"
#include "objects/PropertyEntry.h"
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

// Exact, case-sensitive subtypes.
bool Is(const char* subtype, const char* name)
{
    // Both arguments must be non-null, as strcmp requires.
    return std::strcmp(subtype, name) == 0;
}

template <class T>
T* Make(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record, const char* overrideClass = "")
{
    // The empty default overrideClass is passed on unchanged; only the light branch names a class.
    return CreateObjectForRead<T>(reader.Manager(), record.name, record.referenced,
                                  &reader.Templates(), overrideClass);
}

// The object after read has filled it; null stays null.
template <class T, class Read> T* Filled(T* object, Read read)
{
    // A failed creation skips the legacy-field read, so callers only need to check the returned
    // pointer.
    if (object)
        read(*object);
    return object;
}

// The fields older files write outside the property block, and the IK values that 7.x files
// add to them.
void ReadMarkerFields(FieldFile& file, FbxMarker& marker)
{
    LegacyNodeFields::ReadMarker(file, marker);
    // The IK pull values exist only for IK effectors, so other marker types stop after the legacy
    // fields.
    if (marker.MarkerTypeOf() != FbxMarker::kIkEffector)
        return;
    marker.WriteIKPull(file.DoubleOf("IKPull", 0.0));
    marker.WriteIKPullHips(file.DoubleOf("IKPullHips", 0.0));
}

} // namespace

void Fbx7ReaderImpl::ReadPrecompFileContent(FbxCameraStereo& stereo)
{
    // Extraction needs both the absolute and the relative precomp name, and both come from the
    // property block, so this runs only after the properties are read.
    if (!objectOptions_.extractEmbeddedData)
        return;
    KitString path = stereo.precompFileName.ValueAsString();
    KitString relativeName = stereo.relativePrecompFileName.ValueAsString();
    if (!path.IsEmptyText() && !relativeName.IsEmptyText())
        ExtractRecordContent(*File(), "PrecompFileContent", objectOptions_.extractFolder,
                             mediaFiles_, path, relativeName);
}

bool Fbx7ReaderImpl::ReadCameraSwitcherFields(FbxCameraSwitcher& switcher)
{
    FieldFile& file = *File();
    // A missing "CameraId" stores camera index 0.
    switcher.cameraIndex.AssignAsInteger(file.IntOf("CameraId", 0));
    LegacyNodeFields::ReadSwitcherCameraNames(file, switcher);
    return true;
}

// Returns false only when the subtype matches none of the named subtypes and is neither a marker
// nor a skeleton subtype. A recognised subtype returns true even when made is null because
// creation failed. Marker and skeleton types are looked up before the chain, and a negative value
// means the subtype is not of that kind. The marker test comes first, so a subtype of both kinds
// becomes a marker.
bool Fbx7ReaderImpl::CreateNodeAttribute(const Fbx7ObjectRecord& record, FbxNodeAttribute*& made)
{
    FieldFile& file = *File();
    const char* subtype = record.subType;
    const int32_t marker = LegacyNodeFields::MarkerTypeOfSubtype(subtype);
    const int32_t skeleton = LegacyNodeFields::SkeletonTypeOfSubtype(subtype);
    if (Is(subtype, "CachedEffect"))
        made = Make<FbxCachedEffect>(*this, record);
    else if (Is(subtype, "LodGroup"))
        made = Make<FbxLODGroup>(*this, record);
    else if (Is(subtype, "Null"))
        made = Filled(Make<FbxNull>(*this, record),
                      [&](FbxNull& null) { LegacyNodeFields::ReadNull(file, null); });
    else if (Is(subtype, "Light"))
        made = Make<FbxLight>(*this, record, "ADSKLightDefinition");
    else if (Is(subtype, "Camera"))
        made = Filled(Make<FbxCamera>(*this, record),
                      [&](FbxCamera& camera) { LegacyNodeFields::ReadCamera(file, camera); });
    else if (Is(subtype, "CameraStereo"))
        made = Make<FbxCameraStereo>(*this, record);
    else if (Is(subtype, "CameraSwitcher"))
        made = Filled(Make<FbxCameraSwitcher>(*this, record),
                      [&](FbxCameraSwitcher& switcher) { ReadCameraSwitcherFields(switcher); });
    else if (Is(subtype, "Optical"))
        made = Make<FbxOpticalReference>(*this, record);
    else if (marker >= 0)
        made = Filled(Make<FbxMarker>(*this, record),
                      [&](FbxMarker& object)
                      {
                          // The type is set first because ReadMarkerFields checks it to decide
                          // whether to read the IK values.
                          object.SetMarkerType(marker);
                          ReadMarkerFields(file, object);
                      });
    else if (skeleton >= 0)
        made = Filled(Make<FbxSkeleton>(*this, record),
                      [&](FbxSkeleton& object)
                      {
                          object.WriteSkeletonType(skeleton);
                          LegacyNodeFields::ReadSkeleton(file, object);
                      });
    else
        return false;
    return true;
}

FbxObject* Fbx7ReaderImpl::MakeNodeAttribute(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    // An object id of 0 yields no attribute and reads nothing.
    if (record.id == 0)
        return nullptr;
    FbxNodeAttribute* attribute = nullptr;
    // Any other subtype: a class registered for it, or one made at run time. A subtype that
    // names a class of another kind gives no attribute.
    if (!reader.CreateNodeAttribute(record, attribute))
    {
        // Unrecognised subtypes get the property block but never the stereo precomp step.
        attribute = AsNodeAttribute(MakeGenericObject(reader, record, FbxNodeAttribute::ClassId));
        if (attribute)
            reader.ReadPropertiesWithProgress(attribute);
        return attribute;
    }
    // A recognised subtype whose creation failed returns null without touching the property block.
    if (!attribute)
        return nullptr;
    // The property block comes after the legacy fields read in CreateNodeAttribute, so its values
    // overwrite theirs.
    reader.ReadPropertiesWithProgress(attribute);
    if (FbxCameraStereo* stereo = ObjectAs<FbxCameraStereo>(attribute))
        reader.ReadPrecompFileContent(*stereo);
    return attribute;
}

} // namespace kit
