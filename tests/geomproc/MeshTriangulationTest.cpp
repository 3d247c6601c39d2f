#include "geomproc/GeometryProcessor.h"

#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxShape.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshFixture.h"
#include "geomproc/PolygonCoverage.h"
#include "geomproc/PolygonShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace kit;

namespace
{

class MeshTriangulationTest : public kit_test::MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        processor = new GeometryProcessor(manager);
    }
    void TearDown() override
    {
        delete processor;
        MeshTest::TearDown();
    }

    static std::vector<Vec4d> Vectors(const LayerDataArray& array)
    {
        std::vector<Vec4d> values;
        for (int32_t i = 0; i < array.Count(); ++i)
            values.push_back(array.GetVectorAt(i));
        return values;
    }
    static void Fill(LayerDataArray& array, std::initializer_list<int32_t> values)
    {
        for (int32_t value : values)
            array.Append(&value, TypeCode::Integer);
    }
    static void Fill(LayerDataArray& array, std::initializer_list<Vec4d> values)
    {
        for (const Vec4d& value : values)
            array.Append(&value, TypeCode::Double4);
    }
    template <class Element>
    static Element* AddElement(FbxMesh* mesh, int32_t layer, LayerMappingMode mapping,
                               LayerReferenceMode reference)
    {
        Element* element = Element::Create(mesh, "");
        element->SetMappingMode(mapping);
        element->SetReferenceMode(reference);
        while (mesh->LayerCount() <= layer)
            mesh->AddLayer();
        return element;
    }
    // A mesh of one polygon, its corners the points in order.
    FbxMesh* PolygonOf(const std::vector<Vec4d>& points)
    {
        FbxMesh* mesh = FbxMesh::MakeInManager(manager, "polygon");
        mesh->ResizeControlPoints(int32_t(points.size()));
        std::copy(points.begin(), points.end(), mesh->ControlPointArray());
        mesh->StartPolygon(-1, -1, -1, false);
        for (size_t i = 0; i < points.size(); ++i)
            mesh->AppendPolygonCorner(int32_t(i), -1);
        mesh->FinishPolygon();
        return mesh;
    }
    // A mesh of one polygon of the given corners on the points.
    FbxMesh* MeshOf(const std::vector<Vec4d>& points, const std::vector<int32_t>& corners)
    {
        FbxMesh* mesh = FbxMesh::MakeInManager(manager, "polygon");
        mesh->ResizeControlPoints(int32_t(points.size()));
        std::copy(points.begin(), points.end(), mesh->ControlPointArray());
        mesh->StartPolygon(-1, -1, -1, false);
        for (const int32_t corner : corners)
            mesh->AppendPolygonCorner(corner, -1);
        mesh->FinishPolygon();
        return mesh;
    }
    // The unit square's corners and a point off it.
    FbxMesh* Square(std::initializer_list<std::initializer_list<int32_t>> polygons)
    {
        return MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}}, polygons);
    }

    GeometryProcessor* processor = nullptr;
};

// Remapping origins: polygon i has triangles firstTriangle[i] ..; each new corner takes the
// given source corner.
TriangleOrigins Origins(std::vector<int32_t> firstTriangle, std::vector<int32_t> sourceCorners)
{
    TriangleOrigins origins;
    for (int32_t first : firstTriangle)
        origins.firstTriangle.Append(first);
    for (int32_t corner : sourceCorners)
    {
        origins.sourceCorners.Append(corner);
        origins.controlPoints.Append(corner);
    }
    return origins;
}

} // namespace

TEST_F(MeshTriangulationTest, PolygonsAreCutInTheirPlane)
{
    const struct
    {
        const char* name;
        std::vector<Vec4d> points;
        std::vector<int32_t> corners;
    } cases[] = {
        // Counter-clockwise seen from +Z (case 0), and clockwise (case 1): both cut.
        {"counter-clockwise", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {2, 3, 0, 2, 0, 1}},
        {"clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {3, 0, 2, 0, 1, 2}},
        // A normal (0.6, 0.8, 0): the +Y case, in the plane (-x, z).
        {"tilted", {{0, 0, 0}, {-4, 3, 0}, {-4, 3, 1}, {0, 0, 1}}, {2, 3, 0, 2, 0, 1}},
        // The triangulator fails on this crossed pentagon: the zig-zag cuts it.
        {"failing pentagon",
         {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 2, 0}, {1, -1, 0}},
         {0, 1, 2, 2, 3, 0, 0, 3, 4}},
        // This one runs out to (0, 0) and back along its diagonal, and from (4, 3) back along
        // its side: the triangle of the corners left is its cut.
        {"pentagon with spikes",
         {{4, 4, 0}, {0, 1, 0}, {4, 3, 0}, {2, 2, 0}, {0, 0, 0}},
         {0, 1, 3}},
        // All on a line: no triangle.
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {}},
    };
    for (const auto& test : cases)
    {
        FbxMesh* mesh = FbxMesh::MakeInManager(manager, test.name);
        for (size_t i = 0; i < test.points.size(); ++i)
            mesh->StoreControlPoint(test.points[i], int32_t(i));
        mesh->StartPolygon(-1, -1, -1, false);
        for (size_t i = 0; i < test.points.size(); ++i)
            mesh->AppendPolygonCorner(int32_t(i), -1);
        FbxMesh* triangles = processor->MeshToTriangles(mesh);
        EXPECT_EQ(Corners(*triangles), test.corners) << test.name;
        EXPECT_EQ(triangles->PolygonCount(), int32_t(test.corners.size() / 3)) << test.name;
        EXPECT_TRUE(triangles->AllTriangles());
        EXPECT_EQ(triangles->ControlPointCount(), int32_t(test.points.size()));
    }
}

