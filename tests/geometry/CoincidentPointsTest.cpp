// The coincident-point search against a pair-by-pair reference, and a dense cloud it must not
// pay for pair by pair. The suite has a timeout (tests/geometry/CMakeLists.txt): a search that
// compares every close pair runs far past it on the cloud.
#include "geometry/FbxMesh.h"
#include "geometry/MeshFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace kit;

namespace
{

constexpr double kTolerance = 1e-4;

class CoincidentPointsTest : public kit_test::MeshTest
{
protected:
    FbxMesh* MeshOf(const std::vector<Vec4d>& points, FbxMesh* mesh = nullptr)
    {
        if (!mesh)
            mesh = FbxMesh::MakeInManager(manager, "points");
        mesh->ResizeControlPoints(int32_t(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            mesh->ControlPointArray()[i] = points[i];
        return mesh;
    }
};

// The rule pair by pair: both points lie on the 1e-4 grid (finite, under 1e18 cells out), in
// neighbouring cells, within 1e-4 on every axis and closer than 1e-4. The cells only part from
// the distance by rounding, far out.
bool Near(const Vec4d& p, const Vec4d& q)
{
    double d[3];
    for (int c = 0; c < 3; ++c)
    {
        const double cellP = std::floor(p[c] / kTolerance);
        const double cellQ = std::floor(q[c] / kTolerance);
        if (!(std::fabs(cellP) < 1e18 && std::fabs(cellQ) < 1e18))
            return false;
        const int64_t apart = int64_t(cellP) - int64_t(cellQ);
        d[c] = q[c] - p[c];
        if (apart < -1 || apart > 1 || !(std::fabs(d[c]) <= kTolerance))
            return false;
    }
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < kTolerance * kTolerance;
}

// Each point takes the entry of the last earlier point near it, else its own.
std::vector<int32_t> ReferenceMap(const std::vector<Vec4d>& points, bool& found)
{
    std::vector<int32_t> map(points.size());
    found = false;
    for (size_t j = 0; j < points.size(); ++j)
    {
        map[j] = int32_t(j);
        for (size_t i = j; i-- > 0;)
            if (Near(points[i], points[j]))
            {
                map[j] = map[i];
                found = true;
                break;
            }
    }
    return map;
}

// Small sets of points drawn to meet the rule's edges: cell boundaries, exactly 1e-4 apart, near
// on one axis only, -0, values off the grid, twins and near-twins of earlier points, dense
// clusters, and far out where a double's step nears the tolerance.
class PointSetMaker
{
public:
    explicit PointSetMaker(uint32_t seed) : random_(seed) {}

    std::vector<Vec4d> Make()
    {
        std::vector<Vec4d> points(Below(40) + 1);
        const double base = Pick({0.0, 0.5, -3e-4, 1e8, 2.5e11, 9e13});
        const double spread = Pick({1e-6, 1e-5, 1e-4, 3e-4});
        for (size_t i = 0; i < points.size(); ++i)
        {
            Vec4d& point = points[i];
            point.w = Pick({1.0, 0.0, std::nan("")});
            const uint32_t kind = Below(5);
            if (i > 0 && kind == 0)
            {
                point = points[Below(uint32_t(i))]; // a twin
                continue;
            }
            if (i > 0 && kind == 1)
            {
                point = points[Below(uint32_t(i))]; // moved along one axis
                double& value = Axis(point, Below(3));
                value = Moved(value);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                Axis(point, c) = kind == 2 ? Special() : base + spread * Uniform();
        }
        return points;
    }

private:
    uint32_t Below(uint32_t count) { return uint32_t(random_() % count); }
    double Uniform() { return std::uniform_real_distribution<double>(-1.0, 1.0)(random_); }
    double Pick(std::initializer_list<double> values) { return values.begin()[Below(uint32_t(values.size()))]; }
    static double& Axis(Vec4d& point, uint32_t c) { return c == 0 ? point.x : c == 1 ? point.y : point.z; }

    double Special()
    {
        const double value = Pick({0.0, -0.0, 1e-4, -1e-4, 2e-4, 0.99999e-4, 1.00001e-4, 5e-5, 6e-5,
                                   8e-5, 9e-5, 1.5e-4, 1e-12, std::nextafter(1e-4, 0.0),
                                   std::nextafter(1e-4, 1.0), 1e300, -1e300, INFINITY, -INFINITY,
                                   std::nan(""), 1e14, 9.9e13});
        return value;
    }

    double Moved(double value)
    {
        switch (Below(4))
        {
        case 0: return value + Pick({1e-4, -1e-4, 5e-5, -6e-5, 9.9999e-5, 1.00001e-4});
        case 1: return std::nextafter(value, Pick({INFINITY, -INFINITY}));
        case 2: return value + 1e-4 * Uniform();
        default: return -value;
        }
    }

    std::mt19937 random_;
};

TEST_F(CoincidentPointsTest, MapsOfRandomSmallSetsMatchThePairByPairRule)
{
    int32_t withMatches = 0;
    FbxMesh* mesh = MeshOf({});
    for (uint32_t seed = 1; seed <= 3000; ++seed)
    {
        const std::vector<Vec4d> points = PointSetMaker(seed).Make();
        bool expectedFound = false;
        const std::vector<int32_t> expected = ReferenceMap(points, expectedFound);
        KitArray<int32_t> map;
        ASSERT_EQ(MeshOf(points, mesh)->FindCoincidentControlPoints(map), expectedFound) << "seed " << seed;
        ASSERT_EQ(Ints(map), expected) << "seed " << seed;
        withMatches += expectedFound;
    }
    // The sets meet both answers often.
    EXPECT_GT(withMatches, 1000);
    EXPECT_LT(withMatches, 2900);
}

TEST_F(CoincidentPointsTest, ACloudOfDistinctPointsCostsNoPairwiseSearch)
{
    // 5 * 10^4 distinct points within 1e-6 of a point on cell boundaries: all one cluster.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-5e-7, 5e-7);
    std::vector<Vec4d> points(50000);
    for (Vec4d& point : points)
        point = Vec4d(0.5 + jitter(random), 0.5 + jitter(random), -0.5 + jitter(random), 1);
    KitArray<int32_t> map;
    EXPECT_TRUE(MeshOf(points)->FindCoincidentControlPoints(map));
    EXPECT_EQ(Ints(map), std::vector<int32_t>(points.size(), 0));
}

} // namespace
