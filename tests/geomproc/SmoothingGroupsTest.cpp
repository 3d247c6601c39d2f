#include "geomproc/GeometryProcessor.h"

#include "geometry/MeshFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kit;

namespace
{

class SmoothingGroupsTest : public kit_test::MeshTest
{
protected:
    // A smoothing element by edge whose flag for the edge joining a and b is soft (a, b).
    LayerElementSmoothing* SmoothByEdge(FbxMesh* mesh, std::function<bool(int32_t, int32_t)> soft)
    {
        mesh->BuildEdges();
        LayerElementSmoothing* element = LayerElementSmoothing::Create(mesh, "");
        element->SetMappingMode(LayerMappingMode::ByEdge);
        mesh->AddLayer();
        mesh->LayerAt(mesh->LayerCount() - 1)->AssignSmoothing(element);
        for (int32_t e = 0; e < mesh->EdgeCount(); ++e)
        {
            int32_t a, b;
            mesh->EdgeVertices(e, a, b);
            const int32_t flag = soft(std::min(a, b), std::max(a, b)) ? 1 : 0;
            element->DirectArray()->Append(&flag, TypeCode::Integer);
        }
        return element;
    }
    std::vector<int32_t> Groups(const LayerElement* element)
    {
        EXPECT_EQ(element->MappingMode(), LayerMappingMode::ByPolygon);
        return Ints(*element->DirectArray());
    }

    GeometryProcessor processor{nullptr};
};

bool Always(int32_t, int32_t)
{
    return true;
}
bool Never(int32_t, int32_t)
{
    return false;
}

} // namespace

TEST_F(SmoothingGroupsTest, SoftAndHardEdges)
{
    // Two quads side by side over points 0 1 2 / 3 4 5, sharing the edge 1-4.
    const auto twoQuads = [&] { return MakeTopology(6, {{0, 1, 4, 3}, {1, 2, 5, 4}}); };
    const struct
    {
        const char* name;
        bool (*soft)(int32_t, int32_t);
        std::vector<int32_t> groups;
    } cases[] = {
        {"all soft", Always, {1, 1}},
        {"all hard", Never, {0, 0}},
        {"hard between", [](int32_t a, int32_t b) { return !(a == 1 && b == 4); }, {1, 2}},
    };
    for (const auto& test : cases)
    {
        FbxMesh* mesh = twoQuads();
        LayerElement* element = SmoothByEdge(mesh, test.soft);
        EXPECT_TRUE(processor.DeriveSmoothingGroups(mesh, 0)) << test.name;
        EXPECT_EQ(Groups(element), test.groups) << test.name;
    }
}

TEST_F(SmoothingGroupsTest, CubeCorner)
{
    // Three faces at the corner point 0: XY (0, 1, 4, 2), YZ (0, 2, 5, 3), ZX (0, 3, 6, 1).
    // XY-YZ (edge 0-2) and YZ-ZX (edge 0-3) are soft, ZX-XY (edge 0-1) and the rim hard.
    FbxMesh* mesh = MakeTopology(7, {{0, 1, 4, 2}, {0, 2, 5, 3}, {0, 3, 6, 1}});
    LayerElement* element =
        SmoothByEdge(mesh, [](int32_t a, int32_t b) { return a == 0 && (b == 2 || b == 3); });
    EXPECT_TRUE(processor.DeriveSmoothingGroups(mesh, 0));
    EXPECT_EQ(Groups(element), (std::vector<int32_t>{1, 3, 2}));
}

TEST_F(SmoothingGroupsTest, ElementsThatStayAsTheyAre)
{
    FbxMesh* mesh = MakeTopology(4, {{0, 1, 2, 3}});
    EXPECT_FALSE(processor.DeriveSmoothingGroups(mesh, 0)); // none at all
    LayerElement* element = SmoothByEdge(mesh, Always);
    element->SetMappingMode(LayerMappingMode::ByPolygon);
    EXPECT_FALSE(processor.DeriveSmoothingGroups(mesh, 0));
    element->SetMappingMode(LayerMappingMode::ByEdge);
    element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    EXPECT_FALSE(processor.DeriveSmoothingGroups(mesh, 0));
    EXPECT_EQ(element->MappingMode(), LayerMappingMode::ByEdge);
    EXPECT_EQ(element->DirectArray()->Count(), 4);
}

TEST_F(SmoothingGroupsTest, ThirtyThreeGroupsDoNotFit)
{
    // 33 polygons, each sharing a hard edge with each other one and having soft rim sides of
    // its own: polygon k meets the bits of polygons 0 .. k - 1 across its hard edges.
    constexpr int32_t n = 33;
    std::vector<std::vector<int32_t>> polygons(n);
    int32_t next = 0;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t k = j + 1; k < n; ++k)
        {
            // Shared edge (next, next + 1): j runs it forwards, k backwards.
            polygons[size_t(j)].insert(polygons[size_t(j)].end(), {next, next + 1});
            polygons[size_t(k)].insert(polygons[size_t(k)].end(), {next + 1, next});
            next += 2;
        }
    FbxMesh* mesh = FbxMesh::MakeInManager(manager, "complete");
    mesh->ResizeControlPoints(next);
    for (const auto& polygon : polygons)
    {
        mesh->StartPolygon(-1, -1, -1, false);
        for (const int32_t corner : polygon)
            mesh->AppendPolygonCorner(corner, -1);
    }
    // Shared edges join an even point and the next one; the rim sides join other pairs.
    LayerElement* element =
        SmoothByEdge(mesh, [](int32_t a, int32_t b) { return !(a % 2 == 0 && b == a + 1); });
    EXPECT_FALSE(processor.DeriveSmoothingGroups(mesh, 0));
    EXPECT_EQ(element->MappingMode(), LayerMappingMode::ByEdge);

    // One polygon fewer: 32 groups, one bit each.
    FbxMesh* fewer = FbxMesh::MakeInManager(manager, "fewer");
    fewer->ResizeControlPoints(next);
    for (int32_t p = 0; p + 1 < n; ++p)
    {
        fewer->StartPolygon(-1, -1, -1, false);
        for (const int32_t corner : polygons[size_t(p)])
            fewer->AppendPolygonCorner(corner, -1);
    }
    LayerElement* fits =
        SmoothByEdge(fewer, [](int32_t a, int32_t b) { return !(a % 2 == 0 && b == a + 1); });
    ASSERT_TRUE(processor.DeriveSmoothingGroups(fewer, 0));
    const std::vector<int32_t> groups = Groups(fits);
    EXPECT_EQ(uint32_t(groups[0]), 1u);
    EXPECT_EQ(uint32_t(groups[31]), 1u << 31);
}
