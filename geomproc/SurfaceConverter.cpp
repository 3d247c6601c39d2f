/*
 * Turns a patch or a NURBS into a new triangle mesh by way of a SurfaceEvaluator. PatchToMesh and
 * NurbsToMesh check the control-point grid, load an evaluator with closures, steps and control
 * points (a NURBS also knots and weights) and pass it to TessellateSurface. TessellateSurface runs
 * every check that can refuse the surface before it makes the mesh. FillMesh then copies layers
 * and pivot, samples points and normals through SampleInto, converts shapes and skin, and ends
 * with BuildGridTriangles. The evaluator holds output pointers only while SampleInto runs, and a
 * mesh whose filling fails is dropped.
 */
#include "geomproc/SurfaceConverter.h"

#include "geometry/FbxDeformer.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxShape.h"
#include "geomproc/SurfaceEvaluator.h"

#include <algorithm>
#include <memory>

namespace kit
{

namespace
{

// Deleter that hands the evaluator to SurfaceEvaluator::Destroy, so EvaluatorHolder releases it on
// every return path, early refusals included.
struct EvaluatorRelease
{
    void operator()(SurfaceEvaluator* evaluator) const { SurfaceEvaluator::Destroy(evaluator); }
};
using EvaluatorHolder = std::unique_ptr<SurfaceEvaluator, EvaluatorRelease>;

// The geometry's control points form the u count x v count grid.
bool GridFits(const FbxGeometryBase& geometry, int32_t uCount, int32_t vCount)
{
    // The product is taken in 64 bits so large counts cannot overflow. A 4 x 3 grid needs exactly
    // 12 control points, and a zero or negative count is refused whatever the point count.
    return uCount > 0 && vCount > 0 &&
           int64_t(uCount) * vCount == int64_t(geometry.ControlPointCount());
}

} // namespace

FbxMesh* SurfaceConverter::PatchToMesh(FbxPatch* patch)
{
    // Refused before the evaluator exists, so nothing needs releasing.
    if (!patch || !GridFits(*patch, patch->UCount(), patch->VCount()))
        return nullptr;
    EvaluatorHolder evaluator(SurfaceEvaluator::CreatePatch(patch->UType(), patch->VType()));
    if (!evaluator)
        return nullptr;
    // Stored as 0 or 1. BuildGridTriangles reads these modes back, and only a 1 adds the cells
    // that join the last sample column or row to the first.
    evaluator->StoreUClosed(patch->UClosed() ? 1 : 0);
    evaluator->StoreVClosed(patch->VClosed() ? 1 : 0);
    evaluator->StoreUSteps(uint32_t(patch->UStep()));
    evaluator->StoreVSteps(uint32_t(patch->VStep()));
    // The surface's own points go in last. TessellateSurface samples them before
    // ConvertSurfaceShapes replaces them with each target's points.
    evaluator->StoreControlPoints(patch->ControlPointArray(), patch->UCount(), patch->VCount());
    return TessellateSurface(*patch, *evaluator, patch->UCount(), patch->VCount());
}

FbxMesh* SurfaceConverter::NurbsToMesh(FbxNurbs* nurbs)
{
    if (!nurbs || !GridFits(*nurbs, nurbs->UCount(), nurbs->VCount()))
        return nullptr;
    EvaluatorHolder evaluator(SurfaceEvaluator::CreateNurbs(nurbs->UOrder(), nurbs->VOrder()));
    KitArray<double> weights;
    // One weight per control point. A failed allocation returns null, and the holder still
    // destroys the evaluator.
    if (!evaluator || !weights.SetSize(nurbs->ControlPointCount()))
        return nullptr;
    // A periodic direction wraps around. A closed one keeps its count + order + 1 knots and is
    // sampled as open: its last span reaches back to the first control points, so the grid
    // ends where it began.
    evaluator->StoreUClosed(nurbs->UType() == kPeriodicNurbs ? 1 : 0);
    evaluator->StoreVClosed(nurbs->VType() == kPeriodicNurbs ? 1 : 0);
    evaluator->StoreUSteps(uint32_t(nurbs->UStep()));
    evaluator->StoreVSteps(uint32_t(nurbs->VStep()));
    evaluator->StoreControlPoints(nurbs->ControlPointArray(), nurbs->UCount(), nurbs->VCount());
    // Knot counts are clamped to what the arrays actually store. Slot 1 takes the u knots, slot 2
    // the v knots and slot 0 the weights filled below.
    evaluator->StoreKnotData(1, nurbs->UKnots(),
                             std::min(nurbs->UKnotCount(), nurbs->StoredUKnotCount()));
    evaluator->StoreKnotData(2, nurbs->VKnots(),
                             std::min(nurbs->VKnotCount(), nurbs->StoredVKnotCount()));
    const Vec4d* points = nurbs->ControlPointArray();
    // Each weight is the w of its control point, in control-point order.
    for (int32_t i = 0; i < weights.Count(); ++i)
        weights[i] = points[i].w;
    evaluator->StoreKnotData(0, weights.Items(), weights.Count());
    return TessellateSurface(*nurbs, *evaluator, nurbs->UCount(), nurbs->VCount());
}

// Sample counts come from the evaluator's stored steps and closures. A zero count in either
// direction refuses the surface, with the product taken in 64 bits.
FbxMesh* SurfaceConverter::TessellateSurface(FbxGeometry& surface, SurfaceEvaluator& evaluator,
                                             int32_t uCount, int32_t vCount)
{
    // Everything that can refuse the surface is checked before the mesh exists.
    if (int64_t(evaluator.USampleCount()) * evaluator.VSampleCount() == 0)
        return nullptr;
    KitArray<FbxShape*> targets;
    // Failing to collect the target shapes refuses the surface too.
    if (!surface.AppendTargetShapes(targets))
        return nullptr;
    // Null targets are skipped. Every other target must have the surface's uCount x vCount points,
    // because ConvertSurfaceShapes samples its points on the same grid.
    for (const FbxShape* target : targets)
        if (target && !GridFits(*target, uCount, vCount))
            return nullptr;

    FbxMesh* mesh = FbxMesh::MakeInManager(manager_, "");
    // A null mesh from the manager is returned as is. A mesh that FillMesh could not complete is
    // dropped and null is returned, so the caller never receives a half-built mesh.
    if (mesh && !FillMesh(surface, *mesh, evaluator, uCount, vCount))
    {
        mesh->DropObject(false);
        mesh = nullptr;
    }
    return mesh;
}

bool SurfaceConverter::FillMesh(FbxGeometry& surface, FbxMesh& mesh, SurfaceEvaluator& evaluator,
                                int32_t uCount, int32_t vCount)
{
    // Layers come first, because SampleInto writes the normals of layer 0, and BuildGridTriangles
    // refuses a mesh without layer 0 and searches these layers for UVs.
    mesh.CopyLayers(surface);
    mesh.CopyPivotFrom(surface);
    const int32_t nu = evaluator.USampleCount();
    const int32_t nv = evaluator.VSampleCount();
    // The mesh's own samples must be taken before ConvertSurfaceShapes, which reloads the
    // evaluator with each target's points. nu x nv is the sample count: 5 x 4 gives 20 mesh
    // control points.
    if (!SampleInto(mesh, evaluator, nu * nv) ||
        !ConvertSurfaceShapes(surface, mesh, evaluator, uCount, vCount))
        return false;
    // The skin step reports nothing, so a skin that cannot be carried leaves the mesh without one
    // rather than refusing it.
    ConvertSurfaceSkin(surface, mesh, evaluator);
    return BuildGridTriangles(mesh, evaluator, nu, nv);
}

bool SurfaceConverter::BuildGridTriangles(FbxMesh& mesh, SurfaceEvaluator& evaluator, int32_t nu,
                                          int32_t nv)
{
    const bool uClosed = evaluator.UClosedMode() == 1;
    const bool vClosed = evaluator.VClosedMode() == 1;
    // An open direction of n samples has n - 1 cells, and a closed one has n, the last joining
    // back to sample 0. With nu = 4 that gives 3 columns open and 4 closed.
    const int32_t columns = uClosed ? nu : nu - 1;
    const int32_t rows = vClosed ? nv : nv - 1;
    MeshLayer* layer0 = mesh.LayerAt(0);
    // Fewer than two samples in a direction gives no cell. The cell count is bounded by
    // kMaxSurfaceSamples in 64 bits before any 32-bit product is formed from it.
    if (nu < 2 || nv < 2 || !layer0 || int64_t(columns) * rows > kMaxSurfaceSamples)
        return false;
    const int32_t cells = columns * rows;

    // The diffuse UVs of the first layer that has UVs, else new ones in layer 0; values
    // already there stay in front.
    LayerElementUV* uvs = nullptr;
    // Stops at the first layer with any UV channel and uses its first channel.
    for (int32_t i = 0; i < mesh.LayerCount() && !uvs; ++i)
        if (mesh.LayerAt(i)->UVChannelCount() > 0)
            uvs = mesh.LayerAt(i)->UVs(LayerKind::FirstChannel);
    if (!uvs)
    {
        uvs = LayerElementUV::Create(&mesh, "");
        if (!uvs)
            return false;
        // The new element goes to layer 0, whose existence was checked above.
        layer0->AssignUVs(uvs, LayerKind::FirstChannel);
    }
    // UVs are mapped per polygon vertex and indexed, so each triangle corner gets its own index
    // into the values, and cells can share a position without sharing a coordinate.
    uvs->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    uvs->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    LayerDataArray& values = *uvs->DirectArray();
    LayerDataArray& indices = *uvs->IndexArray();
    // Values and corners already present stay in front, and the new ones are appended after them.
    const int32_t firstValue = values.Count();
    const int32_t firstCorner = mesh.CornerCount();
    // Each cell adds four UV values and six corners (two triangles of three). The limits keep the
    // grown sizes within int32; for example, 6 cells add 24 values and 36 indices.
    if (firstValue < 0 || firstValue > INT32_MAX - 4 * cells ||
        firstCorner > INT32_MAX - 6 * cells || !values.ResizeExact(firstValue + 4 * cells) ||
        !indices.ResizeExact(firstCorner + 6 * cells))
        return false;
    // Returns the corner slots of the 2 x cells new triangles, three each, filled in the same
    // order as the UV indices below.
    int32_t* corners = mesh.AppendUniformPolygons(2 * cells, 3);
    Vec2d* uv = values.LockDouble2(kReadWriteAccess);
    void* indexBlock = indices.LockData(kReadWriteAccess, TypeCode::Integer);
    if (corners && uv && indexBlock)
    {
        // Offset by the existing corners so that the n-th new UV index belongs to the n-th new
        // corner.
        int32_t* uvIndex = static_cast<int32_t*>(indexBlock) + firstCorner;
        // A closed direction's last cell reaches coordinate 1.
        const double du = 1.0 / (uClosed ? nu : nu - 1);
        const double dv = 1.0 / (vClosed ? nv : nv - 1);
        int32_t value = firstValue;
        for (int32_t r = 0; r < rows; ++r)
        {
            // r + 1 equals nv only when v is closed, because rows is then nv; that last row joins
            // sample row 0.
            const int32_t nextRow = r + 1 == nv ? 0 : r + 1;
            for (int32_t c = 0; c < columns; ++c, value += 4)
            {
                // Likewise, only a closed u reaches nu, and that column joins sample column 0.
                const int32_t nextColumn = c + 1 == nu ? 0 : c + 1;
                // Cell corners 1 (c, r), 2 (c + 1, r), 3 (c, r + 1), 4 (c + 1, r + 1); a cell
                // that wraps around in u stores their coordinates in the order 1, 4, 3, 2.
                const bool wraps = nextColumn == 0;
                // The four values sit at value to value + 3. A wrapping cell puts (c + 1, r + 1)
                // at value + 1 and (c + 1, r) at value + 3. Every coordinate is written through
                // these names and the UV indices use the same names, so each corner still gets its
                // own coordinate.
                const int32_t uv1 = value, uv3 = value + 2;
                const int32_t uv2 = wraps ? value + 3 : value + 1;
                const int32_t uv4 = wraps ? value + 1 : value + 3;
                // The wrapping column's right side gets u = 1 rather than column 0's u = 0, which
                // is why each cell keeps coordinates of its own.
                uv[uv1] = Vec2d(c * du, r * dv);
                uv[uv2] = Vec2d((c + 1) * du, r * dv);
                uv[uv3] = Vec2d(c * du, (r + 1) * dv);
                uv[uv4] = Vec2d((c + 1) * du, (r + 1) * dv);
                // Samples are row-major: sample (c, r) is r * nu + c.
                const int32_t p1 = r * nu + c, p2 = r * nu + nextColumn;
                const int32_t p3 = nextRow * nu + c, p4 = nextRow * nu + nextColumn;
                // The two triangles are (p1, p3, p2) and (p2, p3, p4). The UV list follows the
                // same order, so corner k and UV index k describe the same point.
                const int32_t cellCorners[6] = {p1, p3, p2, p2, p3, p4};
                const int32_t cellUVs[6] = {uv1, uv3, uv2, uv2, uv3, uv4};
                for (int32_t k = 0; k < 6; ++k)
                {
                    *corners++ = cellCorners[k];
                    *uvIndex++ = cellUVs[k];
                }
            }
        }
    }
    // Whatever was locked is released even when another lock or the polygon append failed, in
    // which case the result is false.
    const bool built = corners && uv && indexBlock;
    void* uvBlock = uv;
    if (uvBlock)
        values.ReleaseData(uvBlock, TypeCode::Double2);
    if (indexBlock)
        indices.ReleaseData(indexBlock, TypeCode::Integer);
    return built;
}

bool SurfaceConverter::SampleInto(FbxGeometryBase& geometry, SurfaceEvaluator& evaluator,
                                  int32_t sampleCount)
{
    // Resizing to sampleCount replaces the geometry's points, and layer 0's normals are made ready
    // before any lock.
    if (!geometry.ResetControlPoints(sampleCount) || !geometry.PrepareNormals(0))
        return false;
    // w is set to 1 on points and normals before the evaluator writes into them.
    SetUnitW(geometry);
    SetNormalUnitW(geometry);
    LayerDataArray* normals = geometry.LayerNormals();
    Vec4d* normalBlock = normals ? normals->LockDouble4(kReadWriteAccess) : nullptr;
    if (!normalBlock)
        return false;
    // The evaluator writes straight into the point array and the locked normals. Both pointers are
    // cleared after Tessellate, so the evaluator keeps none past the lock.
    evaluator.StorePointOutput(geometry.ControlPointArray());
    evaluator.StoreNormalOutput(normalBlock);
    const bool sampled = evaluator.Tessellate();
    evaluator.StorePointOutput(nullptr);
    evaluator.StoreNormalOutput(nullptr);
    void* released = normalBlock;
    // The normal block is released whether or not sampling succeeded.
    normals->ReleaseData(released, TypeCode::Double4);
    return sampled;
}

void SurfaceConverter::SetUnitW(FbxGeometryBase& geometry)
{
    Vec4d* points = geometry.ControlPointArray();
    for (int32_t i = 0; i < geometry.ControlPointCount(); ++i)
        points[i].w = 1.0;
}

void SurfaceConverter::SetNormalUnitW(FbxGeometryBase& geometry)
{
    // No normal element, an empty array or a failed lock leaves everything unchanged.
    LayerElementNormal* element = geometry.NormalElementAt(0);
    LayerDataArray* normals = element ? element->DirectArray() : nullptr;
    const int32_t count = normals ? normals->Count() : 0;
    Vec4d* block = count > 0 ? normals->LockDouble4(kReadWriteAccess) : nullptr;
    if (!block)
        return;
    for (int32_t i = 0; i < count; ++i)
        block[i].w = 1.0;
    void* released = block;
    normals->ReleaseData(released, TypeCode::Double4);
}

} // namespace kit
