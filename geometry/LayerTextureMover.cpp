/*
 * Turns the textures that layer elements place on a geometry's polygons into materials.
 * LayerTexturesToMaterials walks the scene's nodes, and for each layer container CheckLayers must
 * pass before ConvertAttribute runs. ConvertAttribute makes one pass per polygon, or a single pass
 * when nothing is mapped per polygon. Each pass builds records of a material and its channel
 * textures, and the textures of layers without a material are stacked into shared layered
 * textures. ConnectNewMaterials then swaps the node's materials for textured clones, and
 * MoveTexturesOut strips the texture elements. The member tables live for one scene, so equal
 * records and equal stacks are made once per scene.
 */
#include "geometry/LayerTextureMover.h"

#include "geometry/FbxGeometry.h"
#include "geometry/FbxLayeredTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/LayerElement.h"
#include "geometry/MaterialLinks.h"
#include "geometry/MeshLayer.h"
#include "geometry/NodeMaterials.h"
#include "geometry/SceneLayerFixups.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace kit
{

namespace
{

// The blend mode an empty channel keeps in a record, and what MapLayerBlendMode gives for a mode
// outside 0 to 30.
constexpr int32_t kNoBlend = 5;
// Records hold one texture and one blend mode per channel; slot c stands for layer kind
// FirstChannel + c.
constexpr int32_t kChannels = LayerKind::ChannelCount;

// One layer of a layered texture to be made: a texture and its layered-texture blend mode.
struct StackLayer
{
    FbxTexture* texture;
    int32_t blendMode;

    // Exact match on texture pointer and blend mode; StackTable::Find compares stored stacks
    // through this with std::equal.
    bool operator==(const StackLayer& other) const
    {
        return texture == other.texture && blendMode == other.blendMode;
    }
};

// Folds value into seed. The result depends on order, so the same textures in another order
// usually hash differently. A collision only costs a comparison, since every lookup checks
// equality after hashing.
size_t Combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Hashes every field operator== compares (material, index, and each channel's texture and blend
// mode), so equal records always land in the same bucket.
size_t HashOf(const LayerTextureMover::MaterialRecord& record)
{
    size_t hash = std::hash<const void*>()(record.material);
    hash = Combine(hash, size_t(uint32_t(record.materialIndex)));
    for (int c = 0; c < kChannels; ++c)
    {
        hash = Combine(hash, std::hash<const void*>()(record.textures[c]));
        hash = Combine(hash, size_t(uint32_t(record.blendModes[c])));
    }
    return hash;
}

// The integer at index, or fallback when CopyAt fails. Callers choose the fallback: -1 reads as
// "no entry", while CheckLayers passes -2 so that an unreadable entry fails its range check
// instead of passing as -1.
int32_t IntAt(const LayerDataArray& array, int32_t index, int32_t fallback)
{
    int32_t value = fallback;
    return array.CopyAt(index, &value, TypeCode::Integer) ? value : fallback;
}

// The object reference at index, or null when CopyAt fails; callers treat null as no texture.
FbxObject* ReferenceAt(const LayerDataArray& array, int32_t index)
{
    FbxObject* object = nullptr;
    return array.CopyAt(index, &object, TypeCode::Reference) ? object : nullptr;
}

// The only mappings conversion handles: one entry per polygon, or one entry for the whole
// geometry.
bool IsChannelMapping(LayerMappingMode mode)
{
    return mode == LayerMappingMode::ByPolygon || mode == LayerMappingMode::AllSame;
}

// Calls visit(index, layer) for each non-null layer. Null layers are skipped but keep their index,
// so the index passed is the layer's position in the container.
template <class Visit> void ForEachLayer(const FbxLayerContainer& geometry, Visit&& visit)
{
    for (int32_t i = 0; i < geometry.LayerCount(); ++i)
    {
        if (MeshLayer* layer = geometry.LayerAt(i))
            visit(i, *layer);
    }
}

// True when any layer has a texture element on any channel. Later layers are still visited, but
// the short-circuit keeps found true once it is set.
bool HasTextureElements(const FbxLayerContainer& geometry)
{
    bool found = false;
    ForEachLayer(geometry,
                 [&found](int32_t, const MeshLayer& layer)
                 {
                     for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel;
                          ++kind)
                         found = found || layer.Textures(kind);
                 });
    return found;
}

// True when any layer's material element or texture element is mapped ByPolygon; this decides
// whether ConvertAttribute runs one pass per polygon or a single pass.
bool HasPerPolygonElements(const FbxLayerContainer& geometry)
{
    bool found = false;
    auto perPolygon = [](const LayerElement* element)
    { return element && element->MappingMode() == LayerMappingMode::ByPolygon; };
    ForEachLayer(geometry,
                 [&](int32_t, const MeshLayer& layer)
                 {
                     found = found || perPolygon(layer.Materials());
                     for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel;
                          ++kind)
                         found = found || perPolygon(layer.Textures(kind));
                 });
    return found;
}

// Unnamed UV elements are named "UVSet0", "UVSet1" ... across the layers; every texture of a
// texture element then learns the name of the UV element of its channel (the diffuse channel's
// when its own has none).
void NameUVSets(const FbxLayerContainer& geometry)
{
    // One counter spans all layers and UV kinds, so names are unique in the order met. An unnamed
    // UV element on layer 0 and another on layer 1 become UVSet0 and UVSet1, and UV elements that
    // already have a name use up no number.
    int counter = 0;
    ForEachLayer(geometry,
                 [&counter](int32_t, const MeshLayer& layer)
                 {
                     for (int32_t kind : layer.UVChannelKinds())
                     {
                         LayerElementUV* uv = layer.UVs(kind);
                         if (uv && uv->Name().IsEmptyText())
                         {
                             char name[32];
                             std::snprintf(name, sizeof name, "UVSet%d", counter++);
                             uv->SetName(name);
                         }
                     }
                 });
    // Runs after the naming pass, so each UV element read here already has a name.
    ForEachLayer(geometry,
                 [](int32_t, const MeshLayer& layer)
                 {
                     for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel;
                          ++kind)
                     {
                         const LayerElementTexture* element = layer.Textures(kind);
                         const LayerElementUV* uv = layer.UVs(kind);
                         if (!uv)
                             uv = layer.UVs(LayerKind::FirstChannel);
                         if (!element || !uv)
                             continue;
                         const LayerDataArray& textures = *element->DirectArray();
                         for (int32_t i = 0; i < textures.Count(); ++i)
                         {
                             // References that are not objects are skipped, and textures without a
                             // UVSet property are left unchanged.
                             if (FbxObject* texture = ReferenceAt(textures, i))
                             {
                                 const PropertyRef uvSet = texture->LookupProperty("UVSet", true);
                                 if (uvSet.Exists())
                                     uvSet.AssignAsString(uv->Name());
                             }
                         }
                     }
                 });
}

