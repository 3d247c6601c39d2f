// Cuts a polygon, given as 2D points and closed loops of point indices, into triangles whose
// corners are indices of the points: a constrained Delaunay triangulation built incrementally
// in a HalfEdgeMesh (an enclosing super triangle, every point inserted with Delaunay flips,
// every loop edge forced in, the faces outside the loops deleted, the triangles of input
// points written out in face-list order).
//
// The output is part of the contract: the mesh triangulation turns it into index buffers, so
// the triangles and their corner order follow the mesh's list and representative rules
// exactly. Faces are counter-clockwise: a loop wound counter-clockwise keeps its inside, one
// wound clockwise loses it (a clockwise loop inside another becomes a hole).
//
// One triangulator serves any number of polygons: each run empties the mesh and the scratch
// containers but keeps their memory, and gives the same triangles as a fresh triangulator.
// Deep work (edge legalisation, re-triangulation of the region a constraint crosses) runs on
// explicit stacks, so polygon size is not bounded by the call stack.
//
// A run counts its steps (walk moves, flips, crossed edges, corners of re-triangulated
// regions) and gives up past a budget: the constraints of some large polygons (combs, stars of
// points on two circles) cross a good part of the triangulation each, which would take
// quadratic time. A constraint whose crossed region could take the run past the budget gives
// up before re-triangulating it.
#pragma once

#include "foundation/Vec2d.h"
#include "geomproc/DescribedArray.h"
#include "geomproc/DescribedMap.h"
#include "geomproc/HalfEdgeMesh.h"
#include "geomproc/QuadTriangulator.h"

#include <cstdint>
#include <span>

namespace kit
{

// The order in which the points are inserted, from the start index s < n: s .. n - 1, then the
// multiples of 5 below s, then the other indices below s in increasing order. With s = n (what
// the mesh triangulation passes): 0, 5, 10, ..., 1, 2, 3, 4, 6, ...
class InsertionOrder
{
public:
    InsertionOrder(int32_t start, int32_t count);
    // The next index, or -1 when every index has been given.
    int32_t Next();

private:
    int32_t start_;
    int32_t tailCount_;
    int32_t counter_ = 0;
    int32_t phase_ = 0; // 0 the tail from the start, 1 multiples of 5, 2 the rest
};

class PolygonTriangulator
{
public:
    PolygonTriangulator() = default;
    // Runs may take the given multiple of WorkBudget: for a caller with no other way to cut
    // the polygons it gives, or that must see a costly run through.
    explicit PolygonTriangulator(int64_t budgetScale) : budgetScale_(budgetScale) {}
    PolygonTriangulator(const PolygonTriangulator&) = delete;
    PolygonTriangulator& operator=(const PolygonTriangulator&) = delete;

    // Triangulates the points within the loops: loopIndices lists the loops one after another,
    // each repeating its first index at its end, loopLengths the entries of each (closing
    // repetition included). The output is cleared, then receives three point indices per
    // triangle.
    //
    // True on success, also when the points are degenerate (fewer than three distinct, or all
    // within 1e-12 of one line) and give no triangle. False, with an empty output, when a
    // point cannot be placed, a flip or a constraint edge fails (in a loop of more than two
    // entries), no triangle remains, the loops name points that do not exist, the run
    // outgrows its budget or memory runs out; the caller then cuts the polygon another way.
    bool Triangulate2D(std::span<const Vec2d> points, int32_t startIndex,
                       std::span<const int32_t> loopIndices, std::span<const int32_t> loopLengths,
                       DescribedArrayOf<int32_t>& triangles);
    // The polygon whose corners are the points in order: Triangulate2D with the single loop
    // 0, 1, ..., n - 1, 0 and start index n, which quads answer through QuadTriangulator.
    // Nearly every polygon is such a quad: that path stays small enough to inline.
    bool TriangulatePolygon(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles)
    {
        // A declined quad leaves the output to Triangulate2D, which clears it first.
        if (points.size() == 4 && triangles.Resize(6) &&
            quads_.Triangulate(points.data(), triangles.Items()))
            return true;
        return TriangulateOutline(points, triangles);
    }

    // Fewer than three distinct points, or all of them within 1e-12 of the line through the
    // two lexicographically smallest distinct ones: such input gives no triangle.
    static bool IsDegenerate(std::span<const Vec2d> points);
    // The steps a run of n points may take, unscaled.
    static int64_t WorkBudget(int32_t n);
    // The enclosing triangle's corners (top, left, right: counter-clockwise): equilateral,
    // centred on the points' bounding box, its inradius the box diagonal.
    static void SuperTriangle(std::span<const Vec2d> points, Vec2d corners[3]);
    // Whether the edge a->b between the triangles (a, b, u) and (b, a, w) is to be flipped:
    // the angles at u and w add up to more than 180 degrees.
    static bool NeedsFlip(const Vec2d& a, const Vec2d& b, const Vec2d& u, const Vec2d& w)
    {
        const Vec2d au = a - u, bu = b - u, aw = a - w, bw = b - w;
        const double cosU = bu.Dot(au);
        const double cosW = bw.Dot(aw);
        if (cosU >= 0.0 && cosW >= 0.0)
            return false;
        if (cosU < 0.0 && cosW < 0.0)
            return true;
        // cross(B - W, A - W) cos U + cross(A - U, B - U) cos W < 0
        return (bw.x * aw.y - bw.y * aw.x) * cosU + (au.x * bu.y - au.y * bu.x) * cosW < 0.0;
    }

private:
    struct LegalizeStep
    {
        MeshHalfEdge* edge;
        bool twinSide; // the edge was flipped and its first side done: legalise its twin's side
    };
    struct PendingFace
    {
        MeshFace* face;
        MeshHalfEdge* base;
    };

