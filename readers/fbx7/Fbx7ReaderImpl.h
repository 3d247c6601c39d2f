// The state of one FBX 7.x reader and the services its section and object readers share: the
// open FieldFile, the id maps through which every section finds the objects made from the file,
// the property templates, the node name list, the header facts and the read options.
//
// Object readers are member functions defined in their own files (Fbx7Read<Kind>.cpp) and
// named in the dispatch table (Fbx7ObjectTable.cpp). While one runs, the cursor stands inside
// the object's record block and CurrentRecord() tells what the record said.
#pragma once

#include "fileio/DataTypeNameCache.h"
#include "fileio/DefinitionsSection.h"
#include "fileio/PropertyTemplateMap.h"
#include "foundation/FlatHashTable.h"
#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "objects/FbxObject.h"
#include "fileio/FilePresence.h"

#include <cstdint>
#include <vector>

namespace kit
{

class BinaryDataSink;
class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxBlendShape;
class FbxBlendShapeChannel;
class FbxCameraStereo;
class FbxCameraSwitcher;
class FbxCluster;
class FbxCollection;
class FbxDocument;
class FbxDocumentInfo;
class FbxFileTexture;
class FbxGeometry;
class FbxGenericNode;
class FbxGlobalSettings;
class FbxImplementation;
class FbxImporter;
class FbxMesh;
class FbxIOSettings;
class FbxLayeredTexture;
class FbxNode;
class FbxNodeAttribute;
class FbxNurbsSurface;
class FbxPose;
class FbxObject;
class FbxObjectManager;
struct Fbx7ObjectRow;
class FbxProceduralTexture;
class FbxScene;
class FbxSceneReference;
class FbxShape;
class FbxSkin;
class FbxSurfaceMaterial;
class FbxThumbnail;
class FbxVideo;
class FieldFile;
class Fbx7Reader;
class KitStatus;
class ObjectTypeStatistics;
class ProgressReport;
class ReferenceList;
class TakeRecord;
struct Fbx7ObjectRecord;

// The object as T when its class is-a T, else null (also for null).
template <class T> T* ObjectAs(FbxObject* object)
{
    return object && object->RuntimeClassIsA(T::ClassId) ? static_cast<T*>(object) : nullptr;
}

class Fbx7ReaderImpl
{
public:
    Fbx7ReaderImpl(FbxObjectManager* manager, FbxImporter* importer, Fbx7Reader* reader,
                   KitStatus* status);
    Fbx7ReaderImpl(const Fbx7ReaderImpl&) = delete;
    Fbx7ReaderImpl& operator=(const Fbx7ReaderImpl&) = delete;
    ~Fbx7ReaderImpl();

    // --- What every reader works with ---
    // Null only while no file is open; readers run only during a read, when it is set.
    FieldFile* File() const { return file_; }
    FbxObjectManager* Manager() const { return manager_; }
    FbxImporter* Importer() const { return importer_; }
    Fbx7Reader* Reader() const { return reader_; }
    KitStatus& Status() const { return *status_; }
    FbxIOSettings* Settings() const { return settings_; }
    // The scene being read into; null when the document is not a scene, and outside a read.
    FbxScene* Scene() const { return scene_; }
    PropertyTemplateMap& Templates() { return templates_; }
    // The object record being dispatched; valid only while its reader runs.
    const Fbx7ObjectRecord& CurrentRecord() const { return *currentRecord_; }

    // Reports the file as corrupt: code 7, "File is corrupted <path>", the path as the file
    // layer names it.
    void ReportCorrupt();
    // True when the file needs no password or accepts the one in the import options; otherwise
    // code 5, "Wrong password".
    bool CheckPassword();
    // The import option at the "|" path, or the default when the reader has no settings.
    bool OptionBool(const char* path, bool fallback) const;
    KitString OptionText(const char* path, const char* fallback) const;

    // The options a read consults, taken once when it starts: they do not change during a
    // read, and the object readers would otherwise look them up by path for every object.
    struct ObjectReadOptions
    {
        bool extractEmbeddedData = true;
        KitString extractFolder;
        bool deformerLinks = true;
        bool shapes = true;
    };
    void TakeObjectReadOptions();
    const ObjectReadOptions& ObjectOptions() const { return objectOptions_; }

