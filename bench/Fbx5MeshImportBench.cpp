// A whole import of one big 5.x binary mesh through the importer and the 5.x reader: a grid of
// quads with per-point normals and per-corner UVs, written as older files write it (top-level
// model, one value per number, "GeometryUVInfo" under a texture). The import should grow
// linearly with the polygons: the 10^6-polygon file in about ten times the 10^5-polygon one.
// The files are written once into ../bigfiles/ (or the folder KESTROVA_BIGFILES names).
#include "fileio/FbxImporter.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"
#include "support/BinaryFbxWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace kit;
using kit_test::BinaryFbxWriter;

// A side x side grid of quads: (side + 1)^2 points, side^2 polygons.
std::string GridFile(int side)
{
    BinaryFbxWriter::Options options;
    options.version = 5000;
    BinaryFbxWriter w(options);
    w.HeaderExtension(5000);
    w.Identity(std::string(16, '\x2a'), "2026-12-14 20:00:00:000");
    w.Begin("Model").String("Grid", "Model");
    const int points = side + 1;
    w.Begin("Vertices");
    for (int y = 0; y < points; ++y)
        for (int x = 0; x < points; ++x)
            w.Double(x).Double(y).Double(0);
    w.End();
    w.Begin("PolygonVertexIndex");
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const int corner = y * points + x;
            w.Int(corner).Int(corner + 1).Int(corner + points + 1).Int(-(corner + points) - 1);
        }
    w.End();
    w.Begin("Normals");
    for (int p = 0; p < points * points; ++p)
        w.Double(0).Double(0).Double(1);
    w.End();
    w.Begin("Texture").String("Texture::Grid");
    w.Begin("FileName").String("grid.png").End();
    w.End();
    w.Begin("GeometryUVInfo");
    w.Begin("MappingInformationType").String("ByPolygon").End();
    w.Begin("TextureUV");
    for (int p = 0; p < points * points; ++p)
        w.Double(double(p % points) / side).Double(double(p / points) / side);
    w.End();
    w.Begin("TextureUVVerticeIndex");
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const int corner = y * points + x;
            w.Int(corner).Int(corner + 1).Int(corner + points + 1).Int(corner + points);
        }
    w.End();
    w.End();
    w.End();
    return w.Finish(true, 5000);
}

std::string GridPath(int side)
{
    const char* folder = std::getenv("KESTROVA_BIGFILES");
    const std::filesystem::path base =
        folder ? std::filesystem::path(folder)
               : std::filesystem::path(KESTROVA_SOURCE_DIR) / "../bigfiles";
    std::filesystem::create_directories(base);
    const std::filesystem::path path = base / ("grid5_" + std::to_string(side) + ".fbx");
    if (!std::filesystem::exists(path))
        std::ofstream(path, std::ios::binary) << GridFile(side);
    return path.string();
}

void BM_Fbx5MeshImport(benchmark::State& state)
{
    const int side = int(state.range(0));
    const std::string path = GridPath(side);
    for (auto _ : state)
    {
        state.PauseTiming();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        state.ResumeTiming();
        const bool read = importer->PrepareFile(path.c_str(), -1, nullptr) &&
                          importer->RunImport(scene);
        state.PauseTiming();
        manager->DisposeManager();
        if (!read)
        {
            state.SkipWithError("import failed");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["polygons"] = double(side) * side;
    state.counters["ns_per_polygon"] = benchmark::Counter(
        double(side) * side, benchmark::Counter::kIsIterationInvariantRate |
                                 benchmark::Counter::kInvert);
}

// 316^2 ~ 10^5 and 1000^2 = 10^6 polygons.
BENCHMARK(BM_Fbx5MeshImport)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
