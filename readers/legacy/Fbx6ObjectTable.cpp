/*
 * Maps a record of the "Objects" section to the function that reads it, by its type name, its
 * subtype and whether a scene is being read. FindFbx6ObjectRow walks the ordered table kRows and
 * returns the first row that matches. Each row's function gets the reader and the record, makes
 * the object (mostly in the reader's manager, from its templates and the referenced object), reads
 * the record's contents into it, and returns it. It returns null when nothing was made or when
 * what was made is already placed elsewhere. The remaining column of the row is left for the
 * caller.
 */
#include "readers/legacy/Fbx6ObjectTable.h"

#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "geometry/FbxBoundary.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxDeformer.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxLayeredTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsCurve.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSubDiv.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/FbxThumbnail.h"
#include "geometry/FbxTrimNurbsSurface.h"
#include "geometry/FbxVertexCacheDeformer.h"
#include "geometry/FbxVideo.h"
#include "objects/FbxCollection.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObjectManager.h"
#include "objects/ObjectCast.h"
#include "objects/PropertyOnlyObjects.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxNode.h"
#include "scene/FbxNodeAttribute.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"

#include <cstring>

namespace kit
{

namespace
{

using Row = Fbx6ObjectRow;

// The first record of a full name makes the material; a later one is passed over.
FbxObject* ReadMaterialRecord(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    // The duplicate returns null, so the dispatcher gets nothing from it and the first material is
    // kept as it was read.
    if (reader.ObjectNamed(record.fullName))
        return nullptr;
    return reader.ReadMaterial(record.name, record.subType,
                               ObjectCast<FbxSurfaceMaterial>(record.referenced));
}

// A texture is made as the texture definition class when one is registered.
FbxObject* ReadTextureRecord(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    FbxFileTexture* texture =
        CreateObjectForRead<FbxFileTexture>(reader.Manager(), record.name, record.referenced,
                                            &reader.Templates(), "ADSKTextureDefinition");
    // If creation fails, ReadTexture is skipped and null is returned.
    if (texture)
        reader.ReadTexture(*texture);
    return texture;
}

// A pose joins the scene when its entries read; otherwise it is destroyed.
FbxObject* ReadPoseRecord(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    // The pose is made in the manager, not in the document; it reaches the document only through
    // the root property link below.
    FbxPose* pose = FbxPose::MakeInManager(reader.Manager(), record.name);
    if (!pose)
        return nullptr;
    // Only "BindPose" and "RestPose" records reach this function, so a false value here means a
    // rest pose.
    const bool isBind = std::strcmp(record.subType, "BindPose") == 0;
    pose->WritePoseKind(isBind);
    if (reader.ReadPose(*pose, isBind))
        record.document->RootProperty().LinkSourceObject(pose, 0);
    else
        pose->DropObject(false);
    // Null is returned on both paths: a pose that joined the document is already linked, and a
    // dropped one no longer exists.
    return nullptr;
}

// Used for the subtypes of "Pose" and "ControlSetPlug" that have no row of their own: the record
// is passed over without making anything.
FbxObject* NothingMade(Fbx6Reader&, const Fbx6ObjectRecord&)
{
    return nullptr;
}

// The manager's handler of the extension takes the record's parameters.
FbxObject* ReportExtension(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    // Nothing is made, so the dispatcher gets null.
    reader.ReportMissingExtension(record.name, record.subType);
    return nullptr;
}

// A model without subtype is a mesh, or the camera switcher by its name. Nodes are also
// entered by name for the passes after the read.
FbxObject* ReadModelRecord(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    const char* subType = record.subType;
    // For example, an empty subtype with the name "Camera Switcher" gives "CameraSwitcher", and
    // with "Cube" it gives "Mesh". A non-empty subtype is kept as it is.
    if (!*subType)
        subType = std::strcmp(record.name, "Camera Switcher") == 0 ? "CameraSwitcher" : "Mesh";
    FbxNode* node = CreateObjectForRead<FbxNode>(reader.Manager(), record.name, record.referenced,
                                                 &reader.Templates());
    if (!node)
        return nullptr;
    // The node is entered under its read name before ReadModel runs, so it is in the map even if
    // that read stops early. The record must carry a reference list, because it is dereferenced on
    // the next line.
    reader.ModelsByName().Add(node->ReadName(), node);
    reader.ReadModel(*node, subType, *record.references);
    return node;
}

FbxObject* ReadNodeAttributeRecord(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    // ReadNodeAttribute chooses the attribute's class from the subtype; its property block is read
    // only when an attribute was made.
    FbxNodeAttribute* attribute =
        reader.ReadNodeAttribute(record.subType, record.name, record.fullName, record.referenced);
    if (attribute)
        reader.ReadPropertiesWithProgress(attribute, true);
    return attribute;
}

// Scene information of the "UserData" type replaces the document's.
FbxObject* ReadSceneInfoRecord(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    // The document keeps its current information object when ReadSceneInfoProperties returns null.
    if (FbxDocumentInfo* info = reader.ReadSceneInfoProperties(record.subType))
        record.document->ReplaceInfoObject(info);
    return nullptr;
}

// The scene's own settings take the record's values; nothing is made.
FbxObject* ReadGlobalSettingsRecord(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    // A document that is not a scene casts to null, and then the settings are not read. The row
    // for this record already limits it to scenes.
    FbxScene* scene = ObjectCast<FbxScene>(record.document);
    if (FbxGlobalSettings* settings = scene ? scene->GlobalSettingsOf() : nullptr)
        reader.ReadGlobalSettings(*settings);
    return nullptr;
}

// Objects whose contents this system does not read: made, and their property block kept.
template <class T> FbxObject* ReadPropertiesAs(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    T* object = CreateObjectForRead<T>(reader.Manager(), record.name, record.referenced,
                                       &reader.Templates());
    if (object)
        reader.ReadPropertiesWithProgress(object, true);
    return object;
}

// An object of the class the record's type and subtype name, registered at run time below the
// fallback when no class has them.
FbxObject* ReadGenericObject(Fbx6Reader& reader, const Fbx6ObjectRecord& record, ClassRef fallback)
{
    // When no class is known under the type and subtype, ResolveObjectClass gives one registered
    // below the fallback, as the comment above says.
    ClassRef resolved =
        ResolveObjectClass(record.typeName, record.subType, reader.Manager(), fallback);
    FbxObject* object = CreateGenericObjectForRead(reader.Manager(), record.name, record.referenced,
                                                   resolved, &reader.Templates());
    if (object)
        reader.ReadPropertiesWithProgress(object, true);
    return object;
}

// Fixing the fallback as a template argument gives this function the two-parameter form that the
// table's rows take.
template <class Fallback>
FbxObject* ReadGenericBelow(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    return ReadGenericObject(reader, record, Fallback::ClassId);
}

// A constraint of the class registered for its subtype, or a generic one.
FbxObject* ReadConstraintRecord(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    // The registered class is used only if it derives from FbxConstraint. If it does not, if no
    // class is registered, or if creation or the cast fails, a generic object below FbxConstraint
    // is read instead.
    ClassRef registered = reader.Manager()->FindClassByFileType("Constraint", record.subType);
    if (!registered.IsNull() && registered.IsA(FbxConstraint::ClassId))
        if (FbxConstraint* constraint = AsConstraint(CreateObjectForRead(
                registered, reader.Manager(), record.name, record.referenced, &reader.Templates())))
        {
            reader.ReadPropertiesWithProgress(constraint, true);
            return constraint;
        }
    return ReadGenericObject(reader, record, FbxConstraint::ClassId);
}

// A generic node is always new: the file cannot refer to another document's.
FbxObject* ReadGenericNodeRecord(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    // Unlike the other readers, record.referenced is not passed here.
    FbxGenericNode* node = FbxGenericNode::MakeInManager(reader.Manager(), record.name);
    if (node)
        reader.ReadGenericNode(*node);
    return node;
}

// Stacks and layers are made inside the document read into.
template <class T> FbxObject* ReadInDocument(Fbx6Reader& reader, const Fbx6ObjectRecord& record)
{
    // Made through the document as its container rather than in the manager, so the object is
    // inside the document from the start.
    T* object = T::MakeInContainer(record.document, record.name);
    if (object)
        reader.ReadPropertiesWithProgress(object, true);
    return object;
}

// Row order decides the result, because the first match wins. Rows with a subtype must come before
// the null-subtype row of the same type. For example, "Geometry"/"NurbsCurve" reaches
// ReadPropertiesAs<FbxNurbsCurve> before the "Geometry" catch-all turns it into a generic
// geometry. The last row matches every type and subtype.
const Fbx6ObjectRow kRows[] = {
    {"PluginParameters", nullptr, Row::kAnyDocument, Row::kUnregistered, &ReportExtension},
    {"SceneInfo", nullptr, Row::kAnyDocument, Row::kUnregistered, &ReadSceneInfoRecord},

    {"Model", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadModelRecord},
    {"NodeAttribute", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadNodeAttributeRecord},

    {"Geometry", "Mesh", Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxMesh, &Fbx6Reader::ReadMesh>},
    {"Geometry", "Subdiv", Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxSubDiv, &Fbx6Reader::ReadSubdiv>},
    {"Geometry", "Nurb", Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxNurbs, &Fbx6Reader::ReadNurb>},
    {"Geometry", "NurbsSurface", Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxNurbsSurface, &Fbx6Reader::ReadNurbsSurface>},
    {"Geometry", "Patch", Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxPatch, &Fbx6Reader::ReadPatch>},
    {"Material", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadMaterialRecord},
    {"Texture", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadTextureRecord},
    {"Thumbnail", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxThumbnail, &Fbx6Reader::ReadThumbnail>},
    {"Video", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxVideo, &Fbx6Reader::ReadVideo>},
    {"Deformer", "Skin", Row::kSceneOrNothing, Row::kInDocument,
     &ReadAs<FbxSkin, &Fbx6Reader::ReadSkin>},
    {"Deformer", "Cluster", Row::kSceneOrNothing, Row::kInDocument,
     &ReadAs<FbxCluster, &Fbx6Reader::ReadCluster>},
    {"Pose", "BindPose", Row::kSceneOrNothing, Row::kUnregistered, &ReadPoseRecord},
    {"Pose", "RestPose", Row::kSceneOrNothing, Row::kUnregistered, &ReadPoseRecord},
    {"LayeredTexture", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxLayeredTexture, &Fbx6Reader::ReadLayeredTexture>},

    // Geometries, deformers and poses this system keeps only with their properties.
    {"Geometry", "NurbsCurve", Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxNurbsCurve>},
    {"Geometry", "TrimNurbsSurface", Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxTrimNurbsSurface>},
    {"Geometry", "Boundary", Row::kAnyDocument, Row::kInDocument, &ReadPropertiesAs<FbxBoundary>},
    {"Geometry", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadGenericBelow<FbxGeometry>},
    {"Deformer", "VertexCacheDeformer", Row::kSceneOrNothing, Row::kInDocument,
     &ReadPropertiesAs<FbxVertexCacheDeformer>},
    {"Deformer", nullptr, Row::kSceneOrNothing, Row::kInDocument, &ReadGenericBelow<FbxDeformer>},
    {"Pose", "CharacterPose", Row::kSceneOrNothing, Row::kMapOnly,
     &ReadPropertiesAs<FbxCharacterPose>},
    {"Pose", nullptr, Row::kSceneOrNothing, Row::kUnregistered, &NothingMade},

    // Scenes only; in other documents these records become generic objects.
    {"Container", nullptr, Row::kSceneOnly, Row::kInDocument, &ReadPropertiesAs<FbxContainer>},
    {"GenericNode", nullptr, Row::kSceneOnly, Row::kInDocument, &ReadGenericNodeRecord},
    {"Constraint", nullptr, Row::kSceneOnly, Row::kInDocument, &ReadConstraintRecord},
    {"ControlSetPlug", "ControlSetPlug", Row::kSceneOnly, Row::kInDocument,
     &ReadPropertiesAs<FbxControlSetPlug>},
    {"ControlSetPlug", nullptr, Row::kSceneOnly, Row::kUnregistered, &NothingMade},
    {"Cache", nullptr, Row::kSceneOnly, Row::kInDocument, &ReadPropertiesAs<FbxCache>},
    {"GlobalSettings", nullptr, Row::kSceneOnly, Row::kUnregistered, &ReadGlobalSettingsRecord},

    // Documents, collections and objects that only carry properties.
    {"Implementation", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxImplementation>},
    {"BindingTable", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxBindingTable>},
    {"BindingOperator", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxBindingOperator>},
    {"SelectionNode", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxSelectionNode>},
    {"Collection", "SelectionSet", Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxSelectionSet, &Fbx6Reader::ReadCollection>},
    {"Collection", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxCollection, &Fbx6Reader::ReadCollection>},
    {"Document", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxDocument, &Fbx6Reader::ReadDocumentObject>},
    {"ObjectMetaData", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadPropertiesAs<FbxObjectMetaData>},

    // Animation.
    {"AnimationStack", nullptr, Row::kAnyDocument, Row::kMapOnly, &ReadInDocument<FbxAnimStack>},
    {"AnimationLayer", nullptr, Row::kAnyDocument, Row::kMapOnly, &ReadInDocument<FbxAnimLayer>},

    // Anything else.
    {nullptr, nullptr, Row::kAnyDocument, Row::kInDocument, &ReadGenericBelow<FbxObject>},
};

// A null pattern matches any text, including an empty subtype.
bool Matches(const char* pattern, const char* text)
{
    return !pattern || std::strcmp(pattern, text) == 0;
}

} // namespace

// The type name is checked first, then the scene rule, then the subtype. Within a type, the first
// kSceneOrNothing row ends the search in a document without a scene, whatever the subtype. For
// example, "Deformer"/"Skin" returns null there instead of falling to the generic row.
const Fbx6ObjectRow* FindFbx6ObjectRow(const char* typeName, const char* subType, bool hasScene)
{
    for (const Fbx6ObjectRow& row : kRows)
    {
        if (!Matches(row.typeName, typeName))
            continue;
        if (row.scene == Row::kSceneOrNothing && !hasScene)
            return nullptr;
        // In a document without a scene, kSceneOnly rows are skipped. Their records then fall
        // through to the final row and become generic objects below FbxObject.
        if (row.scene == Row::kSceneOnly && !hasScene)
            continue;
        if (Matches(row.subType, subType))
            return &row;
    }
    // Since the last row matches any record in any document, null in practice comes only from the
    // kSceneOrNothing case above.
    return nullptr;
}

} // namespace kit
