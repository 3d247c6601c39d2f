// What a 5.x geometry record carries beside its own data: the materials and textures of older
// files, skin clusters ("Link"), shapes, and the texture layers that older files describe by
// "GeometryLayer" blocks.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/IndexRangeChecks.h"
#include "fileio/LayerArrayReading.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/LayerElement.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"
#include "objects/ObjectCast.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace kit
{

namespace
{

constexpr int32_t kDiffuse = LayerKind::FirstChannel;

// The texture ids of a by-polygon layer go to the index array through the direct array: each
// geometry texture named is appended to the direct array the first time it is met.
class TextureIdMap
{
public:
    // Keeps references to the texture list and the direct array, which must outlive the map;
    // PositionOf appends to the direct array as new ids appear.
    TextureIdMap(const KitArray<FbxFileTexture*>& textures, LayerDataArray& direct)
        : textures_(textures), direct_(direct)
    {
    }
    // The position of the id's texture in the direct array; -1 for an id outside the list.
    int32_t PositionOf(int32_t id)
    {
        // Ids are positions in the geometry's texture list: with three textures, ids 0 to 2 are
        // accepted and 3 or -1 give -1.
        if (id < 0 || id >= textures_.Count())
            return -1;
        // A repeated id reuses its first position: ids 2, 0, 2 append texture 2, then texture 0,
        // and the first and third ids get the same position.
        auto found = positions_.find(id);
        if (found != positions_.end())
            return found->second;
        FbxObject* texture = textures_[id];
        // Whatever Append returns is cached, a negative result included, so later lookups of this
        // id give the same value.
        const int32_t position = direct_.Append(&texture, TypeCode::Reference);
        positions_.emplace(id, position);
        return position;
    }

private:
    const KitArray<FbxFileTexture*>& textures_;
    LayerDataArray& direct_;
    std::unordered_map<int32_t, int32_t> positions_;
};

} // namespace

// Materials, textures, links, shapes, then layers, in this order. The layer readers pick textures
// by id from geometryTextures_, which ReadGeometryTextures fills first. Returns true whatever each
// step reports.
bool Fbx5Reader::ReadGeometryLinks(FbxGeometry& geometry)
{
    ReadGeometryMaterials(geometry);
    ReadGeometryTextures(geometry);
    ReadClusterLinks(geometry);
    ReadGeometryShapes(geometry);
    ReadGeometryLayers(geometry);
    return true;
}

void Fbx5Reader::ReadGeometryMaterials(FbxGeometry& geometry)
{
    FieldFile& file = *file_;
    // When the import option turns materials off, the Material records are not read. Each material
    // read is added to the scene when there is one and to layer 0.
    if (!OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Material", true))
        return;
    while (file.SelectField("Material"))
    {
        if (FbxSurfacePhong* material = FbxSurfacePhong::MakeInManager(Manager(), ""))
        {
            if (ReadMaterial(*material))
            {
                if (scene_)
                    scene_->JoinMember(material);
                geometry.AddMaterialToLayer(material, 0, nullptr, true);
            }
            else
                material->DropObject(false);
        }
        file.ReleaseField();
    }
}

void Fbx5Reader::ReadGeometryTextures(FbxGeometry& /*geometry*/)
{
    FieldFile& file = *file_;
    if (!OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Texture", true))
        return;
    while (file.SelectField("Texture"))
    {
        if (FbxFileTexture* texture = FbxFileTexture::MakeInManager(Manager(), ""))
        {
            if (ReadTexture(*texture))
            {
                if (scene_)
                    scene_->JoinMember(texture);
                // Textures are not attached to the geometry here; they are kept in
                // geometryTextures_, where later layer readers pick them by list position.
                geometryTextures_.Append(texture);
            }
            else
                texture->DropObject(false);
        }
        file.ReleaseField();
    }
}

void Fbx5Reader::ReadClusterLinks(FbxGeometry& geometry)
{
    FieldFile& file = *file_;
    if (!OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Link", true))
        return;
    FbxSkin* skin = nullptr;
    // first is cleared after the first link read, so the skin is decided once and at most one skin
    // is made per call.
    bool first = true;
    while (file.SelectField("Link"))
    {
        FbxCluster* cluster = FbxCluster::MakeInManager(Manager(), "");
        if (cluster && ReadClusterLink(*cluster))
        {
            // A geometry that had a skin before its links keeps it without them.
            if (first && geometry.DeformerCountOfType(kSkinDeformer) == 0)
            {
                skin = FbxSkin::MakeInManager(Manager(), "");
                if (skin)
                    geometry.AttachDeformer(skin);
            }
            first = false;
            if (skin)
                skin->AttachCluster(cluster);
        }
        else if (cluster)
            cluster->DropObject(false);
        file.ReleaseField();
    }
    // Cluster indices outside the points are dropped only when this call made a skin.
    if (skin)
        DropClusterIndicesOutsidePoints(geometry);
}

bool Fbx5Reader::ReadGeometryShapes(FbxGeometry& geometry)
{
    FieldFile& file = *file_;
    // No Shape record means no blend shape deformer, and that counts as success.
    if (!OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Shape", true) ||
        file.RecordCountOf("Shape") == 0)
        return true;
    FbxBlendShape* blendShape = FbxBlendShape::MakeInManager(Manager(), "");
    // When the blend shape cannot be made or attached, it is dropped and the call fails before any
    // shape is read.
    if (!blendShape || geometry.AttachDeformer(blendShape) < 0)
    {
        if (blendShape)
            blendShape->DropObject(false);
        return false;
    }
    while (file.SelectField("Shape"))
    {
        const KitString name = StripNamePrefix(file.NextString());
        FbxShape* shape = FbxShape::MakeInManager(Manager(), name.ConstChars());
        if (shape && ReadShape(*shape, geometry))
        {
            FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInManager(Manager(), "");
            // Each shape gets its own channel at full weight 100. If the channel cannot be made or
            // either attach fails, the channel and the shape are dropped, while the blend shape
            // stays.
            const bool attached = channel && blendShape->AttachChannel(channel) &&
                                  channel->AttachTarget(shape, 100.0);
            if (!attached)
            {
                if (channel)
                    channel->DropObject(false);
                shape->DropObject(false);
            }
        }
        else if (shape)
            shape->DropObject(false);
        file.ReleaseField();
    }
    return true;
}

void Fbx5Reader::ReadGeometryLayers(FbxGeometry& geometry)
{
    FieldFile& file = *file_;
    bool anyLayer = false;
    while (file.SelectField("GeometryLayer"))
    {
        anyLayer = true;
        if (file.EnterChildren())
        {
            if (file.SelectField("LayerTextureInfo"))
            {
                if (file.EnterChildren())
                {
                    // Each GeometryLayer that holds LayerTextureInfo adds a new layer and fills
                    // it, so two such blocks give two new layers.
                    ReadLayerTextureInfo(geometry, geometry.AddLayer());
                    file.LeaveChildren();
                }
                file.ReleaseField();
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    // Without any GeometryLayer block, a mesh gets every geometry texture on layer 0's diffuse
    // channel; other geometries get none.
    if (anyLayer || !ObjectCast<FbxMesh>(&geometry))
        return;
    for (FbxFileTexture* texture : geometryTextures_)
        geometry.AddTextureToLayer(texture, 0, kDiffuse);
}

bool Fbx5Reader::ReadLayerTextureInfo(FbxGeometry& geometry, int layerIndex)
{
    FieldFile& file = *file_;
    MeshLayer* layer = geometry.LayerAt(layerIndex);
    if (!layer)
        return false;
    FbxMesh* mesh = ObjectCast<FbxMesh>(&geometry);
    bool result = true;
    LayerElementTexture* textures = layer->Textures(kDiffuse);
    if (!textures)
    {
        textures = LayerElementTexture::Create(&geometry, "");
        if (!textures)
            return false;
        layer->AssignTextures(kDiffuse, textures);
    }
    // Defaults come before TextureMode. Mode 2 gives AllSame, 6 gives ByPolygon on a mesh only, 0
    // keeps the default, and any other value makes the result false while the layer is still
    // filled.
    textures->SetMappingMode(LayerMappingMode::NoMappingInformation);
    textures->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    switch (file.IntOf("TextureMode", 0))
    {
    case 0: break;
    case 2: textures->SetMappingMode(LayerMappingMode::AllSame); break;
    case 6:
        if (mesh)
            textures->SetMappingMode(LayerMappingMode::ByPolygon);
        else
            result = false;
        break;
    default: result = false; break;
    }
    // The blend mode is 2 when the record gives none.
    textures->SetBlendMode(file.IntOf("TextureBlendMode", 2));

    // Texture ids name geometry textures: only ids within the list are taken.
    TextureIdMap ids(geometryTextures_, *textures->DirectArray());
    LayerDataArray& textureIndices = *textures->IndexArray();
    // ByPolygon is set only when mesh is non-null, so mesh is valid inside this branch.
    if (textures->MappingMode() == LayerMappingMode::ByPolygon)
    {
        const int32_t polygons = mesh->PolygonCount();
        if (polygons > 0 && file.SelectField("TextureId"))
        {
            // At most one id per polygon: with 10 polygons, 12 stored ids read 10 and 8 stored ids
            // read 8.
            const int32_t count = std::min(polygons, NumberCount(file, FieldArrayKind::Int));
            std::vector<int32_t> values(static_cast<size_t>(count > 0 ? count : 0));
            if (count > 0 && ReadNumbers(file, FieldArrayKind::Int, values.data(), count))
                for (int32_t& value : values)
                {
                    // An id outside the texture list is stored as -1 and makes the result false.
                    value = ids.PositionOf(value);
                    if (value < 0)
                        result = false;
                }
            textureIndices.AssignValues(values.data(), int32_t(values.size()), TypeCode::Integer);
            file.ReleaseField();
        }
    }
    else
    {
        // Other modes take one TextureId (0 when absent) and store its position only when the id
        // names a texture.
        const int32_t position = ids.PositionOf(file.IntOf("TextureId", 0));
        if (position >= 0)
            textureIndices.Append(&position, TypeCode::Integer);
    }

    const int32_t uvMode = file.IntOf("UVMode", 0);
    // UV mode 0 means no UVs; the texture result is returned as it is.
    if (uvMode == 0)
        return result;
    // The UV element joins the layer before the mode is checked, so an unknown mode leaves an
    // empty Direct UV element there and returns false.
    LayerElementUV* uvs = LayerElementUV::Create(&geometry, "");
    if (!uvs)
        return false;
    layer->AssignUVs(uvs, kDiffuse);
    uvs->SetMappingMode(LayerMappingMode::NoMappingInformation);
    uvs->SetReferenceMode(LayerReferenceMode::Direct);
    // Mode 3 is by vertex and direct, 4 by vertex and indexed, 7 by polygon vertex and direct, 8
    // by polygon vertex and indexed; modes 7 and 8 need a mesh.
    const bool byVertex = uvMode == 7 || uvMode == 8;
    if ((uvMode != 3 && uvMode != 4 && !byVertex) || (byVertex && !mesh))
        return false;
    uvs->SetMappingMode(byVertex ? LayerMappingMode::ByPolygonVertex : LayerMappingMode::ByVertice);
    const bool indexed = uvMode == 4 || uvMode == 8;
    uvs->SetReferenceMode(indexed ? LayerReferenceMode::IndexToDirect : LayerReferenceMode::Direct);
    if (file.SelectField("UV"))
    {
        // "UVCount" comes from the file: no more pairs than the record holds.
        const int32_t pairs = std::min(file.IntOf("UVCount", 0),
                                       NumberCount(file, FieldArrayKind::Double) / 2);
        // Example: UVCount 5 with 8 stored doubles gives 4 pairs, so 8 values are read.
        std::vector<double> values(static_cast<size_t>(pairs > 0 ? 2 * pairs : 0));
        if (pairs > 0 && ReadNumbers(file, FieldArrayKind::Double, values.data(), 2 * pairs))
            uvs->DirectArray()->AssignDoubleTuples(values.data(), values.size(), 2);
        file.ReleaseField();
    }
    if (!indexed)
        return result;
    // Indexed UVs expect one id per polygon corner (mode 8) or per control point (mode 4); ids
    // beyond that count are not read.
    const int32_t expected = byVertex ? mesh->CornerCount() : geometry.ControlPointCount();
    if (expected <= 0 || !file.SelectField("UVId"))
        return result;
    const int32_t count = std::min(expected, NumberCount(file, FieldArrayKind::Int));
    std::vector<int32_t> values(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0 && ReadNumbers(file, FieldArrayKind::Int, values.data(), count))
    {
        // UV ids lie in [0, UV count): any other is taken as 0.
        const int32_t uvCount = uvs->DirectArray()->Count();
        for (int32_t& value : values)
            if (value < 0 || value >= uvCount)
            {
                value = 0;
                result = false;
            }
        uvs->IndexArray()->AssignValues(values.data(), int32_t(values.size()), TypeCode::Integer);
    }
    file.ReleaseField();
    return result;
}

} // namespace kit
