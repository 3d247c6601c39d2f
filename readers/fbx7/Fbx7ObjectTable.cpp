/*
 * Maps each record of the "Objects" section to the function that makes and reads its object. Each
 * row of kRows pairs a type name and an optional subtype with a scene condition, a registration
 * kind and a reader. FindObjectRow scans the rows in order and returns the first whose names match
 * and whose scene condition allows it; the all-null last row catches every other record. Readers
 * take the reader state and the record and return the object made, or null. Generic records
 * resolve their class by name through MakeGenericObject, with a fallback class, and then read
 * their property block.
 */
#include "readers/fbx7/Fbx7ObjectTable.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "fileio/ReadObjectCreation.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxDeformer.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxLayeredTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxProceduralTexture.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/FbxThumbnail.h"
#include "geometry/FbxVertexCacheDeformer.h"
#include "geometry/FbxVideo.h"
#include "objects/FbxCollection.h"
#include "objects/FbxDocument.h"
#include "objects/FbxObjectManager.h"
#include "objects/PropertyOnlyObjects.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <cstring>

namespace kit
{

namespace
{

using Row = Fbx7ObjectRow;

// Rows that point here stop their records from reaching later rows. Without them, "SceneInfo"
// records, and "Pose" and "ControlSetPlug" records of other subtypes, would fall to the catch-all
// row and be made as generic objects.
FbxObject* NothingMade(Fbx7ReaderImpl&, const Fbx7ObjectRecord&)
{
    return nullptr;
}

// A node is also entered in the node name list, which the passes after the read walk.
FbxObject* ReadModelRecord(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    // A node that can't be made is neither entered in the name list nor read.
    FbxNode* node = CreateObjectForRead<FbxNode>(reader.Manager(), record.name,
                                                 record.referenced, &reader.Templates());
    if (!node)
        return nullptr;
    reader.AddNodeName(node);
    reader.ReadModel(*node);
    return node;
}

// A material id read before keeps its first material; the reader makes the material itself.
FbxObject* ReadMaterialRecord(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    if (reader.ObjectById(record.id))
        return nullptr;
    return reader.ReadMaterial(record.name, record.subType,
                               ObjectAs<FbxSurfaceMaterial>(record.referenced));
}

// A class registered as the texture definition, when there is one, makes every file texture.
FbxObject* ReadTextureRecord(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    FbxFileTexture* texture =
        CreateObjectForRead<FbxFileTexture>(reader.Manager(), record.name, record.referenced,
                                            &reader.Templates(), "ADSKTextureDefinition");
    if (texture)
        reader.ReadTexture(*texture);
    return texture;
}

// Adapts ReadGenericObject to the table's reader signature by passing Fallback::ClassId as the
// fallback class.
template <class Fallback>
FbxObject* ReadGenericBelow(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    return ReadGenericObject(reader, record, Fallback::ClassId);
}

// Objects whose contents this system does not read: made, and their property block kept.
template <class T> FbxObject* ReadPropertiesAs(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    T* object = CreateObjectForRead<T>(reader.Manager(), record.name, record.referenced,
                                       &reader.Templates());
    if (object)
        reader.ReadPropertiesWithProgress(object);
    return object;
}

// A constraint of a class registered for its subtype, or a generic one.
FbxObject* ReadConstraintRecord(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    // The class registered for the "Constraint" file type and this subtype is used only when it
    // derives from FbxConstraint and AsConstraint gives an object made from it. Otherwise the
    // record becomes a generic object with FbxConstraint as the fallback.
    ClassRef registered = reader.Manager()->FindClassByFileType("Constraint", record.subType);
    if (!registered.IsNull() && registered.IsA(FbxConstraint::ClassId))
        if (FbxConstraint* constraint = AsConstraint(CreateObjectForRead(
                registered, reader.Manager(), record.name, record.referenced, &reader.Templates())))
            return constraint;
    return ReadGenericObject(reader, record, FbxConstraint::ClassId);
}

// The scene's own settings take the record's values; no object is made or registered.
FbxObject* ReadGlobalSettingsRecord(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    // When the record's document is not a scene, or the scene has no settings, nothing is read
    // from the record here.
    FbxScene* scene = ObjectAs<FbxScene>(record.document);
    FbxGlobalSettings* settings = scene ? scene->GlobalSettingsOf() : nullptr;
    if (settings)
        reader.ReadGlobalSettings(*settings);
    return nullptr;
}

// The manager keeps scene references as system objects; the id maps do not know them.
FbxObject* ReadSceneReferenceRecord(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    // Only a reference that was actually made is kept; a null passes through.
    FbxObject* reference = ReadAs<FbxSceneReference, &Fbx7ReaderImpl::ReadSceneReference>(reader, record);
    if (reference)
        reader.Manager()->KeepAsSystemObject(reference);
    return reference;
}

// Rows are tried from top to bottom and the first match wins, so a type's rows with a subtype come
// before its row without one, and the all-null row must stay last. Example: "Pose"/"BindPose" in a
// scene passes the "CharacterPose" row's scene check, fails its subtype and reaches MakePose;
// without a scene, that first "Pose" row already returns null. A "Container" outside a scene skips
// its row and reaches the catch-all.
const Fbx7ObjectRow kRows[] = {
    // The scene information is read with the header.
    {"SceneInfo", nullptr, Row::kAnyDocument, Row::kUnregistered, &NothingMade},

    // Models, node attributes, poses.
    {"Model", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadModelRecord},
    {"NodeAttribute", nullptr, Row::kAnyDocument, Row::kInDocument,
     &Fbx7ReaderImpl::MakeNodeAttribute},
    {"Pose", "CharacterPose", Row::kSceneOrNothing, Row::kMapsOnly,
     &ReadPropertiesAs<FbxCharacterPose>},
    {"Pose", "BindPose", Row::kSceneOrNothing, Row::kInDocument, &Fbx7ReaderImpl::MakePose},
    {"Pose", "RestPose", Row::kSceneOrNothing, Row::kInDocument, &Fbx7ReaderImpl::MakePose},
    {"Pose", nullptr, Row::kSceneOrNothing, Row::kUnregistered, &NothingMade},

    // Geometry, deformers, shapes.
    {"Geometry", "Mesh", Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxMesh, &Fbx7ReaderImpl::ReadMesh>},
    {"Geometry", "Nurb", Row::kAnyDocument, Row::kInDocument, &ReadPropertiesAs<FbxNurbs>},
    {"Geometry", "NurbsSurface", Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxNurbsSurface, &Fbx7ReaderImpl::ReadNurbsSurface>},
    {"Geometry", "Patch", Row::kAnyDocument, Row::kInDocument, &ReadPropertiesAs<FbxPatch>},
    {"Geometry", "Shape", Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxShape, &Fbx7ReaderImpl::ReadShape>},
    {"Geometry", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadGenericBelow<FbxGeometry>},
    {"Deformer", "VertexCacheDeformer", Row::kSceneOrNothing, Row::kInDocument,
     &ReadPropertiesAs<FbxVertexCacheDeformer>},
    {"Deformer", "Skin", Row::kSceneOrNothing, Row::kInDocument,
     &ReadAs<FbxSkin, &Fbx7ReaderImpl::ReadSkin>},
    {"Deformer", "Cluster", Row::kSceneOrNothing, Row::kInDocument,
     &ReadAs<FbxCluster, &Fbx7ReaderImpl::ReadCluster>},
    {"Deformer", "BlendShape", Row::kSceneOrNothing, Row::kInDocument,
     &ReadAs<FbxBlendShape, &Fbx7ReaderImpl::ReadBlendShape>},
    {"Deformer", "BlendShapeChannel", Row::kSceneOrNothing, Row::kInDocument,
     &ReadAs<FbxBlendShapeChannel, &Fbx7ReaderImpl::ReadBlendShapeChannel>},
    {"Deformer", nullptr, Row::kSceneOrNothing, Row::kInDocument, &ReadGenericBelow<FbxDeformer>},

    // Materials, textures, videos, thumbnails.
    {"ProceduralTexture", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxProceduralTexture, &Fbx7ReaderImpl::ReadProceduralTexture>},
    {"Material", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadMaterialRecord},
    {"Texture", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadTextureRecord},
    {"Thumbnail", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxThumbnail, &Fbx7ReaderImpl::ReadThumbnail>},
    {"Video", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxVideo, &Fbx7ReaderImpl::ReadVideo>},
    {"LayeredTexture", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxLayeredTexture, &Fbx7ReaderImpl::ReadLayeredTexture>},

    // Scenes only; in other documents these records become generic objects.
    {"Container", nullptr, Row::kSceneOnly, Row::kInDocument, &ReadPropertiesAs<FbxContainer>},
    {"ControlSetPlug", "ControlSetPlug", Row::kSceneOnly, Row::kMapsOnly,
     &ReadAs<FbxControlSetPlug, &Fbx7ReaderImpl::ReadVersionedProperties>},
    {"ControlSetPlug", nullptr, Row::kSceneOnly, Row::kUnregistered, &NothingMade},
    {"Cache", nullptr, Row::kSceneOnly, Row::kInDocument, &ReadPropertiesAs<FbxCache>},
    {"GlobalSettings", nullptr, Row::kSceneOnly, Row::kUnregistered, &ReadGlobalSettingsRecord},

    // Constraints and characters.
    {"Constraint", "Character", Row::kAnyDocument, Row::kMapsOnly,
     &ReadPropertiesAs<FbxCharacter>},
    {"Constraint", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadConstraintRecord},

    // Documents, collections and objects that only carry properties.
    {"GenericNode", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxGenericNode, &Fbx7ReaderImpl::ReadGenericNode>},
    {"Implementation", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxImplementation, &Fbx7ReaderImpl::ReadImplementation>},
    {"BindingTable", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxBindingTable>},
    {"BindingOperator", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxBindingOperator>},
    {"SelectionNode", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxSelectionNode>},
    {"Collection", "SelectionSet", Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxSelectionSet>},
    {"Collection", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxCollection, &Fbx7ReaderImpl::ReadCollection>},
    {"Document", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxDocument, &Fbx7ReaderImpl::ReadDocumentObject>},
    {"ObjectMetaData", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxObjectMetaData>},
    {"SceneReference", nullptr, Row::kAnyDocument, Row::kUnregistered, &ReadSceneReferenceRecord},

    // Animation.
    {"AnimationStack", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxAnimStack, &Fbx7ReaderImpl::ReadAnimationStack>},
    {"AnimationLayer", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxAnimLayer, &Fbx7ReaderImpl::ReadAnimationLayer>},
    {"AnimationCurveNode", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxAnimCurveNode, &Fbx7ReaderImpl::ReadAnimationCurveNode>},
    {"AnimationCurve", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxAnimCurve, &Fbx7ReaderImpl::ReadAnimationCurve>},

    // Anything else.
    {nullptr, nullptr, Row::kAnyDocument, Row::kInDocument, &ReadGenericBelow<FbxObject>},
};

// A null pattern matches any text. Otherwise the match is exact and case-sensitive, and text must
// not be null.
bool Matches(const char* pattern, const char* text)
{
    return !pattern || std::strcmp(pattern, text) == 0;
}

} // namespace

// Returns the whole table, in the order FindObjectRow tries it.
std::span<const Fbx7ObjectRow> Fbx7ObjectRows()
{
    return kRows;
}

// Once a row's type name matches, its scene mark is checked before its subtype. hasScene changes
// the outcome only for rows marked kSceneOrNothing or kSceneOnly.
const Fbx7ObjectRow* FindObjectRow(const char* typeName, const char* subType, bool hasScene)
{
    for (const Fbx7ObjectRow& row : kRows)
    {
        if (!Matches(row.typeName, typeName))
            continue;
        // kSceneOrNothing without a scene ends the search before any subtype is compared, so no
        // record of that type gets a row. Example: "Deformer"/"Skin" outside a scene returns null
        // here instead of reaching the generic "Deformer" row or the catch-all.
        if (row.scene == Row::kSceneOrNothing && !hasScene)
            return nullptr;
        // kSceneOnly without a scene only skips this row, so the record goes on to later rows, up
        // to the catch-all.
        if (row.scene == Row::kSceneOnly && !hasScene)
            continue;
        if (Matches(row.subType, subType))
            return &row;
    }
    return nullptr;
}

// ResolveObjectClass picks the class from the record's type and subtype, given the fallback. A
// record naming a referenced object is made by CreateGenericObjectForRead, which takes that object
// and the templates. Otherwise a class that stays null makes nothing, and a made object gets the
// templates applied.
FbxObject* MakeGenericObject(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record,
                             ClassRef fallback)
{
    ClassRef resolved =
        ResolveObjectClass(record.typeName, record.subType, reader.Manager(), fallback);
    if (record.referenced)
        return CreateGenericObjectForRead(reader.Manager(), record.name, record.referenced,
                                          resolved, &reader.Templates());
    if (resolved.IsNull())
        return nullptr;
    FbxObject* object = reader.Manager()->CreateObject(resolved, record.name);
    reader.Templates().ApplyTo(object);
    return object;
}

// Makes the object as MakeGenericObject does, then reads its property block. It returns null when
// nothing was made, and then no properties are read.
FbxObject* ReadGenericObject(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record,
                             ClassRef fallback)
{
    FbxObject* object = MakeGenericObject(reader, record, fallback);
    if (object)
        reader.ReadPropertiesWithProgress(object);
    return object;
}

} // namespace kit
