#include "geomproc/QuadTriangulator.h"

#include "geomproc/PolygonTriangulator.h"
#include "geomproc/TriangulationPredicates.h"

#include <algorithm>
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
// Predicates remembered of one run; a longer run is answered but not remembered.
constexpr int32_t kMaxTrace = 96;

using Predicate = QuadTriangulator::Predicate;

uint8_t Outcome(const Predicate& predicate, const Vec2d* points)
{
    const uint8_t* v = predicate.v;
    if (predicate.kind == Predicate::kSide)
        return uint8_t(SideOfSegment(points[v[0]], points[v[1]], points[v[2]]));
    return PolygonTriangulator::NeedsFlip(points[v[0]], points[v[1]], points[v[2]], points[v[3]])
               ? 1
               : 0;
}

// SideOfSegment's outcome with selects instead of branches: the same expression from the
// lexicographically greater end, so the same bits.
inline uint32_t SideOutcome(const Vec2d& point, const Vec2d& p, const Vec2d& q)
{
    const bool pGreater = p.x > q.x || (p.x == q.x && p.y > q.y);
    const Vec2d& from = pGreater ? p : q;
    const Vec2d& to = pGreater ? q : p;
    const double d = (to.y - from.y) * (point.x - from.x) - (point.y - from.y) * (to.x - from.x);
    const uint32_t positive = d > 0.0, negative = d < 0.0;
    // Greater end p: positive is right (2); greater end q: positive is left (1).
    return pGreater ? 2 * positive + negative : positive + 2 * negative;
}

// PolygonTriangulator::NeedsFlip's outcome with every part computed and then combined.
inline uint32_t FlipOutcome(const Vec2d& a, const Vec2d& b, const Vec2d& u, const Vec2d& w)
{
    const Vec2d au = a - u, bu = b - u, aw = a - w, bw = b - w;
    const double cosU = bu.Dot(au);
    const double cosW = bw.Dot(aw);
    const bool bothAcute = cosU >= 0.0 && cosW >= 0.0;
    const bool bothObtuse = cosU < 0.0 && cosW < 0.0;
    const bool sumBelow =
        (bw.x * aw.y - bw.y * aw.x) * cosU + (au.x * bu.y - au.y * bu.x) * cosW < 0.0;
    return uint32_t(bothAcute ? 0 : bothObtuse | sumBelow);
}

