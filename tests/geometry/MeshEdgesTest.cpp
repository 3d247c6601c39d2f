/*
 * Checks the mesh edge array, in which each edge stores the first corner whose side joins a new
 * unordered pair of valid control points. BuildEdges fills it, and the side from corner c runs to
 * the next corner of its polygon, wrapping from the last corner to the first. Lookups such as
 * EdgeVertices, FindEdge, PolygonOfEdge and EdgeOfCorner are checked both with and without their
 * optional caches. Further tests cover adding and storing edges, edge-polygon adjacency lists,
 * deleting polygons or edges along with the layer element entries mapped to them, finding
 * degenerate polygons, and the crease, hole and smoothing accessors. ByEdge and Doubles are small
 * helpers for setting up and reading elements.
 */
#include "geometry/FbxMesh.h"
#include "geometry/MeshFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace kit;
using kit_test::MeshTest;

namespace
{

// Sets ByEdge mapping and the given reference mode, then returns the element so that creation and
// setup fit in one expression.
template <class Element> Element* ByEdge(Element* element, LayerReferenceMode reference)
{
    element->SetMappingMode(LayerMappingMode::ByEdge);
    element->SetReferenceMode(reference);
    return element;
}

// Copies each entry out as a double through CopyAt.
std::vector<double> Doubles(const LayerDataArray& array)
{
    std::vector<double> values(size_t(array.Count()));
    for (size_t i = 0; i < values.size(); ++i)
        array.CopyAt(int32_t(i), &values[i], TypeCode::Double);
    return values;
}

} // namespace

class MeshEdgesTest : public MeshTest
{
protected:
    // A quad (0, 1, 2, 3) and a triangle (2, 1, 4) sharing the side 1-2.
    FbxMesh* QuadAndTriangle() { return MakeTopology(5, {{0, 1, 2, 3}, {2, 1, 4}}); }
};