    // --- Id maps ---
    // Enters (id, object) and (object, id); an id or object already present keeps its entry.
    void RegisterObject(int64_t id, FbxObject* object);
    // The same, then links the object as a source object of the document's root property.
    void RegisterObjectInDocument(int64_t id, FbxObject* object, FbxDocument* document);
    // Room for this many more objects, made once rather than grown step by step.
    void ReserveIds(int32_t count);
    // Forgets the object and the id it was registered under; nothing when it was not.
    void UnregisterObject(FbxObject* object);
    // The object registered under the id; null when none.
    FbxObject* ObjectById(int64_t id) const;
    // An id with its hash: a walk that hashes an id to prefetch its entry looks it up by the
    // same hash later.
    struct HashedId
    {
        int64_t id;
        uint64_t hash;
    };
    static HashedId HashedIdOf(int64_t id) { return {id, HashId(id)}; }
    // As connections resolve ids: 0 is the scene's root node when a scene is read.
    FbxObject* ResolveId(int64_t id) const { return ResolveId(HashedIdOf(id)); }
    FbxObject* ResolveId(const HashedId& id) const;
    // Starts loading the map's entry for an id that will be looked up soon.
    void PrefetchId(int64_t id) const { PrefetchId(HashedIdOf(id)); }
    void PrefetchId(const HashedId& id) const { ids_.Prefetch(id.hash); }
    // Whether the document is a scene (object rows for scenes only skip other documents).
    static bool IsScene(const FbxObject* document);
    // The root node of a scene; null for other documents.
    static FbxObject* SceneRootNode(FbxObject* document);
    static ClassRef SceneClass();
    void ClearIdMap();
    int32_t IdCount() const { return ids_.Count(); }

    // --- Node name list (filled by the model row, walked after the read) ---
    void AddNodeName(FbxNode* node);
    void ClearNodeNames() { nodeNames_.clear(); }
    // Node and its name when read, in reading order: the pass after the read takes the nodes it
    // uses in name order (case-sensitive), equal names in reading order.
    struct NodeName
    {
        KitString name;
        FbxNode* node;
    };

    // --- Property blocks ---
    // Reads the "Properties70" block at the current level into the object; always true.
    bool ReadProperties70(FbxObject* object);
    // One progress step naming the object while "Objects" is read, then ReadProperties70.
    bool ReadPropertiesWithProgress(FbxObject* object);
    // Reads the selected record's byte total and its "BinaryData" chunks into the sink.
    bool ReadBinaryData(BinaryDataSink& sink);
    // A progress step of 1 with the text, when a report is attached and "Objects" is read.
    void ProgressStep(const char* text);

    // --- Header sections ---
    FbxDocumentInfo* ReadSceneInfo();
    FbxObject* ReadHeaderThumbnail();
    bool ReadDocuments(FbxDocument* document);
    bool ReadReferences(FbxDocument* document, ReferenceList& references);
    bool ReadDefinitions(FbxDocument* document, ObjectTypeList& types);

    // --- Objects ---
    bool ReadObjects(FbxDocument* document, ObjectTypeList& types,
                     const ReferenceList& references);
    static void OrderObjectTypes(ObjectTypeList& types);
    // Makes, reads and registers the record's object by its row (null: nothing is made).
    bool ReadObject(const Fbx7ObjectRecord& record, const Fbx7ObjectRow* row);

