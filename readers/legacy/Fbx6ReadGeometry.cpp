// Meshes, subdivisions, shapes and skins of 6.x files. A mesh's own records are those 7.x files
// write too (MeshRecordReader); a 6.x shape is a whole copy of its base geometry with the
// offsets of the points it names added, and its skin comes either as "Deformer" objects or as
// "Link" records inside the geometry.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/DeformerRecords.h"
#include "fileio/FieldFile.h"
#include "fileio/MeshRecordReader.h"
#include "fileio/RecordNumbers.h"
#include "foundation/KitArray.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSubDiv.h"
#include "geometry/MeshLayer.h"

#include <algorithm>
#include <vector>

namespace kit
{

namespace
{

// The selected record's triples added to the vectors its indices name; triples past the
// indices, and indices outside the vectors, are passed over.
void AddIndexedTriples(FieldFile& file, const KitArray<int32_t>& indices, Vec4d* vectors,
                       int32_t vectorCount)
{
    int32_t count = 0;
    std::vector<double> scratch;
    const double* values = RecordNumbers(file, scratch, count);
    const int32_t triples = values ? std::min(count / 3, indices.Count()) : 0;
    for (int32_t i = 0; i < triples; ++i)
    {
        const int32_t index = indices[i];
        if (index < 0 || index >= vectorCount)
            continue;
        const double* offset = values + 3 * i;
        vectors[index].x += offset[0];
        vectors[index].y += offset[1];
        vectors[index].z += offset[2];
    }
}

// Layer 0's normals of a shape of a mesh, by control point: the base's normals to start from.
LayerElementNormal* PrepareShapeNormals(FbxShape& shape, const FbxGeometry& base)
{
    if (!shape.LayerAt(0))
        shape.AddLayer();
    MeshLayer* layer = shape.LayerAt(0);
    if (!layer)
        return nullptr;
    LayerElementNormal* normals = layer->Normals();
    if (!normals)
    {
        normals = LayerElementNormal::Create(&shape, "");
        if (!normals)
            return nullptr;
        layer->AssignNormals(normals);
    }
    normals->SetMappingMode(LayerMappingMode::ByVertice);
    normals->SetReferenceMode(LayerReferenceMode::Direct);
    const MeshLayer* baseLayer = base.LayerAt(0);
    if (const LayerElementNormal* baseNormals = baseLayer ? baseLayer->Normals() : nullptr)
        normals->DirectArray()->AssignFrom(*baseNormals->DirectArray(), TypeCode::Double4);
    return normals;
}

} // namespace

bool Fbx6Reader::ReadMesh(FbxMesh& mesh)
{
    FieldFile& file = *file_;
    file.IntOf("GeometryVersion", 0);
    MeshRecordReader(file, *Status(), mesh, kFbx6MeshRecords).ReadAll();
    ReadDeformerLinks(mesh);
    ReadShapes(mesh);
    return true;
}

bool Fbx6Reader::ReadSubdiv(FbxSubDiv& subdivision)
{
    FieldFile& file = *file_;
    file.IntOf("GeometryVersion", 0);
    // The subdivision refuses a level count outside its bounds and then has no levels.
    subdivision.InitLevels(file.IntOf("LevelCount", 0), 0, 3);
    subdivision.StoreCurrentLevel(file.IntOf("CurrentLevel", 0));
    subdivision.StoreSmoothness(file.IntOf("Smoothness", 0));
    return true;
}

bool Fbx6Reader::ReadDeformerLinks(FbxGeometry& geometry)
{
    if (OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Link", true))
        DeformerRecords::ReadDeformerLinks(*file_, geometry, Manager());
    return true;
}

bool Fbx6Reader::ReadShapes(FbxGeometry& geometry)
{
    if (!OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Shape", true))
        return true;
    return DeformerRecords::ReadShapeRecords(*file_, geometry, Manager(), nullptr,
                                             [this, &geometry](FbxShape& shape)
                                             { return ReadShape(shape, geometry); });
}

bool Fbx6Reader::ReadShape(FbxShape& shape, FbxGeometry& base)
{
    FieldFile& file = *file_;
    if (!file.EnterChildren())
        return true;
    KitArray<int32_t> indices;
    if (file.SelectField("Indexes"))
    {
        int32_t count = 0;
        std::vector<int32_t> scratch;
        const int32_t* values = RecordNumbers(file, scratch, count);
        if (values && count > 0 && indices.SetSize(count))
            std::copy(values, values + count, indices.Items());
        file.ReleaseField();
    }
    if (file.SelectField("Vertices"))
    {
        const int32_t points = base.ControlPointCount();
        if (&shape != static_cast<FbxGeometryBase*>(&base) && shape.ResetControlPoints(points))
            std::copy(base.ControlPointArray(), base.ControlPointArray() + points,
                      shape.ControlPointArray());
        AddIndexedTriples(file, indices, shape.ControlPointArray(), shape.ControlPointCount());
        file.ReleaseField();
    }
    if (base.AttributeKind() == kMeshAttribute)
        if (LayerElementNormal* normals = PrepareShapeNormals(shape, base))
        {
            LayerDataArray& direct = *normals->DirectArray();
            const int32_t count = direct.Count();
            if (count > 0 && file.SelectField("Normals"))
            {
                if (void* block = direct.LockData(kReadWriteAccess, TypeCode::Double4))
                {
                    AddIndexedTriples(file, indices, static_cast<Vec4d*>(block), count);
                    direct.ReleaseData(block, TypeCode::Double4);
                }
                file.ReleaseField();
            }
        }
    file.LeaveChildren();
    return true;
}

bool Fbx6Reader::ReadSkin(FbxSkin& skin)
{
    FieldFile& file = *file_;
    file.IntOf("Version", 100);
    ReadPropertiesWithProgress(&skin, true);
    if (file.SelectField("Link_DeformAcuracy"))
    {
        skin.StoreLinkAccuracy(file.NextDouble());
        file.ReleaseField();
    }
    return true;
}

bool Fbx6Reader::ReadCluster(FbxCluster& cluster)
{
    FieldFile& file = *file_;
    file.IntOf("Version", 100);
    ReadPropertiesWithProgress(&cluster, true);
    DeformerRecords::ReadClusterPoints(file, cluster);
    DeformerRecords::ReadClusterMatrices(file, cluster);
    return true;
}

} // namespace kit
