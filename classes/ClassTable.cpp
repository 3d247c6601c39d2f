// The kit's registration table. Order matters: parents come before their children, and the
// first class entered under an FBX (type, subtype) pair keeps it. One row per class.
#include "animation/AnimationServices.h"
#include "animation/FbxAnimEvalClassic.h"
#include "animation/FbxAnimCurveKFCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "fileio/FbxIOBase.h"
#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxBoundary.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxDeformer.h"
#include "geometry/FbxProceduralTexture.h"
#include "geometry/FbxVertexCacheDeformer.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxGeometryBase.h"
#include "geometry/FbxGeometryWeightedMap.h"
#include "geometry/FbxLayerContainer.h"
#include "geometry/FbxLayeredTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsCurve.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSubDiv.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/FbxThumbnail.h"
#include "geometry/FbxTrimNurbsSurface.h"
#include "geometry/FbxVideo.h"
#include "geometry/GeometryServices.h"
#include "objects/ClassRegistry.h"
#include "objects/PropertyOnlyObjects.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxLibrary.h"
#include "objects/FbxObject.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraStereo.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxLight.h"
#include "scene/FbxMarker.h"
#include "scene/FbxNode.h"
#include "scene/FbxNodeAttribute.h"
#include "scene/FbxNull.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"
#include "scene/FbxSkeleton.h"
#include "scene/PlainNodeAttributes.h"
#include "scene/SceneServices.h"