// Per-polygon elements of a mesh: "AllSame" elements become "ByPolygon" with their first
// entry on every polygon.
void ExpandAllSameElements(const FbxMesh& mesh)
{
    // Read once; in the per-polygon case this is also ConvertAttribute's pass count.
    const int32_t polygons = mesh.PolygonCount();
    auto expand = [polygons](LayerElement* element)
    {
        // Only AllSame elements change; ByPolygon ones already have one entry per polygon, and
        // CheckLayers has padded the texture ones.
        if (!element || element->MappingMode() != LayerMappingMode::AllSame)
            return;
        element->SetMappingMode(LayerMappingMode::ByPolygon);
        LayerDataArray& indices = *element->IndexArray();
        // Read before the resize so that the shared entry survives it; an empty index array gives
        // -1 on every polygon. For example, entry 2 on 4 polygons gives [2, 2, 2, 2].
        const int32_t first = IntAt(indices, 0, -1);
        if (!indices.ResizeExact(polygons))
            return;
        // Write-only access is enough because every entry is overwritten; a null lock leaves the
        // entries as ResizeExact left them.
        void* block = indices.LockData(kWriteOnlyAccess, TypeCode::Integer);
        int32_t* entries = static_cast<int32_t*>(block);
        for (int32_t i = 0; entries && i < polygons; ++i)
            entries[i] = first;
        if (block)
            indices.ReleaseData(block, TypeCode::Integer);
    };
    ForEachLayer(mesh,
                 [&expand](int32_t, const MeshLayer& layer)
                 {
                     expand(layer.Materials());
                     for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel;
                          ++kind)
                         expand(layer.Textures(kind));
                 });
}

// The texture and blend mode each channel of the layer shows on the pass's polygon.
void FillRecordTextures(int32_t pass, const MeshLayer& layer,
                        LayerTextureMover::MaterialRecord& record)
{
    // Every channel starts empty with kNoBlend, so records whose channels show nothing compare and
    // hash equal, whatever blend modes the elements carry.
    for (int c = 0; c < kChannels; ++c)
    {
        record.textures[c] = nullptr;
        record.blendModes[c] = kNoBlend;
        const LayerElementTexture* element = layer.Textures(LayerKind::FirstChannel + c);
        if (!element)
            continue;
        // IndexToDirect reads the pass's index entry, Direct uses the pass itself as the position,
        // and any other reference mode leaves -1 and an empty channel. In a single pass, pass is
        // 0, which reads the only entry of an AllSame element.
        int32_t position = -1;
        if (element->ReferenceMode() == LayerReferenceMode::IndexToDirect)
            position = IntAt(*element->IndexArray(), pass, -1);
        else if (element->ReferenceMode() == LayerReferenceMode::Direct)
            position = pass;
        if (position < 0)
            continue;
        // A position that CopyAt cannot read yields null, which leaves the channel empty.
        record.textures[c] = CastToTexture(ReferenceAt(*element->DirectArray(), position));
        // The element's blend mode is kept only together with a texture, for the same reason empty
        // channels stay kNoBlend.
        if (record.textures[c])
            record.blendModes[c] = element->BlendMode();
    }
}

// The texture on the material property of the channel, and in the material's scene.
void ConnectChannelTexture(FbxSurfaceMaterial& material, FbxTexture& texture, int channel)
{
    // kMaterialChannelNames is indexed by channel, so out-of-range channels are ignored.
    if (channel < 0 || channel >= kChannels)
        return;
    const PropertyRef property = material.LookupProperty(kMaterialChannelNames[channel], true);
    if (property.Exists())
        property.LinkSourceObject(&texture, 0);
    // A texture that no scene lists as a destination yet is linked under the material's owner
    // scene as well; a texture already in a scene is left as it is.
    if (!texture.FirstDestinationObjectOfClass(FbxScene::ClassId))
    {
        if (FbxObject* scene = material.OwnerScene())
            scene->RootProperty().LinkSourceObject(&texture, 0);
    }
}

} // namespace

