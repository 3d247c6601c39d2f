#include "converter/MeshData.h"

#include "converter/ScratchRoom.h"
#include "engine/GraphicsDefs.h"
#include "foundation/PrefetchBytes.h"
#include "geometry/FbxMesh.h"
#include "geometry/LayerCornerValues.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

using namespace kit;
using namespace Urho3D;

namespace
{

// Where each element starts in a vertex, in floats; the engine's element order.
struct VertexLayout
{
    explicit VertexLayout(int32_t mask)
    {
        unsigned next = 3;
        normal = next;
        next += mask & MASK_NORMAL ? 3 : 0;
        uv1 = next;
        next += mask & MASK_TEXCOORD1 ? 2 : 0;
        uv2 = next;
        next += mask & MASK_TEXCOORD2 ? 2 : 0;
        tangent = next;
        next += mask & MASK_TANGENT ? 4 : 0;
        floats = next;
    }

    unsigned normal;
    unsigned uv1;
    unsigned uv2;
    unsigned tangent;
    unsigned floats;
};

// The rotation of the transform alone: normals and tangents take neither its scale, shear nor
// translation.
AffineMatrix RotationOnlyMatrix(const AffineMatrix& transform)
{
    AffineMatrix rotation;
    rotation.ReplaceEulerRotation(transform.EulerRotation());
    return rotation;
}

// x, z, y of a vector, as single floats.
inline void StoreSwapped(const Vec4d& v, float* out)
{
    out[0] = float(v.x);
    out[1] = float(v.z);
    out[2] = float(v.y);
}

// Whether every value is finite: a value that is not has every exponent bit set. The loop has
// no branch, so that it runs over several values a step.
bool AllFinite(const float* values, size_t count)
{
    uint32_t notFinite = 0;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, values + i, sizeof bits);
        notFinite |= uint32_t((bits & 0x7f800000u) == 0x7f800000u);
    }
    return notFinite == 0;
}

// Whether the position's three floats are finite.
inline bool FinitePosition(const float* position)
{
    return std::isfinite(position[0]) && std::isfinite(position[1]) && std::isfinite(position[2]);
}

// The runs of triangles with the dropped ones taken out: each run starts earlier by the
// dropped triangles before it and loses those within it. The dropped polygon numbers rise.
void LeaveOutDropped(PODVector<MeshGeometryGroup>& groups, const PODVector<int32_t>& dropped)
{
    const auto droppedBefore = [&](int64_t polygon)
    {
        return int64_t(std::lower_bound(dropped.begin(), dropped.end(), polygon,
                                        [](int32_t d, int64_t p) { return d < p; }) -
                       dropped.begin());
    };
    for (MeshGeometryGroup& group : groups)
    {
        const int64_t before = droppedBefore(group.start);
        group.count -= droppedBefore(group.start + group.count) - before;
        group.start -= before;
    }
}

// The material of every triangle when the element gives one for the whole mesh ("AllSame":
// its one index); 0 otherwise, and for a negative index.
int32_t WholeMeshMaterial(const LayerElement* materials)
{
    if (!materials || materials->MappingMode() != LayerMappingMode::AllSame)
        return 0;
    const LockedLayerValues<int32_t> indices(materials->IndexArray(), TypeCode::Integer);
    int32_t material = 0;
    indices.At(0, material);
    return std::max(material, 0);
}

} // namespace

MeshData::MeshData(const FbxMesh& mesh, const AffineMatrix& geometricTransform,
                   int32_t requestedMask)
{
    Make(mesh, geometricTransform, requestedMask);
}

void MeshData::Make(const FbxMesh& mesh, const AffineMatrix& geometricTransform,
                    int32_t requestedMask)
{
    // Values that are not finite are rare: only a mesh that has them is built again, leaving
    // out the triangles with such a position and storing 0 for any other such value.
    PODVector<int32_t> dropped;
    if (!Build(mesh, geometricTransform, requestedMask, nullptr))
        Build(mesh, geometricTransform, requestedMask, &dropped);
    groups_ = GeometryGroups(mesh);
    if (!dropped.empty())
        LeaveOutDropped(groups_, dropped);
}

