// GeometryProcessor's mesh triangulation: MeshToTriangles, its legacy variant and their steps.
#include "geomproc/GeometryProcessor.h"

#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/LayerCornerValues.h"
#include "geometry/MeshLayer.h"
#include "geomproc/PolygonPlane.h"
#include "geomproc/PreparedTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit
{

namespace
{

// The normal elements of the mesh's target shapes that hold a value per polygon corner, and
// the temporary elements their new values are built in.
struct ShapeNormals
{
    KitArray<LayerElement*> shapeElements;
    KitArray<LayerElement*> temporaries;
};

void CollectShapeNormals(FbxMesh& mesh, ShapeNormals& normals)
{
    for (int32_t d = 0; d < mesh.DeformerCountOfType(kBlendShapeDeformer); ++d)
    {
        FbxDeformer* deformer = mesh.DeformerOfTypeAt(d, kBlendShapeDeformer);
        if (!deformer || !deformer->RuntimeClassIsA(FbxBlendShape::ClassId))
            continue;
        const auto* blendShape = static_cast<const FbxBlendShape*>(deformer);
        for (int32_t c = 0; c < blendShape->ChannelCount(); ++c)
        {
            const FbxBlendShapeChannel* channel = blendShape->ChannelAt(c);
            for (int32_t t = 0; channel && t < channel->TargetCount(); ++t)
            {
                const FbxShape* shape = channel->TargetAt(t);
                for (int32_t n = 0; shape && n < shape->NormalElementCount(); ++n)
                {
                    LayerElement* element = shape->NormalElementAt(n);
                    if (element->MappingMode() == LayerMappingMode::ByPolygonVertex)
                        normals.shapeElements.Append(element);
                }
            }
        }
    }
    for (int32_t k = 0; k < normals.shapeElements.Count(); ++k)
    {
        LayerElementNormal* temporary = LayerElementNormal::Create(&mesh, "temp");
        if (temporary)
        {
            temporary->SetMappingMode(LayerMappingMode::ByPolygonVertex);
            temporary->SetReferenceMode(LayerReferenceMode::Direct);
        }
        normals.temporaries.Append(temporary);
    }
}

// The shapes take their new normals: one per new corner, direct.
void StoreShapeNormals(ShapeNormals& normals)
{
    for (int32_t k = 0; k < normals.shapeElements.Count(); ++k)
    {
        LayerElement* shapeElement = normals.shapeElements[k];
        LayerElement* temporary = normals.temporaries[k];
        if (!temporary)
            continue;
        if (temporary->UsesDirectArray())
            shapeElement->DirectArray()->AssignDouble4(*temporary->DirectArray());
        if (temporary->UsesIndexArray())
            shapeElement->IndexArray()->AssignInt(*temporary->IndexArray());
        shapeElement->SetMappingMode(temporary->MappingMode());
        shapeElement->SetReferenceMode(temporary->ReferenceMode());
        temporary->Release();
    }
}

// For the legacy variant: the new corners that start the inner diagonals of the cut polygons
// go after the copied edges, and every copied edge moves to the new corner that starts the
// same side of the same polygon.
class LegacyEdges
{
public:
    explicit LegacyEdges(const FbxMesh& source)
        : edgeCount_(source.EdgeCount()), cornerCount_(source.CornerCount())
    {
        if (edgeCount_ > 0)
            newCorners_.SetSize(cornerCount_);
        std::fill(newCorners_.begin(), newCorners_.end(), 0);
    }

    // A polygon of n corners from source corner s became triangles whose new corners, from
    // base on, take their values from the given source corners.
    void Polygon(int32_t s, int32_t n, const int32_t* sourceCorners, int32_t triangles,
                 int32_t base)
    {
        if (newCorners_.IsEmpty() || triangles == 0)
            return;
        if (n > 3)
        {
            diagonals_.Append(base + 2);
            for (int32_t t = 1; t <= n - 4; ++t)
                diagonals_.Append(base + 3 * t + 1);
        }
        for (int32_t q = 0; q < 3 * triangles; ++q)
        {
            const int32_t from = sourceCorners[q] - s;
            const int32_t to = sourceCorners[q / 3 * 3 + (q + 1) % 3] - s;
            if (to == (from + 1) % n && s + from < cornerCount_)
                newCorners_[s + from] = base + q;
        }
    }

    void Store(FbxMesh& mesh) const
    {
        if (newCorners_.IsEmpty() || !mesh.SetEdgeCount(edgeCount_ + diagonals_.Count()))
            return;
        int32_t* edges = mesh.EdgeArray();
        for (int32_t e = 0; e < edgeCount_; ++e)
            if (edges[e] >= 0 && edges[e] < cornerCount_)
                edges[e] = newCorners_[edges[e]];
        std::copy(diagonals_.begin(), diagonals_.end(), edges + edgeCount_);
    }

private:
    int32_t edgeCount_;
    int32_t cornerCount_;
    KitArray<int32_t> newCorners_; // per source corner, empty without edges
    KitArray<int32_t> diagonals_;
};

// The new corners of the triangulation, written in place into the origins' arrays sized
// up front: each polygon checks there is room for its corners, then puts them.
class NewCorners
{
public:
    NewCorners(TriangleOrigins& origins, int32_t expected) : origins_(origins) { Size(expected); }

    // Whether there is room for count more corners (not when memory ran out).
    bool Room(int32_t count) const
    {
        return int64_t(written_) + count <= origins_.controlPoints.Count();
    }
    // A corner on the control point, taking its values from the source corner (-1 for none).
    void Put(int32_t controlPoint, int32_t sourceCorner)
    {
        controlPoints_[written_] = controlPoint;
        sourceCorners_[written_] = sourceCorner;
        ++written_;
    }
    // Trims the arrays to the corners written.
    void Finish() { Size(written_); }

private:
    bool Size(int32_t count)
    {
        if (!origins_.controlPoints.SetSize(count) || !origins_.sourceCorners.SetSize(count))
        {
            // Keep both arrays at the corners written so far.
            origins_.controlPoints.SetSize(written_);
            origins_.sourceCorners.SetSize(written_);
            controlPoints_ = origins_.controlPoints.Items();
            sourceCorners_ = origins_.sourceCorners.Items();
            return false;
        }
        controlPoints_ = origins_.controlPoints.Items();
        sourceCorners_ = origins_.sourceCorners.Items();
        return true;
    }

    TriangleOrigins& origins_;
    int32_t* controlPoints_ = nullptr;
    int32_t* sourceCorners_ = nullptr;
    int32_t written_ = 0;
};

// Cuts the polygon at the positions in the plane of its projection into triangles of local
// corner positions covering it; none for a polygon with a coordinate that is not finite, which
// nothing sensible can be drawn of. plane has room for n.
void CutProjected(const Vec4d* positions, int32_t n, Vec2d* plane, PolygonCutter& cutter,
                  DescribedArrayOf<int32_t>& triangles)
{
    const int32_t projection = PolygonPlane::ProjectionCaseOfCorners(positions, n);
    if (projection < 0)
    {
        triangles.Clear();
        return;
    }
    for (int32_t c = 0; c < n; ++c)
        plane[c] = PolygonPlane::Project(positions[c], projection);
    cutter.Cut(std::span<Vec2d>(plane, size_t(n)), triangles);
}

// The new corners of the source's cut when every polygon of n >= 3 corners gives n - 2
// triangles, as nearly all do and none gives more; clipped to the largest array.
int32_t CutCorners(const FbxMesh& source)
{
    const PolygonRecord* polygons = source.PolygonArray();
    int64_t corners = 0;
    for (int32_t i = 0; i < source.PolygonCount(); ++i)
        corners += 3 * std::max(polygons[i].size - 2, 0);
    return int32_t(std::min<int64_t>(corners, INT32_MAX));
}

// Whether PrepareTriangleMesh makes the arrays of the source's triangle mesh: not without
// layers, where the triangles would make layer 0, nor where smoothing by edge becomes groups on
// the copy, building its edges; those meshes are built as they are made.
bool PreparesArrays(const FbxMesh& source)
{
    if (source.LayerCount() == 0)
        return false;
    for (int32_t l = 0; l < source.LayerCount(); ++l)
    {
        const MeshLayer* layer = source.LayerAt(l);
        const LayerElement* smoothing =
            layer ? layer->ElementOfKind(LayerKind::Smoothing, false) : nullptr;
        if (smoothing && smoothing->MappingMode() == LayerMappingMode::ByEdge)
            return false;
    }
    return true;
}

// Polygons that give no triangle: fewer than three corners, or one on no control point before
// the last (as the file marks none). A corner used twice is cut like any other.
bool GivesNoTriangle(const int32_t* corners, int32_t n)
{
    return n < 3 || std::find(corners, corners + n - 1, -1) != corners + n - 1;
}

} // namespace

FbxMesh* GeometryProcessor::MeshToTriangles(FbxMesh* source)
{
    bool complete = true;
    return Triangulate(source, false, complete);
}

FbxMesh* GeometryProcessor::MeshToTrianglesLegacy(FbxMesh* source)
{
    bool complete = true;
    return Triangulate(source, true, complete);
}

FbxMesh* GeometryProcessor::Triangulate(FbxMesh* source, bool legacy, bool& complete)
{
    TriangleOrigins origins;
    CutPolygons(*source, legacy, origins, complete);
    return MakeTriangleMesh(source, legacy, origins);
}

void GeometryProcessor::SeedTriangleMesh(const FbxMesh& source, TriangleOrigins& origins,
                                         PreparedTriangleMesh& prepared)
{
    const int32_t corners = CutCorners(source);
    origins.firstTriangle.SetSize(source.PolygonCount() + 1);
    origins.controlPoints.SetSize(corners);
    origins.sourceCorners.SetSize(corners);
    if (corners == 0 || !PreparesArrays(source))
        return;
    prepared.polygons.SetSize(corners / 3);
    SeedRemappedValues(source, corners, prepared);
}

void GeometryProcessor::PrepareTriangleMesh(const FbxMesh& source, TriangleOrigins& origins,
                                            PreparedTriangleMesh& prepared)
{
    // Without triangles nothing is built.
    if (origins.TriangleCount() == 0 || !PreparesArrays(source))
        return;
    // The triangles as AppendUniformPolygons makes them.
    const int32_t triangles = origins.TriangleCount();
    if (!prepared.polygons.SetSize(triangles))
        return;
    PolygonRecord* records = prepared.polygons.Items();
    for (int32_t t = 0; t < triangles; ++t)
        records[t] = {3 * t, 3, -1};
    prepared.corners = std::move(origins.controlPoints);
    if (source.EdgeCount() > 0)
        FbxMesh::BuildEdgeArray(prepared.polygons, prepared.corners, source.ControlPointCount(),
                                prepared.edges);
    PrepareRemappedValues(source, origins, prepared);
    prepared.ready = true;
}

FbxMesh* GeometryProcessor::MakeTriangleMesh(FbxMesh* source, bool legacy,
                                             const TriangleOrigins& origins,
                                             PreparedTriangleMesh* prepared)
{
    FbxMesh* mesh = FbxMesh::MakeInManager(manager_, "");
    if (!mesh)
        return nullptr;
    if (prepared && !prepared->ready)
        prepared = nullptr;
    LayerElement* switched = IndexDirectMaterials(source);
    // The copy takes the source's arrays that remapping fills anew empty, not copied in vain,
    // and with prepared arrays none of its polygons, corners and edges either.
    KitArray<SetAsideArray> setAside;
    SetAsideRemappedValues(*source, setAside);
    KitArray<PolygonRecord> asidePolygons;
    KitArray<int32_t> asideCorners, asideEdges;
    if (prepared)
        source->SwapTopology(asidePolygons, asideCorners, asideEdges);
    mesh->CopyFrom(*source);
    if (prepared)
        source->SwapTopology(asidePolygons, asideCorners, asideEdges);
    RestoreSetAside(setAside);
    // Edge smoothing cannot follow the new edges: it becomes groups per polygon first, which
    // the triangles then take (the source keeps its flags by edge).
    const int32_t smoothingLayers = mesh->LayerCountOfKind(LayerKind::Smoothing, false);
    KitArray<LayerElement*> grouped;
    KitArray<int32_t> groups; // the polygons' masks, element after element
    const int32_t polygons = source->PolygonCount();
    for (int32_t d = 0; d < smoothingLayers; ++d)
    {
        if (!DeriveSmoothingGroups(mesh, d))
            continue;
        LayerElement* element = mesh->NthLayerOfKind(d, LayerKind::Smoothing, false)
                                    ->ElementOfKind(LayerKind::Smoothing, false);
        const LockedLayerValues<int32_t> masks(element->DirectArray(), TypeCode::Integer);
        const int32_t at = groups.Count();
        if (masks.Count() != polygons || !groups.Grow(polygons))
            continue;
        std::copy_n(masks.Data(), polygons, groups.Items() + at);
        grouped.Append(element);
    }

    const int32_t triangles = origins.TriangleCount();

    mesh->ClearPolygons();
    ShapeNormals shapeNormals;
    CollectShapeNormals(*mesh, shapeNormals);
    // The triangles, as StartPolygon with the polygon's material index and no polygon group
    // makes them one by one: the material indices it writes are the remapped ones.
    if (prepared)
        mesh->SwapTopology(prepared->polygons, prepared->corners, prepared->edges);
    else if (int32_t* triangleCorners = mesh->AppendUniformPolygons(triangles, 3))
        std::copy(origins.controlPoints.begin(), origins.controlPoints.end(), triangleCorners);
    RemapLayerElements(mesh, source, origins, prepared);
    for (int32_t k = 0; k < grouped.Count(); ++k)
        RemapPolygonValues(grouped[k], groups.Items() + size_t(k) * size_t(polygons), polygons,
                           origins);
    for (int32_t k = 0; k < shapeNormals.shapeElements.Count(); ++k)
        if (shapeNormals.temporaries[k])
            RemapElement(shapeNormals.temporaries[k], shapeNormals.shapeElements[k], origins);
    StoreShapeNormals(shapeNormals);

    if (legacy)
    {
        LegacyEdges edges(*source);
        const PolygonRecord* records = source->PolygonArray();
        for (int32_t i = 0; i < polygons; ++i)
        {
            const int32_t first = origins.firstTriangle[i];
            edges.Polygon(records[i].start, records[i].size,
                          origins.sourceCorners.Items() + 3 * first,
                          origins.firstTriangle[i + 1] - first, 3 * first);
        }
        edges.Store(*mesh);
    }
    else if (!prepared && mesh->EdgeCount() > 0)
        mesh->BuildEdges();

    RestoreDirectMaterials(switched);
    return mesh;
}

void GeometryProcessor::CutPolygons(const FbxMesh& source, bool legacy, TriangleOrigins& origins,
                                    bool& complete)
{
    const int32_t polygonCount = source.PolygonCount();
    const PolygonRecord* polygons = source.PolygonArray();
    const int32_t* corners = source.CornerControlPoints();
    const int32_t pointCount = source.ControlPointCount();
    // Positions of corners on -1: a new corner on no control point takes the first of them
    // from its polygon on, as a search of the corners for its control point finds it.
    KitArray<int32_t> unmapped;
    for (int32_t c = 0; c < source.CornerCount(); ++c)
        if (corners[c] == -1)
            unmapped.Append(c);

    origins.firstTriangle.SetSize(polygonCount + 1);
    // Sized once for n - 2 triangles a polygon, which no cut exceeds, written through raw
    // pointers.
    NewCorners out(origins, CutCorners(source));

    const int32_t* nextUnmapped = unmapped.begin();
    int32_t triangles = 0;
    int32_t i = 0;
    for (; i < polygonCount; ++i)
    {
        origins.firstTriangle[i] = triangles;
        const int32_t s = polygons[i].start;
        const int32_t n = polygons[i].size;
        if (GivesNoTriangle(corners + s, n))
        {
            complete = false;
            continue;
        }
        if (n == 3)
        {
            // A triangle goes through with its corners as they are.
            if (!out.Room(3))
                break;
            for (int32_t c = 0; c < 3; ++c)
                out.Put(corners[s + c], s + c);
            ++triangles;
            continue;
        }
        if (n == 4 && !legacy &&
            std::all_of(corners + s, corners + s + 4,
                        [pointCount](int32_t point) { return point >= 0 && point < pointCount; }))
        {
            // Nearly every polygon: a quad on control points, cut with no scratch arrays.
            const Vec4d* points = source.ControlPointArray();
            const Vec4d positions[4] = {points[corners[s]], points[corners[s + 1]],
                                        points[corners[s + 2]], points[corners[s + 3]]};
            Vec2d plane[4];
            CutProjected(positions, 4, plane, cutter_, localTriangles_);
            if (!out.Room(localTriangles_.Count()))
                break;
            for (const int32_t c : localTriangles_)
                out.Put(corners[s + c], s + c);
            triangles += localTriangles_.Count() / 3;
            continue;
        }
        while (nextUnmapped != unmapped.end() && *nextUnmapped < s)
            ++nextUnmapped;
        const int32_t firstUnmapped = nextUnmapped != unmapped.end() ? *nextUnmapped : -1;
        // A cut polygon's corners off the control points become -1.
        if (!cornerPoints_.Resize(n))
            continue;
        int32_t* cornerPoints = cornerPoints_.Items();
        for (int32_t c = 0; c < n; ++c)
        {
            const int32_t point = corners[s + c];
            cornerPoints[c] = point >= 0 && point < pointCount ? point : -1;
        }
        if (legacy)
        {
            localTriangles_.Resize(3 * (n - 2));
            PolygonPlane::ZigZagTriangles(n, localTriangles_.Items());
        }
        else
            CutInPlane(source, n);
        if (!out.Room(localTriangles_.Count()))
            break;
        for (const int32_t c : localTriangles_)
        {
            const int32_t point = cornerPoints[c];
            out.Put(point, legacy || point == corners[s + c] ? s + c : firstUnmapped);
        }
        triangles += localTriangles_.Count() / 3;
    }
    // Out of memory, the polygons from there on give no triangle.
    for (; i <= polygonCount; ++i)
        origins.firstTriangle[i] = triangles;
    out.Finish();
}

void GeometryProcessor::CutInPlane(const FbxMesh& source, int32_t n)
{
    const Vec4d* points = source.ControlPointArray();
    if (!cornerPositions_.Resize(n) || !planePoints_.Resize(n))
    {
        localTriangles_.Clear();
        return;
    }
    Vec4d* positions = cornerPositions_.Items();
    for (int32_t c = 0; c < n; ++c)
    {
        // A corner on no control point stands at the origin.
        const int32_t point = cornerPoints_[c];
        positions[c] = point >= 0 ? points[point] : Vec4d();
    }
    CutProjected(positions, n, planePoints_.Items(), cutter_, localTriangles_);
}

LayerElement* GeometryProcessor::IndexDirectMaterials(FbxMesh* mesh)
{
    for (int32_t n = 0;; ++n)
    {
        MeshLayer* layer = mesh->NthLayerOfKind(n, LayerKind::Material, false);
        if (!layer)
            return nullptr;
        LayerElement* element = layer->ElementOfKind(LayerKind::Material, false);
        if (element->ReferenceMode() != LayerReferenceMode::Direct)
            continue;
        int32_t count = 0;
        switch (element->MappingMode())
        {
        case LayerMappingMode::ByVertice:
            count = mesh->ControlPointCount();
            break;
        case LayerMappingMode::ByPolygonVertex:
            count = mesh->CornerCount();
            break;
        case LayerMappingMode::ByPolygon:
            count = mesh->PolygonCount();
            break;
        case LayerMappingMode::ByEdge:
            count = mesh->EdgeCount();
            break;
        case LayerMappingMode::AllSame:
            count = 1;
            break;
        default:
            break;
        }
        element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
        LayerDataArray& indices = *element->IndexArray();
        if (indices.ResizeExact(count) && count > 0)
        {
            void* block = indices.LockData(kReadWriteAccess, TypeCode::Integer);
            if (block)
            {
                int32_t* values = static_cast<int32_t*>(block);
                for (int32_t i = 0; i < count; ++i)
                    values[i] = i;
                indices.ReleaseData(block, TypeCode::Integer);
            }
        }
        return element;
    }
}

void GeometryProcessor::RestoreDirectMaterials(LayerElement* element)
{
    if (!element)
        return;
    element->IndexArray()->DropAll();
    element->SetReferenceMode(LayerReferenceMode::Direct);
}

} // namespace kit