    // Object readers of the property-block kind: a block, and for a curve its keys.
    bool ReadAnimationStack(FbxAnimStack& stack);
    bool ReadAnimationLayer(FbxAnimLayer& layer);
    bool ReadAnimationCurveNode(FbxAnimCurveNode& node);
    bool ReadAnimationCurve(FbxAnimCurve& curve);
    bool ReadDocumentObject(FbxDocument& document);
    bool ReadCollection(FbxCollection& collection);
    bool ReadGenericNode(FbxGenericNode& node);
    bool ReadImplementation(FbxImplementation& implementation);
    bool ReadSceneReference(FbxSceneReference& reference);
    bool ReadProceduralTexture(FbxProceduralTexture& texture);
    // A mesh: its block, points, polygons, edges and layer elements, with the file's indices
    // checked once it is read (Fbx7ReadMesh.cpp).
    bool ReadMesh(FbxMesh& mesh);
    // A NURBS surface: its block, orders, forms, steps, dimensions, points, knots and
    // flip-normals flag (Fbx7ReadNurbsSurface.cpp); always true.
    bool ReadNurbsSurface(FbxNurbsSurface& surface);
    // Skins, clusters, blend shapes and their channels (Fbx7ReadDeformer.cpp); always true.
    bool ReadSkin(FbxSkin& skin);
    bool ReadCluster(FbxCluster& cluster);
    bool ReadBlendShape(FbxBlendShape& blendShape);
    bool ReadBlendShapeChannel(FbxBlendShapeChannel& channel);
    // The "Link" records inside a geometry: one cluster each, attached to the skin made for the
    // first of them.
    bool ReadDeformerLinks(FbxGeometry& geometry);
    // A shape object (Fbx7ReadShape.cpp); false when "Vertices" hold more points than its
    // "Indexes" gave (code 3).
    bool ReadShape(FbxShape& shape);
    // The "Shape" records inside a geometry: a blend shape with one channel per shape; false
    // when the objects cannot be made.
    bool ReadShapes(FbxGeometry& geometry);
    // One "Shape" record's block, the record selected; always true.
    bool ReadShapeGeometry(FbxShape& shape);
    // "Version" and the block, onto the scene's existing settings.
    bool ReadGlobalSettings(FbxGlobalSettings& settings);
    // "Version" with its default, then the block; for classes that only carry properties.
    bool ReadVersionedProperties(FbxObject& object);

    // Models, node attributes (made by subtype), the fields older files write outside the
    // property block.
    bool ReadModel(FbxNode& node);
    static FbxObject* MakeNodeAttribute(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record);
    // False for a subtype without a class of its own here; made is null when creation failed.
    bool CreateNodeAttribute(const Fbx7ObjectRecord& record, FbxNodeAttribute*& made);
    bool ReadCameraSwitcherFields(FbxCameraSwitcher& switcher);
    void ReadPrecompFileContent(FbxCameraStereo& stereo);
    // Bind and rest poses: the pose made with its kind, then its entries.
    static FbxObject* MakePose(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record);
    bool ReadPose(FbxPose& pose, bool isBind);

    // Materials, textures, videos, thumbnails.
    // Makes the material (the referenced one's clone, else by the shading model, which is the
    // subtype or else the "ShadingModel" record) and reads it; null when none can be made.
    FbxSurfaceMaterial* ReadMaterial(const char* name, const char* subType,
                                     FbxSurfaceMaterial* referenced);
    bool ReadTexture(FbxFileTexture& texture);
    // The property block's result.
    bool ReadLayeredTexture(FbxLayeredTexture& texture);
    // True when the video ends with a file name.
    bool ReadVideo(FbxVideo& video);
    // True when the thumbnail has an image.
    bool ReadThumbnail(FbxThumbnail& thumbnail);
    // Copies the selected record's next raw value into the buffer, at most size bytes, and
    // zeroes the rest.
    void ReadBytesInto(size_t size, uint8_t* buffer);

    // --- Takes and embedded media ---
    // The take list offered before the read, and the current-take option.
    void ReadTakeInfos();
    // Stores the selected takes on a scene; always true.
    bool ReadTakes(FbxDocument* document);
    // Writes the "Embedding" files into the media folder; false when the status is set.
    bool ReadEmbeddedMedia();
    // The "Consumers" of the selected "File": their path-list entries name the file.
    void ApplyEmbeddedConsumers(const char* fileName);

    // --- Connections ---
    bool ReadConnections(FbxDocument* document);

    // --- Camera switcher ---
    // The top-level "Switcher" block, into the switcher the scene's camera settings hold.
    void ReadCameraSwitcher(FbxScene& scene);
    // After the read: the switcher's camera indices (its curve nodes' values and keys) are
    // turned from positions in its list of camera names into positions among the scene's
    // cameras.
    void ResolveSwitcherCameras(FbxScene& scene);

    // --- Repairs of a scene after the read (Fbx7SceneRepairs.cpp) ---
    // Parentless nodes named like producer cameras give their camera's values to the scene's
    // producer cameras and are destroyed; a parentless switcher node's switcher becomes the
    // scene's.
    void TakeOverProducerCameras(FbxScene& scene);
    // Files before 7.2 keep a layered texture's layer alphas in the layers' textures.
    void FixOldLayeredTextures(FbxScene& scene);
    // Files up to 7.2 name a light's inner and outer angles "HotSpot" and "Cone angle".
    static void CopyOlderLightAngles(FbxScene& scene);
    // Every sparse shape of the scene becomes a full target of its base: one point per base
    // point and, on a mesh, normals from the moved points; a weight property named like the
    // shape moves to its channel's "DeformPercent" (Fbx7ShapeTargets.cpp). False, with the
    // status set and no shape changed, when the full targets would pass the pass's size limit.
    static bool ConvertShapesToBlendShapes(FbxScene& scene, KitStatus& status);

