// A NURBS surface with knot vectors only (no multiplicities), a flip-normals flag and curve
// nodes: its FbxNode sources, the nodes whose curves lie on the surface. Control points, orders,
// counts, steps, types and knots as for FbxNurbs; store the orders before the dimensions.
#pragma once

#include "geometry/FbxGeometry.h"
#include "geometry/NurbsDirection.h"

namespace kit
{

class FbxNode;

class FbxNurbsSurface : public ObjectClass<FbxNurbsSurface, FbxGeometry>
{
public:
    // Only for allocators.
    FbxNurbsSurface(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // The object itself when it is a NURBS surface, else null.
    static FbxNurbsSurface* AsNurbsSurface(FbxObject* object);

    NodeAttributeKind AttributeKind() const override { return kNurbsSurfaceAttribute; }

    void StoreOrders(int32_t uOrder, int32_t vOrder);
    void StoreSteps(int32_t uStep, int32_t vStep);
    // Resets the control points to uCount x vCount, stores the four values and makes both knot
    // vectors (zeros) by the knot-count rule. False, with nothing changed, for dimensions that
    // do not fit the limit: a reader passes the number of values
    // the file holds for them (such as its point array's length).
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
    // -1 without control points.
    int32_t USpanCount() const { return ControlPointCount() ? u_.SpanCount() : -1; }
    int32_t VSpanCount() const { return ControlPointCount() ? v_.SpanCount() : -1; }
    // Both knot vectors ascending with no knot repeated more than the order.
    bool KnotVectorsValid() const { return u_.KnotsValid() && v_.KnotsValid(); }
    // Some control point has a weight other than 1 (beyond 1e-6).
    bool IsRational() const;

    void StoreSurfaceDisplay(int32_t mode) { surfaceDisplay_ = mode; }
    int32_t SurfaceDisplay() const { return surfaceDisplay_; }
    void StoreFlipUV(bool flip) { flipUV_ = flip; }
    bool FlipUV() const { return flipUV_; }
    void StoreFlipLinks(bool flip) { flipLinks_ = flip; }
    bool FlipLinks() const { return flipLinks_; }
    void StoreFlipNormals(bool flip) { flipNormals_ = flip; }
    bool FlipNormalsFlag() const { return flipNormals_; }

    // True when the node was a source already or is linked now.
    bool ConnectNode(FbxNode* node);
    void DisconnectNode(FbxNode* node);
    int32_t ConnectedNodeCount() const;
    // Null outside 0 .. count - 1.
    FbxNode* ConnectedNodeAt(int32_t index) const;

    // The curve nodes become clones of the other's.
    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;
    void TearDown(bool recursive) override;

private:
    void Reset();

    NurbsDirection u_;
    NurbsDirection v_;
    int32_t surfaceDisplay_ = kDefaultSurfaceDisplay;
    bool flipUV_ = false;
    bool flipLinks_ = false;
    bool flipNormals_ = false;
};

} // namespace kit
