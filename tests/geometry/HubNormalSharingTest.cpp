// Normal sharing at hub points (more than 32 corners), against a pair-by-pair reference, and a
// hub of one normal it must not pay for pair by pair. The suite has a timeout
// (tests/geometry/CMakeLists.txt): a search that compares every close pair runs far past it.
#include "geometry/FbxMesh.h"
#include "geometry/MeshFixture.h"
#include "geometry/NearVectorGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace kit;

namespace
{

class HubNormalSharingTest : public kit_test::MeshTest
{
protected:
    // n triangles all over points 0, 1 and 2 of the xy plane: each point carries n corners.
    FbxMesh* Hub(int32_t triangles)
    {
        FbxMesh* mesh = MakeMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {});
        std::vector<int32_t> corners;
        for (int32_t t = 0; t < triangles; ++t)
            corners.insert(corners.end(), {0, 1, -3});
        mesh->AppendPolygonVertexIndices(corners.data(), corners.size());
        return mesh;
    }
    static void SetNormals(FbxMesh& mesh, const std::vector<Vec4d>& values,
                           const std::vector<int32_t>& indices)
    {
        LayerElementNormal* normals = LayerElementNormal::Create(&mesh, "");
        mesh.LayerAt(0)->AssignNormals(normals);
        normals->SetMappingMode(LayerMappingMode::ByPolygonVertex);
        normals->SetReferenceMode(LayerReferenceMode::IndexToDirect);
        normals->DirectArray()->AssignDoubleTuples(&values[0].x, values.size() * 4, 4);
        normals->IndexArray()->AssignValues(indices.data(), int32_t(indices.size()), TypeCode::Integer);
    }
    static std::vector<Vec4d> Values(const FbxMesh& mesh)
    {
        const LayerDataArray& array = *mesh.LayerAt(0)->Normals()->DirectArray();
        std::vector<Vec4d> values(size_t(array.Count()));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = array.GetVectorAt(int32_t(i));
        return values;
    }
};

TEST_F(HubNormalSharingTest, HubCornersShareAsPairByPair)
{
    // Corner c of point c % 3 names an entry of that point (3r + point) or none (-1, or past the
    // end). The base's entries hold a few normals, moved by less or more than 1e-6 in any
    // component; the shape's entries hold markers, which sharing replaces by their unit mean.
    const Vec4d palette[] = {{0, 0, 1, 0}, {0, 0, 1, 1}, {0.6, 0.8, 0, 0}, {0, 0, 0, 0}};
    const double moves[] = {0, 0, 5e-7, -5e-7, 1e-6, 1.5e-6, 3e-6};
    size_t sharedCount = 0, keptCount = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed)
    {
        std::mt19937 random(seed);
        const int32_t triangles = 20 + int32_t(random() % 60);
        const int32_t rows = 1 + int32_t(random() % 30);
        const int32_t entryCount = 3 * rows;
        std::vector<Vec4d> baseValues(static_cast<size_t>(entryCount));
        std::vector<Vec4d> markers(baseValues.size());
        for (int32_t e = 0; e < entryCount; ++e)
        {
            Vec4d normal = palette[random() % 4];
            normal[int(random() % 4)] += moves[random() % 7];
            baseValues[size_t(e)] = normal;
            markers[size_t(e)] = Vec4d(e + 2.0, 1, 0, 0);
        }
        std::vector<int32_t> indices(size_t(triangles) * 3);
        for (size_t c = 0; c < indices.size(); ++c)
        {
            const uint32_t pick = random() % uint32_t(rows + 2);
            indices[c] = pick == uint32_t(rows) ? -1
                         : pick > uint32_t(rows) ? entryCount
                                                 : int32_t(3 * pick + c % 3);
        }
        FbxMesh* base = Hub(triangles);
        SetNormals(*base, baseValues, indices);
        FbxMesh* shape = Hub(triangles);
        SetNormals(*shape, markers, indices);

        std::vector<Vec4d> expected = markers;
        for (size_t point = 0; point < 3; ++point)
        {
            std::vector<int32_t> entries, shared;
            for (size_t c = point; c < indices.size(); c += 3)
                if (indices[c] >= 0 && indices[c] < entryCount)
                    entries.push_back(indices[c]);
            for (size_t i = 0; i < entries.size(); ++i)
                for (size_t j = 0; j < entries.size(); ++j)
                    if (j != i && NearVectorGrid::Near(baseValues[size_t(entries[i])],
                                                       baseValues[size_t(entries[j])]))
                    {
                        shared.push_back(entries[i]);
                        break;
                    }
            std::sort(shared.begin(), shared.end());
            shared.erase(std::unique(shared.begin(), shared.end()), shared.end());
            keptCount += entries.size() - shared.size();
            sharedCount += shared.size();
            if (shared.empty())
                continue;
            Vec4d mean;
            for (int32_t entry : shared)
                mean += markers[size_t(entry)];
            mean /= double(shared.size());
            mean.Unitize3();
            for (int32_t entry : shared)
                expected[size_t(entry)] = mean;
        }
        ASSERT_TRUE(shape->MatchNormalSharing(base)) << "seed " << seed;
        const std::vector<Vec4d> actual = Values(*shape);
        for (size_t e = 0; e < expected.size(); ++e)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(actual[e][c], expected[e][c]) << "seed " << seed << ", entry " << e;
    }
    // Both answers come often.
    EXPECT_GT(sharedCount, 500u);
    EXPECT_GT(keptCount, 500u);
}

TEST_F(HubNormalSharingTest, AHubOfOneNormalCostsNoPairwiseSearch)
{
    // 5 * 10^4 triangles over three points: three hubs of as many corners, all of one normal.
    FbxMesh* base = Hub(50000);
    ASSERT_TRUE(base->ComputeNormals(true, false, false));
    FbxMesh* shape = FbxMesh::MakeInManager(manager, "shape");
    shape->CopyFrom(*base);
    ASSERT_TRUE(shape->MatchNormalSharing(base));
    const std::vector<Vec4d> values = Values(*shape);
    ASSERT_EQ(values.size(), 150000u);
    for (const Vec4d& value : values)
        ASSERT_TRUE(value.x == 0 && value.y == 0 && value.z == 1);
}

TEST_F(HubNormalSharingTest, AHubOfTwoCloseNormalsCostsNoPairwiseSearch)
{
    // Three hubs of 5 * 10^4 corners. The first half of each hub's corners name one normal, the
    // rest another in the next grid cell, not equal to it: no corner may walk past all of them.
    const int32_t triangles = 50000;
    std::vector<int32_t> indices(size_t(triangles) * 3);
    for (size_t c = 0; c < indices.size(); ++c)
        indices[c] = c < indices.size() / 2 ? 0 : 1;
    FbxMesh* base = Hub(triangles);
    SetNormals(*base, {{0, 0, 1, 0}, {1.5e-6, 0, 1, 0}}, indices);
    FbxMesh* shape = Hub(triangles);
    SetNormals(*shape, {{0, 0, 1, 0}, {0, 1, 0, 0}}, indices);
    ASSERT_TRUE(shape->MatchNormalSharing(base));
    // Each entry shares with the corners naming it too: both take the unit mean.
    const std::vector<Vec4d> values = Values(*shape);
    ASSERT_EQ(values.size(), 2u);
    for (const Vec4d& value : values)
    {
        EXPECT_EQ(value.x, 0);
        EXPECT_NEAR(value.y, std::sqrt(0.5), 1e-12);
        EXPECT_NEAR(value.z, std::sqrt(0.5), 1e-12);
    }
}

} // namespace
