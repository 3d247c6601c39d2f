// The geometries that files name but no reader fills beyond a few fields: NURBS curves,
// boundaries, trimmed surfaces and subdivisions.
#include "geometry/FbxBoundary.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbsCurve.h"
#include "geometry/FbxSubDiv.h"
#include "geometry/FbxTrimNurbsSurface.h"
#include "objects/ObjectManagerFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;

using SubdivisionAndTrimTest = ObjectManagerTest;

// Each subtype under "Geometry" must resolve to its class and make an object that is a geometry of
// the matching attribute kind.
TEST_F(SubdivisionAndTrimTest, FilesFindTheClassesByTheirSubtypes)
{
    const struct
    {
        const char* subType;
        ClassRef classRef;
        NodeAttributeKind kind;
    } kCases[] = {
        {"NurbsCurve", FbxNurbsCurve::ClassId, kNurbsCurveAttribute},
        {"Boundary", FbxBoundary::ClassId, kBoundaryAttribute},
        {"TrimNurbsSurface", FbxTrimNurbsSurface::ClassId, kTrimNurbsSurfaceAttribute},
        {"Subdiv", FbxSubDiv::ClassId, kSubDivAttribute},
    };
    for (const auto& expected : kCases)
    {
        // Names the subtype in any failure from this iteration.
        SCOPED_TRACE(expected.subType);
        ClassRef found = manager->FindClassByFileType("Geometry", expected.subType);
        ASSERT_EQ(found, expected.classRef);
        FbxObject* made = manager->CreateObject(found, "made");
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->ClassOf().IsA(FbxGeometry::ClassId));
        EXPECT_EQ(static_cast<FbxGeometry*>(made)->AttributeKind(), expected.kind);
    }
}

TEST_F(SubdivisionAndTrimTest, RegionsEndAtTheirLastBoundary)
{
    // Outer flags of the boundaries in connection order, and the regions they make: the first
    // boundary always starts a region, each later outer one starts the next.
    const struct
    {
        std::vector<bool> outer;
        // Index of the last boundary in each region. For {true, false, false, true, false},
        // boundaries 0 to 2 form one region and 3 to 4 the next, giving {2, 4}.
        std::vector<int32_t> regionEnds;
    } kCases[] = {
        {{}, {}},
        {{false}, {0}},
        {{true, false, false, true, false}, {2, 4}},
        {{false, true, true}, {0, 1, 2}},
    };
    for (const auto& expected : kCases)
    {
        // A new surface for each case keeps boundaries from earlier cases out of the count.
        FbxTrimNurbsSurface* surface = FbxTrimNurbsSurface::MakeInManager(manager, "trimmed");
        std::vector<FbxBoundary*> boundaries;
        for (bool outer : expected.outer)
        {
            FbxBoundary* boundary = FbxBoundary::MakeInManager(manager, "boundary");
            // A fresh boundary is not outer.
            EXPECT_FALSE(boundary->outerBoundary.ValueAsBool());
            boundary->outerBoundary.AssignAsBool(outer);
            surface->RootProperty().LinkSourceObject(boundary, 0);
            boundaries.push_back(boundary);
        }
        // Other sources are not boundaries.
        surface->RootProperty().LinkSourceObject(FbxMesh::MakeInManager(manager, "other"), 0);
        surface->RebuildRegions();
        // The linked mesh is not counted as a boundary.
        ASSERT_EQ(surface->BoundaryCount(), int(boundaries.size()));
        std::vector<int32_t> ends;
        for (int i = 0; i < surface->RegionCount(); ++i)
            ends.push_back(surface->RegionEnd(i));
        EXPECT_EQ(ends, expected.regionEnds);
        if (!boundaries.empty())
        {
            // RebuildRegions sets the first boundary's flag to true even when it was given false.
            EXPECT_TRUE(boundaries[0]->outerBoundary.ValueAsBool());
        }
        // One past the last region gives -1; with no boundaries, that is index 0.
        EXPECT_EQ(surface->RegionEnd(surface->RegionCount()), -1);
    }
}

TEST_F(SubdivisionAndTrimTest, SubdivisionLevelsRunFromBaseToFinalMesh)
{
    FbxSubDiv* subdivision = FbxSubDiv::MakeInManager(manager, "subdivision");
    FbxMesh* base = FbxMesh::MakeInManager(manager, "base");
    FbxMesh* final = FbxMesh::MakeInManager(manager, "final");
    // Without levels there is nowhere to put a mesh.
    subdivision->StoreBaseMesh(base);
    // Before InitLevels there are no levels, so the base mesh is dropped.
    EXPECT_EQ(subdivision->BaseMesh(), nullptr);
    // Zero, negative, over-limit and maximum-int level counts are all refused, and none of them
    // leaves a level behind.
    for (int32_t refused : {0, -1, FbxSubDiv::kMaxLevels + 1, 0x7fffffff})
        EXPECT_FALSE(subdivision->InitLevels(refused, 0, 3)) << refused;
    EXPECT_EQ(subdivision->LevelCount(), 0);

    ASSERT_TRUE(subdivision->InitLevels(3, 0, 3));
    EXPECT_EQ(subdivision->LevelCount(), 3);
    // The third InitLevels argument is read back as the tessellation pattern.
    EXPECT_EQ(subdivision->TessellationPattern(), 3);
    subdivision->StoreBaseMesh(base);
    subdivision->StoreFinalMesh(final);
    // The base mesh sits at level 0 and the final mesh at the last level. The middle level stays
    // empty, and index 3 is past the end.
    EXPECT_EQ(subdivision->LevelMesh(0), base);
    EXPECT_EQ(subdivision->LevelMesh(1), nullptr);
    EXPECT_EQ(subdivision->LevelMesh(2), final);
    EXPECT_EQ(subdivision->LevelMesh(3), nullptr);
    subdivision->StoreCurrentLevel(1);
    subdivision->StoreSmoothness(2);
    EXPECT_EQ(subdivision->CurrentLevel(), 1);
    EXPECT_EQ(subdivision->Smoothness(), 2);

    // One level is base and final mesh at once.
    ASSERT_TRUE(subdivision->InitLevels(1, 0, 3));
    subdivision->StoreFinalMesh(final);
    // With a single level, the final mesh fills level 0, so BaseMesh returns it.
    EXPECT_EQ(subdivision->BaseMesh(), final);
}
