/*
 * Supplies the object collector's geometry-media hook: Install registers Collect with
 * ObjectCollector, and Remove clears it. Collect accepts only layer-container geometry and walks
 * its layers in order. For each layer it appends either the node's materials or the textures (or
 * their videos) of each texture channel to objects. After each group it records objects' count in
 * groupEnds, so consecutive entries bound the groups. Elements in Index reference mode add
 * nothing, not even a group end.
 */
#include "geometry/CollectorGeometryMedia.h"

#include "geometry/FbxLayerContainer.h"
#include "geometry/FbxVideo.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/NodeMaterials.h"
#include "objects/ObjectFilter.h"
#include "scene/FbxNode.h"

namespace kit
{

namespace CollectorGeometryMedia
{

namespace
{

// The materials come from the node, not from the layer element; the element only decides whether
// this layer adds a group. So each qualifying layer repeats the node's materials: two layers with
// material elements and three node materials give six objects and group ends 3 and 6, starting
// from an empty objects.
void AppendMaterials(const MeshLayer& layer, const FbxNode* node, KitArray<FbxObject*>& objects,
                     KitArray<int>& groupEnds)
{
    const LayerElementMaterial* element = layer.Materials();
    if (!element || element->ReferenceMode() == LayerReferenceMode::Index)
        return;
    const int count = NodeMaterials::CountMaterials(node);
    for (int m = 0; m < count; ++m)
    {
        // Null materials are skipped, so a group may hold fewer than count objects.
        if (FbxSurfaceMaterial* material = NodeMaterials::MaterialAt(node, m))
            objects.Append(material);
    }
    // Appended even when no material was added, giving an empty group that still stands for this
    // layer.
    groupEnds.Append(objects.Count());
}

// The texture itself, or for videos the texture's first video (null without one).
FbxObject* MediumOf(FbxObject* texture, bool videos)
{
    // Without the video mode the texture is returned as is, and a null texture stays null.
    if (!videos || !texture)
        return texture;
    return texture->RootProperty().SourceObjectOfAt(ObjectFilter::ForClass(FbxVideo::ClassId), 0);
}

void AppendTextures(const MeshLayer& layer, bool videos, KitArray<FbxObject*>& objects,
                    KitArray<int>& groupEnds)
{
    // Each channel from FirstChannel to LastChannel inclusive is tried, and each one with a usable
    // element closes its own group.
    for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
    {
        const LayerElementTexture* element = layer.Textures(kind);
        if (!element || element->ReferenceMode() == LayerReferenceMode::Index)
            continue;
        const LayerDataArray& textures = *element->DirectArray();
        // An empty direct array adds no group end, unlike a material layer whose node has no
        // materials.
        if (textures.Count() == 0)
            continue;
        for (int32_t i = 0; i < textures.Count(); ++i)
        {
            FbxObject* texture = nullptr;
            // Each entry is read as a reference. A null texture, or in video mode a texture
            // without a video, is dropped.
            textures.CopyAt(i, &texture, TypeCode::Reference);
            if (FbxObject* medium = MediumOf(texture, videos))
                objects.Append(medium);
        }
        groupEnds.Append(objects.Count());
    }
}

} // namespace

void Install()
{
    // Collect becomes the collector's geometry-media hook; Remove passes null in its place.
    ObjectCollector::InstallGeometryMedia(&Collect);
}

void Remove()
{
    ObjectCollector::InstallGeometryMedia(nullptr);
}

void Collect(const FbxNodeAttribute* geometry, const FbxNode* node, ObjectCollector::Kind kind,
             KitArray<FbxObject*>& objects, KitArray<int>& groupEnds)
{
    // Geometry that is not a layer container contributes nothing, and this test is what makes the
    // static_cast below valid.
    if (!geometry || !geometry->ClassOf().IsA(FbxLayerContainer::ClassId))
        return;
    const FbxLayerContainer& container = static_cast<const FbxLayerContainer&>(*geometry);
    for (int32_t i = 0; i < container.LayerCount(); ++i)
    {
        const MeshLayer* layer = container.LayerAt(i);
        if (!layer)
            continue;
        // Any other kind leaves objects and groupEnds untouched.
        if (kind == ObjectCollector::kMaterials)
            AppendMaterials(*layer, node, objects, groupEnds);
        else if (kind == ObjectCollector::kTextures || kind == ObjectCollector::kVideos)
            AppendTextures(*layer, kind == ObjectCollector::kVideos, objects, groupEnds);
    }
}

} // namespace CollectorGeometryMedia

} // namespace kit
