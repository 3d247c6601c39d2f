#include "geomproc/QuadTriangulator.h"

#include "geomproc/PolygonTriangulator.h"
#include "geomproc/TriangulationPredicates.h"

#include <cstring>

namespace kit
{

namespace
{

// Points 0 to 3 are the quad's corners, 4 to 6 the super triangle's.
constexpr int32_t kCorners = 4;
constexpr int32_t kVertices = 7;
// The super triangle and two more faces per inserted point.
constexpr int32_t kMaxFaces = 1 + 2 * kCorners;
// Flips chain through at most every edge of the seven vertices.
constexpr int32_t kMaxFlipDepth = 3 * kVertices;

int32_t Next(int32_t k)
{
    return k == 2 ? 0 : k + 1;
}

int32_t After(int32_t k)
{
    return k == 0 ? 2 : k - 1;
}

// A triangle listed from its representative half-edge, v[0] -> v[1], as the mesh lists it.
struct Face
{
    int8_t v[3];
};

class Replay
{
public:
    explicit Replay(const Vec2d points[4])
    {
        for (int32_t i = 0; i < kCorners; ++i)
            points_[i] = points[i];
        PolygonTriangulator::SuperTriangle(std::span<const Vec2d>(points, kCorners),
                                           points_ + kCorners);
        std::memset(slotOf_, -1, sizeof(slotOf_));
        Store(0, {{4, 5, 6}});
        faceCount_ = 1;
    }

    // The insertions in the triangulator's order for a quad: 0, 1, 2, 3. False when the run
    // leaves what the replay covers.
    bool InsertCorners()
    {
        int32_t hint = 0;
        for (int8_t point = 0; point < kCorners; ++point)
        {
            const int32_t face = point == 0 ? 0 : Locate(points_[point], hint);
            if (face < 0)
                return false;
            const Face split = faces_[face];
            Split(face, point);
            hint = face;
            if (point == 0)
                continue;
            // The new vertex's star is p->a, p->b, p->c; the edge after each is legalised as it
            // stands when its turn comes.
            for (const int8_t corner : split.v)
            {
                const int32_t slot = slotOf_[point][corner];
                if (!Legalize(slot / 3, Next(slot % 3), point, 0))
                    return false;
            }
        }
        return true;
    }

    // The inner triangles in face order, when the corners' sides all bound them.
    bool InnerTriangles(int32_t triangles[6]) const
    {
        int32_t found = 0;
        for (int32_t f = 0; f < faceCount_; ++f)
        {
            const Face& face = faces_[f];
            if (face.v[0] >= kCorners || face.v[1] >= kCorners || face.v[2] >= kCorners)
                continue;
            if (found == 2)
                return false;
            for (int32_t k = 0; k < 3; ++k)
                triangles[3 * found + k] = face.v[k];
            ++found;
        }
        if (found != 2)
            return false;
        for (int32_t i = 0; i < kCorners; ++i)
        {
            const int32_t slot = slotOf_[i][(i + 1) % kCorners];
            if (slot < 0)
                return false;
            const Face& face = faces_[slot / 3];
            if (face.v[0] >= kCorners || face.v[1] >= kCorners || face.v[2] >= kCorners)
                return false;
        }
        return true;
    }

private:
    void Store(int32_t f, const Face& face)
    {
        faces_[f] = face;
        for (int32_t k = 0; k < 3; ++k)
            slotOf_[face.v[k]][face.v[Next(k)]] = int8_t(3 * f + k);
    }

    // The triangulator's walk: across the first edge (from the representative on) that has
    // the point strictly on its right. -1 where the triangulator would scan the faces instead.
    int32_t Locate(const Vec2d& point, int32_t face) const
    {
        for (int32_t moves = 0; moves <= faceCount_; ++moves)
        {
            const Face& current = faces_[face];
            int32_t across = -1;
            bool collinear = true;
            for (int32_t k = 0; k < 3 && across < 0; ++k)
            {
                const int32_t side =
                    SideOfSegment(point, points_[current.v[k]], points_[current.v[Next(k)]]);
                if (side == 2)
                    across = k;
                collinear = collinear && side == 0;
            }
            if (across < 0)
                return collinear ? -1 : face;
            const int32_t twin = slotOf_[current.v[Next(across)]][current.v[across]];
            if (twin < 0)
                return -1;
            face = twin / 3;
        }
        return -1;
    }

    // The fan of the mesh's point split: the face keeps its representative edge a->b, the new
    // faces (b, c, p) and (c, a, p) follow at the end.
    void Split(int32_t f, int8_t p)
    {
        const int8_t a = faces_[f].v[0], b = faces_[f].v[1], c = faces_[f].v[2];
        Store(f, {{a, b, p}});
        Store(faceCount_++, {{b, c, p}});
        Store(faceCount_++, {{c, a, p}});
    }

    // The triangulator's edge legalisation of the face's edge k for the new vertex p: flip
    // when not Delaunay, then the two faces the flip made, the edge's own first.
    bool Legalize(int32_t f, int32_t k, int8_t p, int32_t depth)
    {
        if (depth > kMaxFlipDepth)
            return false;
        const int8_t a = faces_[f].v[k], b = faces_[f].v[Next(k)], u = faces_[f].v[After(k)];
        const int32_t twin = slotOf_[b][a];
        if (twin < 0)
            return true;
        const int32_t g = twin / 3;
        const int8_t w = faces_[g].v[After(twin % 3)];
        if (!PolygonTriangulator::NeedsFlip(points_[a], points_[b], points_[u], points_[w]))
            return true;
        // The mesh refuses to flip onto an existing edge; the triangulator then fails.
        if (slotOf_[u][w] >= 0 || slotOf_[w][u] >= 0)
            return false;
        slotOf_[a][b] = slotOf_[b][a] = -1;
        Store(f, {{u, w, b}});
        Store(g, {{w, u, a}});
        return LegalizeAfter(f, p, depth + 1) && LegalizeAfter(g, p, depth + 1);
    }

    // Legalises the edge after the face's half-edge from p (the face as it stands now).
    bool LegalizeAfter(int32_t f, int8_t p, int32_t depth)
    {
        for (int32_t k = 0; k < 3; ++k)
            if (faces_[f].v[k] == p)
                return Legalize(f, Next(k), p, depth);
        return false;
    }

    Vec2d points_[kVertices];
    Face faces_[kMaxFaces];
    int32_t faceCount_ = 0;
    // Where each half-edge is: 3 x its face + its position there, -1 for none.
    int8_t slotOf_[kVertices][kVertices];
};

} // namespace

bool QuadTriangulator::Triangulate(const Vec2d points[4], int32_t triangles[6])
{
    if (PolygonTriangulator::IsDegenerate(std::span<const Vec2d>(points, kCorners)))
        return false;
    Replay replay(points);
    return replay.InsertCorners() && replay.InnerTriangles(triangles);
}

} // namespace kit