    // Handles in address order, and hashed by their place in the mesh's pool.
    struct AddressOrder
    {
        bool operator()(const HalfEdgeVertex* a, const HalfEdgeVertex* b) const
        {
            return uintptr_t(a) < uintptr_t(b);
        }
    };
    struct AddressHash
    {
        size_t operator()(const HalfEdgeVertex* vertex) const
        {
            return uintptr_t(vertex) / sizeof(HalfEdgeVertex);
        }
    };

    // TriangulatePolygon through Triangulate2D.
    bool TriangulateOutline(std::span<const Vec2d> points, DescribedArrayOf<int32_t>& triangles);
    bool Run(std::span<const Vec2d> points, int32_t startIndex,
             std::span<const int32_t> loopIndices, std::span<const int32_t> loopLengths,
             DescribedArrayOf<int32_t>& triangles);
    void Reset();
    // Records the vertex as the point's both ways; false when memory runs out.
    bool MapVertex(HalfEdgeVertex* vertex, int32_t index);
    bool BuildSuperTriangle(std::span<const Vec2d> points);
    bool InsertPoints(std::span<const Vec2d> points, int32_t startIndex);
    // Counts the steps taken; false once they pass the budget.
    bool Spend(int64_t steps)
    {
        work_ += steps;
        return work_ <= budget_;
    }
    // The two count their steps; the caller checks the budget.
    MeshFace* LocatePoint(const Vec2d& point, MeshFace* hint);
    MeshFace* ScanFaces(const Vec2d& point);
    static bool NeedsFlip(const MeshHalfEdge* edge);
    // Counts its steps; the caller checks the budget.
    bool LegalizeEdge(MeshHalfEdge* edge, const HalfEdgeVertex* vertex);
    bool InsertConstraintEdges(std::span<const int32_t> loopIndices,
                               std::span<const int32_t> loopLengths);
    bool InsertConstraintEdge(HalfEdgeVertex* p, HalfEdgeVertex* q);
    // P's outgoing half-edges counter-clockwise into the work list; empty when the fan around
    // P is not closed by triangles.
    bool StarEdges(const HalfEdgeVertex* p);
    static bool EdgeCrossesSegment(const MeshHalfEdge* edge, const Vec2d& p, const Vec2d& q);
    bool RetriangulateFace(MeshFace* face, MeshHalfEdge* base);
    bool RemoveExterior(std::span<const int32_t> loopIndices, std::span<const int32_t> loopLengths);
    bool EmitTriangles(DescribedArrayOf<int32_t>& triangles) const;
    // Whether the vertex index map of this run is too large to stay in the caches, so that its
    // look-ups pay for fetching their slots and nodes ahead.
    bool MapOutgrowsCaches() const { return pointCount_ >= kPrefetchedMapPoints; }

    static constexpr int32_t kPrefetchedMapPoints = 4096;
    // The budget: two steps a point and binary digit of n, which outlines of any size that
    // are convex or wobbly stay under (they take 0.4 to 1.6: 12 to 28 * 10^6 steps for 10^6
    // corners), or 2^14 steps (about a millisecond at most) where that is more, so that a
    // polygon of a hundred corners or so is triangulated whatever its shape. Combs, sawtooths,
    // stars and staircase wedges of thousands of corners pass it, and each then costs its
    // budget, about n log n, before the caller cuts it another way, wherever its size falls.
    static constexpr int64_t kBudgetFloor = int64_t(1) << 14;
    static constexpr int64_t kBudgetPerPointDigit = 2;

    int64_t budgetScale_ = 1;
    int32_t pointCount_ = 0;
    int64_t work_ = 0;
    int64_t budget_ = 0;
    HalfEdgeMesh mesh_;
    // The point index of every vertex, and the vertex of every point index; the super
    // triangle's corners are n, n + 1 and n + 2.
    DescribedMapOf<const HalfEdgeVertex*, int32_t, AddressOrder, AddressHash> vertexIndices_;
    DescribedArrayOf<HalfEdgeVertex*> vertices_;
    DescribedArrayOf<MeshHalfEdge*> workList_;
    DescribedArrayOf<LegalizeStep> legalizeSteps_;
    DescribedArrayOf<PendingFace> pendingFaces_;
    DescribedArrayOf<MeshFace*> facesToDelete_;
    DescribedArrayOf<int32_t> loop_; // TriangulatePolygon's loop
    QuadTriangulator quads_;
};

} // namespace kit
