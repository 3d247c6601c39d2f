// The layer records of meshes in files before 5.8: one flat set of records inside the model that
// fills layer 0 with normals, polygon groups, vertex colours, material and texture indices and
// the diffuse UVs.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/LayerArrayReading.h"
#include "geometry/FbxMesh.h"
#include "geometry/LayerElement.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"

#include <cstring>
#include <vector>

namespace kit
{

namespace
{

// All texture indices and UVs in this file go to this first texture channel.
constexpr int32_t kDiffuse = LayerKind::FirstChannel;

// Adds layer 0 when the mesh has none; callers still check for null.
MeshLayer* Layer0(FbxMesh& mesh)
{
    if (mesh.LayerCount() == 0)
        mesh.AddLayer();
    return mesh.LayerAt(0);
}

bool Is(const char* text, const char* word)
{
    return std::strcmp(text, word) == 0;
}

} // namespace

void Fbx5Reader::ReadLegacyNormals(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    if (!file.SelectField("Normals"))
        return;
    // Three doubles make one normal: 12 values give 4, and 13 also give 4 because the division
    // drops the remainder.
    const int32_t normals = NumberCount(file, FieldArrayKind::Double) / 3;
    if (LayerElementNormal* element = mesh.PrepareNormals(normals > 0 ? normals : 0))
        ReadDoubleTuplesInto(file, *element->DirectArray(), 3);
    file.ReleaseField();
}

// Groups are kept only when there is exactly one per polygon and the read succeeds. For example, 6
// values for 5 polygons leave every polygon in group 0.
void Fbx5Reader::ReadPolygonGroups(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    const int32_t polygons = mesh.PolygonCount();
    std::vector<int32_t> groups;
    if (file.SelectField("PolygonGroup"))
    {
        const int32_t count = NumberCount(file, FieldArrayKind::Int);
        if (count == polygons && count > 0)
        {
            groups.resize(size_t(count));
            if (!ReadNumbers(file, FieldArrayKind::Int, groups.data(), count))
                groups.clear();
        }
        file.ReleaseField();
    }
    // Without one group per polygon every polygon is in group 0.
    if (groups.empty())
    {
        mesh.AssignPolygonGroups(nullptr, 0);
        return;
    }
    // Kept groups also fill a polygon-group element of layer 0, indexed and mapped by polygon,
    // which is created when the layer has none.
    mesh.AssignPolygonGroups(groups.data(), 0);
    MeshLayer* layer = Layer0(mesh);
    if (!layer)
        return;
    LayerElementPolygonGroup* element = layer->PolygonGroups();
    if (!element)
    {
        element = LayerElementPolygonGroup::Create(&mesh, "");
        layer->AssignPolygonGroups(element);
    }
    if (!element)
        return;
    element->SetMappingMode(LayerMappingMode::ByPolygon);
    element->SetReferenceMode(LayerReferenceMode::Index);
    // One index is copied per polygon; the count was checked to match above.
    element->IndexArray()->AssignValues(groups.data(), polygons, TypeCode::Integer);
}

void Fbx5Reader::ReadVertexColorInfo(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    if (!file.SelectField("VertexColorInfo"))
        return;
    MeshLayer* layer = Layer0(mesh);
    LayerElementVertexColor* element = layer ? layer->VertexColors() : nullptr;
    if (layer && !element)
    {
        element = LayerElementVertexColor::Create(&mesh, "");
        layer->AssignVertexColors(element);
    }
    if (element && file.EnterChildren())
    {
        file.IntOf("Version", 0);
        const KitString mapping(file.StringOf("MappingInformationType", ""));
        LayerDataArray& direct = *element->DirectArray();
        LayerDataArray& indices = *element->IndexArray();
        if (file.SelectField("Colors"))
        {
            ReadColorsInto(file, direct);
            file.ReleaseField();
        }
        if (file.SelectField("ColorIndex"))
        {
            ReadIntsInto(file, indices);
            file.ReleaseField();
        }
        file.LeaveChildren();
        // The colours stay only when their count fits the mapping: one per control point or
        // one per polygon vertex, counted in the indices when there are any.
        const bool indexed = indices.Count() > 0;
        element->SetReferenceMode(indexed ? LayerReferenceMode::IndexToDirect
                                          : LayerReferenceMode::Direct);
        // With indices, their count is the one checked. For example, 8 colours with 24 indices,
        // mapped ByPolygonVertex on a mesh with 24 corners, fit.
        const int32_t tested = indexed ? indices.Count() : direct.Count();
        bool fits = direct.Count() > 0;
        if (Is(mapping.ConstChars(), "ByVertice"))
        {
            element->SetMappingMode(LayerMappingMode::ByVertice);
            fits = fits && tested == mesh.ControlPointCount();
        }
        else if (Is(mapping.ConstChars(), "ByPolygonVertex"))
        {
            element->SetMappingMode(LayerMappingMode::ByPolygonVertex);
            fits = fits && tested == mesh.CornerCount();
        }
        else
            fits = false;
        // A mapping name other than the two known ones, or an empty colour list, drops both
        // arrays; the element itself stays on the layer.
        if (!fits)
        {
            direct.DropAll();
            indices.DropAll();
        }
    }
    file.ReleaseField();
}

// The mapping names give codes 1, 3 and 5, the same as MappingModeFromName; any other value
// prepares no material indices. Texture indices are prepared only when the geometry has textures:
// ByPolygon gives 3, and anything else gives 5.
void Fbx5Reader::ReadMaterialAssignation(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    const KitString assignation(file.StringOf("MaterialAssignation", ""));
    if (Is(assignation.ConstChars(), "ByVertice"))
        mesh.PrepareMaterialIndices(1);
    else if (Is(assignation.ConstChars(), "ByPolygon"))
        mesh.PrepareMaterialIndices(3);
    else if (Is(assignation.ConstChars(), "AllSame"))
        mesh.PrepareMaterialIndices(5);
    if (geometryTextures_.IsEmpty())
        return;
    const bool byPolygon = Is(file.StringOf("TextureMode", ""), "ByPolygon");
    mesh.PrepareTextureIndices(byPolygon ? 3 : 5, kDiffuse);
}

void Fbx5Reader::ReadMaterialIndices(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    if (!file.SelectField("Materials"))
        return;
    MeshLayer* layer = Layer0(mesh);
    LayerElementMaterial* element = layer ? layer->Materials() : nullptr;
    if (layer && !element)
    {
        element = static_cast<LayerElementMaterial*>(
            layer->CreateElementOfKind(LayerKind::Material, false));
    }
    // Indices are read only when the element does not use its direct array alone.
    if (element && element->ReferenceMode() != LayerReferenceMode::Direct)
        ReadIntsInto(file, *element->IndexArray());
    file.ReleaseField();
    // Indices into no material at all mean nothing.
    if (element && element->ReferenceMode() == LayerReferenceMode::IndexToDirect &&
        element->DirectArray()->Count() == 0)
    {
        layer->AssignMaterials(nullptr);
        element->Release();
    }
}

// A "TextureId" record fills the diffuse index array, creating the element if needed. Without the
// record, the index of the last diffuse texture of layer 0 is appended: 3 textures give index 2.
// Nothing is appended when there are no textures or no element.
void Fbx5Reader::ReadTextureIds(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    MeshLayer* layer = Layer0(mesh);
    if (!layer)
        return;
    LayerElementTexture* element = layer->Textures(kDiffuse);
    if (file.SelectField("TextureId"))
    {
        if (!element)
        {
            element = LayerElementTexture::Create(&mesh, "");
            layer->AssignTextures(kDiffuse, element);
        }
        if (element)
            ReadIntsInto(file, *element->IndexArray());
        file.ReleaseField();
        return;
    }
    const int32_t last = mesh.TextureCountInLayer(0, kDiffuse) - 1;
    if (element && last >= 0)
        element->IndexArray()->Append(&last, TypeCode::Integer);
}

void Fbx5Reader::ReadGeometryUVInfo(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    const bool block = file.SelectField("GeometryUVInfo");
    const bool entered = block && file.EnterChildren();
    // These checks run in whatever scope is current, so when there is no block they look at the
    // model's own records.
    const bool holdsUVs = file.EntryOf("TextureUV") || file.EntryOf("TexturePUV");
    // The UVs the file holds belong to the mesh, textured or not; a texture has its UVs made
    // (zero) even where the file holds none.
    if (holdsUVs || !geometryTextures_.IsEmpty())
    {
        const KitString mapping(file.StringOf("MappingInformationType", ""));
        // "ByVertice" gives 1, "ByPolygon" gives 2, and any other name, or no name, gives 5.
        const int32_t mode = Is(mapping.ConstChars(), "ByVertice")   ? 1
                             : Is(mapping.ConstChars(), "ByPolygon") ? 2
                                                                     : 5;
        mesh.PrepareUVMapping(mode, kDiffuse);
        int32_t uvCount = 0;
        // Only the first of the two records that is present is read.
        for (const char* name : {"TextureUV", "TexturePUV"})
            if (file.SelectField(name))
            {
                const int32_t values = NumberCount(file, FieldArrayKind::Double);
                // For mode 2 the count comes from the file: 48 doubles give 24 UVs. Otherwise it
                // is the number of control points, whatever the file holds, so extra UVs are cut
                // and missing ones are added as zero.
                uvCount = mode == 2 ? values / 2 : mesh.ControlPointCount();
                LayerElementUV* uvs = mesh.LayerAt(0) ? mesh.LayerAt(0)->UVs(kDiffuse) : nullptr;
                if (uvs)
                {
                    ReadDoubleTuplesInto(file, *uvs->DirectArray(), 2);
                    // As many UVs as the mapping asks for: missing ones are zero.
                    uvs->DirectArray()->ChangeCount(uvCount);
                }
                file.ReleaseField();
                break;
            }
        // Indices are read for mode 2 even when no UV record was found; uvCount is then 0.
        if (mode == 2)
            ReadTextureUVIndices(mesh, uvCount);
    }
    if (entered)
        file.LeaveChildren();
    if (block)
        file.ReleaseField();
}

void Fbx5Reader::ReadTextureUVIndices(FbxMesh& mesh, int32_t uvCount)
{
    FieldFile& file = *file_;
    LayerElementUV* uvs = mesh.LayerAt(0) ? mesh.LayerAt(0)->UVs(kDiffuse) : nullptr;
    if (!uvs)
        return;
    LayerDataArray& indices = *uvs->IndexArray();
    for (const char* name : {"TextureVertexIndex", "TextureUVVerticeIndex"})
        if (file.SelectField(name))
        {
            // A record that is found but empty leaves the index array as it was and ends the
            // search.
            if (NumberCount(file, FieldArrayKind::Int) > 0)
                ReadIntsInto(file, indices);
            file.ReleaseField();
            return;
        }
    // Without indices each corner takes the UV of its own position.
    indices.DropAll();
    // Builds the identity indices: uvCount 4 gives 0, 1, 2, 3. A count of zero or less leaves the
    // index array empty.
    if (uvCount <= 0 || !indices.ResizeExact(uvCount))
        return;
    void* block = indices.LockData(kWriteOnlyAccess, TypeCode::Integer);
    if (!block)
        return;
    int32_t* values = static_cast<int32_t*>(block);
    for (int32_t i = 0; i < uvCount; ++i)
        values[i] = i;
    indices.ReleaseData(block, TypeCode::Integer);
}

} // namespace kit
