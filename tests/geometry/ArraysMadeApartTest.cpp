// Arrays made apart from their mesh (on another thread) and moved in: a layer array adopting a
// filled buffer, and a mesh's polygons, corners and edges exchanged whole.
#include "MeshFixture.h"

#include "geometry/LayerDataArray.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace kit;

namespace
{

// Reads every element through CopyAt as an Integer, so the tests can compare plain vectors. The -1
// start value shows up in the result wherever a copy leaves it untouched.
std::vector<int32_t> Ints(const LayerDataArray& array)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < array.Count(); ++i)
    {
        int32_t value = -1;
        array.CopyAt(i, &value, TypeCode::Integer);
        values.push_back(value);
    }
    return values;
}

// The buffer filled as a preparing thread fills one: sized for overwrite, then written.
void FillInts(LayerElementBuffer& buffer, std::initializer_list<int32_t> values)
{
    // The count is set first, so At(i) addresses all of the slots before any is written. The
    // int32_t casts hold because every caller builds the buffer with sizeof(int32_t) elements.
    buffer.ResizeForOverwrite(int32_t(values.size()));
    int32_t i = 0;
    for (const int32_t value : values)
        *reinterpret_cast<int32_t*>(buffer.At(i++)) = value;
}

using ArraysMadeApartTest = kit_test::MeshTest;

} // namespace

// Adoption is an exchange: the array takes the five filled values, and the buffer gets the array's
// single old value 7. The capacity check shows the array keeps exactly the blocks
// LayerBlocksFor(5) gives for the adopted count.
TEST(LayerArrayAdoption, TakesTheValuesAsAFillLeavesThem)
{
    LayerDataArray array(TypeCode::Integer);
    const int32_t old = 7;
    array.Append(&old, TypeCode::Integer);
    LayerElementBuffer values(sizeof(int32_t));
    FillInts(values, {1, 2, 3, 4, 5});
    ASSERT_TRUE(array.AdoptValues(values));
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(array.Status(), LayerArrayStatus::Success);
    EXPECT_EQ(array.Buffer()->CapacityBlocks(), LayerBlocksFor(5));
    // The buffer holds the old values now.
    EXPECT_EQ(values.Count(), 1);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(values.At(0)), 7);
}

TEST(LayerArrayAdoption, RefusedWhileReadOrForAnotherSize)
{
    LayerDataArray array(TypeCode::Integer);
    const int32_t old = 7;
    array.Append(&old, TypeCode::Integer);
    LayerElementBuffer values(sizeof(int32_t));
    FillInts(values, {1, 2});
    // A positive return means the read lock is held, and adoption is refused while it is.
    ASSERT_GT(array.LockRead(), 0);
    EXPECT_FALSE(array.AdoptValues(values));
    array.UnlockRead();
    LayerElementBuffer doubles(sizeof(double));
    doubles.ResizeForOverwrite(2);
    // The element size is 8 bytes against the array's 4, so adoption is refused and the status
    // records TypeMismatch.
    EXPECT_FALSE(array.AdoptValues(doubles));
    EXPECT_EQ(array.Status(), LayerArrayStatus::TypeMismatch);
    // Nothing changed on either side.
    EXPECT_EQ(Ints(array), (std::vector<int32_t>{7}));
    EXPECT_EQ(values.Count(), 2);
    EXPECT_EQ(doubles.Count(), 2);
}

// BuildEdgeArray works on separate copies of the polygons and corners, and its result must equal
// the mesh's own edges. The 99 already in the array is dropped, and a control-point count of 0
// leaves the array empty.
TEST_F(ArraysMadeApartTest, EdgeArrayBuiltApartIsTheMeshOne)
{
    FbxMesh* mesh = MakeTopology(6, {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 1}, {0, 7, 2}});
    mesh->BuildEdges();
    KitArray<PolygonRecord> polygons;
    KitArray<int32_t> corners;
    for (int32_t p = 0; p < mesh->PolygonCount(); ++p)
        polygons.Append(mesh->PolygonArray()[p]);
    for (const int32_t corner : Corners(*mesh))
        corners.Append(corner);
    KitArray<int32_t> edges;
    edges.Append(99); // replaced
    FbxMesh::BuildEdgeArray(polygons, corners, mesh->ControlPointCount(), edges);
    EXPECT_EQ(std::vector<int32_t>(edges.begin(), edges.end()), Edges(*mesh));
    FbxMesh::BuildEdgeArray(polygons, corners, 0, edges);
    EXPECT_TRUE(edges.IsEmpty());
}

TEST_F(ArraysMadeApartTest, TopologyIsExchangedWhole)
{
    FbxMesh* mesh = MakeTopology(4, {{0, 1, 2, 3}});
    mesh->BuildEdges();
    const std::vector<int32_t> quadEdges = Edges(*mesh);
    KitArray<PolygonRecord> polygons;
    // Two triangles, one over corners 0-2 and one over corners 3-5, replace the single quad.
    polygons.Append({0, 3, -1});
    polygons.Append({3, 3, -1});
    KitArray<int32_t> corners;
    for (const int32_t corner : {0, 1, 2, 0, 2, 3})
        corners.Append(corner);
    KitArray<int32_t> edges;
    FbxMesh::BuildEdgeArray(polygons, corners, 4, edges);
    mesh->SwapTopology(polygons, corners, edges);
    EXPECT_EQ(mesh->PolygonCount(), 2);
    EXPECT_EQ(Corners(*mesh), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    // Edges are corner positions: corner 3 runs 0-2, which is the same edge as corner 2's 2-0, so
    // it is left out and the list is 0, 1, 2, 4, 5.
    EXPECT_EQ(Edges(*mesh), (std::vector<int32_t>{0, 1, 2, 4, 5}));
    // The look-ups follow the new arrays.
    EXPECT_EQ(mesh->PolygonOfCorner(4), 1);
    bool reversed = false;
    EXPECT_EQ(mesh->FindEdge(2, 0, reversed), 2);
    // The old arrays went to the caller.
    ASSERT_EQ(polygons.Count(), 1);
    EXPECT_EQ(polygons[0].size, 4);
    EXPECT_EQ(corners.Count(), 4);
    EXPECT_EQ(std::vector<int32_t>(edges.begin(), edges.end()), quadEdges);
}