// Compares the channel arrays byte by byte, which agrees with HashOf because HashOf hashes the
// same pointers and integers.
bool LayerTextureMover::MaterialRecord::operator==(const MaterialRecord& other) const
{
    return material == other.material && materialIndex == other.materialIndex &&
           std::memcmp(textures, other.textures, sizeof textures) == 0 &&
           std::memcmp(blendModes, other.blendModes, sizeof blendModes) == 0;
}

// Records with a value each (a material index, or the material made for the record), kept in
// the order they were inserted; a hash finds a record's entry.
class LayerTextureMover::RecordTable
{
public:
    // value is what ConvertPass writes back as the polygon's material index in ConvertAttribute's
    // table, and an unread 0 in materials_. material is the clone MaterialForRecord made, and null
    // in ConvertAttribute's table.
    struct Entry
    {
        MaterialRecord record;
        int32_t value;
        FbxSurfaceMaterial* material;
    };

    // The entry's index, or -1.
    int32_t Find(const MaterialRecord& record) const
    {
        // The hash narrows the search to one bucket, and each candidate is then compared in full,
        // so a collision never returns a wrong entry.
        auto [first, last] = byHash_.equal_range(HashOf(record));
        for (auto it = first; it != last; ++it)
        {
            if (entries_[it->second].record == record)
                return it->second;
        }
        return -1;
    }
    // The new entry's index, or -1 when memory runs out.
    int32_t Insert(const MaterialRecord& record, int32_t value, FbxSurfaceMaterial* material)
    {
        // The hash is indexed only when Append succeeds, so byHash_ never points past entries_.
        const int32_t index = entries_.Append({record, value, material});
        if (index >= 0)
            byHash_.emplace(HashOf(record), index);
        return index;
    }
    // In insertion order; ConnectNewMaterials relies on this to give each material index the
    // material of the first record met with it.
    const KitArray<Entry>& Entries() const { return entries_; }
    void Clear()
    {
        entries_.Clear();
        byHash_.clear();
    }

private:
    KitArray<Entry> entries_;
    // Maps a record hash to the positions in entries_ of the records with that hash.
    std::unordered_multimap<size_t, int32_t> byHash_;
};

// The layered textures in use, found by their layers: an equal stack is found again.
class LayerTextureMover::LayeredTextureSet
{
public:
    // The set's texture that is the same as this one; the texture itself, added, when none is.
    FbxLayeredTexture* FindOrAdd(FbxLayeredTexture* texture)
    {
        // Hashes only the source textures, in order; identity or SameAs then decides equality.
        const size_t hash = HashOfLayers(*texture);
        auto [first, last] = byLayers_.equal_range(hash);
        for (auto it = first; it != last; ++it)
        {
            if (it->second == texture || it->second->SameAs(*texture))
                return it->second;
        }
        // With no equal texture found, the new one becomes the representative for later stacks
        // with the same layers.
        byLayers_.emplace(hash, texture);
        return texture;
    }
    // A layered texture of the file stays what it is; it joins the set (once) unless an equal
    // one is there, so that stacks made later can give way to it.
    void NoteFileTexture(FbxLayeredTexture* texture)
    {
        // noted_ keeps the same file texture from being hashed and compared again on every polygon
        // that shows it.
        if (noted_.insert(texture).second)
            FindOrAdd(texture);
    }
    void Clear()
    {
        byLayers_.clear();
        noted_.clear();
    }

private:
    static size_t HashOfLayers(const FbxLayeredTexture& texture)
    {
        size_t hash = 0;
        const int32_t count = TextureSourceCount(&texture);
        for (int32_t i = 0; i < count; ++i)
            hash = Combine(hash, std::hash<const void*>()(TextureSourceAt(&texture, i)));
        return hash;
    }

    std::unordered_multimap<size_t, FbxLayeredTexture*> byLayers_;
    // File textures already passed to FindOrAdd, whether or not they joined byLayers_.
    std::unordered_set<const FbxLayeredTexture*> noted_;
};

// The layered texture in use for each combination of layers met so far, so that the polygons
// showing one combination share one stack, made once.
class LayerTextureMover::StackTable
{
public:
    // The stack stored for exactly these layers (same textures, same blend modes, same order), or
    // null.
    FbxLayeredTexture* Find(const KitArray<StackLayer>& layers) const
    {
        auto [first, last] = byHash_.equal_range(HashOf(layers));
        for (auto it = first; it != last; ++it)
        {
            const Entry& entry = entries_[it->second];
            // Count is checked first so that std::equal never reads past this entry's slice of
            // layers_.
            if (entry.count == layers.Count() &&
                std::equal(layers.begin(), layers.end(), layers_.begin() + entry.start))
                return entry.stack;
        }
        return nullptr;
    }
    void Insert(const KitArray<StackLayer>& layers, FbxLayeredTexture* stack)
    {
        // The entry's slice starts where layers_ currently ends.
        const int32_t start = layers_.Count();
        if (!layers_.AppendArray(layers))
            return;
        const int32_t index = entries_.Append({start, layers.Count(), stack});
        // Without an entry the appended layers would belong to nothing, so they are removed again.
        // The stack is then not remembered, and a later Find misses and makes a new stack, which
        // LayeredTextureSet can still match to this one.
        if (index < 0)
        {
            layers_.RemoveRange(start, layers.Count());
            return;
        }
        byHash_.emplace(HashOf(layers), index);
    }
    void Clear()
    {
        layers_.Clear();
        entries_.Clear();
        byHash_.clear();
    }

private:
    struct Entry
    {
        // start and count name the entry's slice of layers_, one array shared by every entry.
        int32_t start; // in layers_
        int32_t count;
        FbxLayeredTexture* stack;
    };

