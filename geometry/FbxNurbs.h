// A NURBS surface with knot vectors and multiplicities: a grid of U count x V count control
// points (the geometry's control points, weight in w) with an order, a step, a parameter type
// and a knot vector per direction. The geometry processor tessellates it into a mesh.
//
// Store the orders first: StoreDimensions sizes the knot vectors from them. Dimensions from a
// file are checked before anything is allocated (see SurfaceDimensionsFit).
#pragma once

#include "geometry/FbxGeometry.h"
#include "geometry/NurbsDirection.h"

namespace kit
{

class FbxNurbs : public ObjectClass<FbxNurbs, FbxGeometry>
{
public:
    // Only for allocators.
    FbxNurbs(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // The object itself when it is a NURBS, else null.
    static FbxNurbs* AsNurbs(FbxObject* object);

    NodeAttributeKind AttributeKind() const override { return kNurbsAttribute; }

    void StoreOrders(int32_t uOrder, int32_t vOrder);
    void StoreSteps(int32_t uStep, int32_t vStep);
    // Resets the control points to uCount x vCount, stores the four values, makes both knot
    // vectors (zeros) by the knot-count rule and both multiplicity vectors (ones). False, with
    // nothing changed, for dimensions that do not fit the limit: a reader passes the number of
    // values the file holds for them (such as its point array's length).
    bool StoreDimensions(int32_t uCount, int32_t uType, int32_t vCount, int32_t vType,
                         size_t limit = kMaxSurfaceValues);

    int32_t UOrder() const { return u_.order; }
    int32_t VOrder() const { return v_.order; }
    int32_t UCount() const { return u_.count; }
    int32_t VCount() const { return v_.count; }
    int32_t UStep() const { return u_.step; }
    int32_t VStep() const { return v_.step; }
    int32_t UType() const { return u_.type; }
    int32_t VType() const { return v_.type; }
    int32_t UKnotCount() const { return u_.KnotCount(); }
    int32_t VKnotCount() const { return v_.KnotCount(); }
    // Null before StoreDimensions; as long as the knot count at that time.
    double* UKnots() { return u_.knots.Items(); }
    double* VKnots() { return v_.knots.Items(); }
    const double* UKnots() const { return u_.knots.Items(); }
    const double* VKnots() const { return v_.knots.Items(); }
    // The values the vectors hold: the knot counts when the dimensions were stored, which
    // orders stored later do not change.
    int32_t StoredUKnotCount() const { return u_.knots.Count(); }
    int32_t StoredVKnotCount() const { return v_.knots.Count(); }
    // U count and V count entries.
    int32_t* UMultiplicity() { return uMultiplicity_.Items(); }
    int32_t* VMultiplicity() { return vMultiplicity_.Items(); }
    // -1 without control points.
    int32_t USpanCount() const { return ControlPointCount() ? u_.SpanCount() : -1; }
    int32_t VSpanCount() const { return ControlPointCount() ? v_.SpanCount() : -1; }

    void StoreSurfaceDisplay(int32_t mode) { surfaceDisplay_ = mode; }
    int32_t SurfaceDisplay() const { return surfaceDisplay_; }
    void StoreFlipUV(bool flip) { flipUV_ = flip; }
    bool FlipUV() const { return flipUV_; }
    void StoreFlipLinks(bool flip) { flipLinks_ = flip; }
    bool FlipLinks() const { return flipLinks_; }

    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;
    void TearDown(bool recursive) override;

private:
    void Reset();

    NurbsDirection u_;
    NurbsDirection v_;
    KitArray<int32_t> uMultiplicity_;
    KitArray<int32_t> vMultiplicity_;
    int32_t surfaceDisplay_ = kDefaultSurfaceDisplay;
    bool flipUV_ = false;
    bool flipLinks_ = false;
};

} // namespace kit
