// The reader of FBX files of major version 6. The reader factory makes one per file; the
// importer opens the file through it (pre-reading the global settings and the object
// statistics when asked), asks about the file, has it load the read options and read the file
// into a document, and destroys it. The reader's status is the importer's.
//
// A 6.x file names its objects by full name ("Model::Cube"), not by id: every object read is
// entered in the objects-by-name map, through which connections, takes, poses and references
// find it; "Model::Scene" is the scene's root node. The header summary (options, takes, scene
// information) lives in an extra section of the file.
//
// A protected file yields nothing of its content unless the import options give its password:
// the password is checked right after opening and again wherever section 0 is opened.
#pragma once

#include "animation/ChannelNodeRef.h"
#include "fileio/DataTypeNameCache.h"
#include "fileio/DefinitionsSection.h"
#include "fileio/FilePresence.h"
#include "fileio/PropertyTemplateMap.h"
#include "foundation/KitArray.h"
#include "foundation/KitStatus.h"
#include "foundation/KitString.h"
#include "foundation/UnitScale.h"
#include "foundation/Vec4d.h"
#include "readers/legacy/LegacyFbxReader.h"
#include "readers/legacy/ModelNameList.h"
#include "scene/AxisConvention.h"

#include <cstdint>

namespace kit
{

class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxCameraStereo;
class FbxCameraSwitcher;
class FbxCluster;
class FbxCollection;
class FbxDocument;
class FbxDocumentInfo;
class FbxFileTexture;
class FbxGenericNode;
class FbxGeometry;
class FbxGlobalSettings;
class FbxImporter;
class FbxLayeredTexture;
class FbxMesh;
class FbxNode;
class FbxNodeAttribute;
class FbxNurbs;
class FbxNurbsSurface;
class FbxObject;
class FbxPatch;
class FbxPose;
class FbxScene;
class FbxShape;
class FbxSkin;
class FbxSubDiv;
class FbxSurfaceMaterial;
class FbxThumbnail;
class FbxVideo;
class FieldFile;
class PropertyRef;
class ReferenceList;
class TimeWarpTable;
struct TimeWarpSet;
struct Fbx6ObjectRecord;

class Fbx6Reader : public LegacyFbxReader
{
public:
    Fbx6Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId, KitStatus* status);
    ~Fbx6Reader() override;

    // The maker the reader factory calls for major version 6.
    static FileReader* Make(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                            KitStatus* status);

    // --- The reader interface ---
    bool OpenStreamObject(KitFile* stream) override;
    // Bit 0 of the flags pre-reads the global settings, bit 1 the definitions; opening by path
    // alone keeps the flags of the last call (initially: definitions only).
    bool OpenPathWithFlags(const char* path, int flags) override;
    bool OpenCallerStream(CallerStream* stream, void* userData) override;
    // Without an open file: code 1 "File not opened", false.
    bool ClosePath() override;
    bool ReadInto(FbxDocument* document) override;
    // The property block at the cursor, "N" records left out.
    void ReadPropertiesOf(FbxObject* object) override;
    bool AxisAndUnit(AxisConvention* axis, UnitScale* unit) override;
    bool TypeStatistics(ObjectTypeStatistics* statistics) override;
    // The pre-read time mode; false, and mode untouched, for none.
    bool FileTimeMode(int32_t& mode) override;
    void AttachProgress(ProgressReport* progress) override { progress_ = progress; }

    bool ParseReadOptions(FieldFile* file, bool parse) override;
    // The read itself (Fbx6ReadBody.cpp); with a file, that file is read in place of the
    // reader's own. The numeric locale is "C" for its duration.
    bool ReadBody(FbxDocument* document, FieldFile* file);

