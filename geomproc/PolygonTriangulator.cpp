/*
 * Builds a constrained Delaunay triangulation of point loops in a half-edge mesh and reports it as
 * triples of input indices. Run encloses the points in a super triangle, inserts them one by one
 * in InsertionOrder's order, splitting the face each one lands in and flipping edges until
 * NeedsFlip holds for none, then forces each loop side in as an edge, deletes the faces outside
 * each closed loop and emits the rest. vertices_ and vertexIndices_ map input indices to mesh
 * vertices and back; the super triangle's corners take indices n to n + 2, so EmitTriangles drops
 * the triangles that touch them. Point location, flips and constraint insertion add to work_, and
 * work beyond budget_ fails the run, which Triangulate2D turns into an empty output.
 */
#include "geomproc/PolygonTriangulator.h"

#include "geomproc/TriangulationPredicates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

namespace kit
{

namespace
{

// The values SideOfSegment is compared with; LocatePoint reads 0 as the point lying on the
// segment's line.
constexpr int32_t kLeft = 1;
constexpr int32_t kRight = 2;

// The super triangle's half-width factor: the decimal literal, not the exact root of 3.
constexpr double kSqrt3 = 1.732050807568;

// Mesh vertices are added with z 0, so the plane position is all they carry.
Vec2d PointOf(const HalfEdgeVertex* vertex)
{
    return {vertex->x, vertex->y};
}

// Lexicographic order, x first and then y; IsDegenerate uses it to pick the two smallest points.
bool Before(const Vec2d& a, const Vec2d& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Exact equality: points a rounding step apart are distinct here.
bool Same(const Vec2d& a, const Vec2d& b)
{
    return a.x == b.x && a.y == b.y;
}

// A face has the vertex as a corner exactly when one of its edges starts there.
bool FaceHasCorner(const MeshFace* face, const HalfEdgeVertex* vertex)
{
    return HalfEdgeMesh::FindEdgeFrom(face, vertex) != nullptr;
}

// Filler for vertices_.Resize: new slots become all-zero pointers until MapVertex fills them.
void ZeroFill(void* elements, int32_t count)
{
    std::memset(elements, 0, size_t(count) * sizeof(HalfEdgeVertex*));
}

} // namespace

// The start is clamped into [0, count] and the tail runs from it to the end; count 12 with start 7
// gives a tail of 5, while start >= count gives an empty tail.
InsertionOrder::InsertionOrder(int32_t start, int32_t count)
    : start_(std::clamp(start, 0, std::max(count, 0))), tailCount_(std::max(count, 0) - start_)
{
}

// Yields every index below the count exactly once, then -1: the tail first, then every fifth index
// below start, then the rest below start. For count 12 and start 7 the order is 7 8 9 10 11, 0 5,
// 1 2 3 4 6.
int32_t InsertionOrder::Next()
{
    if (phase_ == 0)
    {
        if (counter_ < tailCount_)
            return start_ + counter_++;
        phase_ = 1;
        counter_ = 0;
    }
    if (phase_ == 1)
    {
        if (counter_ < start_)
        {
            const int32_t index = counter_;
            counter_ += 5;
            return index;
        }
        phase_ = 2;
        counter_ = 0;
    }
    while (counter_ < start_)
    {
        const int32_t index = counter_++;
        if (index % 5 != 0)
            return index;
    }
    return -1;
}

// The output is cleared on failure as well, so no partial cut survives; degenerate points succeed
// with no triangles.
bool PolygonTriangulator::Triangulate2D(std::span<const Vec2d> points, int32_t startIndex,
                                        std::span<const int32_t> loopIndices,
                                        std::span<const int32_t> loopLengths,
                                        DescribedArrayOf<int32_t>& triangles)
{
    triangles.Clear();
    if (Run(points, startIndex, loopIndices, loopLengths, triangles))
        return true;
    triangles.Clear();
    return false;
}

// One closed loop 0, 1, ..., n - 1, 0. Start index n leaves InsertionOrder an empty tail, so for n
// = 12 the points go in as 0 5 10 1 2 3 4 6 7 8 9 11.
bool PolygonTriangulator::TriangulateOutline(std::span<const Vec2d> points,
                                             DescribedArrayOf<int32_t>& triangles)
{
    if (points.size() >= size_t(INT32_MAX))
        return false;
    const int32_t n = int32_t(points.size());
    loop_.Clear();
    if (!loop_.Reserve(n + 1))
        return false;
    for (int32_t i = 0; i < n; ++i)
        loop_.Push(i);
    loop_.Push(0);
    const int32_t loopLength = n + 1;
    return Triangulate2D(points, n, std::span<const int32_t>(loop_.Items(), size_t(n) + 1),
                         std::span<const int32_t>(&loopLength, 1), triangles);
}

bool PolygonTriangulator::Run(std::span<const Vec2d> points, int32_t startIndex,
                              std::span<const int32_t> loopIndices,
                              std::span<const int32_t> loopLengths,
                              DescribedArrayOf<int32_t>& triangles)
{
    // Leaves room for the three super-triangle indices n to n + 2 in int32_t.
    if (points.size() > size_t(INT32_MAX - 3))
        return false;
    pointCount_ = int32_t(points.size());
    work_ = 0;
    // About n log n steps (see WorkBudget), scaled by budgetScale_.
    budget_ = WorkBudget(pointCount_) * budgetScale_;
    // Three points are taken as one triangle in the given order, with no super triangle and no
    // check for collinearity.
    if (pointCount_ == 3)
    {
        Reset();
        HalfEdgeVertex* corners[3];
        if (!vertices_.Resize(3))
            return false;
        for (int32_t i = 0; i < 3; ++i)
        {
            corners[i] = mesh_.AddVertex(points[i].x, points[i].y, 0.0);
            if (!corners[i] || !MapVertex(corners[i], i))
                return false;
        }
        return mesh_.AddTriangle(corners[0], corners[1], corners[2]) && EmitTriangles(triangles);
    }
    // Success with the cleared, empty output.
    if (IsDegenerate(points))
        return true;
    // Each stage runs only if the one before succeeded; the first false fails the run.
    return BuildSuperTriangle(points) && InsertPoints(points, startIndex) &&
           InsertConstraintEdges(loopIndices, loopLengths) &&
           RemoveExterior(loopIndices, loopLengths) && EmitTriangles(triangles);
}

// Fewer than three distinct points, or every distinct point beyond the two lexicographically
// smallest within 1e-12 of the line through them. Order does not matter for the answer, so no
// sorted set is needed: one pass finds the two smallest, a second measures the others.
bool PolygonTriangulator::IsDegenerate(std::span<const Vec2d> points)
{
    if (points.size() <= 2)
        return true;
    Vec2d first = points[0];
    for (const Vec2d& point : points)
        if (Before(point, first))
            first = point;
    const Vec2d* second = nullptr;
    for (const Vec2d& point : points)
        if (Before(first, point) && (!second || Before(point, *second)))
            second = &point;
    // Every point equals the smallest one.
    if (!second)
        return true;
    const UnitLine3d line(Line3d::Through(Vec3d(first), Vec3d(*second)));
    // Points at the two reference positions are skipped; any other point off the line by more than
    // the tolerance means the points span an area.
    for (const Vec2d& point : points)
        if (!Same(point, first) && !Same(point, *second) &&
            PointLineDistance(Vec3d(point), line) > TriangulationTolerance::kDistance)
            return false;
    return true;
}

int64_t PolygonTriangulator::WorkBudget(int32_t n)
{
    // n times the bit width of n, that is about n log2 n: n = 1000 has width 10, so 10000 times
    // kBudgetPerPointDigit, never below kBudgetFloor.
    return std::max(kBudgetFloor,
                    kBudgetPerPointDigit * int64_t(n) * std::bit_width(uint32_t(std::max(n, 1))));
}

void PolygonTriangulator::Reset()
{
    mesh_.Clear();
    vertexIndices_.Clear();
    vertices_.Clear();
}

bool PolygonTriangulator::MapVertex(HalfEdgeVertex* vertex, int32_t index)
{
    // A null slot means the map could not grow.
    int32_t* slot = vertexIndices_.FindOrInsert(vertex);
    if (!slot)
        return false;
    *slot = index;
    vertices_[index] = vertex;
    return true;
}

void PolygonTriangulator::SuperTriangle(std::span<const Vec2d> points, Vec2d corners[3])
{
    Box2d box = Box2d::Of(points[0]);
    for (const Vec2d& point : points)
        box.Extend(point);
    const Vec2d centre = box.Centre();
    // Twice half the box diagonal: the inradius of the triangle, centred on the box.
    const double radius = 2.0 * Vec2d(box.maxX, box.maxY).DistanceTo(centre);
    // For the box 0..2 by 0..2: centre (1, 1), radius 2 sqrt 2 ≈ 2.83, corners (1, 6.66), (-3.90,
    // -1.83) and (5.90, -1.83); every point lies within 1.41 of the centre, well inside the
    // inradius.
    corners[0] = centre + Vec2d(0.0, 2.0 * radius);
    corners[1] = centre + Vec2d(-kSqrt3 * radius, -radius);
    corners[2] = centre + Vec2d(kSqrt3 * radius, -radius);
}

bool PolygonTriangulator::BuildSuperTriangle(std::span<const Vec2d> points)
{
    Reset();
    Vec2d corners[3];
    SuperTriangle(points, corners);
    const int32_t n = pointCount_;
    // Slots for the points stay null until each point is inserted.
    if (!vertices_.Resize(n + 3, ZeroFill) || !vertexIndices_.Reserve(n + 3))
        return false;
    for (int32_t k = 0; k < 3; ++k)
    {
        HalfEdgeVertex* corner = mesh_.AddVertex(corners[k].x, corners[k].y, 0.0);
        if (!corner || !MapVertex(corner, n + k))
            return false;
    }
    // Top, bottom left, bottom right: the super triangle runs counter-clockwise.
    return mesh_.AddTriangle(vertices_[n], vertices_[n + 1], vertices_[n + 2]) != nullptr;
}

bool PolygonTriangulator::InsertPoints(std::span<const Vec2d> points, int32_t startIndex)
{
    // Insertion starts from the lone super triangle.
    if (mesh_.FaceCount() != 1)
        return false;
    InsertionOrder order(startIndex, pointCount_);
    const bool prefetch = MapOutgrowsCaches();
    MeshFace* hint = mesh_.FirstFace();
    bool first = true;
    for (int32_t index = order.Next(); index >= 0; index = order.Next())
    {
        const Vec2d& point = points[size_t(index)];
        // The first point needs no search, the super triangle being the only face; later searches
        // start at the face of the previous point.
        MeshFace* face = first ? hint : LocatePoint(point, hint);
        if (!face)
            return false;
        HalfEdgeVertex* vertex = mesh_.SplitFaceAtPoint(face, point.x, point.y, 0.0);
        if (!vertex)
            return false;
        // The vertex is mapped once its edges are legal: its index slot, fetched now, is in the
        // cache by then.
        if (prefetch)
            vertexIndices_.Prefetch(vertex);
        hint = vertex->outgoing->face;
        if (first)
        {
            first = false;
            if (!MapVertex(vertex, index))
                return false;
            continue;
        }
        // The star is copied before any flip changes it; each outgoing edge's next is the side
        // facing the new vertex, and those are the edges that may have lost the Delaunay property.
        workList_.Clear();
        VertexStarIterator star(vertex);
        for (MeshHalfEdge* edge = star.Current(); edge; edge = star.Next())
            if (!workList_.Push(edge))
                return false;
        for (MeshHalfEdge* edge : workList_)
            if (!LegalizeEdge(edge->next, vertex))
                return false;
        // The walk and the flips counted their steps.
        if (!MapVertex(vertex, index) || work_ > budget_)
            return false;
    }
    return true;
}

MeshFace* PolygonTriangulator::LocatePoint(const Vec2d& point, MeshFace* hint)
{
    const int32_t faceCount = mesh_.FaceCount();
    MeshFace* face = hint;
    int32_t moves = 0;
    // Each step crosses a side the point lies right of; the number of steps is capped at the face
    // count so that a cycling walk ends in the full scan.
    for (; moves <= faceCount; ++moves)
    {
        MeshHalfEdge* edge = face->edge;
        MeshHalfEdge* across = nullptr;
        bool collinear = true;
        for (int32_t k = 0; k < 3 && !across; ++k, edge = edge->next)
        {
            const int32_t side =
                SideOfSegment(point, PointOf(edge->origin), PointOf(edge->next->origin));
            if (side == kRight)
                across = edge;
            collinear = collinear && side == 0;
        }
        // The point is on or left of all three sides; if it lies on all three lines the face has
        // no area, so the scan decides.
        if (!across)
        {
            work_ += moves + 1;
            return collinear ? ScanFaces(point) : face;
        }
        // A side with nothing beyond it: the point lies outside the mesh.
        if (!across->twin)
            break;
        face = across->twin->face;
    }
    work_ += moves + 1;
    return ScanFaces(point);
}

MeshFace* PolygonTriangulator::ScanFaces(const Vec2d& point)
{
    // Linear in the face count, charged in full; the first face whose classification gives 1 wins.
    work_ += mesh_.FaceCount();
    for (MeshFace* face = mesh_.FirstFace(); face; face = face->next)
    {
        const MeshHalfEdge* edge = face->edge;
        if (ClassifyPointInTriangle(point, PointOf(edge->origin), PointOf(edge->next->origin),
                                    PointOf(edge->prev->origin), true) == 1)
            return face;
    }
    return nullptr;
}

bool PolygonTriangulator::NeedsFlip(const MeshHalfEdge* edge)
{
    const MeshHalfEdge* twin = edge->twin;
    // A side with no face beyond it never flips; the test gets the edge's two ends and the third
    // corners of both faces.
    return twin && NeedsFlip(PointOf(edge->origin), PointOf(twin->origin),
                             PointOf(edge->prev->origin), PointOf(twin->prev->origin));
}

// Flips the edge when it is not Delaunay, then legalises the edges opposite the vertex in the
// two faces the flip made (its own face's side completely before its twin's), depth first.
bool PolygonTriangulator::LegalizeEdge(MeshHalfEdge* edge, const HalfEdgeVertex* vertex)
{
    // An explicit stack, so that long flip chains cannot exhaust the call stack.
    legalizeSteps_.Clear();
    if (!legalizeSteps_.Push({edge, false}))
        return false;
    while (!legalizeSteps_.IsEmpty())
    {
        const LegalizeStep step = legalizeSteps_.Pop();
        MeshFace* face;
        if (step.twinSide)
            face = step.edge->twin->face;
        else
        {
            if (!NeedsFlip(step.edge))
                continue;
            // The flip, and the sides of its two faces it leads to check.
            work_ += 3;
            if (!mesh_.FlipEdge(step.edge) || !legalizeSteps_.Push({step.edge, true}))
                return false;
            face = step.edge->face;
        }
        // After a flip the face holds the new vertex; its side opposite the vertex is the next one
        // checked, and a face without the vertex fails the run.
        const MeshHalfEdge* fromVertex = HalfEdgeMesh::FindEdgeFrom(face, vertex);
        if (!fromVertex || !legalizeSteps_.Push({fromVertex->next, false}))
            return false;
    }
    return true;
}

bool PolygonTriangulator::InsertConstraintEdges(std::span<const int32_t> loopIndices,
                                                std::span<const int32_t> loopLengths)
{
    size_t offset = 0;
    for (const int32_t length : loopLengths)
    {
        // Loops lie end to end in loopIndices: lengths {5, 2} read entries 0 to 4, then 5 and 6; a
        // length running past the end fails.
        if (length < 0 || size_t(length) > loopIndices.size() - offset)
            return false;
        for (int32_t k = 0; k + 1 < length; ++k)
        {
            const int32_t i = loopIndices[offset + size_t(k)];
            const int32_t j = loopIndices[offset + size_t(k) + 1];
            if (i < 0 || i >= pointCount_ || j < 0 || j >= pointCount_)
                return false;
            // Repeated corners and sides already in the mesh need nothing.
            if (i == j || HalfEdgeMesh::FindEdge(vertices_[i], vertices_[j]))
                continue;
            // A lone segment (a loop of length 2) may fail to go in; a side of a longer loop may
            // not.
            if (!InsertConstraintEdge(vertices_[i], vertices_[j]) && length != 2)
                return false;
        }
        offset += size_t(length);
    }
    return true;
}

bool PolygonTriangulator::StarEdges(const HalfEdgeVertex* p)
{
    workList_.Clear();
    MeshHalfEdge* const start = p->outgoing;
    MeshHalfEdge* edge = start;
    while (edge)
    {
        // A missing face, a face that is not a triangle, or a loop longer than the mesh leaves the
        // star empty, which InsertConstraintEdge reads as nothing to force; false means only that
        // the list could not grow.
        if (!edge->face || HalfEdgeMesh::FaceEdgeCount(edge->face) != 3 ||
            workList_.Count() > mesh_.HalfEdgeCount())
        {
            workList_.Clear();
            return true;
        }
        if (!workList_.Push(edge))
            return false;
        edge = edge->prev->twin;
        if (!edge)
        {
            workList_.Clear();
            return true;
        }
        if (edge == start)
            break;
    }
    return true;
}

bool PolygonTriangulator::EdgeCrossesSegment(const MeshHalfEdge* edge, const Vec2d& p,
                                             const Vec2d& q)
{
    const Vec2d a = PointOf(edge->origin);
    const Vec2d b = PointOf(edge->next->origin);
    Box2d box = Box2d::Of(a);
    box.Extend(b);
    if (box.ClipCodes(p, q) == 0)
        return false;
    SegmentMeeting meeting;
    return SegmentIntersection(a, b, p, q, TriangulationTolerance::kCrossing, meeting) &&
           meeting.hasPoint;
}

bool PolygonTriangulator::InsertConstraintEdge(HalfEdgeVertex* p, HalfEdgeVertex* q)
{
    if (!StarEdges(p))
        return false;
    const Vec2d from = PointOf(p);
    const Vec2d to = PointOf(q);
    const int32_t starSize = workList_.Count();
    MeshHalfEdge* crossed = nullptr;
    for (int32_t i = 1; i <= starSize && !crossed; ++i)
    {
        const MeshHalfEdge* current = workList_[i - 1];
        const MeshHalfEdge* following = workList_[i % starSize];
        // Q lies left of P to this edge's far end and right of P to the next one's, so the segment
        // leaves P through the face between them, across its side opposite P.
        if (SideOfSegment(to, from, PointOf(current->next->origin)) == kLeft &&
            SideOfSegment(to, from, PointOf(following->next->origin)) == kRight)
            crossed = current->next;
    }
    // Q lies exactly along an existing edge from P (or P has no closed fan): nothing to force.
    if (!crossed)
        return true;
    // Q being a corner of that face would have made P Q an edge already.
    if (FaceHasCorner(crossed->face, q))
        return false;

    // workList_ now collects the crossed edges, the star being no longer needed.
    workList_.Clear();
    while (true)
    {
        if (!workList_.Push(crossed) || workList_.Count() > mesh_.HalfEdgeCount() || !Spend(1))
            return false;
        const MeshHalfEdge* twin = crossed->twin;
        if (!twin || !twin->face)
            return false;
        // The segment has reached Q's face; otherwise it leaves the face beyond through one of its
        // two other sides.
        if (FaceHasCorner(twin->face, q))
            break;
        if (EdgeCrossesSegment(twin->next, from, to))
            crossed = twin->next;
        else if (EdgeCrossesSegment(twin->prev, from, to))
            crossed = twin->prev;
        else
            return false;
    }

    // A single crossed edge lies between the two faces of P and Q, so flipping it gives the edge P
    // Q.
    if (workList_.Count() == 1)
        mesh_.FlipEdge(workList_[0]);
    else
    {
        // Re-triangulating the k corners of the crossed region may take k^2 / 2 steps: give
        // up at once where that could outgrow the budget, before the region is merged.
        const int64_t corners = int64_t(workList_.Count()) + 2;
        // Example: 10 crossed edges give 12 corners and a charge of 72 steps.
        if (work_ + corners * corners / 2 > budget_)
            return false;
        MeshFace* merged = workList_[0]->face;
        for (MeshHalfEdge* edge : workList_)
            mesh_.DeleteEdge(edge);
        // Deleting the crossed edges leaves one face around the segment; splitting it along P Q
        // leaves two faces, each retriangulated from the new edge as its base.
        MeshHalfEdge* forward = mesh_.SplitFace(merged, p, q);
        if (!forward || !RetriangulateFace(merged, forward) ||
            !RetriangulateFace(forward->twin->face, forward->twin))
            return false;
    }
    return HalfEdgeMesh::FindEdge(p, q) != nullptr;
}

// Cuts the face into triangles from its base A->B: the apex T is the corner whose circle with
// A and B holds no later corner (ties go to the later corner); the corners from B to T and
// from T to A become faces of their own, cut in turn (B..T's first, depth first).
bool PolygonTriangulator::RetriangulateFace(MeshFace* face, MeshHalfEdge* base)
{
    pendingFaces_.Clear();
    if (!pendingFaces_.Push({face, base}))
        return false;
    while (!pendingFaces_.IsEmpty())
    {
        const PendingFace pending = pendingFaces_.Pop();
        // Triangles, and faces already cut, stay as they are.
        if (HalfEdgeMesh::FaceEdgeCount(pending.face) == 3)
            continue;
        HalfEdgeVertex* a = pending.base->origin;
        HalfEdgeVertex* b = pending.base->next->origin;
        const Vec2d pointA = PointOf(a);
        const Vec2d pointB = PointOf(b);
        HalfEdgeVertex* apex = pending.base->next->next->origin;
        int32_t corners = 3;
        for (const MeshHalfEdge* later = pending.base->next->next->next; later != pending.base;
             later = later->next, ++corners)
            if (InCircleValue(pointA, pointB, PointOf(apex), PointOf(later->origin)) >= 0.0)
                apex = later->origin;
        // The splits below walk the face again.
        if (!Spend(corners))
            return false;

        PendingFace beforeApex = {nullptr, nullptr};
        PendingFace afterApex = {nullptr, nullptr};
        // A side between B and the apex exists already where they are neighbours on the face.
        if (!HalfEdgeMesh::FindEdge(b, apex))
        {
            const MeshHalfEdge* split = mesh_.SplitFace(pending.face, b, apex);
            if (!split)
                return false;
            beforeApex = {split->twin->face, split->twin};
        }
        if (!HalfEdgeMesh::FindEdge(apex, a))
        {
            const MeshHalfEdge* split = mesh_.SplitFace(pending.face, apex, a);
            if (!split)
                return false;
            afterApex = {split->twin->face, split->twin};
        }
        // What stays of the face must be the triangle A, B, apex.
        if (HalfEdgeMesh::FaceEdgeCount(pending.face) != 3)
            return false;
        // The face before the apex is pushed last so that it is popped first; each split-off face
        // has the new edge as its base.
        if ((afterApex.face && !pendingFaces_.Push(afterApex)) ||
            (beforeApex.face && !pendingFaces_.Push(beforeApex)))
            return false;
    }
    return true;
}

bool PolygonTriangulator::RemoveExterior(std::span<const int32_t> loopIndices,
                                         std::span<const int32_t> loopLengths)
{
    facesToDelete_.Clear();
    size_t offset = 0;
    for (const int32_t length : loopLengths)
    {
        const int32_t* loop = loopIndices.data() + offset;
        offset += size_t(length);
        // Only closed loops of three or more corners bound an area.
        if (length < 4 || loop[length - 1] != loop[0])
            continue;
        const int32_t corners = length - 1;
        for (int32_t k = 0; k < corners; ++k)
        {
            const HalfEdgeVertex* previous = vertices_[loop[k > 0 ? k - 1 : corners - 1]];
            const HalfEdgeVertex* current = vertices_[loop[k]];
            const HalfEdgeVertex* next = vertices_[loop[k + 1]];
            const MeshHalfEdge* incoming = HalfEdgeMesh::FindEdge(previous, current);
            const MeshHalfEdge* outgoing = HalfEdgeMesh::FindEdge(current, next);
            // A side that never became an edge gives no outer angle to walk.
            if (!incoming || !outgoing)
                continue;
            // The faces in the outer angle: counter-clockwise about the corner from
            // current->previous up to current->next.
            int32_t steps = 0;
            for (const MeshHalfEdge* edge = incoming->twin; edge && edge != outgoing;
                 edge = edge->prev->twin)
            {
                MeshFace* face = edge->face;
                // Caps a walk that would not come back to the outgoing edge.
                if (++steps > mesh_.HalfEdgeCount())
                    return false;
                // A face lying in the outer angle of several corners is queued once.
                if (face->marked)
                    continue;
                face->marked = true;
                if (!facesToDelete_.Push(face))
                    return false;
            }
        }
    }
    // Which face goes first makes no difference to what remains.
    for (MeshFace* face : facesToDelete_)
        mesh_.DeleteFace(face);
    return true;
}

bool PolygonTriangulator::EmitTriangles(DescribedArrayOf<int32_t>& triangles) const
{
    // Room for every face is made at once, the triangles written straight into it, and the
    // array cut to what was written.
    const int64_t room = 3 * int64_t(mesh_.FaceCount());
    // Three entries per face, the most that can be written; too many faces fail the run.
    if (room > INT32_MAX || !triangles.Resize(int32_t(room)))
        return false;
    int32_t* out = triangles.Items();
    // The corners of a batch of triangles are gathered before they are looked up, so that
    // look-ups need not wait for the walk along the face list. Once the map outgrows the
    // caches a look-up waits for an index slot and then for a node: the slots of the batch
    // are fetched as soon as it is gathered, the node of a corner some triangles before it is
    // looked up.
    const HalfEdgeVertex* corners[3 * 64];
    constexpr int32_t kNodeAhead = 3 * 16;
    const bool prefetch = MapOutgrowsCaches();
    const HalfEdgeVertex** const batchEnd = std::end(corners);
    for (const MeshFace* face = mesh_.FirstFace(); face;)
    {
        const HalfEdgeVertex** gathered = corners;
        for (; face && gathered != batchEnd; face = face->next)
        {
            const MeshHalfEdge* first = face->edge;
            const MeshHalfEdge* second = first->next;
            const MeshHalfEdge* third = second->next;
            // A face other than a triangle is skipped.
            if (third == first || third->next != first) // not a triangle
                continue;
            gathered[0] = first->origin;
            gathered[1] = second->origin;
            gathered[2] = third->origin;
            gathered += 3;
        }
        if (prefetch)
            for (const HalfEdgeVertex* const* c = corners; c != gathered; ++c)
                vertexIndices_.Prefetch(*c);
        for (const HalfEdgeVertex* const* c = corners; c != gathered; c += 3)
        {
            if (prefetch && gathered - c > kNodeAhead)
                for (int32_t k = 0; k < 3; ++k)
                    vertexIndices_.PrefetchNode(c[kNodeAhead + k]);
            const int32_t* indices[3] = {vertexIndices_.Find(c[0]), vertexIndices_.Find(c[1]),
                                         vertexIndices_.Find(c[2])};
            // A super-triangle corner maps to an index of pointCount_ or more, so triangles
            // touching it are dropped here, along with any corner that has no index.
            if (std::any_of(indices, indices + 3,
                            [this](const int32_t* index)
                            { return !index || *index < 0 || *index >= pointCount_; }))
                continue;
            for (const int32_t* index : indices)
                *out++ = *index;
        }
    }
    // Shrinks the output to the triangles written.
    triangles.Resize(int32_t(out - triangles.Items()));
    // A cut that leaves no triangle counts as failed.
    return !triangles.IsEmpty();
}

} // namespace kit