bool Before(const Vec2d& a, const Vec2d& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// True when a corner lies so clearly off the line through the two lexicographically smallest
// corners that PolygonTriangulator::IsDegenerate must say no: its distance, found without
// square root or division, beats the 1e-12 tolerance and a billionth of the corner's distance
// from the line's start, far beyond any rounding of either computation. False when unsure (or
// out of the range where the squares stay normal), and IsDegenerate decides.
bool ClearlyNotDegenerate(const Vec2d points[kCorners])
{
    int32_t first = 0;
    for (int32_t i = 1; i < kCorners; ++i)
        if (Before(points[i], points[first]))
            first = i;
    int32_t second = -1;
    for (int32_t i = 0; i < kCorners; ++i)
        if (Before(points[first], points[i]) && (second < 0 || Before(points[i], points[second])))
            second = i;
    if (second < 0)
        return false;
    const Vec2d along = points[second] - points[first];
    const double alongSquared = along.x * along.x + along.y * along.y;
    if (!(alongSquared > 1e-100 && alongSquared < 1e100))
        return false;
    for (int32_t i = 0; i < kCorners; ++i)
    {
        const Vec2d off = points[i] - points[first];
        const double offSquared = off.x * off.x + off.y * off.y;
        if (!(offSquared > 1e-100 && offSquared < 1e100))
            continue;
        const double cross = along.x * off.y - along.y * off.x;
        // distance^2 = cross^2 / alongSquared.
        const double crossSquared = cross * cross;
        if (crossSquared > 4e-24 * alongSquared && crossSquared > 1e-18 * alongSquared * offSquared)
            return true;
    }
    return false;
}

// Whether the two predicates are one: a side test of a segment either way round, or the same
// flip test.
bool Equivalent(const Predicate& a, const Predicate& b)
{
    if (a.kind != b.kind || a.v[0] != b.v[0])
        return false;
    if (a.kind == Predicate::kFlip)
        return std::equal(a.v + 1, a.v + 4, b.v + 1);
    return (a.v[1] == b.v[1] && a.v[2] == b.v[2]) || (a.v[1] == b.v[2] && a.v[2] == b.v[1]);
}

// The predicates a run asked, with their outcomes, in order.
struct Trace
{
    Predicate predicates[kMaxTrace];
    uint8_t outcomes[kMaxTrace];
    int32_t count = 0;
    bool overflowed = false;

    uint8_t Ask(const Predicate& predicate, const Vec2d* points)
    {
        const uint8_t outcome = Outcome(predicate, points);
        if (count == kMaxTrace)
            overflowed = true;
        else
        {
            predicates[count] = predicate;
            outcomes[count++] = outcome;
        }
        return outcome;
    }
};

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
    // The corners and the super triangle's corners.
    Replay(const Vec2d points[kVertices], Trace& trace) : points_(points), trace_(trace)
    {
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
            const int32_t face = point == 0 ? 0 : Locate(point, hint);
            if (face < 0)
                return false;
            const int32_t fan[3] = {face, faceCount_, faceCount_ + 1};
            Split(face, point);
            hint = face;
            if (point == 0)
                continue;
            // The new vertex's star is p->a, p->b, p->c, in the three fan faces; the edge after
            // each (each face's first) is legalised in turn. Flips on one side of the fan leave
            // the later fan faces as they are.
            for (const int32_t f : fan)
                if (!Legalize(f, 0, point, 0))
                    return false;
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
            const Face& face = faces_[slot >> 2];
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
            slotOf_[face.v[k]][face.v[Next(k)]] = int8_t(4 * f + k);
    }

    // The triangulator's walk: across the first edge (from the representative on) that has
    // the point strictly on its right. -1 where the triangulator would scan the faces instead.
    int32_t Locate(uint8_t point, int32_t face)
    {
        for (int32_t moves = 0; moves <= faceCount_; ++moves)
        {
            const Face& current = faces_[face];
            int32_t across = -1;
            bool collinear = true;
            for (int32_t k = 0; k < 3 && across < 0; ++k)
            {
                const int32_t side =
                    trace_.Ask({Predicate::kSide,
                                {point, uint8_t(current.v[k]), uint8_t(current.v[Next(k)]), 0}},
                               points_);
                if (side == 2)
                    across = k;
                collinear = collinear && side == 0;
            }
            if (across < 0)
                return collinear ? -1 : face;
            const int32_t twin = slotOf_[current.v[Next(across)]][current.v[across]];
            if (twin < 0)
                return -1;
            face = twin >> 2;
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

    // The triangulator's edge legalisation of the face's edge k, opposite the new vertex p:
    // flip when not Delaunay, then the edges opposite p in the two faces the flip made, the
    // edge's own face first. p must be where the mesh would find it; where it is not, the
    // replay gives up.
    bool Legalize(int32_t f, int32_t k, int8_t p, int32_t depth)
    {
        const Face face = faces_[f];
        const int8_t a = face.v[k], b = face.v[Next(k)];
        if (face.v[After(k)] != p || depth > kMaxFlipDepth)
            return false;
        const int32_t twin = slotOf_[b][a];
        if (twin < 0)
            return true;
        const int32_t g = twin >> 2;
        const int8_t w = faces_[g].v[After(twin & 3)];
        if (!trace_.Ask({Predicate::kFlip, {uint8_t(a), uint8_t(b), uint8_t(p), uint8_t(w)}},
                        points_))
            return true;
        // The mesh refuses to flip onto an existing edge; the triangulator then fails.
        if (slotOf_[p][w] >= 0 || slotOf_[w][p] >= 0)
            return false;
        slotOf_[a][b] = slotOf_[b][a] = -1;
        Store(f, {{p, w, b}});
        Store(g, {{w, p, a}});
        return Legalize(f, 1, p, depth + 1) && Legalize(g, 2, p, depth + 1);
    }

    const Vec2d* points_;
    Trace& trace_;
    Face faces_[kMaxFaces];
    int32_t faceCount_ = 0;
    // Where each half-edge is: 4 x its face + its position there, -1 for none.
    int8_t slotOf_[kVertices][kVertices];
};

} // namespace

bool QuadTriangulator::Triangulate(const Vec2d points[4], int32_t triangles[6])
{
    if (!ClearlyNotDegenerate(points) &&
        PolygonTriangulator::IsDegenerate(std::span<const Vec2d>(points, kCorners)))
        return false;
    Vec2d vertices[kVertices];
    std::copy_n(points, kCorners, vertices);
    PolygonTriangulator::SuperTriangle(std::span<const Vec2d>(points, kCorners),
                                       vertices + kCorners);
    if (!stretchesFound_)
        FindStretches();
    bool covered;
    if (Recall(vertices, covered, triangles))
        return covered;
    Trace trace;
    Replay replay(vertices, trace);
    covered = replay.InsertCorners() && replay.InnerTriangles(triangles);
    if (!trace.overflowed)
        Remember(trace.predicates, trace.outcomes, trace.count, covered, triangles);
    return covered;
}

bool QuadTriangulator::Matches(const Stretch& along, const Vec2d points[kVertices]) const
{
    uint32_t differ = 0;
    const SideStep* sides = sideSteps_.Items() + along.firstSide;
    for (int32_t k = 0; k < along.sideCount; ++k)
        differ |= SideOutcome(points[sides[k].p], points[sides[k].a], points[sides[k].b]) ^
                  sides[k].outcome;
    const FlipStep* flips = flipSteps_.Items() + along.firstFlip;
    for (int32_t k = 0; k < along.flipCount; ++k)
        differ |= FlipOutcome(points[flips[k].a], points[flips[k].b], points[flips[k].u],
                              points[flips[k].w]) ^
                  flips[k].outcome;
    return differ == 0;
}

bool QuadTriangulator::Recall(const Vec2d points[kVertices], bool& covered, int32_t triangles[6])
{
    if (nodes_.IsEmpty())
        return false;
    const bool tryLast = lastLeaf_ >= 0 && lastLeafTrust_ >= 2 && pathOf_[lastLeaf_] >= 0;
    int32_t node = lastLeaf_;
    if (!tryLast || !Matches(leafPaths_[pathOf_[node]], points))
    {
        node = 0;
        while (!nodes_[node].leaf)
        {
            const int32_t stretch = node < stretchOf_.Count() ? stretchOf_[node] : -1;
            if (stretch >= 0)
            {
                // The points go through only if every outcome is the remembered one.
                if (!Matches(stretches_[stretch], points))
                    return false;
                node = stretches_[stretch].end;
                continue;
            }
            const int32_t next = nodes_[node].next[Outcome(nodes_[node].predicate, points)];
            if (next < 0)
                return false;
            node = next;
        }
    }
    // Trust grows while quads repeat the last run and drops fast when they do not, so quads
    // of every shape (which rarely repeat) are not checked twice.
    lastLeafTrust_ = node == lastLeaf_ ? std::min(lastLeafTrust_ + 1, 8)
                                       : std::max(lastLeafTrust_ - 2, 0);
    lastLeaf_ = node < pathOf_.Count() ? node : -1;
    const Node& leaf = nodes_[node];
    covered = leaf.covered;
    if (covered)
        std::copy_n(leaf.triangles, 6, triangles);
    return true;
}

int32_t QuadTriangulator::OnlyNext(int32_t node, uint8_t& outcome) const
{
    const Node& at = nodes_[node];
    if (at.leaf)
        return -1;
    int32_t only = -1;
    for (uint8_t k = 0; k < 3; ++k)
    {
        if (at.next[k] < 0)
            continue;
        if (only >= 0)
            return -1;
        only = at.next[k];
        outcome = k;
    }
    return only;
}

void QuadTriangulator::FindStretches()
{
    stretchesFound_ = true;
    stretches_.Clear();
    leafPaths_.Clear();
    sideSteps_.Clear();
    flipSteps_.Clear();
    lastLeaf_ = -1;
    lastLeafTrust_ = 0;
    if (!stretchOf_.SetSize(nodes_.Count()) || !pathOf_.SetSize(nodes_.Count()))
    {
        stretchOf_.Clear();
        pathOf_.Clear();
        return;
    }
    std::fill(stretchOf_.begin(), stretchOf_.end(), -1);
    std::fill(pathOf_.begin(), pathOf_.end(), -1);
    // A stretch starts at the root and at every next node of a node of several outcomes.
    KitArray<uint8_t> isStart;
    KitArray<int32_t> parent;
    if (!isStart.SetSize(nodes_.Count()) || !parent.SetSize(nodes_.Count()))
        return;
    std::fill(isStart.begin(), isStart.end(), uint8_t(0));
    std::fill(parent.begin(), parent.end(), -1);
    isStart[0] = 1;
    for (int32_t node = 0; node < nodes_.Count(); ++node)
    {
        if (nodes_[node].leaf)
            continue;
        for (const int16_t next : nodes_[node].next)
            if (next >= 0)
                parent[next] = node;
        uint8_t outcome;
        if (OnlyNext(node, outcome) >= 0)
            continue;
        for (const int16_t next : nodes_[node].next)
            if (next >= 0)
                isStart[next] = 1;
    }
    // The predicates asked before and along a stretch: the tree's depth is a run's length.
    Predicate asked[kMaxTrace];
    // Adds the predicate's step unless it was asked before on the way here: it had this outcome
    // then, since a run is a function of its outcomes and the points are the same. False when
    // no step could be stored.
    auto addUnasked = [&](Stretch& stretch, const Predicate& predicate, uint8_t outcome,
                          int32_t& askedCount)
    {
        if (std::any_of(asked, asked + askedCount,
                        [&](const Predicate& earlier) { return Equivalent(earlier, predicate); }))
            return true;
        if (!AddStep(stretch, predicate, outcome))
            return false;
        if (askedCount < kMaxTrace)
            asked[askedCount++] = predicate;
        return true;
    };
    for (int32_t node = 0; node < nodes_.Count(); ++node)
    {
        uint8_t outcome;
        if (!isStart[node] || OnlyNext(node, outcome) < 0)
            continue;
        int32_t askedCount = 0;
        for (int32_t above = parent[node]; above >= 0 && askedCount < kMaxTrace;
             above = parent[above])
            asked[askedCount++] = nodes_[above].predicate;
        Stretch stretch{sideSteps_.Count(), 0, flipSteps_.Count(), 0, node};
        for (int32_t next; (next = OnlyNext(stretch.end, outcome)) >= 0; stretch.end = next)
            if (!addUnasked(stretch, nodes_[stretch.end].predicate, outcome, askedCount))
                return;
        const int32_t index = stretches_.Append(stretch);
        if (index < 0)
            return;
        stretchOf_[node] = index;
    }
    // Every leaf's whole path, each predicate once, as one stretch from the root.
    for (int32_t leaf = 0; leaf < nodes_.Count(); ++leaf)
    {
        if (!nodes_[leaf].leaf)
            continue;
        int32_t askedCount = 0;
        Stretch path{sideSteps_.Count(), 0, flipSteps_.Count(), 0, leaf};
        for (int32_t below = leaf, above = parent[leaf]; above >= 0;
             below = above, above = parent[above])
        {
            uint8_t outcome = 0;
            while (nodes_[above].next[outcome] != below)
                ++outcome;
            if (!addUnasked(path, nodes_[above].predicate, outcome, askedCount))
                return;
        }
        const int32_t index = leafPaths_.Append(path);
        if (index < 0)
            return;
        pathOf_[leaf] = index;
    }
}

bool QuadTriangulator::AddStep(Stretch& stretch, const Predicate& predicate, uint8_t outcome)
{
    const uint8_t* v = predicate.v;
    if (predicate.kind == Predicate::kFlip)
    {
        ++stretch.flipCount;
        return flipSteps_.Append({v[0], v[1], v[2], v[3], outcome}) >= 0;
    }
    // The segment's two directions give opposite sides bit for bit: kept one way round.
    const bool reversed = v[1] > v[2];
    ++stretch.sideCount;
    return sideSteps_.Append({v[0], reversed ? v[2] : v[1], reversed ? v[1] : v[2],
                              uint8_t(reversed && outcome != 0 ? 3 - outcome : outcome)}) >= 0;
}

void QuadTriangulator::Remember(const Predicate* predicates, const uint8_t* outcomes, int32_t count,
                                bool covered, const int32_t triangles[6])
{
    const auto same = [](const Predicate& a, const Predicate& b)
    { return a.kind == b.kind && std::equal(a.v, a.v + 4, b.v); };
    // A node for the k-th predicate, or the leaf after the last; -1 when the tree is full.
    const auto add = [&](int32_t k) -> int32_t
    {
        if (nodes_.Count() >= kMaxNodes)
            return -1;
        Node node{};
        node.leaf = k == count;
        if (node.leaf)
        {
            node.covered = covered;
            for (int32_t i = 0; covered && i < 6; ++i)
                node.triangles[i] = int8_t(triangles[i]);
        }
        else
            node.predicate = predicates[k];
        std::fill_n(node.next, 3, int16_t(-1));
        stretchesFound_ = false;
        return nodes_.Append(node);
    };
    if (count == 0 || (nodes_.IsEmpty() && add(0) < 0))
        return;
    int32_t node = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        // The same outcomes so far lead to the same next predicate.
        if (nodes_[node].leaf || !same(nodes_[node].predicate, predicates[k]))
            return;
        int32_t next = nodes_[node].next[outcomes[k]];
        if (next < 0)
        {
            next = add(k + 1);
            if (next < 0)
                return;
            nodes_[node].next[outcomes[k]] = int16_t(next);
        }
        node = next;
    }
}

} // namespace kit
