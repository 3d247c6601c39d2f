// The mesh of a 5.x "Model" record without "Type": control points, polygons, then its layers
// (typed elements placed by "Layer" records in 5.8 and later files, one flat set of records
// filling layer 0 before) and links. One linear pass after the read checks the indices the file
// gave, so that nothing later reads outside an array.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/IndexRangeChecks.h"
#include "fileio/LayerArrayReading.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "geometry/LayerElement.h"
#include "geometry/MeshLayer.h"
#include "objects/ObjectCast.h"

#include <vector>

namespace kit
{

namespace
{

// The values an element must hold for its mapping: one per point, corner or polygon; 0 for the
// mappings that need no count.
int32_t MappedCount(const FbxMesh& mesh, LayerMappingMode mapping)
{
    switch (mapping)
    {
    case LayerMappingMode::ByVertice: return mesh.ControlPointCount();
    case LayerMappingMode::ByPolygonVertex: return mesh.CornerCount();
    case LayerMappingMode::ByPolygon: return mesh.PolygonCount();
    default: return 0;
    }
}

// Whether the element may stay: the array its mapping walks is long enough and, for an element
// with values of its own, its index array points into them (materials, polygon groups and
// textures index objects of the node, checked once they are linked).
bool ElementFits(const FbxMesh& mesh, LayerElement& element, bool ownValues)
{
    const bool indexed = element.ReferenceMode() != LayerReferenceMode::Direct;
    LayerDataArray& walked = indexed || !ownValues ? *element.IndexArray() : *element.DirectArray();
    if (walked.Count() < MappedCount(mesh, element.MappingMode()))
        return false;
    return !ownValues || !indexed || IndicesWithin(walked, -1, element.DirectArray()->Count());
}

} // namespace

bool Fbx5Reader::ReadGeometry(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    const int32_t version = file.IntOf("GeometryVersion", 0);
    if (file.SelectField("Vertices"))
    {
        ReadControlPointsInto(file, mesh);
        file.ReleaseField();
    }
    if (file.SelectField("PolygonVertexIndex"))
    {
        const int32_t count = NumberCount(file, FieldArrayKind::Int);
        std::vector<int32_t> values(static_cast<size_t>(count > 0 ? count : 0));
        if (count > 0 && ReadNumbers(file, FieldArrayKind::Int, values.data(), count))
            mesh.AppendPolygonVertexIndices(values.data(), values.size());
        file.ReleaseField();
    }
    auto corrupt = [this] { return Status()->Code() == KitStatus::InvalidFile; };
    if (corrupt())
        return false;
    // A polygon with a corner outside the control points goes before anything is placed
    // per polygon.
    DropPolygonsOutsidePoints(mesh);
    if (!IsOldLayout())
    {
        ReadLayers(mesh);
        if (corrupt())
            return false;
        ReadClusterLinks(mesh);
        if (corrupt())
            return false;
        ReadGeometryShapes(mesh);
        DropElementsOutsideValues(mesh);
        return !corrupt();
    }
    const auto steps = {&Fbx5Reader::ReadLegacyNormals, &Fbx5Reader::ReadPolygonGroups,
                        &Fbx5Reader::ReadVertexColorInfo};
    for (auto step : steps)
    {
        (this->*step)(mesh);
        if (corrupt())
            return false;
    }
    ReadGeometryLinks(mesh);
    if (corrupt())
        return false;
    ReadMaterialAssignation(mesh);
    ReadMaterialIndices(mesh);
    ReadTextureIds(mesh);
    if (corrupt())
        return false;
    ReadGeometryUVInfo(mesh);
    if (corrupt())
        return false;
    constexpr int32_t kLastOldTextureLayerVersion = 123;
    if (version <= kLastOldTextureLayerVersion)
        FixOldTextureLayers(mesh);
    DropElementsOutsideValues(mesh);
    return true;
}

void Fbx5Reader::DropPolygonsOutsidePoints(FbxMesh& mesh)
{
    const int32_t points = mesh.ControlPointCount();
    const int32_t* corners = mesh.CornerControlPoints();
    KitArray<int32_t> bad;
    for (int32_t p = 0; p < mesh.PolygonCount(); ++p)
    {
        const PolygonRecord& polygon = mesh.PolygonArray()[p];
        for (int32_t k = 0; k < polygon.size; ++k)
            if (corners[polygon.start + k] < 0 || corners[polygon.start + k] >= points)
            {
                bad.Append(p);
                break;
            }
    }
    if (bad.IsEmpty())
        return;
    mesh.DeletePolygons(bad.Items(), bad.Count());
    Status()->SetFormatted(KitStatus::InvalidParameter,
                           "Index out of range in PolygonVertexIndex of mesh %s", mesh.ReadName());
}

void Fbx5Reader::DropElementsOutsideValues(FbxMesh& mesh)
{
    bool dropped = false;
    auto fits = [&](LayerElement* element, bool ownValues)
    {
        if (!element || ElementFits(mesh, *element, ownValues))
            return true;
        dropped = true;
        return false;
    };
    for (int32_t l = 0; l < mesh.LayerCount(); ++l)
    {
        MeshLayer* layer = mesh.LayerAt(l);
        for (int32_t kind = 1; kind <= LayerKind::LastPlain; ++kind)
        {
            // The diffuse UV slot is checked with its channel.
            if (kind == LayerKind::UV)
                continue;
            const bool ownValues = kind != LayerKind::Material && kind != LayerKind::PolygonGroup;
            if (!fits(layer->ElementOfKind(kind, false), ownValues))
                layer->AssignElementOfKind(nullptr, kind, false);
        }
        for (int32_t channel = LayerKind::FirstChannel; channel <= LayerKind::LastChannel; ++channel)
        {
            if (!fits(layer->UVs(channel), true))
                layer->AssignUVs(nullptr, channel);
            if (!fits(layer->Textures(channel), false))
                layer->AssignTextures(channel, nullptr);
        }
    }
    if (dropped)
        Status()->SetFormatted(KitStatus::InvalidParameter,
                               "Index out of range in a layer element of mesh %s",
                               mesh.ReadName());
}

void Fbx5Reader::DropClusterIndicesOutsidePoints(FbxGeometry& geometry)
{
    const int32_t points = geometry.ControlPointCount();
    bool dropped = false;
    for (int32_t s = 0, skins = geometry.DeformerCountOfType(kSkinDeformer); s < skins; ++s)
    {
        FbxSkin* skin = ObjectCast<FbxSkin>(geometry.DeformerOfTypeAt(s, kSkinDeformer));
        for (int32_t c = 0, count = skin ? skin->ClusterCount() : 0; c < count; ++c)
        {
            FbxCluster* cluster = skin->ClusterAt(c);
            const int32_t indices = cluster->WeightedIndexCount();
            const int32_t kept = KeepIndicesWithin(cluster->IndexValues(), cluster->WeightValues(),
                                                   indices, points);
            if (kept == indices)
                continue;
            cluster->ResizeWeightedIndices(kept);
            dropped = true;
        }
    }
    if (dropped)
        Status()->SetFormatted(KitStatus::InvalidParameter,
                               "Index out of range in the cluster indices of geometry %s",
                               geometry.ReadName());
}

} // namespace kit