    // Hashes textures and blend modes in order, matching what Find compares.
    static size_t HashOf(const KitArray<StackLayer>& layers)
    {
        size_t hash = 0;
        for (const StackLayer& layer : layers)
        {
            hash = Combine(hash, std::hash<const void*>()(layer.texture));
            hash = Combine(hash, size_t(uint32_t(layer.blendMode)));
        }
        return hash;
    }

    KitArray<StackLayer> layers_; // of every entry, one after another
    KitArray<Entry> entries_;
    std::unordered_multimap<size_t, int32_t> byHash_;
};

// The records of one pass with their layers, and the layers each channel of the last record
// gathers from the layers merged into it. Kept from pass to pass, so a pass allocates nothing.
class LayerTextureMover::PassRecords
{
public:
    void Start()
    {
        // Empties the records and their layers. stacked_ is not touched here: Open empties it, and
        // FinishRecord reads it only while a record exists, so stacks from an earlier pass never
        // reach this one.
        records_.RemoveRange(0, records_.Count());
        layers_.RemoveRange(0, layers_.Count());
    }
    bool IsEmpty() const { return records_.IsEmpty(); }
    int Count() const { return records_.Count(); }
    const MaterialRecord& RecordAt(int index) const { return records_[index]; }
    // The index of the layer whose material element opened record index; ConvertPass writes that
    // layer's material index.
    int32_t LayerAt(int index) const { return layers_[index]; }
    MaterialRecord& Last() { return records_.Last(); }
    const KitArray<StackLayer>& Stacked(int channel) const { return stacked_[channel]; }

    // The record of a layer with a material: each channel starts with the layer's own texture.
    void Open(const MaterialRecord& record, int32_t layer)
    {
        // records_ and layers_ must stay the same length, because ConvertPass pairs them by
        // position.
        if (records_.Append(record) < 0 || layers_.Append(layer) < 0)
        {
            Start(); // an empty pass rather than records without their layers
            return;
        }
        // The stacks now start from this record's own channels, with blend modes passed through
        // MapLayerBlendMode.
        for (int c = 0; c < kChannels; ++c)
        {
            stacked_[c].RemoveRange(0, stacked_[c].Count());
            if (record.textures[c])
                stacked_[c].Append({record.textures[c], MapLayerBlendMode(record.blendModes[c])});
        }
    }
    // A layer without a material of its own adds its textures to the record before it: a free
    // channel takes the texture and its blend mode; on a taken one the textures stack up.
    void Merge(const MaterialRecord& layerRecord)
    {
        // A layer met before any record of the pass has nothing to merge into, so its textures are
        // dropped for this pass.
        if (records_.IsEmpty())
            return;
        MaterialRecord& last = records_.Last();
        for (int c = 0; c < kChannels; ++c)
        {
            FbxTexture* texture = layerRecord.textures[c];
            if (!texture)
                continue;
            // Example: the record shows T1 (mode 3) on a channel and this layer shows T2 (mode 7).
            // The record keeps T1, but stacked_ becomes [T1/3, T2/7], which FinishRecord turns
            // into a layered texture. Had the channel been empty, it would take T2 with mode 7,
            // stacked_ would hold only [T2/7], and no stack would be made.
            if (!last.textures[c])
            {
                last.textures[c] = texture;
                last.blendModes[c] = layerRecord.blendModes[c];
            }
            stacked_[c].Append({texture, MapLayerBlendMode(layerRecord.blendModes[c])});
        }
    }

private:
    KitArray<MaterialRecord> records_;
    KitArray<int32_t> layers_;
    // One stack per channel, for the record that is open now.
    KitArray<StackLayer> stacked_[kChannels];
};

// The three tables are built once and reused; LayerTexturesToMaterials clears them for each scene.
LayerTextureMover::LayerTextureMover(FbxObjectManager* manager,
                                     FbxSurfaceMaterial* defaultMaterial)
    : manager_(manager), defaultMaterial_(defaultMaterial),
      materials_(std::make_unique<RecordTable>()),
      layeredTextures_(std::make_unique<LayeredTextureSet>()),
      stacks_(std::make_unique<StackTable>())
{
}

// Defined here, after the nested table classes are complete, because the unique_ptr members need
// their full types to destroy them.
LayerTextureMover::~LayerTextureMover() = default;

// Keeps modes 0 to 30 and maps every other mode to kNoBlend: 12 stays 12, while -1 and 31 both
// become 5.
int32_t LayerTextureMover::MapLayerBlendMode(int32_t mode)
{
    return mode >= 0 && mode <= 30 ? mode : kNoBlend;
}

FbxSurfaceMaterial* LayerTextureMover::DefaultMaterial()
{
    // Made on first need and reused after that; with no manager it stays null, and PolygonMaterial
    // then returns null for index -1.
    if (!defaultMaterial_ && manager_)
        defaultMaterial_ = FbxSurfaceMaterial::MakeInManager(manager_, "DefaultMaterial");
    return defaultMaterial_;
}