namespace kit
{

namespace
{
// The two hand-written rows, the root and FbxAnimCurve, show the seven fields: name, class id,
// parent class id, maker, FBX type, subtype and prefix. ClassRow takes only the name and the last
// three. A child's row must follow its parent's: FbxNodeAttribute precedes FbxNull and FbxCamera,
// FbxGeometry precedes FbxMesh, and FbxDeformer precedes FbxSkin. Where rows share a pair, the
// earlier keeps it. So (Material, "") finds FbxSurfaceMaterial, and (AnimationCurve, "") finds the
// FbxAnimCurve row, whose maker is FbxAnimCurveKFCurve::Allocate and whose parent,
// FbxAnimCurveBase, comes just before it.
const ClassTableRow kClassTable[] = {
    // The root by hand; below it: class name, FBX type, FBX subtype, name prefix.
    {"FbxObject", &FbxObject::ClassId, nullptr, &FbxObject::NewInstance, "Object", "", nullptr},
    ClassRow<FbxCollection>("FbxCollection", "Collection", "", "Collection::"),
    // Made by the readers and filled with properties only.
    ClassRow<FbxGenericNode>("FbxGenericNode", "GenericNode", "", "GenericNode::"),
    ClassRow<FbxImplementation>("FbxImplementation", "Implementation", "", "Implementation::"),
    ClassRow<FbxObjectMetaData>("FbxObjectMetaData", "ObjectMetaData", "", "ObjectMetaData::"),
    ClassRow<FbxSceneReference>("FbxSceneReference", "SceneReference", "", "SceneReference::"),
    ClassRow<FbxControlSetPlug>("FbxControlSetPlug", "ControlSetPlug", "ControlSetPlug",
                                "ControlSetPlug::"),
    ClassRow<FbxContainer>("FbxContainer", "Container", "", "Container::"),
    ClassRow<FbxCache>("FbxCache", "Cache", "", "Cache::"),
    ClassRow<FbxBindingTable>("FbxBindingTable", "BindingTable", "", "BindingTable::"),
    ClassRow<FbxBindingOperator>("FbxBindingOperator", "BindingOperator", "", "BindingOperator::"),
    ClassRow<FbxSelectionNode>("FbxSelectionNode", "SelectionNode", "", "SelectionNode::"),
    ClassRow<FbxSelectionSet>("FbxSelectionSet", "Collection", "SelectionSet", "SelectionSet::"),
    ClassRow<FbxConstraint>("FbxConstraint", "Constraint", "", "Constraint::"),
    ClassRow<FbxCharacter>("FbxCharacter", "Constraint", "Character", "Character::"),
    ClassRow<FbxCharacterPose>("FbxCharacterPose", "Pose", "CharacterPose", "Pose::"),
    ClassRow<FbxDocument>("FbxDocument", "Document", "", "Document::"),
    ClassRow<FbxDocumentInfo>("FbxDocumentInfo", "SceneInfo", "", nullptr),
    ClassRow<FbxLibrary>("FbxLibrary", nullptr, nullptr, nullptr),
    ClassRow<FbxNode>("FbxNode", "Model", "", "Model::"),
    ClassRow<FbxNodeAttribute>("FbxNodeAttribute", "NodeAttribute", "NodeAttribute",
                               "NodeAttribute::"),
    ClassRow<FbxNull>("FbxNull", "NodeAttribute", "Null", nullptr),
    // Files never select a skeleton by type: readers make it by class.
    ClassRow<FbxSkeleton>("FbxSkeleton", nullptr, nullptr, nullptr),
    ClassRow<FbxCamera>("FbxCamera", "NodeAttribute", "Camera", nullptr),
    ClassRow<FbxLight>("FbxLight", "NodeAttribute", "Light", nullptr),
    ClassRow<FbxCameraStereo>("FbxCameraStereo", "NodeAttribute", "CameraStereo", nullptr),
    ClassRow<FbxCameraSwitcher>("FbxCameraSwitcher", "NodeAttribute", "CameraSwitcher", nullptr),
    ClassRow<FbxMarker>("FbxMarker", "NodeAttribute", "Marker", nullptr),
    ClassRow<FbxLODGroup>("FbxLODGroup", "NodeAttribute", "LodGroup", nullptr),
    ClassRow<FbxCachedEffect>("FbxCachedEffect", "NodeAttribute", "CachedEffect", nullptr),
    ClassRow<FbxOpticalReference>("FbxOpticalReference", "NodeAttribute", "Optical", nullptr),
    ClassRow<FbxGlobalSettings>("FbxGlobalSettings", "GlobalSettings", "", nullptr),
    ClassRow<FbxScene>("FbxScene", "Scene", "", "Scene::"),
    ClassRow<FbxPose>("FbxPose", "Pose", "", "Pose::"),
    // Files never make these three: no look-up by type.
    ClassRow<FbxLayerContainer>("FbxLayerContainer", nullptr, nullptr, nullptr),
    ClassRow<FbxGeometryBase>("FbxGeometryBase", nullptr, nullptr, nullptr),
    ClassRow<FbxGeometry>("FbxGeometry", nullptr, nullptr, nullptr),
    // Materials, textures and videos. The three materials share "Material": readers pick the
    // class from the file's shading model.
    ClassRow<FbxSurfaceMaterial>("FbxSurfaceMaterial", "Material", "", "Material::"),
    ClassRow<FbxSurfaceLambert>("FbxSurfaceLambert", "Material", "", nullptr),
    ClassRow<FbxSurfacePhong>("FbxSurfacePhong", "Material", "", nullptr),
    ClassRow<FbxTexture>("FbxTexture", nullptr, nullptr, nullptr),
    ClassRow<FbxProceduralTexture>("FbxProceduralTexture", "ProceduralTexture", "",
                                   "ProceduralTexture::"),
    ClassRow<FbxFileTexture>("FbxFileTexture", "Texture", nullptr, "Texture::"),
    ClassRow<FbxLayeredTexture>("FbxLayeredTexture", "LayeredTexture", nullptr, "LayeredTexture::"),
    ClassRow<FbxVideo>("FbxVideo", "Video", "Clip", "Video::"),
    ClassRow<FbxThumbnail>("FbxThumbnail", "Thumbnail", "", "Thumbnail::"),
    // Geometries, deformers and their parts that files name.
    ClassRow<FbxMesh>("FbxMesh", "Geometry", "Mesh", nullptr),
    ClassRow<FbxShape>("FbxShape", "Geometry", "Shape", nullptr),
    ClassRow<FbxNurbs>("FbxNurbs", "Geometry", "Nurb", nullptr),
    ClassRow<FbxNurbsSurface>("FbxNurbsSurface", "Geometry", "NurbsSurface", nullptr),
    ClassRow<FbxPatch>("FbxPatch", "Geometry", "Patch", nullptr),
    ClassRow<FbxNurbsCurve>("FbxNurbsCurve", "Geometry", "NurbsCurve", nullptr),
    ClassRow<FbxBoundary>("FbxBoundary", "Geometry", "Boundary", nullptr),
    ClassRow<FbxTrimNurbsSurface>("FbxTrimNurbsSurface", "Geometry", "TrimNurbsSurface", nullptr),
    ClassRow<FbxSubDiv>("FbxSubDiv", "Geometry", "Subdiv", nullptr),
    ClassRow<FbxGeometryWeightedMap>("FbxGeometryWeightedMap", "GeometryWeightedMap", "",
                                     "GeometryWeightedMap::"),
    ClassRow<FbxDeformer>("FbxDeformer", "Deformer", "", "Deformer::"),
    ClassRow<FbxVertexCacheDeformer>("FbxVertexCacheDeformer", "Deformer", "VertexCacheDeformer",
                                     nullptr),
    ClassRow<FbxSubDeformer>("FbxSubDeformer", "SubDeformer", "", "SubDeformer::"),
    ClassRow<FbxSkin>("FbxSkin", "Deformer", "Skin", nullptr),
    ClassRow<FbxCluster>("FbxCluster", "Deformer", "Cluster", nullptr),
    ClassRow<FbxBlendShape>("FbxBlendShape", "Deformer", "BlendShape", nullptr),
    ClassRow<FbxBlendShapeChannel>("FbxBlendShapeChannel", "Deformer", "BlendShapeChannel",
                                   nullptr),
    AbstractClassRow<FbxAnimCurveBase>("FbxAnimCurveBase", nullptr, nullptr, nullptr),
    // Every curve asked for, by class or by "AnimationCurve", is an FbxAnimCurveKFCurve.
    {"FbxAnimCurve", &FbxAnimCurve::ClassId, &FbxAnimCurveBase::ClassId,
     &FbxAnimCurveKFCurve::Allocate, "AnimationCurve", "", "AnimCurve::"},
    ClassRow<FbxAnimCurveKFCurve>("FbxAnimCurveKFCurve", "AnimationCurve", "", "AnimCurve::"),
    ClassRow<FbxAnimCurveNode>("FbxAnimCurveNode", "AnimationCurveNode", "", "AnimCurveNode::"),
    ClassRow<FbxAnimStack>("FbxAnimStack", "AnimationStack", "", "AnimStack::"),
    ClassRow<FbxAnimLayer>("FbxAnimLayer", "AnimationLayer", "", "AnimLayer::"),
    AbstractClassRow<FbxAnimEvaluator>("FbxAnimEvaluator", nullptr, nullptr, "AnimEvaluator::"),
    ClassRow<FbxAnimEvalClassic>("FbxAnimEvalClassic", "AnimationEvaluator", "", nullptr),
    ClassRow<FbxIOSettings>("FbxIOSettings", nullptr, nullptr, nullptr),
    ClassRow<FbxIOBase>("FbxIOBase", nullptr, nullptr, nullptr),
    ClassRow<FbxImporter>("FbxImporter", nullptr, nullptr, nullptr),
};

// Started in this order by the first manager, stopped last first by the last one.
const KitServiceRow kServices[] = {
    {&SceneServices::Start, &SceneServices::Stop},
    {&GeometryServices::Start, &GeometryServices::Stop},
    {&AnimationServices::Start, &AnimationServices::Stop},
};
} // namespace

// Hands the registry the whole table as a read-only span. The array is a namespace-scope constant,
// so the span stays valid for the whole program. Its length follows the initialiser, so no count
// has to be kept in step when a row is added.
std::span<const ClassTableRow> ClassTableRows()
{
    // The array converts to the span directly. Rows as written decide look-ups by pair. An object
    // typed Deformer with subtype Skin finds FbxSkin, Deformer with an empty subtype finds
    // FbxDeformer, and rows with a null type are reached only by class.
    return kClassTable;
}

// Same shape for the service hooks: a span over the constant array, each row a Start and Stop pair
// for the scene, geometry and animation services.
std::span<const KitServiceRow> KitServiceRows()
{
    // With these three rows, animation services start last and so stop first; a new row's position
    // decides both its start and its stop turn.
    return kServices;
}

} // namespace kit