    // --- Password, header summary and pre-reads (Fbx6HeaderSummary.cpp, Fbx6PreReads.cpp) ---
    // True when the open section needs no password or the text unlocks it; otherwise code 5
    // "Wrong password".
    bool CheckPassword(const char* password);
    // Opens section 0 when no section is open and unlocks it with the password of the import
    // options; false when it does not open (code 7) or stays locked (code 5).
    bool OpenFirstSectionUnlocked();
    // True when the file's content may be read: section 0 unlocks. Leaves no section open that
    // it opened.
    bool ContentUnlocked();
    // Inside the open section: the options its content implies, and the take list.
    void SetReadOptionsFromFile();
    // A summary can only be appended to a file open for writing: on import this resets the
    // status (keeping a code 7 already there) and answers false.
    bool WriteHeaderSummary();
    void PreReadGlobalSettings();
    void PreReadDefinitions();

    // --- Scene-wide records (Fbx6SceneInfo.cpp) ---
    // The scene information whose record the cursor is inside, its property block included.
    FbxDocumentInfo* ReadSceneInfoProperties(const char* infoType) override;
    // The "Thumbnail" record at the cursor; null without an image.
    FbxThumbnail* ReadTakeThumbnail();
    // "ImageData": the low byte of each value, as many as the image holds.
    void ReadThumbnailImage(FbxThumbnail& thumbnail);
    bool ReadGlobalSettings(FbxGlobalSettings& settings);
    bool ReadGenericNode(FbxGenericNode& node);

    // --- Poses and scene settings (Fbx6SceneSettings.cpp) ---
    // One entry per "PoseNode" record naming a node read before, "NbPoseNodes" at most; false
    // when entries were announced and none could be made.
    bool ReadPose(FbxPose& pose, bool isBind);
    // Inside "Switcher": the cameras of the switcher the scene's camera settings hold.
    void ReadCameraSwitcher(FbxScene& scene);
    // Inside "Version5": lighting, time and renderer settings.
    void ReadVersion5(FbxScene& scene);

    // --- Takes (Fbx6ReadTakes.cpp) ---
    // Every selected take of the "Takes" section into a stack; false when a stack could not be
    // made (the other takes are still read). True at once for a document that is no scene.
    bool ReadTakes(FbxDocument* document);
    // The take whose record the cursor is inside.
    bool ReadTake(FbxScene& scene, TakeRecord& take);
    // Layer names, time warps, thumbnail and the channel blocks of the take at the file's
    // cursor (the main file's or the take file's); always true.
    bool ReadTakeObjectChannels(FieldFile& file, FbxScene& scene, FbxAnimStack& stack,
                                TakeRecord& take);
    void ReadTakeLayerNames(FieldFile& file, TakeRecord& take);
    void ReadTimeWarps(FieldFile& file, TimeWarpTable& warps, TimeWarpSet* warpCurves,
                       FbxScene& scene);
    // The warp joins the table under the id; a curve of the scene named after it takes its own
    // keys over and enters the take's set of warp curves.
    void AdoptTimeWarpCurve(int32_t id, ChannelNodeRef warp, TimeWarpTable& warps,
                            TimeWarpSet* warpCurves, FbxScene& scene);
    // The "Channel" records at the cursor onto the object's properties ("T", "R" and "S" inside
    // "Transform" name the local transform).
    void ReadTakeChannel(FieldFile& file, FbxObject& object, FbxAnimStack& stack,
                         bool insideTransform);
    // The selected channel's data into the property's curve node of each layer it has.
    void ReadTakeChannelLayers(FieldFile& file, const PropertyRef& property, FbxAnimStack& stack);
    // The tree's keys handed over to the curve node's curves, and its time warp linked.
    void ConvertTakeChannel(ChannelNodeRef tree, int channelCount, FbxAnimCurveNode* curveNode);
    // Mode 1 shifts by the offset, any other to put the earliest key at the offset (no key: no
    // shift); the keys of the stack's nodes and its local span move, saturating.
    bool ApplyTakeTimeOffset(FbxScene& scene, FbxAnimStack& stack, int32_t offsetMode,
                             int64_t offset);

