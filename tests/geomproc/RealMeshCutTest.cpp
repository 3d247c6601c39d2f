// Every polygon of the meshes in the shared fixture files keeps its area in the cut. Each
// polygon of four or more corners on control points is cut on its own, as a mesh of its
// corners, and its triangles are checked against it (PolygonCoverage.h).
#include "fileio/FbxImporter.h"
#include "foundation/ScratchFolder.h"
#include "geometry/FbxMesh.h"
#include "geometry/ObjectLinks.h"
#include "geomproc/GeometryProcessor.h"
#include "geomproc/PolygonCoverage.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"
#include "support/FixtureListing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace kit;

namespace
{

// Checks the polygons of the mesh; the number checked.
int32_t CheckPolygons(FbxObjectManager* manager, const FbxMesh& mesh)
{
    GeometryProcessor processor(manager);
    const int32_t* corners = mesh.CornerControlPoints();
    const Vec4d* points = mesh.ControlPointArray();
    int32_t checked = 0;
    for (int32_t p = 0; p < mesh.PolygonCount(); ++p)
    {
        const PolygonRecord& record = mesh.PolygonArray()[p];
        if (record.size < 4)
            continue;
        FbxMesh* single = FbxMesh::MakeInManager(manager, "polygon");
        // The polygon's control points in order of first use, shared as in the mesh.
        std::map<int32_t, int32_t> local;
        std::vector<Vec4d> polygon;
        single->StartPolygon(-1, -1, -1, false);
        bool onPoints = true;
        for (int32_t c = record.start; c < record.start + record.size; ++c)
        {
            const int32_t point = corners[c];
            onPoints = onPoints && point >= 0 && point < mesh.ControlPointCount();
            if (!onPoints)
                break;
            const auto [at, added] = local.emplace(point, int32_t(local.size()));
            if (added)
                single->StoreControlPoint(points[point], at->second);
            single->AppendPolygonCorner(at->second, -1);
            polygon.push_back(points[point]);
        }
        if (onPoints)
        {
            FbxMesh* triangles = processor.MeshToTriangles(single);
            std::vector<Vec4d> triangleCorners;
            for (int32_t c = 0; c < triangles->CornerCount(); ++c)
                triangleCorners.push_back(
                    triangles->ControlPointArray()[triangles->CornerControlPoints()[c]]);
            EXPECT_TRUE(geomproc_test::CoversPolygon(polygon, triangleCorners))
                << "polygon " << p << " of " << mesh.ReadName();
            triangles->DropObject(false);
            ++checked;
        }
        single->DropObject(false);
    }
    return checked;
}

} // namespace

TEST(RealMeshCut, NoPolygonOfTheFixturesLosesArea)
{
    int32_t checked = 0;
    for (const kit_test::ListedRow& row : kit_test::ListedFixtures([](int) { return true; }))
    {
        const std::string& name = row.at("file");
        SCOPED_TRACE(name);
        // The import extracts embedded media beside its input: read a copy.
        ScratchFolder folder;
        const std::string input = folder / name;
        std::filesystem::copy_file(std::string(KESTROVA_FIXTURES) + "/" + name, input);
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        if (importer->PrepareFile(input.c_str(), -1, nullptr) && importer->RunImport(scene))
            for (int32_t i = 0; i < SourceCountOf<FbxMesh>(*scene); ++i)
                checked += CheckPolygons(manager, *SourceOfAt<FbxMesh>(*scene, i));
        manager->DisposeManager();
    }
    // The files hold quads and larger polygons by the hundred.
    EXPECT_GT(checked, 500);
}
