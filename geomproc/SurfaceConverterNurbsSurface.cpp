// The surface conversion's first step for NURBS surfaces: an FbxNurbs with the same data,
// u and v exchanged unless the surface asks for its normals to be flipped.
#include "geomproc/SurfaceConverter.h"

#include "geometry/FbxCluster.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"

#include <algorithm>
#include <cstring>

namespace kit
{

namespace
{

// Point (row a, column b) of the result, rows vCount long, is point (row b, column a) of the
// grid of vCount rows of uCount.
void TransposeGrid(const Vec4d* grid, int32_t uCount, int32_t vCount, Vec4d* result)
{
    for (int32_t a = 0; a < uCount; ++a)
        for (int32_t b = 0; b < vCount; ++b)
            result[int64_t(a) * vCount + b] = grid[int64_t(b) * uCount + a];
}

// Surface types 0 (periodic) and 1 (closed) stay; any other is open.
int32_t NurbsTypeOf(int32_t surfaceType)
{
    return surfaceType == kPeriodicNurbs || surfaceType == kClosedNurbs ? surfaceType
                                                                         : kOpenNurbs;
}

void CopyKnots(double* to, int32_t toCount, const double* from, int32_t fromCount)
{
    const int32_t count = std::min(toCount, fromCount);
    if (count > 0)
        std::memcpy(to, from, sizeof(double) * size_t(count));
}

} // namespace

FbxNurbs* SurfaceConverter::NurbsSurfaceToNurbs(FbxNurbsSurface* surface)
{
    if (!surface)
        return nullptr;
    FbxNurbs* nurbs = FbxNurbs::MakeInManager(manager_, surface->ReadName());
    if (!nurbs)
        return nullptr;
    if (!FillNurbsFromSurface(*nurbs, *surface) ||
        (!surface->FlipNormalsFlag() && !SwapSurfaceDirections(*nurbs)))
    {
        nurbs->DropObject(false);
        return nullptr;
    }
    // The weights of a rational surface are not carried.
    SetUnitW(*nurbs);
    return nurbs;
}

bool SurfaceConverter::FillNurbsFromSurface(FbxNurbs& nurbs, const FbxNurbsSurface& surface)
{
    nurbs.StoreOrders(surface.UOrder(), surface.VOrder());
    if (!nurbs.StoreDimensions(surface.UCount(), NurbsTypeOf(surface.UType()), surface.VCount(),
                               NurbsTypeOf(surface.VType())) ||
        nurbs.ControlPointCount() != surface.ControlPointCount())
        return false;
    std::memcpy(nurbs.ControlPointArray(), surface.ControlPointArray(),
                sizeof(Vec4d) * size_t(nurbs.ControlPointCount()));
    CopyKnots(nurbs.UKnots(), nurbs.StoredUKnotCount(), surface.UKnots(),
              surface.StoredUKnotCount());
    CopyKnots(nurbs.VKnots(), nurbs.StoredVKnotCount(), surface.VKnots(),
              surface.StoredVKnotCount());
    nurbs.StoreSteps(surface.UStep(), surface.VStep());
    nurbs.StoreFlipLinks(surface.FlipLinks());
    nurbs.StoreFlipUV(surface.FlipUV());
    nurbs.CopyDeformersFrom(surface);
    nurbs.CopyLayers(surface);
    nurbs.CopyPivotFrom(surface);
    return true;
}

bool SurfaceConverter::SwapSurfaceDirections(FbxNurbs& nurbs)
{
    const int32_t uCount = nurbs.UCount();
    const int32_t vCount = nurbs.VCount();
    const int32_t uOrder = nurbs.UOrder();
    const int32_t vOrder = nurbs.VOrder();
    const int32_t uStep = nurbs.UStep();
    const int32_t vStep = nurbs.VStep();
    const int32_t uType = nurbs.UType();
    const int32_t vType = nurbs.VType();
    KitArray<Vec4d> points;
    KitArray<double> uKnots, vKnots;
    if (!points.SetSize(nurbs.ControlPointCount()) || !uKnots.SetSize(nurbs.StoredUKnotCount()) ||
        !vKnots.SetSize(nurbs.StoredVKnotCount()))
        return false;
    CopyKnots(uKnots.Items(), uKnots.Count(), nurbs.UKnots(), nurbs.StoredUKnotCount());
    CopyKnots(vKnots.Items(), vKnots.Count(), nurbs.VKnots(), nurbs.StoredVKnotCount());
    if (int64_t(uCount) * vCount != points.Count())
        return false;
    TransposeGrid(nurbs.ControlPointArray(), uCount, vCount, points.Items());

    nurbs.StoreOrders(vOrder, uOrder);
    if (!nurbs.StoreDimensions(vCount, vType, uCount, uType))
        return false;
    std::memcpy(nurbs.ControlPointArray(), points.Items(), sizeof(Vec4d) * size_t(points.Count()));
    CopyKnots(nurbs.UKnots(), nurbs.StoredUKnotCount(), vKnots.Items(), vKnots.Count());
    CopyKnots(nurbs.VKnots(), nurbs.StoredVKnotCount(), uKnots.Items(), uKnots.Count());
    nurbs.StoreSteps(vStep, uStep);

    // Point d, at row d / uCount and column d % uCount, moves to row d % uCount and column
    // d / uCount of rows vCount long. Indices naming no point stay as they are.
    if (nurbs.DeformerCountOfType(kSkinDeformer) > 0)
    {
        const auto* skin = static_cast<FbxSkin*>(nurbs.DeformerOfTypeAt(0, kSkinDeformer));
        for (int32_t c = 0; c < skin->ClusterCount(); ++c)
        {
            FbxCluster* cluster = skin->ClusterAt(c);
            int32_t* indices = cluster->IndexValues();
            for (int32_t e = 0; e < cluster->WeightedIndexCount(); ++e)
                if (indices[e] >= 0 && indices[e] < points.Count())
                    indices[e] = indices[e] / uCount + vCount * (indices[e] % uCount);
        }
    }
    KitArray<FbxShape*> targets;
    nurbs.AppendTargetShapes(targets);
    for (FbxShape* target : targets)
        if (target)
            TransposeShapePoints(*target, uCount, vCount);
    return true;
}

void SurfaceConverter::TransposeShapePoints(FbxShape& shape, int32_t uCount, int32_t vCount)
{
    KitArray<Vec4d> points;
    if (int64_t(uCount) * vCount != shape.ControlPointCount() ||
        !points.SetSize(shape.ControlPointCount()))
        return;
    TransposeGrid(shape.ControlPointArray(), uCount, vCount, points.Items());
    std::memcpy(shape.ControlPointArray(), points.Items(), sizeof(Vec4d) * size_t(points.Count()));
}

} // namespace kit
