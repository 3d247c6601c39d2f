// Passes of the 5.x read over the scene once its objects are read: cameras take the textures
// their background media names name, equal textures are merged onto the first of them and the
// equal materials of older files onto earlier ones (never two that one geometry lists), and the
// materials older files keep in a geometry's layer go to its node.
#include "readers/legacy/Fbx5Reader.h"

#include "geometry/FbxFileTexture.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/LayerDataArray.h"
#include "geometry/LayerElementKind.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"
#include "geometry/NodeMaterials.h"
#include "objects/ObjectCast.h"
#include "scene/FbxCamera.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace kit
{

namespace
{

// Removed object -> the object kept in its place.
using Replacements = std::unordered_map<FbxObject*, FbxObject*>;

// Within each group (objects that can only equal each other, in scene order), every object
// equal to an earlier kept one is removed in favour of it.
template <class T, class Equal>
void MergeGroup(const std::vector<T*>& group, Equal equal, Replacements& removed)
{
    std::vector<T*> kept;
    for (T* object : group)
    {
        auto same = std::find_if(kept.begin(), kept.end(),
                                 [&](T* candidate) { return equal(*candidate, *object); });
        if (same == kept.end())
            kept.push_back(object);
        else
            removed.emplace(object, *same);
    }
}

// The entries of the layers' elements of the kind that name a removed object name its kept one.
void Redirect(FbxScene& scene, const Replacements& removed, int32_t kind)
{
    if (removed.empty())
        return;
    KitArray<FbxGeometry*> geometries;
    scene.CollectMembers(geometries);
    for (FbxGeometry* geometry : geometries)
        for (int32_t l = 0; l < geometry->LayerCount(); ++l)
        {
            MeshLayer* layer = geometry->LayerAt(l);
            LayerElement* element =
                kind == LayerKind::Material ? static_cast<LayerElement*>(layer->Materials())
                                            : static_cast<LayerElement*>(layer->Textures(kind));
            LayerDataArray* direct = element ? element->DirectArray() : nullptr;
            for (int32_t i = 0, count = direct ? direct->Count() : 0; i < count; ++i)
            {
                FbxObject* object = nullptr;
                direct->CopyAt(i, &object, TypeCode::Reference);
                auto found = removed.find(object);
                if (found != removed.end())
                    direct->OverwriteAt(i, &found->second, TypeCode::Reference);
            }
        }
}

// The geometry whose material layers list each material: older files write every material
// inside the one geometry that uses it.
std::unordered_map<const FbxObject*, const FbxGeometry*> GeometriesListingMaterials(FbxScene& scene)
{
    std::unordered_map<const FbxObject*, const FbxGeometry*> listedBy;
    KitArray<FbxGeometry*> geometries;
    scene.CollectMembers(geometries);
    for (FbxGeometry* geometry : geometries)
        for (int32_t l = 0; l < geometry->LayerCount(); ++l)
        {
            const LayerElementMaterial* element = geometry->LayerAt(l)->Materials();
            LayerDataArray* direct = element ? element->DirectArray() : nullptr;
            for (int32_t i = 0, count = direct ? direct->Count() : 0; i < count; ++i)
            {
                FbxObject* object = nullptr;
                direct->CopyAt(i, &object, TypeCode::Reference);
                listedBy.emplace(object, geometry);
            }
        }
    return listedBy;
}

// Merges equal materials (a group that can only equal each other, in scene order) as far as
// every geometry keeps as many materials as it lists, since its material indices count them:
// the k-th material of a geometry equal to earlier ones merges into the k-th kept one of them,
// or is kept itself. Materials no geometry lists merge into the first kept one.
void MergeEqualMaterials(const std::vector<FbxSurfaceMaterial*>& group,
                         const std::unordered_map<const FbxObject*, const FbxGeometry*>& listedBy,
                         Replacements& removed)
{
    // Each kind of equal materials: the ones kept, and how many of the kind each geometry
    // has had so far.
    struct Kind
    {
        std::vector<FbxSurfaceMaterial*> kept;
        std::unordered_map<const FbxGeometry*, size_t> seen;
    };
    std::vector<Kind> kinds;
    for (FbxSurfaceMaterial* material : group)
    {
        auto kind = std::find_if(kinds.begin(), kinds.end(),
                                 [&](const Kind& candidate)
                                 { return material->HasSameProperties(*candidate.kept[0]); });
        if (kind == kinds.end())
            kind = kinds.insert(kind, Kind{});
        const auto listing = listedBy.find(material);
        const size_t rank = listing == listedBy.end() ? 0 : kind->seen[listing->second]++;
        if (rank < kind->kept.size())
            removed.emplace(material, kind->kept[rank]);
        else
            kind->kept.push_back(material);
    }
}

} // namespace

void Fbx5Reader::ResolveBackgroundTextures(FbxScene& scene)
{
    if (pendingBackgroundTextures_.empty())
        return;
    // The last file texture of a name in the scene's order wins.
    std::unordered_map<std::string, FbxFileTexture*> byName;
    KitArray<FbxFileTexture*> textures;
    scene.CollectMembers(textures);
    for (FbxFileTexture* texture : textures)
        byName[texture->ReadName()] = texture;
    for (const auto& [name, camera] : pendingBackgroundTextures_)
    {
        auto found = byName.find(name.ConstChars());
        if (found == byName.end())
            continue;
        const PropertyRef& slot = camera->backgroundTexture;
        if (slot.SourceObjectAt(0) == found->second)
            continue;
        slot.NotifyBeforeSet();
        slot.UnlinkAllSourceObjects();
        slot.LinkSourceObject(found->second, 0);
        slot.ForceValueInheritState(0);
        slot.NotifyValueSet();
    }
    pendingBackgroundTextures_.clear();
}

void Fbx5Reader::MergeDuplicateTextures(FbxScene& scene)
{
    KitArray<FbxFileTexture*> textures;
    scene.CollectMembers(textures);
    // Equal textures have the same file and media names: only those are compared.
    std::map<std::pair<std::string, std::string>, std::vector<FbxFileTexture*>> groups;
    for (FbxFileTexture* texture : textures)
        groups[{texture->FileName(), texture->MediaName()}].push_back(texture);
    Replacements removed;
    for (const auto& entry : groups)
        MergeGroup(entry.second,
                   [](const FbxFileTexture& a, const FbxFileTexture& b) { return a.SameAs(b); },
                   removed);
    // The layers name the kept objects before the removed ones go: rewriting one entry of an
    // array passes over all of its entries.
    Redirect(scene, removed, LayerKind::FirstChannel);
    for (const auto& [texture, kept] : removed)
    {
        KitString name = texture->ClassPrefix() + texture->ReadName();
        if (ObjectNamed(name.ConstChars()) == texture)
            objectsByName_.Erase(name.ConstChars());
        scene.DropMember(texture);
        texture->DropObject(false);
    }
}

void Fbx5Reader::MergeDuplicateMaterials(FbxScene& scene)
{
    // Newer files write each material once and link it to its models by name: a merged one
    // would leave the models that name it without it.
    if (!IsOldLayout())
        return;
    KitArray<FbxSurfaceMaterial*> materials;
    scene.CollectMembers(materials);
    // Equal materials have the same colours and shading model: only those are compared.
    using Key = std::tuple<std::string, double, double, double, double, double, double>;
    std::map<Key, std::vector<FbxSurfaceMaterial*>> groups;
    for (FbxSurfaceMaterial* material : materials)
    {
        auto colour = [&](const char* name)
        {
            const double3 value = material->LookupProperty(name, true).ValueAsDouble3();
            return value.v[0] + 2.0 * value.v[1] + 4.0 * value.v[2];
        };
        auto factor = [&](const char* name)
        { return material->LookupProperty(name, true).ValueAsDouble(); };
        Key key{material->LookupProperty("ShadingModel", true).ValueAsString().ConstChars(),
                colour("DiffuseColor"), colour("AmbientColor"), colour("SpecularColor"),
                colour("EmissiveColor"), factor("ShininessExponent"),
                factor("TransparencyFactor")};
        // Values that compare unequal to themselves could never be merged anyway.
        bool comparable = true;
        std::apply([&](const std::string&, auto... values)
                   { comparable = !(std::isnan(values) || ...); },
                   key);
        groups[comparable ? key : Key{}].push_back(material);
    }
    const std::unordered_map<const FbxObject*, const FbxGeometry*> listedBy =
        GeometriesListingMaterials(scene);
    Replacements removed;
    for (const auto& entry : groups)
        MergeEqualMaterials(entry.second, listedBy, removed);
    // The layers name the kept objects before the removed ones go: rewriting one entry of an
    // array passes over all of its entries.
    Redirect(scene, removed, LayerKind::Material);
    for (const auto& [material, kept] : removed)
    {
        KitString name = material->ClassPrefix() + material->ReadName();
        if (ObjectNamed(name.ConstChars()) == material)
            objectsByName_.Erase(name.ConstChars());
        scene.DropMember(material);
        material->DropObject(false);
    }
}

void Fbx5Reader::ConnectLayerMaterialsToNodes(FbxScene& scene)
{
    KitArray<FbxNode*> nodes;
    scene.CollectMembers(nodes);
    for (FbxNode* node : nodes)
    {
        FbxGeometry* geometry = node->GeometryAttribute<FbxGeometry>();
        MeshLayer* layer = geometry ? geometry->LayerAt(0) : nullptr;
        LayerElementMaterial* element = layer ? layer->Materials() : nullptr;
        if (!element || NodeMaterials::CountMaterials(node) > 0)
            continue;
        // In the layer's order, so that the layer's indices name the node's materials.
        LayerDataArray& direct = *element->DirectArray();
        for (int32_t i = 0; i < direct.Count(); ++i)
        {
            FbxObject* object = nullptr;
            direct.CopyAt(i, &object, TypeCode::Reference);
            if (auto* material = ObjectCast<FbxSurfaceMaterial>(object))
                NodeMaterials::ConnectMaterial(node, material);
        }
    }
}

} // namespace kit