TEST_F(MeshTriangulationTest, CornersOffTheControlPoints)
{
    // Ten control points; corners 99 and -7 lie off them (and stand at the origin).
    FbxMesh* mesh = MakeMesh({}, {{1, 2, 3, 99}, {3, 4, 99}, {5, 6, 7, -7}, {1, 2, 3}});
    mesh->ResizeControlPoints(10);
    Vec4d* points = mesh->ControlPointArray();
    for (const auto& [index, point] :
         std::initializer_list<std::pair<int32_t, Vec4d>>{{1, {1, -1, 0}},
                                                          {2, {2, 0, 0}},
                                                          {3, {1, 1, 0}},
                                                          {5, {3, -1, 0}},
                                                          {6, {4, 0, 0}},
                                                          {7, {3, 1, 0}}})
        points[index] = point;
    // UVs by corner, indexed, their index array longer than the corners: a new corner on -1
    // looks for a source corner on -1 among the corners alone.
    LayerElementUV* uvs = AddElement<LayerElementUV>(mesh, 0, LayerMappingMode::ByPolygonVertex,
                                                     LayerReferenceMode::IndexToDirect);
    mesh->LayerAt(0)->AssignUVs(uvs, LayerKind::FirstChannel);
    for (int32_t i = 10; i < 50; ++i)
        uvs->IndexArray()->Append(&i, TypeCode::Integer);

    FbxMesh* triangles = processor->MeshToTriangles(mesh);
    const std::vector<int32_t> corners = Corners(*triangles);
    ASSERT_EQ(corners.size(), 18u);
    // The cut quads name -1 where the file named no control point; the triangles keep
    // their corners.
    for (const size_t first : {size_t(0), size_t(9)})
    {
        const std::vector<int32_t> quad(corners.begin() + long(first),
                                        corners.begin() + long(first) + 6);
        EXPECT_GE(std::count(quad.begin(), quad.end(), -1), 1);
        EXPECT_EQ(std::count(quad.begin(), quad.end(), 99), 0);
        EXPECT_EQ(std::count(quad.begin(), quad.end(), -7), 0);
    }
    EXPECT_EQ(std::vector<int32_t>(corners.begin() + 6, corners.begin() + 9),
              (std::vector<int32_t>{3, 4, 99}));
    // A corner on -1 finds no source corner of its own: index 0.
    const std::vector<int32_t> indices =
        Ints(*triangles->LayerAt(0)->UVs(LayerKind::FirstChannel)->IndexArray());
    ASSERT_EQ(indices.size(), 18u);
    for (size_t q = 0; q < corners.size(); ++q)
        EXPECT_TRUE(corners[q] != -1 || indices[q] == 0) << q;
    EXPECT_EQ(std::vector<int32_t>(indices.begin() + 6, indices.begin() + 9),
              (std::vector<int32_t>{14, 15, 16}));
}

TEST_F(MeshTriangulationTest, PolygonsCrossingThemselvesGiveNMinusTwoTriangles)
{
    // The triangulator keeps five triangles of this crossed hexagon, one more than n - 2; the
    // cut along the outline takes their place.
    FbxMesh* mesh = MakeMesh({{2, 1, 0}, {0, 1, 0}, {3, 0, 0}, {1, 2, 0}, {2, 0, 0}, {2, 3, 0}},
                             {{0, 1, 2, 3, 4, 5}});
    LayerElementNormal* normals = AddElement<LayerElementNormal>(
        mesh, 0, LayerMappingMode::ByPolygonVertex, LayerReferenceMode::Direct);
    mesh->LayerAt(0)->AssignNormals(normals);
    Fill(*normals->DirectArray(), {Vec4d(0, 0, 1), Vec4d(0, 0, 2), Vec4d(0, 0, 3), Vec4d(0, 0, 4),
                                   Vec4d(0, 0, 5), Vec4d(0, 0, 6)});
    FbxMesh* triangles = processor->MeshToTriangles(mesh);
    const std::vector<int32_t> corners = Corners(*triangles);
    EXPECT_EQ(triangles->PolygonCount(), 4);
    const std::vector<Vec4d> values = Vectors(*triangles->LayerAt(0)->Normals()->DirectArray());
    ASSERT_EQ(values.size(), corners.size());
    for (size_t q = 0; q < corners.size(); ++q)
        EXPECT_EQ(values[q].z, corners[q] + 1.0) << q;
}

// Polygons of the shapes met in real files where the constrained triangulation alone loses
// area; each must keep all of it.
struct CoverageShape
{
    const char* name;
    std::vector<Vec4d> points;
    std::vector<int32_t> corners;
    size_t triangles;
    double area; // the triangles' summed area in the plane; NaN where the sides cross
};

