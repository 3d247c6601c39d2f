// The polygon triangulator's answer for a convex quad, found without its mesh: the run (super
// triangle, the four insertions with their walks and Delaunay flips) is replayed on a table of
// at most nine faces, with the same predicates in the same order, so the triangles, their order
// and their corners are the triangulator's own. Quads are nearly every polygon of a mesh.
//
// The replay covers a quad whose corners 0, 1, 2, 3 run counter-clockwise around a strictly
// convex outline, the case in which every side is already an edge once the points are in and
// the exterior removal keeps exactly the two inner triangles. Anything else (degenerate or
// concave input, a walk that would fall back to scanning, a refused flip) is declined, and the
// caller runs the triangulator.
//
// What the replay does depends on nothing but the outcomes of its predicates: the faces it
// builds follow from them. So every run is remembered as its sequence of predicates and
// outcomes in a decision tree, and a quad whose predicates give the outcomes of a remembered
// run gets that run's answer after evaluating them alone. The quads of one mesh take few
// distinct runs. Most nodes of such a tree have seen one outcome only: each stretch of them is
// kept as a flat list of its predicates and the outcomes that lead through it, which a recall
// evaluates all at once (no outcome waits for the one before) and then compares.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/Vec2d.h"

#include <cstdint>

namespace kit
{

class QuadTriangulator
{
public:
    // True, with the two triangles as three point indices each, when the replay covers the
    // quad; false when the caller must run the triangulator.
    bool Triangulate(const Vec2d points[4], int32_t triangles[6]);

    // One predicate of a run: the side of the segment from vertex a to vertex b that vertex p
    // lies on (0 on it, 1 left, 2 right), or whether the edge a->b between the faces with the
    // corners u and w is to be flipped (0 no, 1 yes). Vertices 0 to 3 are the corners, 4 to 6
    // the super triangle's.
    struct Predicate
    {
        enum Kind : uint8_t
        {
            kSide,
            kFlip,
        };
        Kind kind;
        uint8_t v[4]; // side: p, a, b; flip: a, b, u, w
    };

private:
    // A node asks a predicate and goes on by its outcome, or, once the run is over, holds its
    // answer.
    struct Node
    {
        Predicate predicate;
        bool leaf;
        bool covered;        // leaf: the replay covered the quad
        int8_t triangles[6]; // leaf, covered: the answer
        int16_t next[3];     // per outcome, -1 for a run not seen yet
    };
    // A stretch of nodes with one outcome each, from a node on, and the node end it leads
    // to. Its predicates not asked before on the way from the root are kept by kind: the side tests
    // sideSteps_[firstSide ..] and the flip tests flipSteps_[firstFlip ..], with the outcomes
    // that lead through it, so a recall runs two tight loops with no branch per predicate.
    struct Stretch
    {
        int32_t firstSide;
        int32_t sideCount;
        int32_t firstFlip;
        int32_t flipCount;
        int32_t end;
    };
    struct SideStep
    {
        uint8_t p, a, b, outcome;
    };
    struct FlipStep
    {
        uint8_t a, b, u, w, outcome;
    };
    static constexpr int32_t kMaxNodes = 8192;

    // The remembered run the points take: whether it covered them and its triangles; false
    // when it is not remembered.
    // Tries the leaf the last recall reached first while recent quads kept reaching it: the
    // quads of a regular mesh mostly take the same run one after another.
    bool Recall(const Vec2d points[7], bool& covered, int32_t triangles[6]);
    // Whether every predicate of the stretch has its remembered outcome for the points.
    bool Matches(const Stretch& along, const Vec2d points[7]) const;
    void Remember(const Predicate* predicates, const uint8_t* outcomes, int32_t count, bool covered,
                  const int32_t triangles[6]);
    // The stretches from the root and from every node reached from a node of several
    // outcomes, after the tree changed.
    void FindStretches();
    // The node's only next node, or -1 when it is a leaf or has none or several.
    int32_t OnlyNext(int32_t node, uint8_t& outcome) const;
    // Adds the step to the stretch; false when memory runs out.
    bool AddStep(Stretch& stretch, const Predicate& predicate, uint8_t outcome);

    KitArray<Node> nodes_;        // node 0 is the root
    KitArray<int32_t> stretchOf_; // per node, its stretch or -1
    KitArray<Stretch> stretches_;
    KitArray<int32_t> pathOf_;     // per node, for a leaf its path in leafPaths_, else -1
    KitArray<Stretch> leafPaths_;  // a leaf's whole path from the root
    int32_t lastLeaf_ = -1;
    int32_t lastLeafTrust_ = 0; // 0 .. 8: tried from 2 on
    KitArray<SideStep> sideSteps_;
    KitArray<FlipStep> flipSteps_;
    bool stretchesFound_ = true;
};

} // namespace kit
