// The planar subdivision the polygon triangulator builds and edits: vertices, directed
// half-edges paired with their twins, and faces bounded by cycles of half-edges (triangles,
// except while a constraint edge is being forced in). Elements come from three ChunkAllocator
// pools and are never freed through the heap one by one.
//
// The order of the face list and each face's representative half-edge decide the order of the
// triangulator's output, so they follow fixed rules: new faces are appended to the list,
// deletion unlinks, nothing moves; every operation below states what becomes the
// representative. Vertices and half-edges are reached through faces and stars only, so they
// are counted but not listed. A face's corners are read from its representative's origin along the
// next links (counter-clockwise for the triangulator's faces).
//
// Operations that create elements give null (false) when a pool cannot grow; the mesh may then
// be left half-edited and must be cleared before further use. Calls must be well formed
// (SplitFace with two corners of the face, FlipEdge on an edge with a twin).
#pragma once

#include "geomproc/ChunkAllocator.h"

#include <cstdint>

namespace kit
{

struct MeshHalfEdge;

struct HalfEdgeVertex
{
    double x, y, z;
    MeshHalfEdge* outgoing; // one half-edge with this origin, or null
};

struct MeshFace;

struct MeshHalfEdge
{
    HalfEdgeVertex* origin;
    MeshHalfEdge* next; // the successor along the face
    MeshHalfEdge* prev;
    MeshHalfEdge* twin; // null on the boundary
    MeshFace* face;

    HalfEdgeVertex* Destination() const { return next->origin; }
};

struct MeshFace
{
    MeshHalfEdge* edge; // the representative
    MeshFace* next;     // the face list
    MeshFace* prev;
    bool marked; // free for the user; false for a new face
};

// The outgoing half-edges of a vertex, each once: from the vertex's stored one
// counter-clockwise (the twin of the predecessor); at a boundary, on clockwise from the start.
class VertexStarIterator
{
public:
    explicit VertexStarIterator(const HalfEdgeVertex* vertex)
        : vertex_(vertex), current_(vertex->outgoing)
    {
    }
    // Null when the iteration has ended.
    MeshHalfEdge* Current() const { return current_; }
    MeshHalfEdge* Next();

private:
    const HalfEdgeVertex* vertex_;
    MeshHalfEdge* current_;
    bool forward_ = true;
};

class HalfEdgeMesh
{
public:
    // Bytes per pool block.
    static constexpr size_t kBlockSize = size_t(1) << 20;

    HalfEdgeMesh();
    HalfEdgeMesh(const HalfEdgeMesh&) = delete;
    HalfEdgeMesh& operator=(const HalfEdgeMesh&) = delete;

    // Empties the mesh; the pools keep their blocks for the next build.
    void Clear();

    HalfEdgeVertex* AddVertex(double x, double y, double z);
    // A face with three new half-edges a->b->c (representative a->b), twinned with existing
    // half-edges b->a, c->b, a->c found around b, c and a.
    MeshFace* AddTriangle(HalfEdgeVertex* a, HalfEdgeVertex* b, HalfEdgeVertex* c);
    // A new vertex inside the face and a fan of triangles from it: the face becomes the
    // triangle on its representative edge, the others follow at the end of the face list in
    // cycle order, each listed from its boundary edge. The vertex's outgoing half-edge runs to
    // the origin of the face's representative.
    HalfEdgeVertex* SplitFaceAtPoint(MeshFace* face, double x, double y, double z);
    // A new edge p->q inside the face, which keeps the corners from q on to p and takes p->q
    // as representative; a new face (appended) holds the corners from p to q with
    // representative q->p. Returns p->q.
    MeshHalfEdge* SplitFace(MeshFace* face, HalfEdgeVertex* p, HalfEdgeVertex* q);
    // Removes the edge and its twin, merging the twin's face into the edge's face (which takes
    // the edge's successor as representative when it was the edge). False without a twin.
    bool DeleteEdge(MeshHalfEdge* edge);
    // Removes the face and its half-edges; their twins become boundary edges. Vertices stay.
    void DeleteFace(MeshFace* face);
    // Replaces the diagonal A->B between faces (A, B, U) and (B, A, W) by U->W: the edge's
    // face becomes (U, W, B), its twin's (W, U, A), each with the flipped half-edge as
    // representative. False, changing nothing, when U and W are joined already.
    bool FlipEdge(MeshHalfEdge* edge);

    // The half-edge from->to found around from, or null.
    static MeshHalfEdge* FindEdge(const HalfEdgeVertex* from, const HalfEdgeVertex* to);
    // Whether a half-edge joins the two vertices in either direction (in a mesh where every
    // vertex has one fan of faces, which the triangulator's operations keep).
    static bool Adjacent(const HalfEdgeVertex* a, const HalfEdgeVertex* b);
    // The face's half-edge with that origin, from the representative on; null when none.
    static MeshHalfEdge* FindEdgeFrom(const MeshFace* face, const HalfEdgeVertex* vertex);
    static int32_t FaceEdgeCount(const MeshFace* face);

    int32_t VertexCount() const { return vertexCount_; }
    int32_t FaceCount() const { return faceCount_; }
    int32_t HalfEdgeCount() const { return halfEdgeCount_; }
    // The face list, in creation order.
    MeshFace* FirstFace() const { return firstFace_; }

private:
    MeshFace* NewFace();
    MeshHalfEdge* NewHalfEdge(HalfEdgeVertex* origin);
    void RemoveHalfEdge(MeshHalfEdge* edge);
    void RemoveFace(MeshFace* face);
    // Makes the three half-edges the face's cycle, the first its representative.
    static void LinkTriangle(MeshFace* face, MeshHalfEdge* first, MeshHalfEdge* second,
                             MeshHalfEdge* third);
    // Moves the origin's outgoing half-edge off the edge, to the next one of its star (or
    // null).
    static void ReleaseVertexEdge(MeshHalfEdge* edge);
    // Makes the edge and the half-edge to->from found around to twins, when there is one.
    static void TwinAround(MeshHalfEdge* edge, HalfEdgeVertex* to, const HalfEdgeVertex* from);

    ChunkAllocator vertexPool_;
    ChunkAllocator halfEdgePool_;
    ChunkAllocator facePool_;
    MeshFace* firstFace_ = nullptr;
    MeshFace* lastFace_ = nullptr;
    int32_t vertexCount_ = 0;
    int32_t faceCount_ = 0;
    int32_t halfEdgeCount_ = 0;
};

} // namespace kit