FbxSurfaceMaterial* LayerTextureMover::PolygonMaterial(int32_t polygon, const MeshLayer* layer,
                                                       const FbxNode* node)
{
    // No material element (the case for every layer but 0 once CheckLayers has passed) gives null,
    // and ConvertPass then merges that layer into the record before it.
    const LayerElementMaterial* element = layer ? layer->Materials() : nullptr;
    if (!element || !node)
        return nullptr;
    switch (element->ReferenceMode())
    {
    case LayerReferenceMode::IndexToDirect:
    {
        const int32_t index = IntAt(*element->IndexArray(), polygon, -1);
        // Index -1 means the polygon has none of the node's materials. It gets the shared default
        // material instead of null, so it still opens a record.
        return index == -1 ? DefaultMaterial() : NodeMaterials::MaterialAt(node, index);
    }
    case LayerReferenceMode::Direct:
        return NodeMaterials::MaterialAt(node, polygon);
    default:
        return nullptr;
    }
}

int32_t LayerTextureMover::PolygonMaterialIndex(int32_t polygon, const MeshLayer* layer,
                                                const FbxNode* node)
{
    // The same reading as PolygonMaterial, except that -1 stays -1 here rather than naming the
    // default material; ConnectNewMaterials leaves such entries at -1.
    const LayerElementMaterial* element = layer ? layer->Materials() : nullptr;
    if (!element || !node)
        return -1;
    switch (element->ReferenceMode())
    {
    case LayerReferenceMode::IndexToDirect:
        return IntAt(*element->IndexArray(), polygon, -1);
    case LayerReferenceMode::Direct:
        return polygon;
    default:
        return -1;
    }
}

bool LayerTextureMover::LayerTexturesToMaterials(FbxScene* scene)
{
    // Cleared first, so the materials and stacks of an earlier scene are never reused, even when
    // scene is null.
    materials_->Clear();
    layeredTextures_->Clear();
    stacks_->Clear();
    if (!scene)
        return true;
    SceneLayerFixups::ReplaceAssetReferenceMaterials(scene);
    bool all = true;
    // Materials seen on geometry nodes, in first-seen order and without duplicates. Each node's
    // materials are gathered before that node is converted, so its former materials are included.
    KitArray<FbxSurfaceMaterial*> formerMaterials;
    std::unordered_set<const FbxSurfaceMaterial*> remembered;
    for (int i = 0; i < scene->CountNodes(); ++i)
    {
        FbxNode* node = scene->NodeAt(i);
        if (!node->GeometryAttribute<FbxGeometry>())
            continue;
        for (int m = 0; m < NodeMaterials::CountMaterials(node); ++m)
        {
            FbxSurfaceMaterial* material = NodeMaterials::MaterialAt(node, m);
            if (material && remembered.insert(material).second)
                formerMaterials.Append(material);
        }
        // ConvertNode comes first in the expression, so an earlier failure never skips the
        // conversion of later nodes.
        all = ConvertNode(node) && all;
    }
    // Once all nodes are done, former materials that no node links any more are dropped; materials
    // still linked to some node remain.
    for (FbxSurfaceMaterial* material : formerMaterials)
    {
        if (!material->FirstDestinationObjectOfClass(FbxNode::ClassId))
            material->DropObject(false);
    }
    return all;
}

bool LayerTextureMover::ConvertNode(FbxNode* node)
{
    if (!node || !node->GeometryAttribute<FbxGeometry>())
        return false;
    for (int a = 0; a < node->CountNodeAttributes(); ++a)
    {
        FbxNodeAttribute* attribute = node->NodeAttributeAt(a);
        // Subdivision attributes and attributes that are not layer containers are skipped.
        if (!attribute || attribute->AttributeKind() == kSubDivAttribute ||
            !attribute->ClassOf().IsA(FbxLayerContainer::ClassId))
            continue;
        FbxLayerContainer& geometry = *static_cast<FbxLayerContainer*>(attribute);
        AddDefaultMaterial(*node, geometry);
        // A failing check stops this node, leaving its later attributes unconverted, and makes
        // LayerTexturesToMaterials return false.
        if (!CheckLayers(*node, geometry))
            return false;
        // A geometry without textures ends the node's conversion.
        if (!HasTextureElements(geometry))
            return true;
        if (!ConvertAttribute(*node, geometry))
            return false;
    }
    return true;
}

// A node without materials (or a geometry without material elements) whose geometry shows
// textures gets a Phong material named after it, on every polygon.
void LayerTextureMover::AddDefaultMaterial(FbxNode& node, FbxLayerContainer& geometry)
{
    // Looks for a material element on any layer, not only on layer 0.
    bool hasMaterialElement = false;
    ForEachLayer(geometry, [&hasMaterialElement](int32_t, const MeshLayer& layer)
                 { hasMaterialElement = hasMaterialElement || layer.Materials(); });
    // A default material is added only when textures exist and either no layer has a material
    // element or the node has no materials.
    if ((hasMaterialElement && NodeMaterials::CountMaterials(&node) > 0) ||
        !HasTextureElements(geometry))
        return;
    // For example, a node named Box gets a Phong material named BoxMat.
    KitString name(node.ReadName());
    name += "Mat";
    FbxSurfacePhong* phong = FbxSurfacePhong::MakeInManager(manager_, name.ConstChars());
    MeshLayer* first = geometry.LayerAt(0);
    if (!phong || !first)
        return;
    LayerElementMaterial* element = first->Materials();
    if (!element)
    {
        element = LayerElementMaterial::Create(&geometry, "");
        if (!element)
            return;
        first->AssignMaterials(element);
    }
    // AllSame with the single index 0 puts one entry on every polygon; the mapping and indices of
    // an existing element are replaced.
    element->SetMappingMode(LayerMappingMode::AllSame);
    element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    if (!node.RootProperty().HasSourceObject(phong))
        NodeMaterials::ConnectMaterial(&node, phong);
    const int32_t zero = 0;
    // DropAll followed by one Append leaves exactly one index, 0.
    element->IndexArray()->DropAll();
    element->IndexArray()->Append(&zero, TypeCode::Integer);
}

