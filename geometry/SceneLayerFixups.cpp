/*
 * Walks each geometry of a scene together with its first owning node. It rewrites material and
 * texture layer elements so that index entries, which counted the node's sources, become positions
 * in the element's direct array, with sources appended there as needed; Direct elements are topped
 * up to the node's source list. A separate pass, AssetReferenceReplacer, swaps each
 * asset-reference material on every owning node for a plain object that keeps the reference text.
 * It makes one replacement per material and unlinks and drops the replaced materials only after
 * all geometries are done.
 */
#include "geometry/SceneLayerFixups.h"

#include "geometry/FbxGeometry.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MaterialLinks.h"
#include "geometry/MeshLayer.h"
#include "geometry/NodeMaterials.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <unordered_map>

namespace kit
{

namespace
{

using SourceAt = FbxObject* (*)(const FbxObject*, int32_t);
using SourceCount = int32_t (*)(const FbxObject*);

constexpr const char* kAssetReference = "ADSKAssetReferenceID";

// Collects the scene's FbxGeometry members and casts them down; a null scene gives an empty list.
KitArray<FbxGeometry*> GeometriesOf(const FbxScene* scene)
{
    KitArray<FbxObject*> members;
    if (scene)
        scene->CollectMembersOf(FbxGeometry::ClassId, members);
    KitArray<FbxGeometry*> geometries;
    for (FbxObject* member : members)
        geometries.Append(static_cast<FbxGeometry*>(member));
    return geometries;
}

// Every index entry v becomes the position, in the element's direct array, of the node's v-th
// source object of the kind (appended when missing), or -1 when the node has none at v.
void ConvertIndices(LayerElement& element, const FbxNode* node, SourceAt sourceAt,
                    SourceCount sourceCount)
{
    // Precondition: the element has both a direct and an index array, since both are dereferenced
    // unchecked.
    LayerDataArray& direct = *element.DirectArray();
    LayerDataArray& indices = *element.IndexArray();
    const int32_t sources = sourceCount(node);
    // Each source index is looked up once; a growing material array relinks the node's
    // materials in its order, so every answer is forgotten then.
    constexpr int32_t kUnknown = -2;
    // There is one cache slot per source of the node. With no sources, positions stays empty, so
    // every entry becomes -1.
    KitArray<int32_t> positions;
    if (sources > 0 && positions.SetSize(sources))
        std::fill(positions.begin(), positions.end(), kUnknown);
    const int32_t count = indices.Count();
    // The index array is locked as integers and rewritten in place. An empty array is never
    // locked, and a failed lock leaves the entries untouched.
    void* block = count > 0 ? indices.LockData(kReadWriteAccess, TypeCode::Integer) : nullptr;
    int32_t* entries = static_cast<int32_t*>(block);
    for (int32_t j = 0; entries && j < count; ++j)
    {
        const int32_t source = entries[j];
        int32_t position = -1;
        // For example, with 3 sources, entries 0 2 0 5 look up sources 0 and 2 once each; the
        // third entry reuses source 0's cached answer, and 5 becomes -1.
        if (source >= 0 && source < positions.Count())
        {
            position = positions[source];
            if (position == kUnknown)
            {
                FbxObject* object = sourceAt(node, source);
                // A source already in the direct array keeps its position; a null source maps to
                // -1.
                position = object ? direct.IndexOf(&object) : -1;
                if (object && position < 0)
                {
                    position = direct.Append(&object, TypeCode::Reference);
                    // The current source's answer is stored after this reset, so it is the only
                    // one left cached.
                    std::fill(positions.begin(), positions.end(), kUnknown);
                }
                positions[source] = position;
            }
        }
        entries[j] = position;
    }
    if (block)
        indices.ReleaseData(block, TypeCode::Integer);
    // The mode is set even when the index array was empty or could not be locked.
    element.SetReferenceMode(LayerReferenceMode::IndexToDirect);
}

// Appends the node's sources from the direct array's length on, until it holds them all.
void FillDirect(LayerElement& element, const FbxNode* node, SourceAt sourceAt,
                SourceCount sourceCount)
{
    LayerDataArray& direct = *element.DirectArray();
    const int32_t sources = sourceCount(node);
    // Starting at the direct array's count presumes its first entries already match the node's
    // first sources in order; this is not checked.
    for (int32_t next = direct.Count(); next < sources; ++next)
    {
        FbxObject* object = sourceAt(node, next);
        // If an append lands anywhere but at next, filling stops so that later sources are not
        // placed at wrong positions.
        if (direct.Append(&object, TypeCode::Reference) != next)
            return;
    }
}

// Calls rebuild(element, node) for the element that pick chooses in every layer of every
// geometry that a node uses, with the geometry's first node.
template <class Pick, class Rebuild>
void ForEachNodeElement(const FbxScene* scene, Pick&& pick, Rebuild&& rebuild)
{
    for (FbxGeometry* geometry : GeometriesOf(scene))
    {
        // Only the first owning node supplies sources, so for a geometry shared by several nodes
        // the result follows that node's links. Geometries with no node are skipped.
        const FbxNode* node = geometry->OwnerNodeAt(0);
        if (!node)
            continue;
        for (int32_t i = 0; i < geometry->LayerCount(); ++i)
        {
            const MeshLayer* layer = geometry->LayerAt(i);
            // A null layer, or a layer without the picked element, is skipped.
            if (LayerElement* element = layer ? pick(*layer) : nullptr)
                rebuild(*element, node);
        }
    }
}

// Index and IndexToDirect are converted; Direct is filled up only when asked.
void RebuildMaterialArrays(FbxScene* scene, bool fillDirect, bool convertIndexToDirect)
{
    ForEachNodeElement(
        scene, [](const MeshLayer& layer) { return layer.Materials(); },
        [&](LayerElement& element, const FbxNode* node)
        {
            // In the 6.x pass both flags are false, so Direct and IndexToDirect elements stay as
            // read.
            const LayerReferenceMode mode = element.ReferenceMode();
            if (mode == LayerReferenceMode::Direct && fillDirect)
                FillDirect(element, node, &MaterialSourceAt, &MaterialSourceCount);
            else if (mode == LayerReferenceMode::Index ||
                     (mode == LayerReferenceMode::IndexToDirect && convertIndexToDirect))
                ConvertIndices(element, node, &MaterialSourceAt, &MaterialSourceCount);
        });
}

// The plain object that stands for an asset-reference material: the material's name and text.
FbxObject* MakeAssetReference(FbxScene* scene, const FbxObject& material,
                              const PropertyRef& reference)
{
    // The replacement is made in the scene under the material's name, and the reference property
    // is added to it alone.
    FbxObject* replacement = FbxObject::MakeInContainer(scene, material.ReadName());
    if (!replacement)
        return nullptr;
    // If the property cannot be created, the bare object is still returned and used as the
    // replacement.
    const PropertyRef copy = PropertyRef::CreateOnObject(
        replacement, DataTypeOf(StandardDataType::KString), kAssetReference, "", false);
    if (copy.Exists())
    {
        const KitString text = reference.ValueAsString();
        copy.WriteTyped(&text, TypeCode::String, false);
        copy.ChangeFlag(PropertyFlags::ClassDefined, true);
    }
    return replacement;
}

class AssetReferenceReplacer
{
public:
    explicit AssetReferenceReplacer(FbxScene* scene) : scene_(scene) {}