    // --- Opening and read options ---
    // From the open: section 0 is opened and closed around the read, and a 7.0 file keeps its
    // settings inside "Objects". Otherwise the record is read at the current level.
    bool PreReadGlobalSettings(FbxGlobalSettings* target, bool fromOpen);
    FbxGlobalSettings* TempGlobalSettings() const { return tempGlobalSettings_; }
    bool PreReadDefinitions();
    void SetReadOptionsFromFile();

private:
    friend class Fbx7Reader;
    friend class Fbx7HeaderInfo;

    struct IdSlot
    {
        int64_t id;
        FbxObject* object;
    };
    struct IdTraits
    {
        static bool IsEmpty(const IdSlot& slot) { return slot.object == nullptr; }
        static IdSlot Empty() { return {0, nullptr}; }
        static uint64_t HashOf(const IdSlot& slot) { return HashId(slot.id); }
    };
    struct ObjectSlot
    {
        const FbxObject* object;
        int64_t id;
    };
    struct ObjectTraits
    {
        static bool IsEmpty(const ObjectSlot& slot) { return slot.object == nullptr; }
        static ObjectSlot Empty() { return {nullptr, 0}; }
        static uint64_t HashOf(const ObjectSlot& slot) { return HashPointer(slot.object); }
    };
    static uint64_t HashId(int64_t id);
    FbxObject* ObjectByHashedId(const HashedId& id) const;
    static uint64_t HashPointer(const void* pointer);
    // Enters the logged registrations into objectIds_.
    void MapLoggedObjects();

    FbxDocument* MakeSubDocument(const char* className, const char* name, bool hasRootNode);
    void ReadRootNode(FbxDocument* document, int64_t id);
    void ReadReferenceDocumentPath(KitString& first, KitString& path, KitString& last);
    void ReadObjectRecords(FbxDocument* document, const char* typeName,
                           const ReferenceList& references);

    FieldFile* file_ = nullptr;
    FbxObjectManager* manager_;
    FbxImporter* importer_;
    Fbx7Reader* reader_;
    KitStatus* status_;
    // Entered as the model row makes nodes.
    std::vector<NodeName> nodeNames_;
    FlatHashTable<IdSlot, IdTraits> ids_;
    // The (object, id) map serves only the rare unregistering, so registrations are logged in
    // order and entered into it when it is first asked: a read saves one random memory access
    // per object.
    FlatHashTable<ObjectSlot, ObjectTraits> objectIds_;
    KitArray<ObjectSlot> unmappedObjects_;
    // Looks for the files textures and videos name; forgotten whenever media are extracted.
    FilePresence mediaFiles_;
    // The types of the "P" records' type names.
    DataTypeNameCache dataTypes_;
    // Read from the header extension at open; moves into the document at the read.
    FbxDocumentInfo* headerSceneInfo_ = nullptr;
    // The camera resolution the header named.
    bool cameraResolutionPresent_ = false;
    KitString cameraName_;
    KitString cameraResolutionMode_;
    double cameraResolutionWidth_ = 0.0;
    double cameraResolutionHeight_ = 0.0;
    bool preReadGlobalSettings_ = false;
    // Receives the file's global settings when they are pre-read.
    FbxGlobalSettings* tempGlobalSettings_ = nullptr;
    bool preReadDefinitions_ = true;
    ObjectTypeStatistics* statistics_ = nullptr;
    PropertyTemplateMap templates_;
    FbxScene* scene_ = nullptr;
    KitArray<TakeRecord*> takes_;
    // Handed out by Fbx7Reader::HeaderSceneInfo; a copy of the header's, made with the options.
    FbxDocumentInfo* sceneInfo_ = nullptr;
    FbxIOSettings* settings_ = nullptr;
    ObjectReadOptions objectOptions_;
    ProgressReport* progress_ = nullptr;
    // Clear exactly while "Objects" (and the camera switcher before it) is read.
    bool outsideObjects_ = true;
    bool cancelled_ = false;
    const Fbx7ObjectRecord* currentRecord_ = nullptr;
};

} // namespace kit
