/*
 * Tests HalfEdgeMesh by building small meshes of triangles and checking face cycles, twin links
 * and vertex outgoing edges after each change: adding triangles, splitting a face at a point or
 * along a chord, flipping and deleting edges, deleting faces and clearing. The fixture numbers
 * each vertex so that a face reads as a list of ints, starting at its representative edge. Faces
 * walks the face list from FirstFace along next, so expected lists also fix the order of faces.
 * ExpectConsistent checks the link rules after every change.
 */
#include "geomproc/HalfEdgeMesh.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace kit;

namespace
{

class HalfEdgeMeshTest : public ::testing::Test
{
protected:
    // Numbers come from VertexCount() - 1, so the first vertex made is 0, the next 1, and so on.
    HalfEdgeVertex* Vertex(double x, double y)
    {
        HalfEdgeVertex* vertex = mesh.AddVertex(x, y, 0.0);
        return Numbered(vertex, mesh.VertexCount() - 1);
    }
    // For vertices made outside Vertex, such as the split point numbered 9; Corners throws via
    // at() on any unnumbered corner.
    HalfEdgeVertex* Numbered(HalfEdgeVertex* vertex, int32_t number)
    {
        numbers[vertex] = number;
        return vertex;
    }
    // The face's corners from its representative on, by vertex number.
    std::vector<int32_t> Corners(const MeshFace* face) const
    {
        std::vector<int32_t> corners;
        // Starting at face->edge makes the list begin at the representative, so tests also check
        // which edge represents a face.
        const MeshHalfEdge* edge = face->edge;
        do
        {
            corners.push_back(numbers.at(edge->origin));
            edge = edge->next;
        } while (edge != face->edge);
        return corners;
    }
    std::vector<std::vector<int32_t>> Faces() const
    {
        std::vector<std::vector<int32_t>> faces;
        for (const MeshFace* face = mesh.FirstFace(); face; face = face->next)
            faces.push_back(Corners(face));
        return faces;
    }
    // Every cycle links both ways and names its face; twins pair up.
    void ExpectConsistent() const
    {
        // Counting half-edges reached through faces and matching HalfEdgeCount shows that no
        // half-edge lies outside some face's cycle.
        int32_t halfEdges = 0;
        for (const MeshFace* face = mesh.FirstFace(); face; face = face->next)
        {
            const MeshHalfEdge* edge = face->edge;
            do
            {
                ++halfEdges;
                EXPECT_EQ(edge->face, face);
                EXPECT_EQ(edge->next->prev, edge);
                if (edge->twin)
                {
                    EXPECT_EQ(edge->twin->twin, edge);
                    // A twin runs the opposite way, so it starts where this edge ends.
                    EXPECT_EQ(edge->twin->origin, edge->next->origin);
                }
                edge = edge->next;
            } while (edge != face->edge);
        }
        EXPECT_EQ(halfEdges, mesh.HalfEdgeCount());
    }

    HalfEdgeMesh mesh;
    std::map<const HalfEdgeVertex*, int32_t> numbers;
};

using FaceList = std::vector<std::vector<int32_t>>;

} // namespace

TEST_F(HalfEdgeMeshTest, TrianglesTwinTheirSharedEdges)
{
    HalfEdgeVertex* a = Vertex(0, 0);
    HalfEdgeVertex* b = Vertex(1, 0);
    HalfEdgeVertex* c = Vertex(0, 1);
    HalfEdgeVertex* d = Vertex(1, 1);
    const MeshFace* first = mesh.AddTriangle(a, b, c);
    const MeshHalfEdge* edge = first->edge;
    // The first triangle has no neighbour yet, so none of its three edges has a twin.
    for (int32_t k = 0; k < 3; ++k, edge = edge->next)
        EXPECT_EQ(edge->twin, nullptr);
    EXPECT_EQ(a->outgoing->next->origin, b);

    mesh.AddTriangle(c, b, d);
    const MeshHalfEdge* bc = HalfEdgeMesh::FindEdge(b, c);
    const MeshHalfEdge* cb = HalfEdgeMesh::FindEdge(c, b);
    ASSERT_TRUE(bc && cb);
    EXPECT_EQ(bc->twin, cb);
    // A and D never share a triangle, so no half-edge joins them.
    EXPECT_EQ(HalfEdgeMesh::FindEdge(a, d), nullptr);
    EXPECT_TRUE(HalfEdgeMesh::Adjacent(d, b));
    EXPECT_FALSE(HalfEdgeMesh::Adjacent(a, d));
    EXPECT_EQ(Faces(), (FaceList{{0, 1, 2}, {2, 1, 3}}));
    ExpectConsistent();
}

