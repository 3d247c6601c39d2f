/*
 * Computes a node's global box from its mesh attributes. Each mesh's stored box is taken into
 * global space by the node's global transform times its geometric transform. At a finite time, the
 * box is replaced by the one DeformedMeshBounds builds from the deformed control points.
 * DeformedMeshBounds copies the control points, runs blend shapes and skins over them through a
 * VertexDeformer, and collects their box. Both functions start from an empty box whose minimum is
 * the largest double and whose maximum is its negative, so the first point taken in replaces both.
 */
#include "animation/NodeBounds.h"

#include "animation/NodeTransforms.h"
#include "animation/VertexDeformer.h"
#include "foundation/KitArray.h"
#include "geometry/FbxDeformer.h"
#include "geometry/FbxMesh.h"
#include "scene/FbxNode.h"

#include <algorithm>
#include <limits>

namespace kit
{

namespace
{

constexpr double kLargest = std::numeric_limits<double>::max();

void StartEmpty(Vec4d& minimum, Vec4d& maximum)
{
    minimum = Vec4d(kLargest, kLargest, kLargest, 0.0);
    maximum = Vec4d(-kLargest, -kLargest, -kLargest, 0.0);
}

// Lowers the minimum and raises the maximum to take in x, y and z of both points.
void TakeIn(Vec4d& minimum, Vec4d& maximum, const Vec4d& a, const Vec4d& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        minimum[axis] = std::min(minimum[axis], std::min(a[axis], b[axis]));
        maximum[axis] = std::max(maximum[axis], std::max(a[axis], b[axis]));
    }
}

Vec4d PointOf(const PropertyRef& property)
{
    return Vec4d(property.ValueAsDouble3()); // w 1
}

} // namespace

bool NodeBounds::BoundsAt(FbxNode* node, Vec4d& minimum, Vec4d& maximum, Vec4d& centre,
                          TimeValue time)
{
    centre = Vec4d(0.0, 0.0, 0.0, 0.0);
    StartEmpty(minimum, maximum);
    if (!node)
        return false;
    bool counted = false;
    AffineMatrix toGlobal;
    const int count = node->CountNodeAttributes();
    for (int i = 0; i < count; ++i)
    {
        FbxNodeAttribute* attribute = node->NodeAttributeAt(i);
        if (!attribute || attribute->AttributeKind() != kMeshAttribute ||
            !attribute->ClassOf().IsA(FbxMesh::ClassId))
            continue;
        auto* mesh = static_cast<FbxMesh*>(attribute);
        // A mesh with content but no control points is skipped; a mesh without content still
        // counts, with its stored box.
        if (mesh->HasContent() && mesh->ControlPointCount() == 0)
            continue;
        mesh->UpdateBoundingBox();
        Vec4d low = PointOf(mesh->bboxMin);
        Vec4d high = PointOf(mesh->bboxMax);
        // The global transform is asked for once, on the first mesh that counts, and reused for
        // the later meshes.
        if (!counted)
        {
            toGlobal = NodeTransforms::GlobalTransformAt(node, time);
            toGlobal *= VertexDeformer::GeometricTransform(node);
        }
        counted = true;
        // Only the two stored corners are transformed, and TakeIn then keeps the per-axis minimum
        // and maximum of the results.
        low = toGlobal.TransformPoint(low);
        high = toGlobal.TransformPoint(high);
        // The infinite time keeps the static box, with no deformation looked at.
        if (time != TimeValue::Infinite())
        {
            Vec4d deformedLow, deformedHigh;
            const int32_t flags = DeformedMeshBounds(deformedLow, deformedHigh, time, node, mesh);
            if (flags != 0)
            {
                // Skinned points come out global; points moved by blend shapes alone are
                // still in the mesh's space and go through the node's transform like the box.
                const bool global = (flags & kSkinned) != 0;
                low = global ? deformedLow : toGlobal.TransformPoint(deformedLow);
                high = global ? deformedHigh : toGlobal.TransformPoint(deformedHigh);
            }
            // Skinned points are global already: the meshes that follow are not moved again.
            if (flags & kSkinned)
                toGlobal = AffineMatrix();
        }
        TakeIn(minimum, maximum, low, high);
    }
    if (counted)
        centre = (minimum + maximum) / 2.0;
    return counted;
}

int32_t NodeBounds::DeformedMeshBounds(Vec4d& minimum, Vec4d& maximum, TimeValue time,
                                       FbxNode* node, FbxMesh* mesh)
{
    if (!mesh)
        return 0;
    int32_t flags = 0;
    if (mesh->DeformerCountOfType(kSkinDeformer) > 0)
        flags |= kSkinned;
    if (mesh->TargetShapeTotal() > 0)
        flags |= kShaped;
    const int32_t pointCount = mesh->ControlPointCount();
    // This check comes before StartEmpty, so a mesh without points leaves the caller's box as it
    // was. When flags is 0 further down, the box holds the empty extremes instead.
    if (pointCount == 0)
        return 0;
    StartEmpty(minimum, maximum);
    if (flags == 0)
        return 0;
    KitArray<Vec4d> points;
    if (!points.Reserve(pointCount))
        return 0;
    std::copy(mesh->ControlPointArray(), mesh->ControlPointArray() + pointCount, points.Items());
    VertexDeformer deformer;
    // When Initialize fails, the undeformed copied points are still boxed and the flags still
    // returned.
    if (deformer.Initialize(node, mesh))
    {
        if (flags & kShaped)
            deformer.ApplyBlendShapes(points.Items(), time);
        // Skins run after blend shapes, so they move the already shaped points.
        deformer.ApplySkins(points.Items(), time, nullptr, nullptr);
    }
    for (const Vec4d& point : points)
        TakeIn(minimum, maximum, point, point);
    // An axis no point reached reads as 0.
    for (int axis = 0; axis < 3; ++axis)
    {
        if (maximum[axis] == -kLargest)
            maximum[axis] = 0.0;
        if (minimum[axis] == kLargest)
            minimum[axis] = 0.0;
    }
    return flags;
}

} // namespace kit