// Only IndexToDirect material elements on layer 0 and texture elements, mapped by polygon or
// for all, whose entries name a material of the node or a texture of the element, are moved.
// Short per-polygon texture index arrays are filled up with -1.
bool LayerTextureMover::CheckLayers(const FbxNode& node, FbxLayerContainer& geometry) const
{
    // The polygon count is known only for meshes; other containers count 0 polygons, so the
    // padding and length checks do nothing for them.
    const FbxMesh* mesh = FbxMesh::AsMesh(&geometry);
    const int32_t polygons = mesh ? mesh->PolygonCount() : 0;
    const int32_t materialCount = NodeMaterials::CountMaterials(&node);
    // Whether each of the node's materials is a surface material, looked up once.
    KitArray<bool> usable;
    // SetSize runs only for a positive count, and a failed SetSize counts as a failed check.
    if (materialCount > 0 && !usable.SetSize(materialCount))
        return false;
    for (int32_t m = 0; m < materialCount; ++m)
        usable[m] = NodeMaterials::MaterialAt(&node, m) != nullptr;

    // An element passes only as IndexToDirect with ByPolygon or AllSame mapping. AllSame also
    // needs at least one index, and ByPolygon needs a mesh to count polygons.
    auto mappingFits = [mesh](const LayerElement& element)
    {
        if (element.ReferenceMode() != LayerReferenceMode::IndexToDirect ||
            !IsChannelMapping(element.MappingMode()))
            return false;
        const int32_t entries = element.IndexArray()->Count();
        if (element.MappingMode() == LayerMappingMode::AllSame)
            return entries >= 1;
        return mesh != nullptr;
    };
    for (int32_t i = 0; i < geometry.LayerCount(); ++i)
    {
        MeshLayer* layer = geometry.LayerAt(i);
        if (!layer)
            continue;
        const LayerElementMaterial* materials = layer->Materials();
        // Layer 0 must have a material element and every other layer must not; null layers are
        // skipped before this test.
        if ((i == 0) != (materials != nullptr))
            return false;
        if (materials)
        {
            if (!mappingFits(*materials))
                return false;
            const LayerDataArray& indices = *materials->IndexArray();
            // A short material index array fails the check, while texture index arrays are padded
            // instead.
            if (materials->MappingMode() == LayerMappingMode::ByPolygon &&
                indices.Count() < polygons)
                return false;
            for (int32_t j = 0; j < indices.Count(); ++j)
            {
                // Each index must be -1 or a node material that MaterialAt returns; the -2
                // fallback makes an unreadable entry fail.
                const int32_t index = IntAt(indices, j, -2);
                if (index != -1 && (index < 0 || index >= materialCount || !usable[index]))
                    return false;
            }
        }
        for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
        {
            LayerElementTexture* textures = layer->Textures(kind);
            if (!textures)
                continue;
            if (!mappingFits(*textures))
                return false;
            LayerDataArray& indices = *textures->IndexArray();
            const int32_t minusOne = -1;
            // Example: with 5 polygons and 3 texture indices, two -1 entries are appended, giving
            // [a, b, c, -1, -1]. This changes the geometry even if a later check fails.
            if (textures->MappingMode() == LayerMappingMode::ByPolygon)
            {
                for (int32_t j = indices.Count(); j < polygons; ++j)
                {
                    if (indices.Append(&minusOne, TypeCode::Integer) < 0)
                        return false;
                }
            }
            const LayerDataArray& direct = *textures->DirectArray();
            for (int32_t j = 0; j < indices.Count(); ++j)
            {
                // Each texture index must be -1 or name a direct-array entry that is a texture.
                const int32_t index = IntAt(indices, j, -2);
                if (index == -1)
                    continue;
                if (index < 0 || index >= direct.Count() ||
                    !CastToTexture(ReferenceAt(direct, index)))
                    return false;
            }
        }
    }
    return true;
}

bool LayerTextureMover::ConvertAttribute(FbxNode& node, FbxLayerContainer& geometry)
{
    // Counted before MoveTexturesOut adds layers for UV elements, so only the original layers are
    // emptied and searched.
    const int32_t layerCount = geometry.LayerCount();
    const bool perPolygon = HasPerPolygonElements(geometry);
    // Runs while the texture elements still exist, since it writes UV set names onto their
    // textures.
    NameUVSets(geometry);
    int32_t passes = 1;
    if (perPolygon)
    {
        const FbxMesh* mesh = FbxMesh::AsMesh(&geometry);
        if (!mesh)
            return false;
        // One pass per polygon; without per-polygon elements, the single pass 0 reads the AllSame
        // entries.
        passes = mesh->PolygonCount();
        // AllSame elements now hold one entry per polygon, so every pass can index them by
        // polygon.
        ExpandAllSameElements(*mesh);
    }
    // Local to this geometry: it maps records to this node's material indices, while materials_
    // shares the made materials across the whole scene.
    RecordTable records;
    PassRecords passRecords;
    // Names of new layered textures count up from 0 for each geometry.
    int layeredCount = 0;
    for (int32_t pass = 0; pass < passes; ++pass)
        ConvertPass(pass, node, geometry, records, passRecords, layeredCount);
    // Materials are connected before MoveTexturesOut empties the material direct arrays.
    ConnectNewMaterials(node, geometry, records);
    MoveTexturesOut(node, geometry, layerCount);
    return true;
}