    // Materials are dropped only after every geometry is handled, so that later nodes still
    // linking a material find it in replacements_ and get the same replacement.
    void Run()
    {
        for (FbxGeometry* geometry : GeometriesOf(scene_))
        {
            const int nodes = geometry->OwnerNodeCount();
            // A geometry with no owning node has no node to take materials from, so its material
            // elements are released instead.
            if (nodes == 0)
            {
                DropMaterialElements(*geometry);
                continue;
            }
            for (int i = 0; i < nodes; ++i)
                ReplaceOnNode(*geometry, i);
        }
        for (FbxObject* material : replacedOrder_)
        {
            // Every link of the replaced material is cut before it is dropped.
            material->RootProperty().UnlinkAllDestinationObjects();
            material->RootProperty().UnlinkAllSourceObjects();
            material->DropObject(false);
        }
    }

private:
    static void DropMaterialElements(FbxGeometry& geometry)
    {
        for (int32_t i = 0; i < geometry.LayerCount(); ++i)
        {
            MeshLayer* layer = geometry.LayerAt(i);
            if (LayerElementMaterial* element = layer ? layer->Materials() : nullptr)
            {
                // The layer's pointer is cleared right after the release, so the layer keeps no
                // released element.
                element->Release();
                layer->AssignMaterials(nullptr);
            }
        }
    }

    void ReplaceOnNode(FbxGeometry& geometry, int nodeIndex)
    {
        FbxNode* node = geometry.OwnerNodeAt(nodeIndex);
        // Each owning node is handled with the same elements. Each element is attached at that
        // node's index while it is read and is attached again at index 0 at the end.
        for (int32_t i = 0; node && i < geometry.LayerCount(); ++i)
        {
            const MeshLayer* layer = geometry.LayerAt(i);
            LayerElementMaterial* element = layer ? layer->Materials() : nullptr;
            if (!element)
                continue;
            // wasEmpty is measured with the element detached from any container; the following
            // steps run with it attached at this node's index.
            element->AttachToContainer(nullptr, 0);
            const bool wasEmpty = element->DirectArray()->Count() == 0;
            element->AttachToContainer(&geometry, nodeIndex);
            // A Direct element is turned into IndexToDirect first, so the next test also takes it
            // and its materials get replaced.
            if (element->ReferenceMode() == LayerReferenceMode::Direct)
                IndexAllDirect(*element);
            if (element->ReferenceMode() == LayerReferenceMode::IndexToDirect)
                ReplaceMaterialsOf(*node, *element);
            // An element whose direct array counted empty while detached has that array cleared
            // again while detached.
            if (wasEmpty)
            {
                element->AttachToContainer(nullptr, 0);
                element->DirectArray()->DropAll();
            }
            // The element always ends attached at index 0, whichever node was handled.
            element->AttachToContainer(&geometry, 0);
        }
    }