std::vector<CoverageShape> CoverageShapes()
{
    constexpr double kTurn = 6.283185307179586;
    constexpr double kCrossing = std::numeric_limits<double>::quiet_NaN();
    std::vector<CoverageShape> shapes;

    // A ring of 32 corners outside and 32 inside, the hole joined to the outline by a cut from
    // control point 30 to 31 and back: 66 corners.
    CoverageShape ring{"hole joined by a cut", {}, {}, 64, 0.0};
    for (int32_t i = 0; i < 32; ++i)
        ring.points.push_back(
            Vec4d(10 * std::cos(kTurn * i / 32), 10 * std::sin(kTurn * i / 32), 0));
    for (int32_t i = 0; i < 32; ++i)
        ring.points.push_back(
            Vec4d(4 * std::cos(kTurn * (i + 30.5) / 32), 4 * std::sin(kTurn * (i + 30.5) / 32), 0));
    std::swap(ring.points[31], ring.points[32]); // the first inner point is control point 31
    for (int32_t i = 0; i <= 30; ++i)
        ring.corners.push_back(i);
    ring.corners.push_back(31);
    for (int32_t i = 63; i >= 33; --i) // the hole clockwise
        ring.corners.push_back(i);
    ring.corners.insert(ring.corners.end(), {31, 30, 32});
    for (size_t c = 0; c < ring.corners.size(); ++c)
    {
        const Vec4d& a = ring.points[size_t(ring.corners[c])];
        const Vec4d& b = ring.points[size_t(ring.corners[(c + 1) % ring.corners.size()])];
        ring.area += (a.x * b.y - b.x * a.y) / 2;
    }
    shapes.push_back(ring);

    shapes.push_back(
        {"quad using a corner twice", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 1, 2, 0}, 2, 2.0});
    // Two corners at one position, on control points of their own.
    shapes.push_back({"pentagon with two corners at one position",
                      {{6, 5, 0}, {15, 1, 0}, {15, 16, 0}, {15, 16, 0}, {3, 19, 0}},
                      {0, 1, 2, 3, 4},
                      3,
                      147.0});
    // Sides crossing in the middle, flat (no normal at all) and slightly bent.
    shapes.push_back(
        {"flat bow-tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 3}, 2, kCrossing});
    shapes.push_back({"bent bow-tie",
                      {{0, 0, 0}, {2, 1, 0.001}, {2, 0, 0}, {0, 2, -0.001}},
                      {0, 1, 2, 3},
                      2,
                      kCrossing});
    // A circle of 16 corners whose outline folds over itself once between corners 5 and 6.
    CoverageShape folded{"outline folding over itself", {}, {}, 14, kCrossing};
    for (int32_t i = 0; i < 16; ++i)
    {
        const int32_t at = i == 5 ? 6 : i == 6 ? 5 : i;
        folded.points.push_back(Vec4d(std::cos(kTurn * at / 16), std::sin(kTurn * at / 16),
                                      0.2 * std::cos(kTurn * at / 16)));
        folded.corners.push_back(i);
    }
    shapes.push_back(folded);

    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    shapes.push_back({"quad with a NaN corner",
                      {{0, 0, 0}, {1, 0, 0}, {1, kNaN, 0}, {0, 1, 0}},
                      {0, 1, 2, 3},
                      0,
                      0.0});
    shapes.push_back({"quad with an infinite corner",
                      {{0, 0, 0}, {1, 0, 0}, {1, 1, kInfinity}, {0, 1, 0}},
                      {0, 1, 2, 3},
                      0,
                      0.0});
    return shapes;
}

TEST_F(MeshTriangulationTest, EveryPolygonKeepsItsArea)
{
    for (const CoverageShape& shape : CoverageShapes())
    {
        FbxMesh* mesh = FbxMesh::MakeInManager(manager, shape.name);
        for (size_t i = 0; i < shape.points.size(); ++i)
            mesh->StoreControlPoint(shape.points[i], int32_t(i));
        mesh->StartPolygon(-1, -1, -1, false);
        for (const int32_t corner : shape.corners)
            mesh->AppendPolygonCorner(corner, -1);
        const FbxMesh* triangles = processor->MeshToTriangles(mesh);

        std::vector<Vec4d> polygon, triangleCorners;
        for (const int32_t corner : shape.corners)
            polygon.push_back(shape.points[size_t(corner)]);
        for (const int32_t corner : Corners(*triangles))
            triangleCorners.push_back(shape.points[size_t(corner)]);
        EXPECT_EQ(size_t(triangles->PolygonCount()), shape.triangles) << shape.name;
        EXPECT_TRUE(geomproc_test::CoversPolygon(polygon, triangleCorners)) << shape.name;
        if (std::isnan(shape.area))
            continue;
        // Every shape here lies in the plane z = 0, seen from +Z.
        double area = 0.0;
        for (size_t c = 0; c + 2 < triangleCorners.size(); c += 3)
        {
            const Vec4d& a = triangleCorners[c];
            const Vec4d& b = triangleCorners[c + 1];
            const Vec4d& d = triangleCorners[c + 2];
            area += std::fabs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2;
        }
        EXPECT_NEAR(area, shape.area, 1e-9) << shape.name;
    }
}

namespace
{

constexpr double kTurn = 6.283185307179586;

// Twice the vector area of the corners in order.
Vec4d TwiceVectorArea(const std::vector<Vec4d>& corners)
{
    Vec4d sum;
    for (size_t c = 0; c < corners.size(); ++c)
    {
        const Vec4d& a = corners[c];
        const Vec4d& b = corners[(c + 1) % corners.size()];
        sum += Vec4d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    return sum;
}

// How the triangles (corner positions of the polygon, three a triangle) lie on the plane of
// the polygon, whose unit normal is given: their summed area, and the least of their areas
// signed by the side they face.
struct TriangleAreas
{
    double sum = 0.0;
    double least = 0.0;
};

TriangleAreas AreasOf(const std::vector<Vec4d>& polygon, const std::vector<int32_t>& corners,
                      const Vec4d& normal)
{
    TriangleAreas areas;
    for (size_t c = 0; c + 2 < corners.size(); c += 3)
    {
        const Vec4d twice =
            TwiceVectorArea({polygon[size_t(corners[c])], polygon[size_t(corners[c + 1])],
                             polygon[size_t(corners[c + 2])]});
        const double area = (twice.x * normal.x + twice.y * normal.y + twice.z * normal.z) / 2;
        areas.sum += area;
        areas.least = c == 0 ? area : std::min(areas.least, area);
    }
    return areas;
}

// The points (x, y) on the plane through origin spanned by the orthonormal u and v.
std::vector<Vec4d> OnPlane(const std::vector<Vec2d>& points, const Vec4d& origin, const Vec4d& u,
                           const Vec4d& v)
{
    std::vector<Vec4d> corners;
    for (const Vec2d& point : points)
        corners.push_back(Vec4d(origin.x + point.x * u.x + point.y * v.x,
                                origin.y + point.x * u.y + point.y * v.y,
                                origin.z + point.x * u.z + point.y * v.z));
    return corners;
}

} // namespace

// A comb, and a regular star of points on two circles in a tilted plane: their constraints
// cross much of the constrained triangulation, which gives up; the monotone sweep cuts them.
TEST_F(MeshTriangulationTest, LargeConcavePolygonsKeepTheirArea)
{
    std::vector<Vec2d> star;
    for (int32_t i = 0; i < 16000; ++i)
    {
        const double radius = i % 2 ? 0.3 : 1.0;
        star.push_back(
            Vec2d(radius * std::cos(kTurn * i / 16000), radius * std::sin(kTurn * i / 16000)));
    }
    const double half = std::sqrt(0.5);
    const struct
    {
        const char* name;
        std::vector<Vec4d> corners;
    } cases[] = {
        {"comb", OnPlane(geomproc_test::Comb(8000), Vec4d(), Vec4d(1, 0, 0), Vec4d(0, 1, 0))},
        {"tilted star", OnPlane(star, Vec4d(), Vec4d(1, 0, 0), Vec4d(0, half, half))},
    };
    for (const auto& test : cases)
    {
        const FbxMesh* triangles = processor->MeshToTriangles(PolygonOf(test.corners));
        const Vec4d twice = TwiceVectorArea(test.corners);
        const double length = std::sqrt(twice.x * twice.x + twice.y * twice.y + twice.z * twice.z);
        const TriangleAreas areas =
            AreasOf(test.corners, Corners(*triangles),
                    Vec4d(twice.x / length, twice.y / length, twice.z / length));
        EXPECT_EQ(triangles->PolygonCount(), int32_t(test.corners.size()) - 2) << test.name;
        EXPECT_NEAR(areas.sum, length / 2, 1e-9 * length) << test.name;
        EXPECT_GE(areas.least, -1e-12 * length) << test.name;
    }
}

namespace
{

// The planes the polygons below are cut in, by two orthonormal directions: the coordinate
// planes (x = 0 and y = 0 seen from either side) and tilted ones.
struct Plane
{
    const char* name;
    Vec4d u, v;
};
const Plane kPlanes[] = {
    {"z = 0", {1, 0, 0}, {0, 1, 0}},      {"x = 0", {0, 1, 0}, {0, 0, 1}},
    {"y = 0", {0, 0, 1}, {1, 0, 0}},      {"y = 0 from behind", {1, 0, 0}, {0, 0, 1}},
    {"tilted", {0.6, 0, 0.8}, {0, 1, 0}}, {"tilted twice", {0.48, 0.6, -0.64}, {0.8, 0, 0.6}},
};

} // namespace

// Past the budgets of the constrained triangulation and the ear clipping, polygons whose
// outline touches itself are cut into their own area: corners listed twice (as one control
// point or as two at one position), spikes, two combs meeting at a corner, petals round a hub
// the outline visits 5 000 times, and, in every plane, holes joined to the outline by cuts
// there and back.
TEST_F(MeshTriangulationTest, PolygonsTouchingThemselvesKeepTheirArea)
{
    using namespace geomproc_test;
    const Points comb = Comb(1750);
    const Vec2d gap = comb[CombGapBottom(875)];
    const Points strip = HoledStrip(1000);
    Points turnedStrip = strip;
    for (Vec2d& point : turnedStrip)
        point = -point;
    const struct
    {
        const char* name;
        Points shape;
        size_t copied; // a corner given a control point of its own, at a position met before
        bool everyPlane;
    } cases[] = {
        {"tip listed twice", WithCornerTwice(comb, CombTip(875)), 0, false},
        {"tip and its copy", WithCornerTwice(comb, CombTip(875)), CombTip(875) + 1, false},
        {"gap bottom and its copy", WithCornerTwice(comb, CombGapBottom(875)),
         CombGapBottom(875) + 1, false},
        {"lower right corner listed twice", WithCornerTwice(comb, 1), 0, false},
        {"spike along a side", WithSpike(comb, CombGapBottom(875), gap + Vec2d(0, -0.5)), 0, false},
        {"spike into a tooth", WithSpike(comb, 0, Vec2d(0.5, 30)), 0, false},
        {"two combs meeting at a corner", TwoCombsMeeting(1750), 0, false},
        {"petals round a hub", Petals(5000), 0, false},
        {"holed strip", strip, 0, true},
        {"holed strip turned by 180 degrees", turnedStrip, 0, true},
    };
    for (const auto& test : cases)
        for (const Plane& plane : kPlanes)
        {
            if (!test.everyPlane && std::string(plane.name) != "z = 0" &&
                std::string(plane.name) != "tilted twice")
                continue;
            // A corner at a position met before lists that corner's control point again,
            // unless it is the copy given a control point of its own.
            std::map<std::pair<double, double>, int32_t> first;
            std::vector<int32_t> polygon;
            for (size_t c = 0; c < test.shape.size(); ++c)
            {
                const auto [at, added] =
                    first.emplace(std::pair(test.shape[c].x, test.shape[c].y), int32_t(c));
                polygon.push_back(c == test.copied ? int32_t(c) : at->second);
            }
            const FbxMesh* triangles = processor->MeshToTriangles(
                MeshOf(OnPlane(test.shape, Vec4d(), plane.u, plane.v), polygon));
            EXPECT_TRUE(TilesByArea(test.shape, Corners(*triangles)))
                << test.name << " in " << plane.name;
        }
}

// Combs, sawtooths, staircase wedges and squeezed regular stars of some 4 000 corners take the
// constrained triangulation past its budget, which grows as n log n, and are handed on to the
// monotone sweep: in every plane, they are tiled all the same.
TEST_F(MeshTriangulationTest, PolygonsPastTheTriangulationsBudgetAreTiled)
{
    using namespace geomproc_test;
    Points squeezedStar = RegularStar(4000, 0.3);
    for (Vec2d& point : squeezedStar)
        point.y *= std::sqrt(0.5);
    const struct
    {
        const char* name;
        Points shape;
    } cases[] = {
        {"comb", Comb(1000)},
        {"sawtooth", Sawtooth(2000)},
        {"staircase wedge", StaircaseWedge(1000)},
        {"squeezed star", squeezedStar},
    };
    for (const auto& test : cases)
        for (const Plane& plane : kPlanes)
        {
            const FbxMesh* triangles = processor->MeshToTriangles(
                PolygonOf(OnPlane(test.shape, Vec4d(), plane.u, plane.v)));
            EXPECT_TRUE(TilesByArea(test.shape, Corners(*triangles)))
                << test.name << " in " << plane.name;
        }
}

// Where no cut tiles a polygon that crosses itself in a small place, the cut follows its
// outline: a comb with one tooth twisted (a bow-tie) is cut into about its own area, and a band
// crossing itself keeps the area it has at 2 000 corners.
TEST_F(MeshTriangulationTest, PolygonsCrossingThemselvesInASmallPlaceStayNearTheirArea)
{
    using namespace geomproc_test;
    // The triangles' area, each counted as positive, against the polygon's.
    const auto areaRatio = [this](const Points& shape)
    {
        const std::vector<int32_t> cut = Corners(*processor->MeshToTriangles(
            PolygonOf(OnPlane(shape, Vec4d(), Vec4d(0.6, 0, 0.8), Vec4d(0, 1, 0)))));
        double area = 0.0;
        for (size_t c = 0; c + 2 < cut.size(); c += 3)
            area += std::fabs(Orientation(shape[size_t(cut[c])], shape[size_t(cut[c + 1])],
                                          shape[size_t(cut[c + 2])]));
        EXPECT_EQ(cut.size(), 3 * (shape.size() - 2));
        return area / std::fabs(TwiceArea(shape));
    };
    for (const int32_t teeth : {100, 5000})
        EXPECT_LE(areaRatio(TwistedTooth(teeth, teeth / 2)), 1.1) << teeth << " teeth";
    const double band = areaRatio(CrossingBand(2000));
    EXPECT_NEAR(band, 1.0, 1e-9);
    EXPECT_NEAR(areaRatio(CrossingBand(8000)), band, 1e-9);
    EXPECT_NEAR(areaRatio(CrossingBand(20000)), band, 1e-9);
}

// A corner listed twice in a large polygon, as one control point or as two at one position,
// changes only the triangles at that corner.
TEST_F(MeshTriangulationTest, ACornerListedTwiceChangesOnlyItsTriangles)
{
    std::vector<Vec4d> points =
        OnPlane(geomproc_test::Comb(8000), Vec4d(), Vec4d(1, 0, 0), Vec4d(0, 1, 0));
    const int32_t n = int32_t(points.size());
    // A copy of the corner, on a control point of its own after the others.
    const int32_t copy = n;
    // The triangles, each as its sorted control points, that use neither the corner nor its
    // copy.
    const auto awayFrom = [copy](const std::vector<int32_t>& cut, int32_t corner)
    {
        std::vector<std::array<int32_t, 3>> triangles;
        for (size_t c = 0; c + 2 < cut.size(); c += 3)
        {
            std::array<int32_t, 3> triangle = {cut[c], cut[c + 1], cut[c + 2]};
            std::sort(triangle.begin(), triangle.end());
            if (!std::binary_search(triangle.begin(), triangle.end(), corner) &&
                !std::binary_search(triangle.begin(), triangle.end(), copy))
                triangles.push_back(triangle);
        }
        std::sort(triangles.begin(), triangles.end());
        return triangles;
    };
    std::vector<int32_t> polygon;
    for (int32_t c = 0; c < n; ++c)
        polygon.push_back(c);
    const std::vector<int32_t> plain =
        Corners(*processor->MeshToTriangles(MeshOf(points, polygon)));
    for (const int32_t at :
         {int32_t(geomproc_test::CombTip(4000)), int32_t(geomproc_test::CombGapBottom(4000)), 1})
    {
        const std::vector<Vec4d> copied = [&]
        {
            std::vector<Vec4d> withCopy = points;
            withCopy.push_back(points[size_t(at)]);
            return withCopy;
        }();
        for (const int32_t second : {at, copy})
        {
            std::vector<int32_t> twice = polygon;
            twice.insert(twice.begin() + at + 1, second);
            const std::vector<int32_t> cut =
                Corners(*processor->MeshToTriangles(MeshOf(copied, twice)));
            EXPECT_EQ(cut.size(), plain.size()) << "corner " << at;
            EXPECT_EQ(awayFrom(cut, at), awayFrom(plain, at))
                << "corner " << at << (second == at ? " listed twice" : " and its copy");
        }
    }
}

// Whether a polygon has area is judged against its own size: the cut of a polygon scaled by
// any factor is the cut of the polygon.
TEST_F(MeshTriangulationTest, ScalingAPolygonKeepsItsCut)
{
    std::vector<Vec2d> pentagon, star;
    for (int32_t i = 0; i < 5; ++i)
        pentagon.push_back(Vec2d(std::cos(kTurn * i / 5), std::sin(kTurn * i / 5)));
    for (int32_t i = 0; i < 9; ++i)
    {
        const double radius = i % 2 ? 0.4 : 1.0;
        star.push_back(Vec2d(radius * std::cos(kTurn * i / 9), radius * std::sin(kTurn * i / 9)));
    }
    std::vector<Vec2d> arrow = {{0, 0}, {4, 0}, {4, 1}, {2, 1}, {3, 3}, {1, 3}, {0, 1}};
    const Vec4d u(0.6, 0.0, 0.8), v(0.0, 1.0, 0.0);
    for (const std::vector<Vec2d>* shape : {&pentagon, &star, &arrow})
    {
        const std::vector<Vec4d> corners = OnPlane(*shape, Vec4d(), u, v);
        const std::vector<int32_t> cut = Corners(*processor->MeshToTriangles(PolygonOf(corners)));
        ASSERT_EQ(cut.size(), 3 * (shape->size() - 2));
        for (const double scale : {1e-13, 1e-20, 0x1p-70, 1e-200, 1e9, 1e35, 1e200})
        {
            std::vector<Vec4d> scaled = corners;
            for (Vec4d& corner : scaled)
                corner = Vec4d(corner.x * scale, corner.y * scale, corner.z * scale);
            EXPECT_EQ(Corners(*processor->MeshToTriangles(PolygonOf(scaled))), cut)
                << shape->size() << " corners scaled by " << scale;
        }
    }
}

// Slivers 10^-12 high and 1 long, flat and tilted, keep their area and are cut into n - 2
// triangles.
TEST_F(MeshTriangulationTest, SliversKeepTheirArea)
{
    constexpr double h = 1e-12;
    const std::vector<Vec2d> slivers[] = {
        {{0, 0}, {1, 0}, {1, h}, {0, h}},
        {{0, 0}, {1, 0}, {2, h}, {1, h}},
        {{0, 0}, {1, 0}, {1, 2 * h}, {0.75, h}, {0.5, 2 * h}, {0.25, h}, {0, 2 * h}},
        {{0, 0}, {0.5, -h}, {1, 0}, {0.5, h}},
    };
    const Vec4d planes[][2] = {
        {{1, 0, 0}, {0, 1, 0}}, {{0.6, 0, 0.8}, {0, 1, 0}}, {{0, 0.6, -0.8}, {-1, 0, 0}}};
    for (const std::vector<Vec2d>& sliver : slivers)
        for (const auto& plane : planes)
        {
            const std::vector<Vec4d> corners = OnPlane(sliver, Vec4d(), plane[0], plane[1]);
            const Vec4d twice = TwiceVectorArea(corners);
            const Vec4d normal = Vec4d(plane[0].y * plane[1].z - plane[0].z * plane[1].y,
                                       plane[0].z * plane[1].x - plane[0].x * plane[1].z,
                                       plane[0].x * plane[1].y - plane[0].y * plane[1].x);
            const double area = (twice.x * normal.x + twice.y * normal.y + twice.z * normal.z) / 2;
            const FbxMesh* triangles = processor->MeshToTriangles(PolygonOf(corners));
            const TriangleAreas areas = AreasOf(corners, Corners(*triangles), normal);
            EXPECT_EQ(size_t(triangles->PolygonCount()), sliver.size() - 2) << sliver.size();
            // The corners' rounding (1e-16 against 1) is 10^-4 of the area.
            EXPECT_NEAR(areas.sum, area, 1e-3 * area) << sliver.size();
            EXPECT_GE(areas.least, -1e-3 * area) << sliver.size();
        }
}

// A polygon crossing itself with lobes of equal area has no normal to speak of (zero, or
// rounding noise): it is projected along the normal of the plane its corners lie in, however
// that plane lies, so that its lobes keep their area as in the plane z = 0.
TEST_F(MeshTriangulationTest, TiltedBowTiesKeepTheirLobes)
{
    std::vector<Vec2d> eight;
    for (int32_t i = 0; i < 16; ++i)
    {
        const double t = kTurn * (i + 0.5) / 16;
        eight.push_back(Vec2d(std::sin(t), std::sin(t) * std::cos(t)));
    }
    const std::vector<Vec2d> bowTie = {{-0.5, -2}, {0.5, 2}, {-0.5, 2}, {0.5, -2}};
    const double half = std::sqrt(0.5);
    const struct
    {
        const char* name;
        const std::vector<Vec2d>& shape;
        Vec4d origin, u, v;
    } cases[] = {
        {"bow-tie in z = 0", bowTie, {}, {1, 0, 0}, {0, 1, 0}},
        // The corners (-0.5, -2, 2), (0.5, 2, -2), (-0.5, 2, -2), (0.5, -2, 2).
        {"bow-tie in y = -z", bowTie, {}, {1, 0, 0}, {0, 2 * half, -2 * half}},
        {"figure-eight in z = 0", eight, {}, {1, 0, 0}, {0, 1, 0}},
        // Figure-eights whose normal is rounding noise, in planes that hold a coordinate axis.
        {"figure-eight in y = -z", eight, {1, 1, 1}, {1, 0, 0}, {0, half, -half}},
        {"figure-eight along x", eight, {10, 10, 10}, {1, 0, 0}, {0, 0.6, 0.8}},
    };
    for (const auto& test : cases)
    {
        const std::vector<Vec4d> corners = OnPlane(test.shape, test.origin, test.u, test.v);
        const FbxMesh* triangles = processor->MeshToTriangles(PolygonOf(corners));
        EXPECT_EQ(size_t(triangles->PolygonCount()), test.shape.size() - 2) << test.name;
        // Seen in the polygon's own plane, every point its outline winds around is covered.
        std::vector<Vec4d> polygon, triangleCorners;
        for (const Vec2d& point : test.shape)
            polygon.push_back(Vec4d(point.x, point.y, 0.0));
        for (const int32_t corner : Corners(*triangles))
            triangleCorners.push_back(polygon[size_t(corner)]);
        EXPECT_TRUE(geomproc_test::CoversPolygon(polygon, triangleCorners)) << test.name;
    }
}

TEST_F(MeshTriangulationTest, MaterialsFollowTheirPolygons)
{
    FbxMesh* mesh = Square({{0, 1, 2, 3}, {1, 4, 2}});
    LayerElementMaterial* materials = AddElement<LayerElementMaterial>(
        mesh, 0, LayerMappingMode::ByPolygon, LayerReferenceMode::IndexToDirect);
    mesh->LayerAt(0)->AssignMaterials(materials);
    Fill(*materials->IndexArray(), {3, 5});
    FbxMesh* triangles = processor->MeshToTriangles(mesh);
    EXPECT_EQ(Ints(*triangles->LayerAt(0)->Materials()->IndexArray()),
              (std::vector<int32_t>{3, 3, 5}));
}

TEST_F(MeshTriangulationTest, DirectMaterialsStayDirectOnTheSource)
{
    FbxMesh* mesh = Square({{0, 1, 2, 3}, {1, 4, 2}});
    LayerElementMaterial* materials = AddElement<LayerElementMaterial>(
        mesh, 1, LayerMappingMode::ByPolygon, LayerReferenceMode::Direct);
    mesh->LayerAt(1)->AssignMaterials(materials);
    FbxMesh* triangles = processor->MeshToTriangles(mesh);
    EXPECT_EQ(materials->ReferenceMode(), LayerReferenceMode::Direct);
    EXPECT_EQ(materials->IndexArray()->Count(), 0);
    const LayerElement* copied = triangles->LayerAt(1)->Materials();
    EXPECT_EQ(copied->ReferenceMode(), LayerReferenceMode::IndexToDirect);
    EXPECT_EQ(Ints(*copied->IndexArray()), (std::vector<int32_t>{0, 0, 1}));
}

// The values remapping writes anew are not copied with the source; the source keeps every
// one of them, and a locked array is copied as usual.
TEST_F(MeshTriangulationTest, TheSourceKeepsTheValuesTheTrianglesTake)
{
    FbxMesh* mesh = Square({{0, 1, 2, 3}, {1, 4, 2}});
    LayerElementNormal* normals = AddElement<LayerElementNormal>(
        mesh, 0, LayerMappingMode::ByPolygonVertex, LayerReferenceMode::Direct);
    mesh->LayerAt(0)->AssignNormals(normals);
    Fill(*normals->DirectArray(), {Vec4d(1, 0, 0), Vec4d(2, 0, 0), Vec4d(3, 0, 0), Vec4d(4, 0, 0),
                                   Vec4d(5, 0, 0), Vec4d(6, 0, 0), Vec4d(7, 0, 0)});
    LayerElementUV* uvs = AddElement<LayerElementUV>(mesh, 0, LayerMappingMode::ByPolygonVertex,
                                                     LayerReferenceMode::IndexToDirect);
    mesh->LayerAt(0)->AssignUVs(uvs, LayerKind::FirstChannel);
    Fill(*uvs->IndexArray(), {10, 11, 12, 13, 14, 15, 16});
    LayerElementMaterial* materials = AddElement<LayerElementMaterial>(
        mesh, 1, LayerMappingMode::ByPolygon, LayerReferenceMode::IndexToDirect);
    mesh->LayerAt(1)->AssignMaterials(materials);
    Fill(*materials->IndexArray(), {3, 5});
    // Held by a reader: copied, then remapped all the same.
    ASSERT_GT(uvs->IndexArray()->LockRead(), 0);

    FbxMesh* triangles = processor->MeshToTriangles(mesh);
    EXPECT_EQ(uvs->IndexArray()->UnlockRead(), 0);
    EXPECT_EQ(Vectors(*normals->DirectArray()).size(), 7u);
    EXPECT_EQ(normals->DirectArray()->GetVectorAt(6).x, 7.0);
    EXPECT_EQ(Ints(*uvs->IndexArray()), (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(Ints(*materials->IndexArray()), (std::vector<int32_t>{3, 5}));

    const std::vector<int32_t> corners = Corners(*triangles);
    ASSERT_EQ(corners.size(), 9u);
    const std::vector<Vec4d> values = Vectors(*triangles->LayerAt(0)->Normals()->DirectArray());
    const std::vector<int32_t> indices =
        Ints(*triangles->LayerAt(0)->UVs(LayerKind::FirstChannel)->IndexArray());
    ASSERT_EQ(values.size(), 9u);
    ASSERT_EQ(indices.size(), 9u);
    // Corner q of the square stands on control point q; the triangle's corners are 4, 5, 6.
    for (size_t q = 0; q < 6; ++q)
    {
        EXPECT_EQ(values[q].x, corners[q] + 1.0) << q;
        EXPECT_EQ(indices[q], corners[q] + 10) << q;
    }
    for (size_t q = 6; q < 9; ++q)
        EXPECT_EQ(values[q].x, double(q) - 1.0) << q;
    EXPECT_EQ(Ints(*triangles->LayerAt(1)->Materials()->IndexArray()),
              (std::vector<int32_t>{3, 3, 5}));
}

TEST_F(MeshTriangulationTest, ValuesByControlPointStayAsTheyAre)
{
    FbxMesh* mesh = Square({{0, 1, 2, 3}});
    LayerElementNormal* normals = AddElement<LayerElementNormal>(
        mesh, 0, LayerMappingMode::ByVertice, LayerReferenceMode::Direct);
    mesh->LayerAt(0)->AssignNormals(normals);
    Fill(*normals->DirectArray(),
         {Vec4d(1, 0, 0), Vec4d(2, 0, 0), Vec4d(3, 0, 0), Vec4d(4, 0, 0), Vec4d(5, 0, 0)});
    FbxMesh* triangles = processor->MeshToTriangles(mesh);
    const std::vector<Vec4d> values = Vectors(*triangles->LayerAt(0)->Normals()->DirectArray());
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[4].x, 5.0);
}

TEST_F(MeshTriangulationTest, EdgesAreRebuiltWhenTheSourceHadThem)
{
    FbxMesh* without = Square({{0, 1, 2, 3}});
    EXPECT_EQ(processor->MeshToTriangles(without)->EdgeCount(), 0);

    FbxMesh* with = Square({{0, 1, 2, 3}});
    with->BuildEdges();
    FbxMesh* triangles = processor->MeshToTriangles(with);
    EXPECT_EQ(triangles->EdgeCount(), 5); // the four sides and the diagonal
    const std::vector<int32_t> edges = Edges(*triangles);
    triangles->BuildEdges();
    EXPECT_EQ(Edges(*triangles), edges);

    // Smoothing by edge makes the copy's edges first; the triangles' come after.
    FbxMesh* smoothed = Square({{0, 1, 2, 3}});
    LayerElementSmoothing* smoothing = AddElement<LayerElementSmoothing>(
        smoothed, 0, LayerMappingMode::ByEdge, LayerReferenceMode::Direct);
    smoothed->LayerAt(0)->AssignSmoothing(smoothing);
    Fill(*smoothing->DirectArray(), {1, 1, 1, 1});
    EXPECT_EQ(processor->MeshToTriangles(smoothed)->EdgeCount(), 5);
    EXPECT_EQ(smoothed->EdgeCount(), 0);
}

TEST_F(MeshTriangulationTest, TrianglesTakeTheirPolygonsSmoothingGroups)
{
    // Two quads across a hard edge: groups 1 and 2 (the source's flags, edges 0-1 soft and
    // 1-4 hard, read by polygon would give 1 and 0).
    FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                             {{0, 1, 4, 3}, {1, 2, 5, 4}});
    mesh->BuildEdges();
    LayerElementSmoothing* smoothing = AddElement<LayerElementSmoothing>(
        mesh, 0, LayerMappingMode::ByEdge, LayerReferenceMode::Direct);
    mesh->LayerAt(0)->AssignSmoothing(smoothing);
    for (int32_t e = 0; e < mesh->EdgeCount(); ++e)
    {
        int32_t a, b;
        mesh->EdgeVertices(e, a, b);
        const int32_t soft = std::min(a, b) == 1 && std::max(a, b) == 4 ? 0 : 1;
        smoothing->DirectArray()->Append(&soft, TypeCode::Integer);
    }
    FbxMesh* triangles = processor->MeshToTriangles(mesh);
    const LayerElement* groups = triangles->LayerAt(0)->Smoothing();
    EXPECT_EQ(groups->MappingMode(), LayerMappingMode::ByPolygon);
    EXPECT_EQ(Ints(*groups->DirectArray()), (std::vector<int32_t>{1, 1, 2, 2}));
    // The source keeps its flags by edge.
    EXPECT_EQ(smoothing->MappingMode(), LayerMappingMode::ByEdge);
}

TEST_F(MeshTriangulationTest, LegacyZigZagRenumbersTheEdges)
{
    // A triangle, then a hexagon from corner 3 on: its triangles start at new corner L = 3.
    FbxMesh* mesh = MakeTopology(9, {{6, 7, 8}, {0, 1, 2, 3, 4, 5}});
    mesh->BuildEdges();
    const int32_t sourceEdges = mesh->EdgeCount();
    const int32_t fromCorner3To4 = 3 + 3; // the hexagon's corner 3, globally
    const std::vector<int32_t> edges = Edges(*mesh);
    const int32_t edge34 =
        int32_t(std::find(edges.begin(), edges.end(), fromCorner3To4) - edges.begin());
    ASSERT_LT(edge34, sourceEdges);

    FbxMesh* triangles = processor->MeshToTrianglesLegacy(mesh);
    EXPECT_EQ(Corners(*triangles),
              (std::vector<int32_t>{6, 7, 8, 0, 1, 2, 2, 3, 0, 0, 3, 5, 3, 4, 5}));
    const std::vector<int32_t> renumbered = Edges(*triangles);
    ASSERT_EQ(renumbered.size(), size_t(sourceEdges + 3));
    const int32_t l = 3;
    EXPECT_EQ(std::vector<int32_t>(renumbered.end() - 3, renumbered.end()),
              (std::vector<int32_t>{l + 2, l + 4, l + 7}));
    EXPECT_EQ(renumbered[size_t(edge34)], l + 9);
}

TEST_F(MeshTriangulationTest, ShapeNormalsByCornerFollowTheTriangles)
{
    FbxMesh* mesh = Square({{0, 1, 2, 3}});
    FbxShape* shape = FbxShape::MakeInManager(manager, "target");
    shape->ResizeControlPoints(5);
    LayerElementNormal* normals = LayerElementNormal::Create(shape, "");
    normals->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    shape->AddLayer();
    shape->LayerAt(0)->AssignNormals(normals);
    Fill(*normals->DirectArray(), {Vec4d(1, 0, 0), Vec4d(2, 0, 0), Vec4d(3, 0, 0), Vec4d(4, 0, 0)});
    FbxBlendShape* blendShape = FbxBlendShape::MakeInManager(manager, "blend");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInManager(manager, "channel");
    channel->AttachTarget(shape, 100.0);
    blendShape->AttachChannel(channel);
    blendShape->AttachToGeometry(mesh);

    FbxMesh* triangles = processor->MeshToTriangles(mesh);
    const FbxShape* copied = triangles->TargetShapeAt(0, 0, 0);
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, shape);
    const LayerElement* copiedNormals = copied->NormalElementAt(0);
    EXPECT_EQ(copiedNormals->MappingMode(), LayerMappingMode::ByPolygonVertex);
    EXPECT_EQ(copiedNormals->ReferenceMode(), LayerReferenceMode::Direct);
    const std::vector<int32_t> corners = Corners(*triangles);
    const std::vector<Vec4d> values = Vectors(*copiedNormals->DirectArray());
    ASSERT_EQ(values.size(), corners.size());
    for (size_t q = 0; q < corners.size(); ++q)
        EXPECT_EQ(values[q].x, corners[q] + 1.0) << q;
    EXPECT_EQ(normals->DirectArray()->Count(), 4);              // the source's shape keeps its own
    EXPECT_EQ(triangles->ElementCount(), mesh->ElementCount()); // no temporary left behind
}

TEST_F(MeshTriangulationTest, RemapByCornerAndByPolygon)
{
    FbxMesh* mesh = Square({{0, 1, 2, 3}});
    const auto element = [&](LayerMappingMode mapping, LayerReferenceMode reference)
    { return AddElement<LayerElementNormal>(mesh, 0, mapping, reference); };
    // A quad cut into (0, 1, 2), (0, 2, 3).
    const TriangleOrigins quad = Origins({0, 2}, {0, 1, 2, 0, 2, 3});

    LayerElement* source = element(LayerMappingMode::ByPolygonVertex, LayerReferenceMode::Direct);
    Fill(*source->DirectArray(), {Vec4d(0, 0, 0), Vec4d(1, 0, 0), Vec4d(2, 0, 0), Vec4d(3, 0, 0)});
    LayerElement* target = element(LayerMappingMode::ByPolygonVertex, LayerReferenceMode::Direct);
    GeometryProcessor::RemapElement(target, source, quad);
    std::vector<double> xs;
    for (const Vec4d& value : Vectors(*target->DirectArray()))
        xs.push_back(value.x);
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 0, 2, 3}));

    LayerElement* indexed =
        element(LayerMappingMode::ByPolygonVertex, LayerReferenceMode::IndexToDirect);
    Fill(*indexed->IndexArray(), {7, 8, 9, 10});
    Fill(*indexed->DirectArray(), {Vec4d(1, 2, 3)});
    LayerElement* indexedTarget =
        element(LayerMappingMode::ByPolygonVertex, LayerReferenceMode::IndexToDirect);
    Fill(*indexedTarget->DirectArray(), {Vec4d(1, 2, 3)});
    GeometryProcessor::RemapElement(indexedTarget, indexed, quad);
    EXPECT_EQ(Ints(*indexedTarget->IndexArray()), (std::vector<int32_t>{7, 8, 9, 7, 9, 10}));
    EXPECT_EQ(indexedTarget->DirectArray()->Count(), 1);

    // By polygon: every triangle takes its polygon's entry, the array one per triangle; polygon
    // 0 has no triangle here and writes nothing, polygon 2 lies beyond the source values and
    // gives 0.
    LayerElement* byPolygon =
        element(LayerMappingMode::ByPolygon, LayerReferenceMode::IndexToDirect);
    Fill(*byPolygon->IndexArray(), {4, 6});
    LayerElement* byTriangle =
        element(LayerMappingMode::ByPolygon, LayerReferenceMode::IndexToDirect);
    GeometryProcessor::RemapElement(byTriangle, byPolygon,
                                    Origins({0, 0, 2, 3}, {0, 1, 2, 0, 2, 3, 0, 1, 2}));
    EXPECT_EQ(Ints(*byTriangle->IndexArray()), (std::vector<int32_t>{6, 6, 0}));

    // A new corner without a source corner, or beyond the source values, reads zero.
    LayerElement* shortSource =
        element(LayerMappingMode::ByPolygonVertex, LayerReferenceMode::IndexToDirect);
    Fill(*shortSource->IndexArray(), {5, 6});
    LayerElement* shortTarget =
        element(LayerMappingMode::ByPolygonVertex, LayerReferenceMode::IndexToDirect);
    GeometryProcessor::RemapElement(shortTarget, shortSource, Origins({0, 1}, {1, -1, 2}));
    EXPECT_EQ(Ints(*shortTarget->IndexArray()), (std::vector<int32_t>{6, 0, 0}));
}