TEST_F(MeshEdgesTest, EdgesOfAQuadAndATriangle)
{
    // Sides by corner: 0 is 0-1, 1 is 1-2, 2 is 2-3, 3 is 3-0, 4 is 2-1, 5 is 1-4 and 6 is 4-2.
    // Corner 4 repeats pair 1-2 and is skipped, which gives {0, 1, 2, 3, 5, 6}.
    FbxMesh* mesh = QuadAndTriangle();
    mesh->BuildEdges();
    EXPECT_EQ(Edges(*mesh), (std::vector<int32_t>{0, 1, 2, 3, 5, 6}));
    int32_t start, end;
    // Edge 4 is corner 5 (1 to 4), and edge 5 is corner 6, which wraps to 2. Edge 6 is past the
    // six edges, so start is -1.
    mesh->EdgeVertices(4, start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
    mesh->EdgeVertices(5, start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 2);
    mesh->EdgeVertices(6, start, end);
    EXPECT_EQ(start, -1);

    bool reversed = false;
    // Edge 1 runs 1 to 2, so asking for 2 to 1 finds it with reversed set. With the extra argument
    // 1 or 7 nothing is found. 0-2 is not a side, and 5 is not a control point.
    EXPECT_EQ(mesh->FindEdge(2, 1, reversed), 1);
    EXPECT_TRUE(reversed);
    EXPECT_EQ(mesh->FindEdge(1, 2, reversed), 1);
    EXPECT_FALSE(reversed);
    EXPECT_EQ(mesh->FindEdge(1, 2, reversed, 1), -1);
    EXPECT_EQ(mesh->FindEdge(1, 2, reversed, 7), -1);
    EXPECT_EQ(mesh->FindEdge(0, 2, reversed), -1);
    EXPECT_EQ(mesh->FindEdge(1, 5, reversed), -1);

    // The side from a polygon's last corner ends at its first, with or without the cache.
    for (bool cached : {false, true})
    {
        if (cached)
            mesh->BuildCornerSuccessorCache();
        mesh->EdgeVertices(3, start, end);
        EXPECT_EQ(start, 3);
        EXPECT_EQ(end, 0);
    }
    mesh->ReleaseCornerSuccessorCache();

    // Edge 4 is corner 5, which lies in the triangle. Edge 6 does not exist.
    EXPECT_EQ(mesh->PolygonOfEdge(4), 1);
    EXPECT_EQ(mesh->PolygonOfEdge(6), -1);
    // EdgeOfCorner takes a polygon and a corner within it. Triangle corner 0 is corner 4, whose
    // side 2-1 shares edge 1. Triangle corner 2 is corner 6, which is edge 5. Quad corner 4 is out
    // of range. The results must be the same with and without the lookup index.
    for (bool lookup : {false, true})
    {
        if (lookup)
            mesh->BuildCornerEdgeIndex();
        EXPECT_EQ(mesh->EdgeOfCorner(1, 0), 1) << lookup;
        EXPECT_EQ(mesh->EdgeOfCorner(1, 2), 5) << lookup;
        EXPECT_EQ(mesh->EdgeOfCorner(0, 3), 3) << lookup;
        EXPECT_EQ(mesh->EdgeOfCorner(0, 4), -1) << lookup;
    }
    mesh->ReleaseCornerEdgeIndex();
}

// The edge array is the first corner of every unordered pair of valid control points a polygon
// side joins, in corner order: checked against that definition on random meshes with shared
// sides both ways round, sides from a point to itself, and corners off the control points.
TEST_F(MeshEdgesTest, EdgesAreTheFirstCornerOfEveryPair)
{
    // A fixed seed keeps the random meshes the same on every run. Points range from 3 to 42, with
    // up to 300 polygons of 3 to 6 corners each.
    std::mt19937 random(48);
    for (int32_t round = 0; round < 20; ++round)
    {
        const int32_t points = 3 + int32_t(random() % 40);
        FbxMesh* mesh = FbxMesh::MakeInManager(manager, "mesh");
        mesh->ResizeControlPoints(points);
        std::vector<std::vector<int32_t>> polygons(1 + random() % 300);
        for (std::vector<int32_t>& polygon : polygons)
        {
            polygon.resize(3 + random() % 4);
            for (int32_t& point : polygon)
                point = int32_t(random() % uint32_t(points + 2)) - 1; // -1 and points: off
            mesh->StartPolygon(-1, -1, -1, false);
            for (const int32_t point : polygon)
                mesh->AppendPolygonCorner(point, -1);
            mesh->FinishPolygon();
        }
        std::vector<std::pair<int32_t, int32_t>> seen;
        std::vector<int32_t> expected;
        // Walks the corners in order using the stated rule: skip sides with an endpoint outside
        // [0, points), skip pairs already seen, and record the corner of the first side for each
        // pair.
        int32_t corner = 0;
        for (const std::vector<int32_t>& polygon : polygons)
            for (size_t k = 0; k < polygon.size(); ++k, ++corner)
            {
                const int32_t a = polygon[k], b = polygon[(k + 1) % polygon.size()];
                if (a < 0 || b < 0 || a >= points || b >= points)
                    continue;
                const std::pair<int32_t, int32_t> pair(std::min(a, b), std::max(a, b));
                if (std::find(seen.begin(), seen.end(), pair) != seen.end())
                    continue;
                seen.push_back(pair);
                expected.push_back(corner);
            }
        mesh->BuildEdges();
        EXPECT_EQ(Edges(*mesh), expected) << round;
    }
}

TEST_F(MeshEdgesTest, AddingAndStoringEdges)
{
    FbxMesh* mesh = QuadAndTriangle();
    mesh->BuildEdges();
    // Neither call leaves an entry, since the count is still 6 afterwards.
    EXPECT_EQ(mesh->AddEdge(1, 2, true), -1);
    // No side joins 0 and 2: the entry goes again.
    EXPECT_EQ(mesh->AddEdge(0, 2, false), -1);
    EXPECT_EQ(mesh->EdgeCount(), 6);
    // Adding 2 to 1 without the flag appends a second edge for pair 1-2. It stores corner 1, the
    // corner whose side runs 1 to 2.
    EXPECT_EQ(mesh->AddEdge(2, 1, false), 6);
    EXPECT_EQ(mesh->EdgeArray()[6], 1);
    // The final argument decides between -2 and success for the same pair. Control point 9 does
    // not exist, which gives -1.
    EXPECT_EQ(mesh->StoreEdge(6, 1, 2, true, -1), -2);
    EXPECT_EQ(mesh->StoreEdge(6, 1, 2, true, 1), 6);
    EXPECT_EQ(mesh->StoreEdge(6, 1, 9, false, -1), -1);
    // With the lookup built, storing 4 to 1 gives entry 6 the value corner 5, whose side is 1-4.
    mesh->BuildEdgeLookup();
    EXPECT_EQ(mesh->StoreEdge(6, 4, 1, true, -1), -2);
    EXPECT_EQ(mesh->StoreEdge(6, 4, 1, false, -1), 6);
    EXPECT_EQ(mesh->EdgeArray()[6], 5);
    // Polygon 1 corner 1 is corner 5, which is already edge 4, so -1 comes back.
    EXPECT_EQ(mesh->AddEdgeOfCorner(1, 1), -1);

    // Shrinking to one edge keeps entry 0. The test expects polygon 0 corner 0 to be refused and
    // corner 2 to be accepted. Edge index 1 is past the count.
    ASSERT_TRUE(mesh->SetEdgeCount(1));
    EXPECT_EQ(mesh->EdgeArray()[0], 0);
    EXPECT_FALSE(mesh->SetEdgeFromCorner(0, 0, 0));
    EXPECT_TRUE(mesh->SetEdgeFromCorner(0, 0, 2));
    EXPECT_EQ(mesh->EdgeArray()[0], 2);
    EXPECT_FALSE(mesh->SetEdgeFromCorner(1, 0, 2));
    // Polygon 1 corner 2 is corner 6, which is appended as edge 1.
    EXPECT_EQ(mesh->AddEdgeOfCorner(1, 2), 1);
    EXPECT_EQ(mesh->EdgeArray()[1], 6);
    const int32_t fileEdges[] = {3, 0, 99, -4};
    // File values are taken as they are, even 99 and -4, and they only fail when read.
    // EdgeVertices on 99 gives -1.
    ASSERT_TRUE(mesh->AssignEdges(fileEdges, 4));
    EXPECT_EQ(Edges(*mesh), (std::vector<int32_t>{3, 0, 99, -4}));
    int32_t start, end;
    mesh->EdgeVertices(2, start, end);
    EXPECT_EQ(start, -1);
}

TEST_F(MeshEdgesTest, EdgeAndPolygonAdjacency)
{
    FbxMesh* mesh = QuadAndTriangle();
    mesh->BuildEdges();
    // Two more edges over side 1-2: one running 2 to 1 (a new ordered pair, so it gets the
    // polygons) and a second 1 to 2 (which gets none).
    const int32_t edges[] = {0, 1, 2, 3, 5, 6, 4, 1};
    ASSERT_TRUE(mesh->AssignEdges(edges, 8));
    CompressedIndexLists edgePolygons, polygonEdges;
    // Each list is an offsets array with one more entry than it has owners, plus items. Owner i's
    // items are items[offsets[i]] up to items[offsets[i+1]]. Edge 1 and the reversed edge 6 each
    // list both polygons, and edge 7 lists none.
    ASSERT_TRUE(mesh->BuildEdgePolygonAdjacency(edgePolygons, polygonEdges));
    EXPECT_EQ(Ints(edgePolygons.offsets), (std::vector<int32_t>{0, 1, 3, 4, 5, 6, 7, 9, 9}));
    EXPECT_EQ(Ints(edgePolygons.items), (std::vector<int32_t>{0, 0, 1, 0, 0, 1, 1, 0, 1}));
    EXPECT_EQ(Ints(polygonEdges.offsets), (std::vector<int32_t>{0, 4, 7}));
    // Each polygon has room for one edge per corner: the reversed copy finds none left.
    EXPECT_EQ(Ints(polygonEdges.items), (std::vector<int32_t>{0, 1, 2, 3, 1, 4, 5}));
}

TEST_F(MeshEdgesTest, DeletingThePolygonBetweenTwoOthers)
{
    // Corners 0 to 2, 3 to 5 and 6 to 8. The sides of corners 5 (2-1) and 6 (2-3) repeat earlier
    // pairs, so they are skipped.
    FbxMesh* mesh = MakeTopology(5, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}});
    mesh->BuildEdges();
    ASSERT_EQ(Edges(*mesh), (std::vector<int32_t>{0, 1, 2, 3, 4, 7, 8}));
    LayerElementSmoothing* smoothing =
        ByEdge(mesh->AddSmoothingElement(), LayerReferenceMode::Direct);
    const int32_t smooth[] = {10, 11, 12, 13, 14, 15, 16};
    smoothing->DirectArray()->AssignValues(smooth, 7, TypeCode::Integer);
    LayerElementNormal* normals = mesh->AddNormalElement();
    normals->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    normals->DirectArray()->ResizeExact(9);
    LayerElementMaterial* materials = mesh->AddMaterialElement();
    materials->SetMappingMode(LayerMappingMode::ByPolygon);
    materials->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    const int32_t perPolygon[] = {0, 1, 2};
    materials->IndexArray()->AssignValues(perPolygon, 3, TypeCode::Integer);

    // Deleting removes corners 3 to 5. Smoothing entry 13 leaves with the 1-3 edge, the per-corner
    // normals drop from 9 to 6, and the per-polygon materials drop index 1. The call returns the
    // deleted index.
    EXPECT_EQ(mesh->DeletePolygon(1), 1);
    // Side 1-3 goes with the polygon; side 3-2 moves to the last triangle.
    EXPECT_EQ(Edges(*mesh), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(PolygonRecords(*mesh), (std::vector<int32_t>{0, 3, -1, 3, 3, -1}));
    EXPECT_EQ(Corners(*mesh), (std::vector<int32_t>{0, 1, 2, 2, 3, 4}));
    EXPECT_EQ(Ints(*smoothing->DirectArray()), (std::vector<int32_t>{10, 11, 12, 14, 15, 16}));
    EXPECT_EQ(normals->DirectArray()->Count(), 6);
    EXPECT_EQ(Ints(*materials->IndexArray()), (std::vector<int32_t>{0, 2}));
    // Only two polygons remain, so index 2 is now out of range.
    EXPECT_EQ(mesh->DeletePolygon(2), -1);
    EXPECT_EQ(mesh->DeletePolygon(-1), -1);
}

