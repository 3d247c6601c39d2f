/*
 * Builds meshes for the mesh tests inside the fixture's object manager. MakeMesh stores the given
 * points under indices 0, 1, 2 and so on, then adds each polygon corner by corner. Corner values
 * are passed through unchecked, so a test can name points that do not exist. MakeTopology adds the
 * polygons first and only then sizes and fills the points. The static helpers copy corner, edge,
 * layer-data and polygon-record arrays into std::vector so tests can compare them with EXPECT_EQ.
 */
#pragma once
// Meshes for the mesh tests: control points and polygons given as lists, built by hand through
// StartPolygon / AppendPolygonCorner as a reader of older files does.

#include "geometry/FbxMesh.h"
#include "objects/ObjectManagerFixture.h"

#include <initializer_list>
#include <vector>

namespace kit_test
{

class MeshTest : public ObjectManagerTest
{
protected:
    kit::FbxMesh* MakeMesh(std::initializer_list<kit::Vec4d> points,
                           std::initializer_list<std::initializer_list<int32_t>> polygons)
    {
        kit::FbxMesh* mesh = kit::FbxMesh::MakeInManager(manager, "mesh");
        int32_t index = 0;
        for (const kit::Vec4d& point : points)
            mesh->StoreControlPoint(point, index++);
        for (const auto& polygon : polygons)
        {
            mesh->StartPolygon(-1, -1, -1, false);
            for (int32_t corner : polygon)
                mesh->AppendPolygonCorner(corner, -1);
            mesh->FinishPolygon();
        }
        return mesh;
    }

    // n points on the x axis: enough for topology tests.
    kit::FbxMesh* MakeTopology(int32_t pointCount,
                               std::initializer_list<std::initializer_list<int32_t>> polygons)
    {
        // Polygons go in before any point exists. Point i is then placed at (i, 0, 0, 1), so three
        // points sit at x = 0, 1 and 2.
        kit::FbxMesh* mesh = MakeMesh({}, polygons);
        mesh->ResizeControlPoints(pointCount);
        for (int32_t i = 0; i < pointCount; ++i)
            mesh->ControlPointArray()[i] = kit::Vec4d(i, 0, 0, 1);
        return mesh;
    }

    static std::vector<int32_t> Corners(const kit::FbxMesh& mesh)
    {
        const int32_t* corners = mesh.CornerControlPoints();
        return std::vector<int32_t>(corners, corners + mesh.CornerCount());
    }
    static std::vector<int32_t> Edges(const kit::FbxMesh& mesh)
    {
        const int32_t* edges = mesh.EdgeArray();
        return std::vector<int32_t>(edges, edges + mesh.EdgeCount());
    }
    static std::vector<int32_t> Ints(const kit::LayerDataArray& array)
    {
        // A negative count is read as empty. Each entry is converted to an integer by CopyAt.
        std::vector<int32_t> values(size_t(array.Count() > 0 ? array.Count() : 0));
        for (size_t i = 0; i < values.size(); ++i)
            array.CopyAt(int32_t(i), &values[i], kit::TypeCode::Integer);
        return values;
    }
    static std::vector<int32_t> Ints(const kit::KitArray<int32_t>& array)
    {
        return std::vector<int32_t>(array.begin(), array.end());
    }
    // The corner's polygon records as (start, size, group) triples.
    static std::vector<int32_t> PolygonRecords(const kit::FbxMesh& mesh)
    {
        std::vector<int32_t> records;
        for (int32_t p = 0; p < mesh.PolygonCount(); ++p)
        {
            const kit::PolygonRecord& record = mesh.PolygonArray()[p];
            // Flattened in turn, so two polygons give six values: start, size and group of the
            // first, then of the second.
            records.insert(records.end(), {record.start, record.size, record.group});
        }
        return records;
    }
};

} // namespace kit_test