// Every value size the layers use (4, 8, 16 and 32 bytes) goes through the same gather: each
// new corner takes its source corner's bytes, and a corner without one (-1, or past the
// source values) takes zeros.
TEST_F(MeshTriangulationTest, RemapCopiesValuesOfEverySize)
{
    FbxMesh* mesh = Square({{0, 1, 2, 3}});
    const auto pair = [&](auto* made)
    {
        using Element = std::remove_pointer_t<decltype(made)>;
        const auto make = [&]
        {
            return AddElement<Element>(mesh, 0, LayerMappingMode::ByPolygonVertex,
                                       LayerReferenceMode::Direct);
        };
        return std::pair<LayerElement*, LayerElement*>(make(), make());
    };
    const std::pair<LayerElement*, LayerElement*> elements[] = {
        pair(static_cast<LayerElementPolygonGroup*>(nullptr)),
        pair(static_cast<LayerElementTexture*>(nullptr)),
        pair(static_cast<LayerElementUV*>(nullptr)),
        pair(static_cast<LayerElementNormal*>(nullptr)),
    };
    const TriangleOrigins origins = Origins({0, 2}, {3, -1, 1, 0, 9, 2});
    const uint8_t expected[] = {4, 0, 2, 1, 0, 3};
    std::vector<int32_t> sizes;
    for (const auto& [source, target] : elements)
    {
        LayerDataArray& from = *source->DirectArray();
        const size_t size = size_t(from.ElementSize());
        sizes.push_back(int32_t(size));
        for (uint8_t i = 1; i <= 4; ++i)
        {
            const std::vector<uint8_t> value(size, i);
            ASSERT_GE(from.Append(value.data(), from.DataType()), 0);
        }
        GeometryProcessor::RemapElement(target, source, origins);
        const LayerDataArray& to = *target->DirectArray();
        ASSERT_EQ(to.Count(), 6) << size;
        for (int32_t q = 0; q < 6; ++q)
        {
            std::vector<uint8_t> value(size, 0xEE);
            EXPECT_TRUE(to.CopyAt(q, value.data(), to.DataType()));
            EXPECT_EQ(value, std::vector<uint8_t>(size, expected[q])) << size << " " << q;
        }
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{4, 8, 16, 32}));
}