void LayerTextureMover::ConvertPass(int32_t pass, FbxNode& node, FbxLayerContainer& geometry,
                                    RecordTable& records, PassRecords& passRecords,
                                    int& layeredCount)
{
    passRecords.Start();
    ForEachLayer(geometry,
                 [&](int32_t i, const MeshLayer& layer)
                 {
                     // Value-initialized, so every field starts null or zero before
                     // FillRecordTextures resets the channels.
                     MaterialRecord record{};
                     record.material = PolygonMaterial(pass, &layer, &node);
                     record.materialIndex = PolygonMaterialIndex(pass, &layer, &node);
                     FillRecordTextures(pass, layer, record);
                     // A layer with a material closes the open record, making its layered
                     // textures, before opening its own.
                     if (record.material)
                     {
                         FinishRecord(passRecords, layeredCount);
                         passRecords.Open(record, i);
                     }
                     else
                         passRecords.Merge(record);
                 });
    // Finishes the last record, which no later layer closes.
    FinishRecord(passRecords, layeredCount);
    for (int r = 0; r < passRecords.Count(); ++r)
    {
        const MaterialRecord& record = passRecords.RecordAt(r);
        int32_t entry = records.Find(record);
        // Equal records share the value stored with the first of them, which is that record's
        // material index.
        const int32_t value = entry >= 0 ? records.Entries()[entry].value : record.materialIndex;
        if (entry < 0)
            records.Insert(record, value, nullptr);
        const MeshLayer* layer = geometry.LayerAt(passRecords.LayerAt(r));
        // Only layers that opened a record are listed, and a record opens only where
        // PolygonMaterial found a material element, so Materials() is present here; the entry at
        // pass gets the value.
        layer->Materials()->IndexArray()->OverwriteAt(pass, &value, TypeCode::Integer);
    }
}

// The last record's channels that gathered several layers show a layered texture of them; a
// layered texture the record has from the file is only noted as one in use.
void LayerTextureMover::FinishRecord(PassRecords& passRecords, int& layeredCount)
{
    // True when nothing was opened in this pass yet, including the first call of each pass.
    if (passRecords.IsEmpty())
        return;
    MaterialRecord& record = passRecords.Last();
    for (int c = 0; c < kChannels; ++c)
    {
        // More than one stacked layer means another layer merged a texture into this channel.
        if (passRecords.Stacked(c).Count() > 1)
        {
            if (FbxLayeredTexture* stack = LayeredTextureFor(passRecords, c, layeredCount))
            {
                // The blend modes now live inside the layered texture, so the channel's own mode
                // becomes kNoBlend. When LayeredTextureFor fails, the channel keeps its first
                // texture.
                record.textures[c] = stack;
                record.blendModes[c] = kNoBlend;
            }
        }
        else if (record.textures[c] &&
                 record.textures[c]->ClassOf().IsA(FbxLayeredTexture::ClassId))
            layeredTextures_->NoteFileTexture(static_cast<FbxLayeredTexture*>(record.textures[c]));
    }
}

// The layered texture of the channel's layers: the one made for them before, else a new one,
// which gives way to an equal layered texture already in use (and is destroyed).
FbxLayeredTexture* LayerTextureMover::LayeredTextureFor(const PassRecords& passRecords,
                                                        int channel, int& layeredCount)
{
    const KitArray<StackLayer>& layers = passRecords.Stacked(channel);
    // Found by its exact layers, so the next polygon with the same stack reuses it without making
    // anything.
    if (FbxLayeredTexture* known = stacks_->Find(layers))
        return known;
    char name[48];
    // The number is taken before creation, so a failed creation still uses one up.
    std::snprintf(name, sizeof name, "NewLayeredTexture%d", layeredCount++);
    FbxLayeredTexture* stack = FbxLayeredTexture::MakeInManager(manager_, name);
    if (!stack)
        return nullptr;
    for (const StackLayer& layer : layers)
    {
        // The blend mode is stored at the position of the source just linked; a layer that fails
        // to link is left out of the stack and gets no blend mode.
        if (stack->RootProperty().LinkSourceObject(layer.texture, 0))
            stack->StoreLayerBlendMode(TextureSourceCount(stack) - 1, layer.blendMode);
    }
    // If an equal layered texture is already in use, the new one is dropped and the existing one
    // is used in its place.
    FbxLayeredTexture* shared = layeredTextures_->FindOrAdd(stack);
    if (shared != stack)
        stack->DropObject(false);
    // The layers map to the texture actually used, so later Finds return the shared one.
    stacks_->Insert(layers, shared);
    return shared;
}