TEST_F(MeshEdgesTest, DeletingManyPolygonsAtOnceMatchesOneByOne)
{
    // A strip of quads and triangles over a row of points, with file edges past the corners.
    auto build = [this]()
    {
        FbxMesh* mesh = MakeTopology(12, {{0, 1, 7, 6},
                                          {1, 2, 8},
                                          {1, 8, 7},
                                          {2, 3, 9, 8},
                                          {3, 4, 10, 9},
                                          {4, 5, 11},
                                          {4, 11, 10}});
        mesh->BuildEdges();
        const int32_t extra = 200;
        // Edge 3 is given a value far past the corner count, to check how deletion shifts such
        // values.
        mesh->EdgeArray()[3] = extra;
        LayerElementVisibility* visible =
            ByEdge(mesh->AddVisibilityElement(), LayerReferenceMode::Direct);
        visible->DirectArray()->ResizeExact(mesh->EdgeCount());
        LayerElementPolygonGroup* groups = mesh->AddPolygonGroupElement();
        groups->SetMappingMode(LayerMappingMode::ByPolygonVertex);
        std::vector<int32_t> perCorner;
        for (int32_t c = 0; c < mesh->CornerCount(); ++c)
            perCorner.push_back(c);
        groups->DirectArray()->AssignValues(perCorner.data(), mesh->CornerCount(),
                                            TypeCode::Integer);
        return mesh;
    };
    FbxMesh* oneByOne = build();
    FbxMesh* atOnce = build();
    const int32_t doomed[] = {1, 2, 4, 6};
    // Deleting from the highest index down keeps the lower indices valid. DeletePolygons takes the
    // same indices in ascending order.
    for (int32_t i = 3; i >= 0; --i)
        ASSERT_EQ(oneByOne->DeletePolygon(doomed[i]), doomed[i]);
    ASSERT_EQ(atOnce->DeletePolygons(doomed, 4), 4);
    EXPECT_EQ(Edges(*atOnce), Edges(*oneByOne));
    EXPECT_EQ(Corners(*atOnce), Corners(*oneByOne));
    EXPECT_EQ(PolygonRecords(*atOnce), PolygonRecords(*oneByOne));
    EXPECT_EQ(atOnce->VisibilityElementAt(0)->DirectArray()->Count(),
              oneByOne->VisibilityElementAt(0)->DirectArray()->Count());
    EXPECT_EQ(Ints(*atOnce->PolygonGroupElementAt(0)->DirectArray()),
              Ints(*oneByOne->PolygonGroupElementAt(0)->DirectArray()));
    // The edge past the corners moved down with every deleted corner.
    EXPECT_EQ(atOnce->EdgeArray()[3], 200 - 13);

    const int32_t unsorted[] = {2, 1};
    // A list that is not in ascending order is refused and the mesh is left unchanged.
    EXPECT_EQ(atOnce->DeletePolygons(unsorted, 2), -1);
    EXPECT_EQ(PolygonRecords(*atOnce), PolygonRecords(*oneByOne));
}

