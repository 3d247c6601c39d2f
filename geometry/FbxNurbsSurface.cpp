/*
 * Holds a NURBS surface's U and V directions, its display mode and three flip flags, and its links
 * to scene nodes. Unlike FbxNurbs, it keeps no multiplicity arrays. Nodes link in as sources of
 * the root property. ConnectNode, DisconnectNode, ConnectedNodeCount and ConnectedNodeAt work on
 * those links. CopyFrom copies the direction data and then relinks clones of the other surface's
 * nodes.
 */
#include "geometry/FbxNurbsSurface.h"

#include "geometry/ObjectLinks.h"
#include "scene/FbxNode.h"

#include <cmath>

namespace kit
{

FbxNurbsSurface* FbxNurbsSurface::AsNurbsSurface(FbxObject* object)
{
    return object && object->RuntimeClassIsA(ClassId) ? static_cast<FbxNurbsSurface*>(object)
                                                      : nullptr;
}

void FbxNurbsSurface::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    Reset();
}

void FbxNurbsSurface::TearDown(bool recursive)
{
    Reset();
    ParentClass::TearDown(recursive);
}

void FbxNurbsSurface::Reset()
{
    u_.Reset();
    v_.Reset();
    surfaceDisplay_ = kDefaultSurfaceDisplay;
    // Reset also clears flipNormals_, which FbxNurbs does not have.
    flipUV_ = flipLinks_ = flipNormals_ = false;
}

void FbxNurbsSurface::StoreOrders(int32_t uOrder, int32_t vOrder)
{
    u_.order = uOrder;
    v_.order = vOrder;
}

void FbxNurbsSurface::StoreSteps(int32_t uStep, int32_t vStep)
{
    u_.step = uStep;
    v_.step = vStep;
}

bool FbxNurbsSurface::StoreDimensions(int32_t uCount, int32_t uType, int32_t vCount, int32_t vType,
                                      size_t limit)
{
    // The && short-circuits, so StoreGrid only runs, and only touches the grid, when the
    // dimensions fit the limit.
    return SurfaceDimensionsFit(uCount, u_.order, uType, vCount, v_.order, vType, limit) &&
           StoreGrid(*this, u_, v_, uCount, uType, vCount, vType);
}

bool FbxNurbsSurface::IsRational() const
{
    const Vec4d* points = ControlPointArray();
    // A weight counts as 1 within 1e-6. For example, w = 1.0000005 is not rational but w = 1.00001
    // is. A surface with no control points is not rational.
    for (int32_t i = 0; i < ControlPointCount(); ++i)
        if (std::fabs(points[i].w - 1.0) > 1e-6)
            return true;
    return false;
}

bool FbxNurbsSurface::ConnectNode(FbxNode* node)
{
    if (!node)
        return false;
    // A node that is already linked returns true without a second link.
    return RootProperty().HasSourceObject(node) || RootProperty().LinkSourceObject(node, 0);
}

void FbxNurbsSurface::DisconnectNode(FbxNode* node)
{
    if (node)
        RootProperty().UnlinkSourceObject(node);
}

int32_t FbxNurbsSurface::ConnectedNodeCount() const
{
    return SourceCountOf<FbxNode>(*this);
}

FbxNode* FbxNurbsSurface::ConnectedNodeAt(int32_t index) const
{
    return SourceOfAt<FbxNode>(*this, index);
}

FbxObject* FbxNurbsSurface::CopyFrom(const FbxObject& other)
{
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& surface = static_cast<const FbxNurbsSurface&>(other);
    Reset();
    u_ = surface.u_;
    v_ = surface.v_;
    surfaceDisplay_ = surface.surfaceDisplay_;
    flipUV_ = surface.flipUV_;
    flipLinks_ = surface.flipLinks_;
    flipNormals_ = surface.flipNormals_;
    // Every existing node link is dropped before the other surface's nodes are cloned. The result
    // links only clones, not the original nodes.
    RootProperty().UnlinkSourceObjectsOf(ObjectFilter::ForClass(FbxNode::ClassId));
    const int32_t count = surface.ConnectedNodeCount();
    for (int32_t i = 0; i < count; ++i)
    {
        FbxObject* clone = surface.ConnectedNodeAt(i)->MakeClone(0, nullptr, nullptr);
        // A clone that is null or not a node is skipped, so fewer nodes may end up linked.
        if (clone && clone->RuntimeClassIsA(FbxNode::ClassId))
            ConnectNode(static_cast<FbxNode*>(clone));
    }
    return ParentClass::CopyFrom(other);
}

} // namespace kit