TEST_F(HalfEdgeMeshTest, SplitAtAPointMakesAFan)
{
    HalfEdgeVertex* a = Vertex(0, 0);
    HalfEdgeVertex* b = Vertex(4, 0);
    HalfEdgeVertex* d = Vertex(0, 4);
    HalfEdgeVertex* e = Vertex(4, 4);
    MeshFace* split = mesh.AddTriangle(a, b, d);
    mesh.AddTriangle(d, b, e);
    // (1, 1) lies inside triangle A, B, D at (0,0), (4,0), (0,4).
    const HalfEdgeVertex* v = Numbered(mesh.SplitFaceAtPoint(split, 1, 1, 0), 9);
    ASSERT_NE(v, nullptr);
    // The split face keeps its place as (A, B, V); the others follow at the end.
    EXPECT_EQ(Faces(), (FaceList{{0, 1, 9}, {2, 1, 3}, {1, 2, 9}, {2, 0, 9}}));
    EXPECT_EQ(v->outgoing->next->origin, a);
    EXPECT_EQ(mesh.FaceCount(), 4);
    EXPECT_EQ(mesh.VertexCount(), 5);
    // Four triangles of three half-edges each: 12.
    EXPECT_EQ(mesh.HalfEdgeCount(), 12);
    // The fan is closed around the new vertex, and the old neighbour stays twinned.
    VertexStarIterator star(v);
    int32_t spokes = 0;
    for (const MeshHalfEdge* spoke = star.Current(); spoke; spoke = star.Next())
        ++spokes;
    // The new vertex is interior, so its star has one spoke per fan triangle: three.
    EXPECT_EQ(spokes, 3);
    EXPECT_NE(HalfEdgeMesh::FindEdge(b, d)->twin, nullptr);
    ExpectConsistent();
}

TEST_F(HalfEdgeMeshTest, FlipReplacesTheDiagonal)
{
    HalfEdgeVertex* a = Vertex(0, 0);
    HalfEdgeVertex* b = Vertex(2, 2);
    HalfEdgeVertex* u = Vertex(0, 2);
    HalfEdgeVertex* w = Vertex(2, 0);
    mesh.AddTriangle(a, b, u);
    mesh.AddTriangle(b, a, w);
    MeshHalfEdge* diagonal = HalfEdgeMesh::FindEdge(a, b);
    // The four points form a convex square, so diagonal A-B can become U-W.
    ASSERT_TRUE(mesh.FlipEdge(diagonal));
    // The edge's face reads (U, W, B), its twin's (W, U, A), in their old list places.
    EXPECT_EQ(Faces(), (FaceList{{2, 3, 1}, {3, 2, 0}}));
    EXPECT_EQ(diagonal->origin, u);
    EXPECT_EQ(HalfEdgeMesh::FindEdge(a, b), nullptr);
    EXPECT_EQ(a->outgoing->next->origin, w);
    EXPECT_EQ(b->outgoing->next->origin, u);
    EXPECT_EQ(u->outgoing, diagonal);
    EXPECT_EQ(w->outgoing, diagonal->twin);
    ExpectConsistent();
}