TEST_F(MeshEdgesTest, DeletingEdgesTakesTheirEntries)
{
    FbxMesh* mesh = QuadAndTriangle();
    mesh->BuildEdges();
    LayerElementCrease* creases = ByEdge(mesh->AddEdgeCreaseElement(), LayerReferenceMode::Direct);
    const double crease[] = {0, 0.1, 0.2, 0.3, 0.4, 0.5};
    creases->DirectArray()->AssignValues(crease, 6, TypeCode::Double);
    LayerElementSmoothing* smoothing =
        ByEdge(mesh->AddSmoothingElement(), LayerReferenceMode::IndexToDirect);
    const int32_t indices[] = {0, 1, 2, 3, 4, 5};
    smoothing->IndexArray()->AssignValues(indices, 6, TypeCode::Integer);
    smoothing->DirectArray()->ResizeExact(6);

    // Edges here hold corners 0, 1, 2, 3, 5 and 6. Creases are direct by edge, while smoothing is
    // indexed with six direct values.
    EXPECT_DOUBLE_EQ(mesh->EdgeCreaseAt(2), 0.2);
    const int32_t bad[] = {3, 1};
    // Descending indices, or index 6 past the six edges, fail with -1.
    EXPECT_EQ(mesh->DeleteEdges(bad, 2), -1);
    const int32_t outside[] = {1, 6};
    EXPECT_EQ(mesh->DeleteEdges(outside, 2), -1);
    const int32_t removed[] = {1, 3};
    // Deleting edges 1 and 3 removes their crease values and smoothing indices. The smoothing
    // direct array keeps all six.
    EXPECT_EQ(mesh->DeleteEdges(removed, 2), 2);
    EXPECT_EQ(Edges(*mesh), (std::vector<int32_t>{0, 2, 5, 6}));
    EXPECT_EQ(Doubles(*creases->DirectArray()), (std::vector<double>{0, 0.2, 0.4, 0.5}));
    EXPECT_EQ(Ints(*smoothing->IndexArray()), (std::vector<int32_t>{0, 2, 4, 5}));
    EXPECT_EQ(smoothing->DirectArray()->Count(), 6);
    // A mesh with no layers gives -1 even for a count of 0.
    EXPECT_EQ(FbxMesh::MakeInManager(manager, "no layers")->DeleteEdges(removed, 0), -1);
}

