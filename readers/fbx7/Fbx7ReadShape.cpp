// Blend-shape targets: "Geometry" records of subtype "Shape" (sparse: control-point indices of
// the base geometry with one offset, and optionally one normal, per index), and the "Shape"
// records older files keep inside a mesh, from which the reader makes the blend shape, one
// channel per shape and the shapes. Offsets are written straight into the shape's point and
// normal buffers, sized once by the index count.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/DeformerRecords.h"
#include "fileio/FieldFile.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxShape.h"
#include "geometry/MeshLayer.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit
{

namespace
{

// Components this close to 0 are exporters' rounding noise and stored as exactly 0.
constexpr double kZeroSnap = 1e-6;

double Snapped(double value)
{
    return std::fabs(value) <= kZeroSnap ? 0.0 : value;
}

// Up to count vectors from packed x, y, z triples; snapping also zeroes w, else w is kept.
void StoreTriples(Vec4d* vectors, int32_t count, const double* values, int32_t valueCount,
                  bool snap)
{
    const int32_t n = values ? std::min(count, valueCount / 3) : 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const double* v = values + 3 * i;
        if (snap)
            vectors[i] = {Snapped(v[0]), Snapped(v[1]), Snapped(v[2]), 0.0};
        else
        {
            vectors[i].x = v[0];
            vectors[i].y = v[1];
            vectors[i].z = v[2];
        }
    }
}

// "Indexes": the shape's indices, that many zero points and layer 0's normals for them.
void ReadShapeIndices(FieldFile& file, FbxShape& shape)
{
    if (!file.SelectField("Indexes"))
        return;
    int32_t count = 0;
    const int32_t* values = file.NextIntArray(&count);
    count = values ? std::max(count, 0) : 0;
    if (shape.ResizeIndices(count))
    {
        std::copy(values, values + count, shape.Indices());
        shape.ResetControlPoints(count);
        shape.PrepareNormals(count);
    }
    file.ReleaseField();
}

// "Normals" into layer 0's normal element (both made when missing), by control point; no more
// normals than the element holds.
void ReadShapeNormals(FieldFile& file, FbxShape& shape, bool snap)
{
    if (!file.SelectField("Normals"))
        return;
    int32_t count = 0;
    const double* values = file.NextDoubleArray(&count);
    if (!shape.LayerAt(0))
        shape.AddLayer();
    MeshLayer* layer = shape.LayerAt(0);
    LayerElementNormal* normals = layer ? layer->Normals() : nullptr;
    if (layer && !normals)
    {
        normals = LayerElementNormal::Create(&shape, "");
        layer->AssignNormals(normals);
    }
    if (normals)
    {
        normals->SetMappingMode(LayerMappingMode::ByVertice);
        LayerDataArray& direct = *normals->DirectArray();
        const int32_t stored = direct.Count();
        if (stored > 0)
            if (void* block = direct.LockData(kReadWriteAccess, TypeCode::Double4))
            {
                StoreTriples(static_cast<Vec4d*>(block), stored, values, count, snap);
                direct.ReleaseData(block, TypeCode::Double4);
            }
    }
    file.ReleaseField();
}

} // namespace

bool Fbx7ReaderImpl::ReadShape(FbxShape& shape)
{
    FieldFile& file = *file_;
    file.IntOf("Version", 100);
    ReadShapeIndices(file, shape);
    if (file.SelectField("Vertices"))
    {
        int32_t count = 0;
        const double* values = file.NextDoubleArray(&count);
        if (shape.ControlPointCount() < count / 3)
        {
            Status().SetFormatted(KitStatus::InvalidParameter,
                                  "Invalid parameter while reading shape vertices");
            file.ReleaseField();
            return false;
        }
        StoreTriples(shape.ControlPointArray(), shape.ControlPointCount(), values, count, true);
        file.ReleaseField();
    }
    ReadShapeNormals(file, shape, true);
    ReadPropertiesWithProgress(&shape);
    return true;
}

bool Fbx7ReaderImpl::ReadShapeGeometry(FbxShape& shape)
{
    FieldFile& file = *file_;
    if (!file.EnterChildren())
        return true;
    ReadShapeIndices(file, shape);
    // Values for more points than the indices gave have no point to go to and are left.
    if (file.SelectField("Vertices"))
    {
        int32_t count = 0;
        const double* values = file.NextDoubleArray(&count);
        StoreTriples(shape.ControlPointArray(), shape.ControlPointCount(), values, count, false);
        file.ReleaseField();
    }
    ReadShapeNormals(file, shape, false);
    file.LeaveChildren();
    return true;
}

bool Fbx7ReaderImpl::ReadShapes(FbxGeometry& geometry)
{
    if (!objectOptions_.shapes)
        return true;
    return DeformerRecords::ReadShapeRecords(*file_, geometry, manager_, scene_,
                                             [this](FbxShape& shape)
                                             { return ReadShapeGeometry(shape); });
}

} // namespace kit
