// How fast the converter's triangulation pass (GeometryProcessor::TriangulateScene, replace,
// not legacy) turns the meshes of the yardstick files into triangle meshes in place: big.fbx
// holds 500 meshes of about 4000 polygons (nearly all quads, with per-corner normals and UVs
// and a material element), 2.0 * 10^6 polygons becoming 4.0 * 10^6 triangles; big10.fbx is its
// tenth; objects.fbx holds 20 000 meshes of 20 polygons, whose cuts are light beside the
// building of the triangle meshes. Each round imports the file outside the timing. Items count
// source polygons. The pass cuts polygons on worker threads; the OneThread variants run it on
// the calling thread alone. Wall time counts; the object-heavy runs also give the CPU time of
// the whole process, which shows what the workers cost for the time they gain.
//
// Make the files with ../shared/tools/gen_fbx.py into ../bigfiles/ (see Fbx7ImportBench.cpp),
// or name them with KESTROVA_BIG_FBX, KESTROVA_BIG10_FBX and KESTROVA_OBJECTS_FBX.
#include "fileio/FbxImporter.h"
#include "geometry/FbxMesh.h"
#include "geometry/ObjectLinks.h"
#include "geomproc/GeometryProcessor.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

using namespace kit;

std::string YardstickPath(const char* variable, const char* name)
{
    if (const char* path = std::getenv(variable))
        return path;
    return (std::filesystem::path(KESTROVA_SOURCE_DIR) / "../bigfiles" / name).string();
}

int64_t PolygonsOf(const FbxScene& scene)
{
    int64_t polygons = 0;
    for (int32_t i = 0; i < SourceCountOf<FbxMesh>(scene); ++i)
        polygons += SourceOfAt<FbxMesh>(scene, i)->PolygonCount();
    return polygons;
}

void BM_TriangulateScene(benchmark::State& state, const char* variable, const char* name,
                         int32_t workers)
{
    const std::string path = YardstickPath(variable, name);
    if (!std::filesystem::exists(path))
    {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    int64_t polygons = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        if (!importer->PrepareFile(path.c_str(), -1, nullptr) || !importer->RunImport(scene))
        {
            state.SkipWithError(importer->Status().MessageText());
            manager->DisposeManager();
            break;
        }
        importer->DropObject(false);
        polygons += PolygonsOf(*scene);
        GeometryProcessor processor(manager);
        processor.SetCutWorkers(workers);
        state.ResumeTiming();

        benchmark::DoNotOptimize(processor.TriangulateScene(scene, true, false));

        state.PauseTiming();
        manager->DisposeManager();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(polygons);
}
BENCHMARK_CAPTURE(BM_TriangulateScene, ArrayHeavyFile, "KESTROVA_BIG_FBX", "big.fbx", 0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TriangulateScene, ArrayHeavyFileOneThread, "KESTROVA_BIG_FBX", "big.fbx", 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TriangulateScene, ObjectHeavyFile, "KESTROVA_OBJECTS_FBX", "objects.fbx", 0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TriangulateScene, ObjectHeavyFileOneThread, "KESTROVA_OBJECTS_FBX",
                  "objects.fbx", 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TriangulateScene, ArrayHeavyTenth, "KESTROVA_BIG10_FBX", "big10.fbx", 0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

} // namespace
