// The reader of FBX files of major version 5 and below. The reader factory probes every input
// with one (opening only reads the file's header, so a probe costs little on any file) and
// makes a fresh one for versions below 6; the importer opens the file through it, has it load
// the read options (the header summary, the take list) and read the file into a scene, and
// destroys it. The reader's status is the importer's.
//
// Two layouts: files before 5.8 (and 5.8.0 files without "Definitions") keep their models at
// the top level, name each other by bare node name and build the hierarchy from "Children"
// lists; later files keep typed objects in "Objects", named "Type::Name", and link them by
// "Connections". The objects-by-name map holds every object that links, takes and poses name,
// under the name its record gives; "Model::Scene" is the scene's root node.
//
// A protected file yields nothing of its content unless the import options give its password:
// it is checked before the header summary is read and again before the read.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "readers/legacy/LegacyFbxReader.h"
#include "readers/legacy/ModelNameList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit
{

class ChannelNodeRef;
class FbxAnimLayer;
class FbxCamera;
class FbxCameraSwitcher;
class FbxCluster;
class FbxDocument;
class FbxDocumentInfo;
class FbxFileTexture;
class FbxGeometry;
class FbxGeometryBase;
class FbxImporter;
class FbxMarker;
class FbxMesh;
class FbxNode;
class FbxNurbs;
class FbxObject;
class FbxPatch;
class FbxPose;
class FbxScene;
class FbxShape;
class FbxSkin;
class FbxSurfacePhong;
class FbxThumbnail;
class FbxVideo;
class FieldFile;
class PropertyRef;
class TakeRecord;

class Fbx5Reader : public LegacyFbxReader
{
public:
    Fbx5Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId, KitStatus* status);
    ~Fbx5Reader() override;

    // The maker the reader factory calls for major versions below 6.
    static FileReader* Make(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                            KitStatus* status);

    // --- The reader interface ---
    bool OpenStreamObject(KitFile* stream) override;
    // The flags mean nothing to this reader.
    bool OpenPathWithFlags(const char* path, int flags) override;
    bool OpenCallerStream(CallerStream* stream, void* userData) override;
    // Opens the file by name, as OpenPath does.
    bool OpenNamedFile(const char* path);
    // Without an open file: code 1, false.
    bool ClosePath() override;
    // Null document: "Invalid document handle"; a document that is no scene: "Document not
    // supported" (both code 1).
    bool ReadInto(FbxDocument* document) override;

    bool ParseReadOptions(FieldFile* file, bool parse) override;
    // The read itself (Fbx5ReadBody.cpp), with the numeric locale "C"; with a file, that file
    // is read in place of the reader's own.
    bool ReadBody(FbxScene* scene, FieldFile* file);

    // --- Header summary and options (Fbx5HeaderSummary.cpp) ---
    // Records on the file whether it keeps the old layout; the section that is open (if any)
    // answers for "Definitions", else section 0 is opened for it.
    void ApplyOldLayoutRule();
    // Inside the open section: the options its content implies, the take list and the scene
    // information of "SceneGenericPersistence".
    void SetReadOptionsFromFile();
    FbxDocumentInfo* ReadSceneInfoProperties(const char* infoType) override;
    // The "Thumbnail" record at the cursor of the main file; null without an image.
    FbxThumbnail* ReadThumbnail();
    // True when the open section needs no password or the import options' one unlocks it;
    // otherwise code 5 "Wrong password".
    bool CheckPassword();

    // --- Property blocks, user properties, connections (Fbx5PropertyBlocks.cpp,
    // Fbx5Connections.cpp) ---
    // The "Properties" block at the cursor (5.8 and later) into the object's non-animatable
    // properties, then into its node attribute's.
    bool ReadProperties(FbxObject* object);
    // The "UserProperty" records at the cursor (old layout) as new properties of the object.
    bool ReadUserProperties(FbxObject* object);
    bool ReadConnections();

    // --- Shared routines (Fbx5Channels.cpp, Fbx5Names.cpp) ---
    // The channel of the tree named after the property gives its value and, unless
    // defaultsOnly, its keys to the property's curve node in the current take layer.
    void ApplyChannelsToProperty(ChannelNodeRef tree, const PropertyRef& property,
                                 bool defaultsOnly);
    // Every "Channel" record at the file's cursor, read into a free tree, applied to the
    // object's own properties (not its attribute's) as above.
    void ApplyChannelBlocks(FieldFile& file, FbxObject& object, bool defaultsOnly);
    // Completes the texture layers of an old geometry from the geometry textures.
    void FixOldTextureLayers(FbxGeometryBase& geometry);
    // "Model::" before a producer camera's or the camera switcher's name is dropped.
    static KitString StripProducerNamePrefix(const char* name);
    // The file name (joined to the file's folder) when it exists, else the relative name when
    // that exists, else whichever is given.
    KitString ChooseMediaFile(const char* fileName, const char* relativeFileName);
    static int32_t TextureBlendModeFromName(const char* name);
    static int32_t MappingModeFromName(const char* name);
    // The patch basis a "PatchType" text names, letter case ignored (4, linear, for others).
    static int32_t PatchTypeFromName(const char* name);

    // --- Scene settings blocks (Fbx5SceneSettings.cpp) ---
    // The lighting, time and renderer blocks, inside "Version5" or (old layout) at the top level.
    void ReadSceneSettingsBlocks(FbxScene& scene);
    // Old layout: the default camera, viewing mode and producer cameras, and the time settings.
    void ReadRendererSettingsAndCameras(FbxScene& scene);

    // --- Models and node attributes (Fbx5ReadModel.cpp, Fbx5ReadCamera.cpp) ---
    // The "Model" record the cursor is inside into the node; always true.
    bool ReadModel(FbxNode& node);
    void ReadNodeAttribute(FbxNode& node);
    void ReadCamera(FbxCamera& camera);
    // "CameraId" and "CameraIndexName" into the switcher.
    void ReadCameraIndex(FbxCameraSwitcher& switcher);

    // --- Geometry (Fbx5GeometryLinks.cpp, Fbx5ReadGeometry.cpp, Fbx5GeometryLayers.cpp,
    // Fbx5OldGeometry.cpp, Fbx5ReadSurfaces.cpp) ---
    // Materials, textures, deformers, shapes and texture layers written inside a geometry.
    bool ReadGeometryLinks(FbxGeometry& geometry);
    void ReadGeometryMaterials(FbxGeometry& geometry);
    void ReadGeometryTextures(FbxGeometry& geometry);
    void ReadClusterLinks(FbxGeometry& geometry);
    bool ReadGeometryShapes(FbxGeometry& geometry);
    void ReadGeometryLayers(FbxGeometry& geometry);
    // False when a value of the block is none the reader handles.
    bool ReadLayerTextureInfo(FbxGeometry& geometry, int layerIndex);
    // False when the read must stop (a corrupt record).
    bool ReadGeometry(FbxMesh& mesh);
    // The element records and "Layer" records at the cursor into the geometry's layers.
    bool ReadLayers(FbxGeometry& geometry);
    // False when the data does not fit (reported in the status); what was read stays.
    bool ReadNurb(FbxNurbs& nurbs);
    bool ReadPatch(FbxPatch& patch);

    // --- Deformers and shapes (Fbx5ReadDeformers.cpp) ---
    bool ReadClusterLink(FbxCluster& cluster);
    bool ReadCluster(FbxCluster& cluster);
    bool ReadSkin(FbxSkin& skin);
    bool ReadShape(FbxShape& shape, FbxGeometry& base);

    // --- Textures, materials, videos and the media block (Fbx5ReadMaterials.cpp,
    // Fbx5ReadMedia.cpp) ---
    bool ReadTexture(FbxFileTexture& texture);
    bool ReadMaterial(FbxSurfacePhong& material);
    // True when the video has a file name after the read.
    bool ReadVideo(FbxVideo& video);
    bool ReadMedia(FbxScene& scene, const char* folder);
    // Runs visit at each clip record of "Media" { "Video" { "Video" ... } } at the cursor (the
    // record selected, not entered).
    static void ForEachMediaVideo(FieldFile& file, const std::function<void()>& visit);
    // The file of the clip whose record the cursor is inside; empty when it has none.
    KitString ReadVideoProperties(const char* folder);

    // --- Takes (Fbx5ReadTakes.cpp) ---
    // False when a selected take failed.
    bool ReadTakes(FbxScene& scene);
    bool ReadTake(FbxScene& scene, TakeRecord& take);
    bool ReadTakeModelChannels(FieldFile& file, FbxScene& scene, TakeRecord& take);
    bool ApplyTakeTimeOffset(FbxScene& scene, TakeRecord& take);

    // --- Poses, gobos and the camera switcher (Fbx5ReadPoses.cpp) ---
    void ReadPoses(FbxScene& scene);
    void ReadPoseObjects(FbxScene& scene);
    bool ReadPose(FbxPose& pose, bool bindPose);
    void ReadCameraSwitcher(FbxScene& scene);
    void ReadGobos(FbxScene& scene);

    // --- What the read found ---
    FbxAnimLayer* CurrentTakeLayer() const { return currentTakeLayer_; }
    void SetCurrentTakeLayer(FbxAnimLayer* layer) { currentTakeLayer_ = layer; }
    KitArray<FbxFileTexture*>& GeometryTextures() { return geometryTextures_; }

private:
    bool IsOldLayout() const;

    // The main read's steps (Fbx5ReadBody.cpp, Fbx5Objects.cpp, Fbx5OldLayout.cpp,
    // Fbx5SceneFixups.cpp).
    bool ReadBodySections(FbxScene& scene);
    void ReadDefinitions(std::vector<KitString>& types);
    bool ReadObjects(FbxScene& scene, const std::vector<KitString>& types);
    bool ReadObject(FbxScene& scene, const char* type, const char* subType, const char* name,
                    const char* fullName);
    bool ReadTopLevelModels(FbxScene& scene);
    bool ResolveOldLayoutLinks(FbxScene& scene);
    void BuildOldLayoutHierarchy(FbxScene& scene);
    void LinkClusterNodes(FbxNode* root);
    void ResolvePendingTargets(FbxNode* root, bool lookAt);
    void ResolveBackgroundTextures(FbxScene& scene);
    void MergeDuplicateTextures(FbxScene& scene);
    void MergeDuplicateMaterials(FbxScene& scene);
    // Files before 5.8 keep a model's materials in its geometry's first layer: a node without
    // materials takes them, as newer files connect them.
    void ConnectLayerMaterialsToNodes(FbxScene& scene);
    void RunFixups(FbxScene& scene);
    // The layer records of meshes in files before 5.8 (Fbx5OldGeometry.cpp).
    void ReadLegacyNormals(FbxMesh& mesh);
    void ReadPolygonGroups(FbxMesh& mesh);
    void ReadVertexColorInfo(FbxMesh& mesh);
    void ReadMaterialAssignation(FbxMesh& mesh);
    void ReadMaterialIndices(FbxMesh& mesh);
    void ReadTextureIds(FbxMesh& mesh);
    void ReadGeometryUVInfo(FbxMesh& mesh);
    void ReadTextureUVIndices(FbxMesh& mesh, int32_t uvCount);
    // The layers and links after a surface's own records.
    void ReadSurfaceTail(FbxGeometry& surface);
    // The checks of the indices a file gave (code 3 for each kind dropped): polygons with a
    // corner outside the control points, layer elements whose index array points outside
    // their values or that are too short for their mapping, cluster indices outside the
    // control points (with their weights).
    void DropPolygonsOutsidePoints(FbxMesh& mesh);
    void DropElementsOutsideValues(FbxMesh& mesh);
    void DropClusterIndicesOutsidePoints(FbxGeometry& geometry);
    // The node leaves the name maps (it is about to be destroyed).
    void ForgetNode(FbxNode* node);
    // Enters the node under its name; the first node of a name answers look-ups by name.
    void AddNodeName(const char* name, FbxNode* node);
    FbxNode* NodeNamed(const char* name) const;

    // The scene being read; objects that older files write inside others join it as read.
    FbxScene* scene_ = nullptr;
    // Every node read, by name; look-ups find the first node read under a name.
    ModelNameList nodesByName_;
    std::unordered_map<std::string, FbxNode*> firstNodeByName_;
    // Links that wait for the whole scene: (the other node's name, the node), and (a
    // background media name, the camera).
    std::vector<std::pair<KitString, FbxNode*>> pendingLookAtTargets_;
    std::vector<std::pair<KitString, FbxNode*>> pendingUpVectorNodes_;
    std::vector<std::pair<KitString, FbxCamera*>> pendingBackgroundTextures_;
    FbxAnimLayer* currentTakeLayer_ = nullptr;
    // The textures read inside the geometry being read; they fill its texture layers.
    KitArray<FbxFileTexture*> geometryTextures_;
};

} // namespace kit