TEST_F(HalfEdgeMeshTest, FlipRefusesAnExistingDiagonal)
{
    // B inside the triangle U, A, W: flipping A-B would make U-W a second time.
    HalfEdgeVertex* a = Vertex(0, 0);
    HalfEdgeVertex* b = Vertex(1, 1);
    HalfEdgeVertex* u = Vertex(0, 3);
    HalfEdgeVertex* w = Vertex(3, 0);
    mesh.AddTriangle(a, b, u);
    mesh.AddTriangle(b, a, w);
    mesh.AddTriangle(b, w, u);
    const FaceList before = Faces();
    // U-W already exists in the third triangle, so the flip is refused and the faces stay as they
    // were.
    EXPECT_FALSE(mesh.FlipEdge(HalfEdgeMesh::FindEdge(a, b)));
    EXPECT_EQ(Faces(), before);
    ExpectConsistent();
}

TEST_F(HalfEdgeMeshTest, DeletingEdgesAndSplittingFaces)
{
    HalfEdgeVertex* a = Vertex(0, 0);
    HalfEdgeVertex* b = Vertex(2, 0);
    HalfEdgeVertex* c = Vertex(2, 2);
    HalfEdgeVertex* d = Vertex(0, 2);
    mesh.AddTriangle(a, c, d);
    mesh.AddTriangle(c, a, b);
    // The merged face loses its representative a->c to the next edge.
    ASSERT_TRUE(mesh.DeleteEdge(HalfEdgeMesh::FindEdge(a, c)));
    EXPECT_EQ(Faces(), (FaceList{{2, 3, 0, 1}}));
    EXPECT_EQ(mesh.FaceCount(), 1);
    // Removing both halves of A-C leaves 6 - 2 = 4.
    EXPECT_EQ(mesh.HalfEdgeCount(), 4);
    // A-B has no twin, and the edge is refused.
    EXPECT_FALSE(mesh.DeleteEdge(HalfEdgeMesh::FindEdge(a, b))); // a boundary edge

    // Split by b->d: the face keeps d .. b with b->d first; the new face b .. d, d->b first.
    const MeshHalfEdge* bd = mesh.SplitFace(mesh.FirstFace(), b, d);
    ASSERT_NE(bd, nullptr);
    EXPECT_EQ(Faces(), (FaceList{{1, 3, 0}, {3, 1, 2}}));
    // The face the split keeps is a triangle: d, a, b.
    EXPECT_EQ(HalfEdgeMesh::FaceEdgeCount(mesh.FirstFace()), 3);
    ExpectConsistent();
}

TEST_F(HalfEdgeMeshTest, DeletingEveryFaceAroundAVertexLeavesIt)
{
    HalfEdgeVertex* a = Vertex(0, 0);
    HalfEdgeVertex* b = Vertex(4, 0);
    HalfEdgeVertex* c = Vertex(0, 4);
    // Vertex 3 is the interior point of a fan of three triangles.
    HalfEdgeVertex* v = Numbered(mesh.SplitFaceAtPoint(mesh.AddTriangle(a, b, c), 1, 1, 0), 3);
    while (mesh.FirstFace())
    {
        // V keeps an outgoing edge while any face around it remains.
        EXPECT_NE(v->outgoing, nullptr);
        mesh.DeleteFace(mesh.FirstFace());
        ExpectConsistent();
    }
    EXPECT_EQ(v->outgoing, nullptr);
    EXPECT_EQ(a->outgoing, nullptr);
    // Deleting faces leaves vertices in place, even with no outgoing edge.
    EXPECT_EQ(mesh.VertexCount(), 4);
    EXPECT_EQ(mesh.HalfEdgeCount(), 0);

    // Clearing keeps the pools for the next mesh.
    mesh.Clear();
    EXPECT_EQ(mesh.VertexCount(), 0);
    // Clear resets VertexCount to 0, so new vertices are numbered from 0 again.
    EXPECT_NE(mesh.AddTriangle(Vertex(0, 0), Vertex(1, 0), Vertex(0, 1)), nullptr);
}