    // --- Models and node attributes (Fbx6ReadModel.cpp) ---
    // The legacy fields, the attribute, the property block (the attribute's properties riding
    // along), and what the block kept on the node for the attribute; always true.
    bool ReadModel(FbxNode& node, const char* subType, const ReferenceList& references);
    // Gives the node its attribute: one read before under "NodeAttributeName", else a new one
    // of the subtype (made from the object "NodeAttributeRefTo" names, when it does). The
    // flag tells whether the model's "N" records are its attribute's. False only when the named
    // object is no node attribute.
    bool ReadNodeAttributeReference(FbxNode& node, const char* subType, bool& includeNRecords,
                                    const ReferenceList& references);
    // The attribute of the subtype with its fields, entered under its full name when it has
    // one; null for a subtype without attribute class.
    FbxNodeAttribute* ReadNodeAttribute(const char* subType, const char* name, const char* fullName,
                                        FbxObject* referenced);
    // With extraction on and both file names set, the "PrecompFileContent" record is written
    // into the media folder.
    void ReadPrecompFileContent(FbxCameraStereo& stereo);
    // "CameraId" and the "CameraIndexName" list; always true.
    bool ReadSwitcherCameras(FbxCameraSwitcher& switcher);

    // --- Geometry and deformers (Fbx6ReadGeometry.cpp, Fbx6ReadSurfaces.cpp) ---
    // Points, polygons, edges and layers, then the links and shapes inside it; always true.
    bool ReadMesh(FbxMesh& mesh);
    // The level count (a count the subdivision refuses leaves it without levels), current level
    // and smoothness; always true.
    bool ReadSubdiv(FbxSubDiv& subdivision);
    // The "Link" records inside the geometry: a cluster each, on a skin made for the first.
    bool ReadDeformerLinks(FbxGeometry& geometry);
    // The "Shape" records inside the geometry: a blend shape with a channel per shape; false
    // when the objects cannot be made.
    bool ReadShapes(FbxGeometry& geometry);
    // One "Shape" record, selected: the base's points (and on a mesh its normals, by control
    // point) with the offsets of the points it names added; always true.
    bool ReadShape(FbxShape& shape, FbxGeometry& base);
    bool ReadSkin(FbxSkin& skin);
    // The cluster's transform is "TransformLink" x "Transform"; always true.
    bool ReadCluster(FbxCluster& cluster);
    // NURBS and NURBS surfaces: false after a data error (code 1, the read goes on), the object
    // keeping what was read. Patches: always true.
    bool ReadNurb(FbxNurbs& nurbs);
    bool ReadNurbsSurface(FbxNurbsSurface& surface);
    bool ReadPatch(FbxPatch& patch);
    // What a surface has as a mesh has it: layers, links and shapes.
    void ReadLayersAndDeformers(FbxGeometry& geometry);

    // --- Materials, textures, videos and thumbnails (Fbx6ReadMaterials.cpp) ---
    // Null when no material can be made.
    FbxSurfaceMaterial* ReadMaterial(const char* name, const char* subType,
                                     FbxSurfaceMaterial* referenced);
    bool ReadTexture(FbxFileTexture& texture);
    bool ReadLayeredTexture(FbxLayeredTexture& texture);
    // True when the video ends with a file name.
    bool ReadVideo(FbxVideo& video);
    // True when the thumbnail has an image and a property block.
    bool ReadThumbnail(FbxThumbnail& thumbnail);

    // --- Property blocks (Fbx6PropertyBlock.cpp) ---
    // The "Properties70" block at the cursor, else the "Properties60" one, into the object;
    // false when there is neither. "N" records are read only when asked, onto a node's default
    // attribute.
    bool ReadPropertyBlock(FbxObject* object, bool readNRecords);
    // One progress step naming the object while "Objects" is read, then the block.
    bool ReadPropertiesWithProgress(FbxObject* object, bool readNRecords);
    bool ReadDocumentObject(FbxDocument& document);
    bool ReadCollection(FbxCollection& collection);

