/*
 * Holds a NURBS surface's order, step, count, type and knot vector for each of U and V, plus a
 * multiplicity array per direction. InitProperties and TearDown both call Reset, so a new or
 * torn-down object has empty directions and default display and flip settings. Orders must be
 * stored before StoreDimensions, because SurfaceDimensionsFit checks the counts against them.
 */
#include "geometry/FbxNurbs.h"

#include <algorithm>
#include <utility>

namespace kit
{

FbxNurbs* FbxNurbs::AsNurbs(FbxObject* object)
{
    return object && object->RuntimeClassIsA(ClassId) ? static_cast<FbxNurbs*>(object) : nullptr;
}

void FbxNurbs::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    Reset();
}

void FbxNurbs::TearDown(bool recursive)
{
    Reset();
    ParentClass::TearDown(recursive);
}

void FbxNurbs::Reset()
{
    u_.Reset();
    v_.Reset();
    uMultiplicity_.Clear();
    vMultiplicity_.Clear();
    surfaceDisplay_ = kDefaultSurfaceDisplay;
    flipUV_ = flipLinks_ = false;
}

void FbxNurbs::StoreOrders(int32_t uOrder, int32_t vOrder)
{
    u_.order = uOrder;
    v_.order = vOrder;
}

void FbxNurbs::StoreSteps(int32_t uStep, int32_t vStep)
{
    u_.step = uStep;
    v_.step = vStep;
}

bool FbxNurbs::StoreDimensions(int32_t uCount, int32_t uType, int32_t vCount, int32_t vType,
                               size_t limit)
{
    if (!SurfaceDimensionsFit(uCount, u_.order, uType, vCount, v_.order, vType, limit))
        return false;
    KitArray<int32_t> uMultiplicity, vMultiplicity;
    // StoreGrid runs first and rebuilds the grid and knot vectors. Each multiplicity array is then
    // filled with ones.
    if (!StoreGrid(*this, u_, v_, uCount, uType, vCount, vType) || !uMultiplicity.SetSize(uCount) ||
        !vMultiplicity.SetSize(vCount))
        return false;
    std::fill(uMultiplicity.begin(), uMultiplicity.end(), 1);
    std::fill(vMultiplicity.begin(), vMultiplicity.end(), 1);
    // The multiplicities are built in locals, so the members are replaced only after both
    // allocations have succeeded.
    uMultiplicity_ = std::move(uMultiplicity);
    vMultiplicity_ = std::move(vMultiplicity);
    return true;
}

FbxObject* FbxNurbs::CopyFrom(const FbxObject& other)
{
    // Copying from itself or from another class changes nothing and returns this object.
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& nurbs = static_cast<const FbxNurbs&>(other);
    Reset();
    u_ = nurbs.u_;
    v_ = nurbs.v_;
    uMultiplicity_ = nurbs.uMultiplicity_;
    vMultiplicity_ = nurbs.vMultiplicity_;
    surfaceDisplay_ = nurbs.surfaceDisplay_;
    flipUV_ = nurbs.flipUV_;
    flipLinks_ = nurbs.flipLinks_;
    // The parent class copies its own state last.
    return ParentClass::CopyFrom(other);
}

} // namespace kit