TEST_F(MeshEdgesTest, DegeneratePolygons)
{
    std::initializer_list<int32_t> wide = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                           10, 11, 12, 13, 14, 15, 16, 17, 18, 3};
    // Polygons by index: 0 is {0, 0, 1}, 1 is a quad, 2 is {1, 2}, 3 is {0, -1, 2}, 4 is the
    // 20-corner polygon that repeats 3, and 5 is {0, 1, -1}.
    FbxMesh* mesh = MakeTopology(20, {{0, 0, 1}, {0, 1, 2, 3}, {1, 2}, {0, -1, 2}, wide, {0, 1, -1}});
    KitArray<int32_t> found;
    // Without the flag, polygons 0, 2, 3 and 4 are reported. With it, only 0 is.
    EXPECT_TRUE(mesh->FindDegeneratePolygons(found, false));
    EXPECT_EQ(Ints(found), (std::vector<int32_t>{0, 2, 3, 4}));
    EXPECT_TRUE(mesh->FindDegeneratePolygons(found, true));
    EXPECT_EQ(Ints(found), (std::vector<int32_t>{0}));
    EXPECT_TRUE(mesh->HasDegeneratePolygons());
    // The four reported polygons go. The quad (first corner 0, count 4) and polygon 5 (first
    // corner 4, count 3) remain.
    EXPECT_EQ(mesh->DeleteDegeneratePolygons(), 4);
    EXPECT_EQ(PolygonRecords(*mesh), (std::vector<int32_t>{0, 4, -1, 4, 3, -1}));
    EXPECT_FALSE(mesh->HasDegeneratePolygons());

    FbxMesh* two = MakeTopology(3, {{0, 0, 1}, {1, 2}, {0, 1, 2}});
    // Deleting both degenerate polygons leaves only the triangle.
    EXPECT_EQ(two->DeleteDegeneratePolygons(), 2);
    EXPECT_TRUE(two->AllTriangles());
}