    // --- Sections of the main read (Fbx6HeaderSections.cpp, Fbx6ObjectsSection.cpp) ---
    bool ReadReferences(FbxDocument* document, ReferenceList& references);
    bool ReadDefinitions(ObjectTypeList& types);
    bool ReadObjects(FbxDocument* document, const ObjectTypeList& types,
                     const ReferenceList& references);
    // Makes the object of the record whose children the cursor is in, by the dispatch table
    // (Fbx6ObjectTable.cpp), and registers it; always true.
    bool ReadObject(const Fbx6ObjectRecord& record);
    bool ResolveTextureMediaNames(FbxDocument* document);
    // Links the objects the "Connect" records name (Fbx6Connections.cpp); always true.
    bool ReadConnections(FbxDocument* document);

    // --- Small services (Fbx6ReaderServices.cpp) ---
    // "Model::" and a producer camera's (or the camera switcher's) name give that name; any
    // other name is given back.
    static KitString ProducerCameraShortName(const char* name);

    PropertyTemplateMap& Templates() { return templates_; }

    // --- What the read found ---
    ModelNameList& ModelsByName() { return modelsByName_; }

private:
    // The pre-reads the open flags ask for, once the file unlocks.
    void FileOpened() override;
    void ReportCorrupt();
    void ProgressStep(const char* text);
    // A record whose numbers were printed with decimal commas fails the whole read, naming the
    // first such property.
    void RefuseDecimalCommas(const char* propertyName);
    // The objects-by-name map forgets the node, when it holds it under its "Model::" name.
    void ForgetNodeName(FbxNode* node);

    // The passes after a scene is read (Fbx6PostPasses.cpp), in the order run.
    void RunPostPasses(FbxScene& scene);
    // Each trimmed surface's regions made anew from its boundaries.
    static void FixTrimmedSurfaces(FbxScene& scene);
    // A subdivision's levels are the further attributes of its node: the second attribute is its
    // base mesh and, when there are more than two, the last one its finest.
    static void FixSubdivisions(FbxScene& scene);
    // The weight of each blend-shape channel, which older files keep in a property named after
    // its first target shape, becomes the channel's "DeformPercent".
    static void MoveShapeWeightsToChannels(FbxScene& scene);

    ModelNameList modelsByName_;
    bool preReadGlobalSettings_ = false;
    AxisConvention preReadAxis_;
    UnitScale preReadUnit_ = UnitScale::FromFactors(1.0, 1.0);
    int32_t preReadTimeMode_ = 0;
    bool preReadDefinitions_ = true;
    ObjectTypeStatistics* statistics_ = nullptr;
    PropertyTemplateMap templates_;
    // Looks for the files textures and videos name; forgotten whenever media are extracted.
    FilePresence mediaFiles_;
    // The data types of the property records' type names, remembered for the whole read.
    DataTypeNameCache dataTypes_;
    // The vectors of the last camera attribute read: a producer camera keeps them over the
    // values its model's block gives.
    struct CameraVectors
    {
        Vec4d position;
        Vec4d up;
        Vec4d interest;
    };
    CameraVectors lastCamera_;
    ProgressReport* progress_ = nullptr;
    // Why the read is refused when a property's numbers were printed with decimal commas; kept
    // apart so that later reports do not hide it.
    KitStatus decimalCommas_;
    // The take being read: its base layer, and its set of warp curves while its channel blocks
    // are read.
    FbxAnimLayer* currentTakeLayer_ = nullptr;
    const TimeWarpSet* currentTimeWarpCurves_ = nullptr;
    // Clear exactly while "Objects" is read: only then are progress steps reported.
    bool outsideObjects_ = true;
};

} // namespace kit