FbxSurfaceMaterial* LayerTextureMover::MaterialForRecord(const MaterialRecord& record)
{
    // Records are cached for the whole scene, so geometries with equal records share one clone.
    const int32_t entry = materials_->Find(record);
    if (entry >= 0)
        return materials_->Entries()[entry].material;
    // A clone of the record's material. A missing material, or a clone that is not a surface
    // material, yields null, which is not cached, so a later call tries again.
    FbxObject* clone = record.material ? record.material->MakeClone(0, nullptr, nullptr) : nullptr;
    FbxSurfaceMaterial* material = CastToSurfaceMaterial(clone);
    if (!material)
        return nullptr;
    for (int c = 0; c < kChannels; ++c)
    {
        if (record.textures[c])
            ConnectChannelTexture(*material, *record.textures[c], c);
    }
    // Value 0 is never read from this table; only the material matters.
    materials_->Insert(record, 0, material);
    return material;
}

// The node's materials give way to one new material per material index, made for the first
// record met with that index; the material element's indices follow the new links.
void LayerTextureMover::ConnectNewMaterials(FbxNode& node, FbxLayerContainer& geometry,
                                            const RecordTable& records)
{
    const MeshLayer* first = geometry.LayerAt(0);
    LayerElementMaterial* element = first ? first->Materials() : nullptr;
    if (!element)
        return;
    // Counted before disconnecting, because the index array still refers to these positions.
    const int32_t formerCount = NodeMaterials::CountMaterials(&node);
    NodeMaterials::DisconnectAllMaterials(&node);
    KitArray<FbxSurfaceMaterial*> slots;
    if (formerCount > 0 && !slots.SetSize(formerCount))
        return;
    std::fill(slots.begin(), slots.end(), nullptr);
    // MaterialForRecord runs for every entry, but each former index takes only the first entry's
    // material. Later entries with the same index, and values of -1 or out of range, fill no slot.
    for (const RecordTable::Entry& entry : records.Entries())
    {
        FbxSurfaceMaterial* material = MaterialForRecord(entry.record);
        if (entry.value >= 0 && entry.value < formerCount && !slots[entry.value])
            slots[entry.value] = material;
    }
    KitArray<int32_t> newIndex;
    if (formerCount > 0 && !newIndex.SetSize(formerCount))
        return;
    // A slot's material is connected and its new index is taken from ConnectMaterial; indices
    // without a slot keep their old number.
    for (int32_t j = 0; j < formerCount; ++j)
        newIndex[j] = slots[j] ? NodeMaterials::ConnectMaterial(&node, slots[j]) : j;
    LayerDataArray& indices = *element->IndexArray();
    const int32_t count = indices.Count();
    // Locked read-write because entries are read and some of them rewritten; an empty array is not
    // locked at all.
    void* block = count > 0 ? indices.LockData(kReadWriteAccess, TypeCode::Integer) : nullptr;
    int32_t* entries = static_cast<int32_t*>(block);
    for (int32_t i = 0; entries && i < count; ++i)
    {
        const int32_t old = entries[i];
        // Example: with a slot only for index 1, an entry of 1 becomes newIndex[1], while entries
        // of 0 and -1 stay as they were.
        if (old >= 0 && old < formerCount && slots[old])
            entries[i] = newIndex[old];
    }
    if (block)
        indices.ReleaseData(block, TypeCode::Integer);
}

// The texture elements leave the layers and the textures the node; the channels' UV elements
// gather on the diffuse channel, in new layers where it is taken; material elements will show
// the node's new materials when next read.
void LayerTextureMover::MoveTexturesOut(FbxNode& node, FbxLayerContainer& geometry,
                                        int32_t layerCount)
{
    for (int32_t i = 0; i < layerCount; ++i)
    {
        MeshLayer* layer = geometry.LayerAt(i);
        for (int32_t kind = LayerKind::FirstChannel; layer && kind <= LayerKind::LastChannel;
             ++kind)
        {
            if (LayerElementTexture* element = layer->Textures(kind))
            {
                // Released and then unassigned from the layer, for every channel of the original
                // layers.
                element->Release();
                layer->AssignTextures(kind, nullptr);
            }
        }
    }
    // Every texture linked to the node's root property is unlinked.
    node.RootProperty().UnlinkSourceObjectsOf(TextureFilter());
    for (int32_t i = 0; i < layerCount; ++i)
    {
        // The first channel is where the UV elements gather, so only the later channels are moved.
        for (int32_t kind = LayerKind::FirstChannel + 1; kind <= LayerKind::LastChannel; ++kind)
        {
            MeshLayer* layer = geometry.LayerAt(i);
            LayerElementUV* uv = layer ? layer->UVs(kind) : nullptr;
            if (!uv)
                continue;
            MeshLayer* target = layer;
            // If the layer's first channel is taken, a new layer holds the UV element instead.
            // Example: layer 0 with first-channel UVs and UVs on two later channels ends with two
            // new layers, each showing one of them on its first channel. With the first channel
            // free, the first moved UV element fills it and the next one goes to a new layer.
            if (layer->UVs(LayerKind::FirstChannel))
            {
                const int32_t added = geometry.AddLayer();
                target = added >= 0 ? geometry.LayerAt(added) : nullptr;
            }
            // When AddLayer fails, the UV element stays on its channel.
            if (!target)
                continue;
            target->AssignUVs(uv, LayerKind::FirstChannel);
            geometry.LayerAt(i)->AssignUVs(nullptr, kind);
        }
    }
    for (int32_t i = 0; i < layerCount; ++i)
    {
        const MeshLayer* layer = geometry.LayerAt(i);
        if (LayerElementMaterial* element = layer ? layer->Materials() : nullptr)
            element->DirectArray()->DropAll();
    }
}

} // namespace kit