TEST_F(MeshEdgesTest, CreaseHoleAndSmoothingAccessors)
{
    FbxMesh* mesh = QuadAndTriangle();
    mesh->BuildEdges();
    // Without a crease element, EdgeCreaseAt reads 0.0 and storing fails. Without smoothing, the
    // count is -1.
    EXPECT_EQ(mesh->EdgeCreaseAt(0), 0.0);
    EXPECT_FALSE(mesh->StoreEdgeCrease(0, 1.0));
    EXPECT_EQ(mesh->SmoothingIndexCount(), -1);
    mesh->AddLayer();
    // The first layer holding the element counts, here layer 1.
    LayerElementCrease* vertexCreases = LayerElementCrease::Create(mesh, "");
    vertexCreases->SetMappingMode(LayerMappingMode::ByVertice);
    mesh->LayerAt(1)->AssignVertexCrease(vertexCreases);
    vertexCreases->DirectArray()->ResizeExact(5);
    // Index 5 is past the five values, so storing there fails. StoreAllVertexCreases fills all
    // five from the array.
    EXPECT_TRUE(mesh->StoreVertexCrease(4, 0.75));
    EXPECT_FALSE(mesh->StoreVertexCrease(5, 0.75));
    EXPECT_DOUBLE_EQ(mesh->VertexCreaseAt(4), 0.75);
    const double all[] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(mesh->StoreAllVertexCreases(all));
    EXPECT_DOUBLE_EQ(mesh->VertexCreaseAt(2), 3);
    LayerDataArray* values = nullptr;
    EXPECT_TRUE(mesh->VertexCreaseArray(values));
    EXPECT_EQ(values, vertexCreases->DirectArray());

    LayerElementHole* holes = LayerElementHole::Create(mesh, "");
    mesh->LayerAt(0)->AssignHole(holes);
    holes->SetMappingMode(LayerMappingMode::ByPolygon);
    holes->DirectArray()->ResizeExact(2);
    // Holes are direct by polygon with two values, so index 2 fails.
    EXPECT_TRUE(mesh->StoreHole(1, true));
    EXPECT_TRUE(mesh->HoleAt(1));
    EXPECT_FALSE(mesh->HoleAt(0));
    EXPECT_FALSE(mesh->StoreHole(2, true));
    // Under IndexToDirect with an empty index array, the stored hole no longer reads back.
    holes->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    EXPECT_FALSE(mesh->HoleAt(1));

    LayerElementSmoothing* smoothing = LayerElementSmoothing::Create(mesh, "");
    mesh->LayerAt(0)->AssignSmoothing(smoothing);
    smoothing->IndexArray()->ResizeExact(3);
    // The count is the size of the smoothing index array.
    EXPECT_EQ(mesh->SmoothingIndexCount(), 3);
}