unsigned MeshData::VertexSize(int32_t mask)
{
    return VertexLayout(mask).floats * unsigned(sizeof(float));
}

bool MeshData::Build(const FbxMesh& mesh, const AffineMatrix& geometricTransform,
                     int32_t requestedMask, PODVector<int32_t>* dropped)
{
    const LayerElement* normalElement =
        requestedMask & MASK_NORMAL ? mesh.NormalElementAt(0) : nullptr;
    const LayerElement* uv1Element =
        requestedMask & MASK_TEXCOORD1 ? mesh.UVElementAt(0, 0) : nullptr;
    const LayerElement* uv2Element =
        requestedMask & MASK_TEXCOORD2 ? mesh.UVElementAt(1, 0) : nullptr;
    const LayerElement* tangentElement =
        requestedMask & MASK_TANGENT ? mesh.TangentElementAt(0) : nullptr;
    const auto bitIf = [](const LayerElement* element, VertexMask bit)
    { return element ? int32_t(bit) : 0; };
    elementMask_ = MASK_POSITION | bitIf(normalElement, MASK_NORMAL) |
                   bitIf(uv1Element, MASK_TEXCOORD1) | bitIf(uv2Element, MASK_TEXCOORD2) |
                   bitIf(tangentElement, MASK_TANGENT);
    const VertexLayout layout(elementMask_);

    const LayerCornerValues<Vec4d> normals(normalElement, TypeCode::Double4);
    const LayerCornerValues<Vec2d> uvs1(uv1Element, TypeCode::Double2);
    const LayerCornerValues<Vec2d> uvs2(uv2Element, TypeCode::Double2);
    const LayerCornerValues<Vec4d> tangents(tangentElement, TypeCode::Double4);

    const bool placed = !geometricTransform.IsIdentityWithin(1e-6);
    const AffineMatrix rotation = RotationOnlyMatrix(geometricTransform);
    const bool rotated = !rotation.IsIdentityWithin(1e-6);

    const int32_t polygonCount = mesh.PolygonCount();
    const PolygonRecord* polygons = mesh.PolygonArray();
    const int32_t* cornerPoints = mesh.CornerControlPoints();
    const Vec4d* points = mesh.ControlPointArray();
    const int32_t pointCount = mesh.ControlPointCount();
    // The mesh's arrays were filled by other threads long ago; their loads overlap only when
    // asked for up front, since each corner's point number leads to its position.
    PrefetchBytes(polygons, size_t(polygonCount) * sizeof(PolygonRecord));
    PrefetchBytes(cornerPoints, size_t(mesh.CornerCount()) * sizeof(int32_t));
    PrefetchBytes(points, size_t(pointCount) * sizeof(Vec4d));
    normals.Prefetch();
    uvs1.Prefetch();
    uvs2.Prefetch();
    tangents.Prefetch();

    boundingBox_ = Urho3D::BoundingBox(Vector3(FLT_MAX, FLT_MAX, FLT_MAX),
                                       Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    const size_t corners = size_t(polygonCount) * 3;
    // Every corner may be a vertex of its own: only room beyond that is far too much.
    FitScratchRoom(vertexFloats_, corners * layout.floats);
    FitScratchRoom(indices_, corners);
    // A mesh has about as many vertices as control points.
    merger_.Begin(layout.floats, pointCount, std::min<size_t>(size_t(pointCount), corners),
                  vertexFloats_, boundingBox_);
    indices_.resize(corners);
    int32_t* index = indices_.data();
    // The control point a corner names, -1 for none or one that does not exist; its position
    // as stored (the origin for none).
    const auto existingPoint = [&](int32_t point)
    { return point >= 0 && point < pointCount ? point : -1; };
    const auto storePosition = [&](int32_t point, float* out)
    {
        const Vec4d position = point >= 0 ? points[point] : Vec4d();
        StoreSwapped(placed ? geometricTransform.TransformPoint(position) : position, out);
    };
    // Nothing sensible can be drawn of a triangle with a corner that is not finite: it is left
    // out, as the triangulation leaves out such polygons.
    const auto finiteTriangle = [&](const PolygonRecord& polygon)
    {
        float position[3];
        for (int32_t k = 2; k >= 0; --k)
        {
            storePosition(existingPoint(k < polygon.size ? cornerPoints[polygon.start + k] : -1),
                          position);
            if (!FinitePosition(position))
                return false;
        }
        return true;
    };
    float vertex[14];
    for (int32_t p = 0; p < polygonCount; ++p)
    {
        const PolygonRecord& polygon = polygons[p];
        if (dropped && !finiteTriangle(polygon))
        {
            dropped->push_back(p);
            continue;
        }
        for (int32_t k = 2; k >= 0; --k)
        {
            const bool present = k < polygon.size;
            const int32_t corner = present ? polygon.start + k : -1;
            const int32_t point = present ? cornerPoints[corner] : -1;
            const int32_t existing = existingPoint(point);
            storePosition(existing, vertex);

            // Normals and tangents turn with the geometry; UVs only have V flipped.
            const auto storeDirection = [&](const LayerCornerValues<Vec4d>& values, float* out)
            {
                Vec4d direction;
                if (present)
                    values.At(p, corner, point, direction);
                StoreSwapped(rotated ? rotation.TransformPoint(direction) : direction, out);
            };
            const auto storeUV = [&](const LayerCornerValues<Vec2d>& values, float* out)
            {
                Vec2d uv;
                if (present)
                    values.At(p, corner, point, uv);
                out[0] = float(uv.x);
                out[1] = 1.0f - float(uv.y);
            };
            if (normalElement)
                storeDirection(normals, vertex + layout.normal);
            if (uv1Element)
                storeUV(uvs1, vertex + layout.uv1);
            if (uv2Element)
                storeUV(uvs2, vertex + layout.uv2);
            if (tangentElement)
            {
                storeDirection(tangents, vertex + layout.tangent);
                vertex[layout.tangent + 3] = 1.0f;
            }
            *index++ = merger_.Merge(vertex, existing);
        }
    }
    indices_.resize(size_t(index - indices_.data()));
    vertexCount_ = int32_t(vertexFloats_.size() / layout.floats);
    if (!dropped)
        return AllFinite(vertexFloats_.data(), vertexFloats_.size());
    // A corner with a value that is not finite has merged with none (such a value equals
    // nothing); in the model the value is 0. Positions are finite by now.
    for (float& value : vertexFloats_)
        value = std::isfinite(value) ? value : 0.0f;
    return true;
}

PODVector<MeshGeometryGroup> MeshData::GeometryGroups(const FbxMesh& mesh)
{
    PODVector<MeshGeometryGroup> groups;
    const LayerElement* materials = mesh.MaterialElementAt(0);
    if (!materials || materials->MappingMode() != LayerMappingMode::ByPolygon)
    {
        groups.push_back({0, mesh.CornerCount() / 3, WholeMeshMaterial(materials)});
        return groups;
    }
    const LockedLayerValues<int32_t> indices(materials->IndexArray(), TypeCode::Integer);
    MeshGeometryGroup group{0, 0, 0};
    int32_t previous = -1;
    int64_t run = 0;
    for (int32_t e = 0; e < indices.Count(); ++e)
    {
        const int32_t material = indices.Data()[e];
        if (material != previous)
        {
            if (run != 0)
                groups.push_back(group);
            group.start = e;
            group.material = material;
            run = 0;
        }
        group.count = ++run;
        previous = material;
    }
    if (run != 0)
        groups.push_back(group);
    return groups;
}