    // A Direct element becomes IndexToDirect with the indices 0 .. n - 1 in front.
    static void IndexAllDirect(LayerElementMaterial& element)
    {
        element.SetReferenceMode(LayerReferenceMode::IndexToDirect);
        const int32_t count = element.DirectArray()->Count();
        // For example, 3 direct entries get the index entries 0 1 2 at the front, each pointing at
        // its own direct entry. From the second node on, the mode is already IndexToDirect, so
        // this runs once per element.
        for (int32_t k = 0; k < count; ++k)
            element.IndexArray()->InsertValueAt(k, &k, TypeCode::Integer);
    }

    void ReplaceMaterialsOf(FbxNode& node, const LayerElementMaterial& element)
    {
        const LayerDataArray& direct = *element.DirectArray();
        const int32_t count = direct.Count();
        const PropertyRef& links = node.RootProperty();
        for (int32_t k = 0; k < count; ++k)
        {
            FbxObject* material = nullptr;
            direct.CopyAt(k, &material, TypeCode::Reference);
            // Each direct-array material is linked to the node unless it already is, so the node's
            // list holds them before any is replaced.
            if (material && !links.HasSourceObject(material))
                links.LinkSourceObject(material, 0);
        }
        // The node's materials as they stand before any is replaced: replacing one unlinks it,
        // which would otherwise move the next one under the index just looked at.
        KitArray<FbxSurfaceMaterial*> materials;
        // Only the node's first count materials are taken, count being the direct array's length;
        // positions past the node's materials give null.
        for (int32_t k = 0; k < count; ++k)
            materials.Append(NodeMaterials::MaterialAt(&node, k));
        for (FbxSurfaceMaterial* material : materials)
        {
            if (!material)
                continue;
            // A material replaced on an earlier node reuses that replacement, so one plain object
            // stands for it everywhere.
            auto known = replacements_.find(material);
            if (known != replacements_.end())
            {
                links.UnlinkSourceObject(material);
                links.LinkSourceObject(known->second, 0);
                continue;
            }
            const PropertyRef reference = material->FindPropertyTyped(
                kAssetReference, DataTypeOf(StandardDataType::KString), true);
            // Materials without the text, and those whose replacement could not be made, stay
            // linked.
            if (!reference.Exists())
                continue;
            FbxObject* replacement = MakeAssetReference(scene_, *material, reference);
            if (!replacement)
                continue;
            links.UnlinkSourceObject(material);
            replacements_.emplace(material, replacement);
            // Recorded here so that Run drops the material after every node has been handled.
            replacedOrder_.Append(material);
            links.LinkSourceObject(replacement, 0);
        }
    }

    FbxScene* scene_;
    // Maps each replaced material to the one object made for it.
    std::unordered_map<const FbxObject*, FbxObject*> replacements_;
    // In the order they were replaced, so that they are destroyed in a fixed order.
    KitArray<FbxObject*> replacedOrder_;
};

} // namespace

void SceneLayerFixups::RebuildMaterialLayerArrays(FbxScene* scene)
{
    // Direct elements are filled and IndexToDirect elements converted as well.
    RebuildMaterialArrays(scene, true, true);
}

void SceneLayerFixups::RebuildMaterialLayerArraysFbx6(FbxScene* scene)
{
    RebuildMaterialArrays(scene, false, false);
}

void SceneLayerFixups::RebuildTextureLayerArrays(FbxScene* scene)
{
    // Runs one pass per channel from FirstChannel to LastChannel, both included.
    for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
        RebuildTextureChannelArrays(scene, kind);
}

void SceneLayerFixups::RebuildTextureChannelArrays(FbxScene* scene, int32_t channelKind)
{
    // A kind outside the channel range does nothing.
    if (!LayerKind::IsChannel(channelKind))
        return;
    ForEachNodeElement(
        scene, [channelKind](const MeshLayer& layer) { return layer.Textures(channelKind); },
        [channelKind](LayerElement& element, const FbxNode* node)
        {
            // Any mode other than Direct, IndexToDirect included, is converted; Direct elements
            // are filled only on the first channel.
            if (element.ReferenceMode() != LayerReferenceMode::Direct)
                ConvertIndices(element, node, &TextureSourceAt, &TextureSourceCount);
            else if (channelKind == LayerKind::FirstChannel)
                FillDirect(element, node, &TextureSourceAt, &TextureSourceCount);
        });
}

void SceneLayerFixups::ReplaceAssetReferenceMaterials(FbxScene* scene)
{
    // A null scene does nothing. The replacer lives for this call only, so its map starts empty
    // each time.
    if (scene)
        AssetReferenceReplacer(scene).Run();
}

} // namespace kit
