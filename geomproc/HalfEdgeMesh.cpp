/*
 * Builds and edits a half-edge mesh whose vertices, half-edges and faces are taken from three
 * fixed-size pools, with faces chained in a doubly linked list. Each edit rewires the next, prev
 * and twin links in place. Before a half-edge is freed, its origin's outgoing pointer is moved to
 * another half-edge by ReleaseVertexEdge, while the links are still intact. VertexStarIterator
 * walks a vertex's outgoing half-edges, and FindEdge, Adjacent and the twinning done by
 * AddTriangle all rest on that walk.
 */
#include "geomproc/HalfEdgeMesh.h"

#include <initializer_list>

namespace kit
{

// A counter-clockwise step takes prev->twin: prev arrives at the vertex, so its twin leaves it in
// the neighbouring face. When that twin is null the walk has hit a boundary, so it restarts
// clockwise from the stored edge; the clockwise step is twin->next.
MeshHalfEdge* VertexStarIterator::Next()
{
    if (!current_)
        return nullptr;
    if (forward_)
    {
        MeshHalfEdge* following = current_->prev->twin;
        // In a closed fan the walk comes back to the stored edge, which ends it, so each half-edge
        // is returned once.
        if (following == vertex_->outgoing)
            return current_ = nullptr;
        if (following)
            return current_ = following;
        // A boundary: go on clockwise from the start.
        forward_ = false;
        // The stored edge's twin arrives at the vertex, and its next is the first clockwise
        // neighbour; without a twin there is no clockwise side.
        const MeshHalfEdge* startTwin = vertex_->outgoing->twin;
        return current_ = startTwin ? startTwin->next : nullptr;
    }
    // The clockwise walk ends at the second boundary, where twin is null.
    return current_ = current_->twin ? current_->twin->next : nullptr;
}

HalfEdgeMesh::HalfEdgeMesh()
    : vertexPool_(sizeof(HalfEdgeVertex), kBlockSize),
      halfEdgePool_(sizeof(MeshHalfEdge), kBlockSize), facePool_(sizeof(MeshFace), kBlockSize)
{
}

void HalfEdgeMesh::Clear()
{
    vertexPool_.Reset();
    halfEdgePool_.Reset();
    facePool_.Reset();
    // The pools are reset wholesale, so every element pointer handed out earlier is stale after
    // this.
    firstFace_ = lastFace_ = nullptr;
    vertexCount_ = faceCount_ = halfEdgeCount_ = 0;
}

HalfEdgeVertex* HalfEdgeMesh::AddVertex(double x, double y, double z)
{
    auto* vertex = static_cast<HalfEdgeVertex*>(vertexPool_.Allocate());
    if (!vertex)
        return nullptr;
    *vertex = {x, y, z, nullptr};
    ++vertexCount_;
    return vertex;
}

MeshFace* HalfEdgeMesh::NewFace()
{
    auto* face = static_cast<MeshFace*>(facePool_.Allocate());
    if (!face)
        return nullptr;
    *face = {nullptr, nullptr, lastFace_, false};
    (lastFace_ ? lastFace_->next : firstFace_) = face;
    // The new face was linked after the old tail above, or became the head of an empty list.
    // Appending keeps the list in creation order.
    lastFace_ = face;
    ++faceCount_;
    return face;
}

MeshHalfEdge* HalfEdgeMesh::NewHalfEdge(HalfEdgeVertex* origin)
{
    auto* edge = static_cast<MeshHalfEdge*>(halfEdgePool_.Allocate());
    if (!edge)
        return nullptr;
    *edge = {origin, nullptr, nullptr, nullptr, nullptr};
    ++halfEdgeCount_;
    return edge;
}

// The caller must already have unlinked the edge and moved its origin's outgoing pointer
// elsewhere.
void HalfEdgeMesh::RemoveHalfEdge(MeshHalfEdge* edge)
{
    --halfEdgeCount_;
    halfEdgePool_.Free(edge);
}

void HalfEdgeMesh::RemoveFace(MeshFace* face)
{
    (face->prev ? face->prev->next : firstFace_) = face->next;
    (face->next ? face->next->prev : lastFace_) = face->prev;
    --faceCount_;
    facePool_.Free(face);
}

void HalfEdgeMesh::LinkTriangle(MeshFace* face, MeshHalfEdge* first, MeshHalfEdge* second,
                                MeshHalfEdge* third)
{
    first->next = second;
    second->next = third;
    third->next = first;
    first->prev = third;
    second->prev = first;
    third->prev = second;
    first->face = second->face = third->face = face;
    face->edge = first;
}

// The iterator starts at the stored edge, which equals edge here, so the loop moves past it at
// least once. A vertex whose star holds only this edge ends up with null.
void HalfEdgeMesh::ReleaseVertexEdge(MeshHalfEdge* edge)
{
    HalfEdgeVertex* vertex = edge->origin;
    if (vertex->outgoing != edge)
        return;
    VertexStarIterator star(vertex);
    MeshHalfEdge* other = star.Current();
    while (other == edge)
        other = star.Next();
    vertex->outgoing = other;
}

void HalfEdgeMesh::TwinAround(MeshHalfEdge* edge, HalfEdgeVertex* to, const HalfEdgeVertex* from)
{
    if (MeshHalfEdge* twin = FindEdge(to, from))
    {
        edge->twin = twin;
        twin->twin = edge;
    }
}

MeshFace* HalfEdgeMesh::AddTriangle(HalfEdgeVertex* a, HalfEdgeVertex* b, HalfEdgeVertex* c)
{
    MeshFace* face = NewFace();
    if (!face)
        return nullptr;
    MeshHalfEdge* h0 = NewHalfEdge(a);
    // Each allocation runs only if the previous one succeeded, so a single null check covers all
    // three.
    MeshHalfEdge* h1 = h0 ? NewHalfEdge(b) : nullptr;
    MeshHalfEdge* h2 = h1 ? NewHalfEdge(c) : nullptr;
    if (!h2)
        return nullptr;
    LinkTriangle(face, h0, h1, h2);
    // Only vertices with no outgoing half-edge yet take one, so existing stars keep their stored
    // edge.
    for (MeshHalfEdge* edge : {h0, h1, h2})
        if (!edge->origin->outgoing)
            edge->origin->outgoing = edge;
    // Each twin is looked up around the other endpoint. For example, h0 = a->b searches b's star
    // for b->a.
    TwinAround(h0, b, a);
    TwinAround(h1, c, b);
    TwinAround(h2, a, c);
    return face;
}

HalfEdgeVertex* HalfEdgeMesh::SplitFaceAtPoint(MeshFace* face, double x, double y, double z)
{
    HalfEdgeVertex* vertex = AddVertex(x, y, z);
    if (!vertex)
        return nullptr;
    MeshHalfEdge* const first = face->edge;
    MeshHalfEdge* firstToVertexOrigin = nullptr; // the first fan triangle's vertex->A
    MeshHalfEdge* previousToVertex = nullptr;    // the previous fan triangle's B->vertex
    MeshHalfEdge* boundary = first;
    // Each boundary edge X->Y becomes the triangle X->Y, Y->v, v->X. v->X is twinned with the
    // previous triangle's X->v. A triangle face yields three fans: the old face plus two new ones,
    // with six new half-edges.
    do
    {
        MeshHalfEdge* following = boundary->next;
        MeshFace* fan = boundary == first ? face : NewFace();
        MeshHalfEdge* toVertex = fan ? NewHalfEdge(following->origin) : nullptr;
        MeshHalfEdge* fromVertex = toVertex ? NewHalfEdge(vertex) : nullptr;
        if (!fromVertex)
            return nullptr;
        LinkTriangle(fan, boundary, toVertex, fromVertex);
        if (boundary == first)
        {
            vertex->outgoing = fromVertex;
            firstToVertexOrigin = fromVertex;
        }
        else
        {
            fromVertex->twin = previousToVertex;
            previousToVertex->twin = fromVertex;
        }
        previousToVertex = toVertex;
        boundary = following;
    } while (boundary != first);
    // The last boundary's following edge is first, so previousToVertex runs from first's origin to
    // the vertex. This closes the ring of twins.
    firstToVertexOrigin->twin = previousToVertex;
    previousToVertex->twin = firstToVertexOrigin;
    return vertex;
}

// On a square A,B,C,D with p=A and q=C, the face becomes C->D, D->A, A->C, and the new face gets
// A->B, B->C, C->A.
MeshHalfEdge* HalfEdgeMesh::SplitFace(MeshFace* face, HalfEdgeVertex* p, HalfEdgeVertex* q)
{
    MeshHalfEdge* fromP = FindEdgeFrom(face, p);
    MeshHalfEdge* fromQ = FindEdgeFrom(face, q);
    if (!fromP || !fromQ)
        return nullptr;
    MeshHalfEdge* pq = NewHalfEdge(p);
    MeshHalfEdge* qp = pq ? NewHalfEdge(q) : nullptr;
    MeshFace* split = qp ? NewFace() : nullptr;
    if (!split)
        return nullptr;
    MeshHalfEdge* beforeP = fromP->prev;
    MeshHalfEdge* beforeQ = fromQ->prev;
    pq->next = fromQ;
    pq->prev = beforeP;
    beforeP->next = pq;
    fromQ->prev = pq;
    qp->next = fromP;
    qp->prev = beforeQ;
    beforeQ->next = qp;
    fromP->prev = qp;
    pq->twin = qp;
    qp->twin = pq;
    face->edge = pq;
    pq->face = face;
    split->edge = qp;
    // The walk runs from fromP along the new cycle to qp, relabelling the half-edges that now
    // bound split.
    for (MeshHalfEdge* edge = fromP; edge != qp; edge = edge->next)
        edge->face = split;
    qp->face = split;
    return pq;
}

bool HalfEdgeMesh::DeleteEdge(MeshHalfEdge* edge)
{
    MeshHalfEdge* twin = edge->twin;
    if (!twin)
        return false;
    MeshFace* face = edge->face;
    MeshFace* merged = twin->face;
    MeshHalfEdge* member = twin;
    // The twin's cycle is relabelled before splicing, because afterwards the two cycles are one.
    // When both sides lie in the same face, this walks that face and the face is kept.
    do
    {
        member->face = face;
        member = member->next;
    } while (member != twin);
    if (face->edge == edge)
        face->edge = edge->next;
    // Releasing has to happen before the splice, because the star walk reads the prev and twin
    // links.
    ReleaseVertexEdge(edge);
    ReleaseVertexEdge(twin);
    // For triangles (a,b,u) and (b,a,w) sharing a->b, the splice leaves the quad u->a, a->w, w->b,
    // b->u.
    edge->prev->next = twin->next;
    twin->next->prev = edge->prev;
    twin->prev->next = edge->next;
    edge->next->prev = twin->prev;
    RemoveHalfEdge(edge);
    RemoveHalfEdge(twin);
    if (merged != face)
        RemoveFace(merged);
    return true;
}

void HalfEdgeMesh::DeleteFace(MeshFace* face)
{
    MeshHalfEdge* const first = face->edge;
    MeshHalfEdge* edge = first;
    do
    {
        // All corners are released in a first pass, while twins are still set, because the second
        // pass cuts the links the star walks need.
        ReleaseVertexEdge(edge);
        edge = edge->next;
    } while (edge != first);
    edge = first;
    do
    {
        MeshHalfEdge* following = edge->next;
        if (edge->twin)
            edge->twin->twin = nullptr;
        RemoveHalfEdge(edge);
        edge = following;
    } while (edge != first);
    RemoveFace(face);
}

bool HalfEdgeMesh::FlipEdge(MeshHalfEdge* edge)
{
    MeshHalfEdge* twin = edge->twin;
    HalfEdgeVertex* a = edge->origin;
    HalfEdgeVertex* b = twin->origin;
    HalfEdgeVertex* u = edge->prev->origin;
    HalfEdgeVertex* w = twin->prev->origin;
    // The check blocks a second u-w edge.
    if (Adjacent(u, w))
        return false;
    MeshHalfEdge* uToA = edge->prev;
    MeshHalfEdge* bToU = edge->next;
    MeshHalfEdge* wToB = twin->prev;
    MeshHalfEdge* aToW = twin->next;
    MeshFace* face = edge->face;
    MeshFace* twinFace = twin->face;

    edge->origin = u;
    twin->origin = w;
    // The result is u->w, w->b, b->u and w->u, u->a, a->w.
    LinkTriangle(face, edge, wToB, bToU);
    LinkTriangle(twinFace, twin, uToA, aToW);

    // a and b may have stored the flipped half-edges, so each vertex is given a half-edge that
    // leaves it after the flip.
    a->outgoing = aToW;
    b->outgoing = bToU;
    u->outgoing = edge;
    w->outgoing = twin;
    return true;
}

bool HalfEdgeMesh::Adjacent(const HalfEdgeVertex* a, const HalfEdgeVertex* b)
{
    // Each walk alone sees every half-edge leaving its vertex and, as their predecessors, every
    // half-edge arriving there; stepping both together bounds the cost by the smaller star
    // (the super triangle's corners have stars as large as the polygon).
    VertexStarIterator aStar(a);
    VertexStarIterator bStar(b);
    MeshHalfEdge* fromA = aStar.Current();
    MeshHalfEdge* fromB = bStar.Current();
    while (fromA && fromB)
    {
        if (fromA->next->origin == b || fromA->prev->origin == b || fromB->next->origin == a ||
            fromB->prev->origin == a)
            return true;
        fromA = aStar.Next();
        fromB = bStar.Next();
    }
    return false;
}

MeshHalfEdge* HalfEdgeMesh::FindEdge(const HalfEdgeVertex* from, const HalfEdgeVertex* to)
{
    VertexStarIterator star(from);
    // The clockwise continuation lets this also find edges at boundary vertices.
    for (MeshHalfEdge* edge = star.Current(); edge; edge = star.Next())
        if (edge->next->origin == to)
            return edge;
    return nullptr;
}

MeshHalfEdge* HalfEdgeMesh::FindEdgeFrom(const MeshFace* face, const HalfEdgeVertex* vertex)
{
    MeshHalfEdge* edge = face->edge;
    do
    {
        if (edge->origin == vertex)
            return edge;
        edge = edge->next;
    } while (edge != face->edge);
    return nullptr;
}

int32_t HalfEdgeMesh::FaceEdgeCount(const MeshFace* face)
{
    // The face must have a representative; a triangle gives 3.
    int32_t count = 0;
    const MeshHalfEdge* edge = face->edge;
    do
    {
        ++count;
        edge = edge->next;
    } while (edge != face->edge);
    return count;
}

} // namespace kit
