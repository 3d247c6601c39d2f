// The converter on the array-heavy yardstick (big.fbx, see Fbx7ImportBench.cpp for how to make
// it; KESTROVA_BIG_FBX names another file): the whole conversion, from the command's options to
// the written scene and models, beside the import alone in the same run; and the model export
// alone (extraction, vertex merging and the writing of every model of the imported, normalised
// scene). Wall time counts; the output goes to a temporary folder, removed between rounds.
// `peak_MiB` is the process's peak resident memory during the timed part.
#include "converter/ConversionDriver.h"
#include "converter/MeshData.h"
#include "converter/NodeTransform.h"
#include "converter/RunGlobals.h"
#include "fileio/FbxImporter.h"
#include "geometry/FbxMesh.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace kit;
namespace fs = std::filesystem;

constexpr double kMiB = 1024.0 * 1024.0;

std::string Yardstick(const char* variable, const char* name)
{
    if (const char* path = std::getenv(variable))
        return path;
    return (fs::path(KESTROVA_SOURCE_DIR) / "../bigfiles" / name).string();
}

std::string BigFile()
{
    return Yardstick("KESTROVA_BIG_FBX", "big.fbx");
}

// "VmHWM" of /proc/self/status in bytes: the peak resident memory since the last reset.
double PeakResident()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    return 0;
}

void ResetPeakResident()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A fresh output folder for one round.
struct OutputFolder
{
    OutputFolder() : path(fs::temp_directory_path() / "kestrova-bench")
    {
        fs::create_directories(path);
    }
    ~OutputFolder() { fs::remove_all(path); }
    fs::path path;
};

bool HaveFile(benchmark::State& state, const std::string& path)
{
    if (fs::exists(path))
        return true;
    state.SkipWithError(("missing " + path).c_str());
    return false;
}

bool HaveBigFile(benchmark::State& state)
{
    return HaveFile(state, BigFile());
}

void BM_ImportAlone(benchmark::State& state)
{
    if (!HaveBigFile(state))
        return;
    const std::string path = BigFile();
    double peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        FbxScene* scene = FbxScene::MakeInManager(manager, "");
        ResetPeakResident();
        state.ResumeTiming();
        if (!importer->PrepareFile(path.c_str(), -1, nullptr) || !importer->RunImport(scene))
            state.SkipWithError("import failed");
        state.PauseTiming();
        peak = PeakResident();
        manager->DisposeManager();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak / kMiB;
}
BENCHMARK(BM_ImportAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WholeConversion(benchmark::State& state)
{
    if (!HaveBigFile(state))
        return;
    double peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const OutputFolder output;
        ConversionOptions options;
        options.inputName = BigFile();
        options.outputName = (output.path / "big.xml").string();
        ResetPeakResident();
        state.ResumeTiming();
        RunConversion(options);
        state.PauseTiming();
        peak = PeakResident();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak / kMiB;
}
BENCHMARK(BM_WholeConversion)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void ModelExportRounds(benchmark::State& state, const std::string& path, const char* outputName)
{
    if (!HaveFile(state, path))
        return;
    double triangles = 0;
    double peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const OutputFolder output;
        RunGlobals& globals = Globals();
        globals.context = new Urho3D::Context();
        globals.modelManager = new ModelManager(globals.context, output.path.string(), outputName);
        globals.kitManager = FbxObjectManager::MakeManager();
        ConversionOptions options;
        options.inputName = path;
        InitEngineSubsystems(options);
        FbxScene* scene = OpenInputFile(options);
        std::vector<FbxNode*> meshNodes;
        for (int i = 0; i < scene->CountMembersOf(FbxNode::ClassId); ++i)
        {
            FbxNode* node = static_cast<FbxNode*>(scene->MemberOfAt(FbxNode::ClassId, i));
            if (node->MeshAttribute())
                meshNodes.push_back(node);
        }
        ResetPeakResident();
        state.ResumeTiming();

        for (FbxNode* node : meshNodes)
        {
            const ModelKey key{GeometricTransformOf(node), ModelManager::ElementMask(node)};
            globals.modelManager->GetModel(node->ReadName(), node->MeshAttribute(), key);
        }
        globals.modelManager->SaveModels();

        state.PauseTiming();
        peak = PeakResident();
        triangles = 0;
        for (FbxNode* node : meshNodes)
            triangles += node->MeshAttribute()->PolygonCount();
        ReleaseRunGlobals();
        state.ResumeTiming();
    }
    state.counters["triangles"] = triangles;
    state.counters["peak_MiB"] = peak / kMiB;
}

void BM_ModelExport(benchmark::State& state)
{
    ModelExportRounds(state, BigFile(), "big_Data");
}
BENCHMARK(BM_ModelExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same for the object-heavy yardstick (KESTROVA_OBJECTS_FBX, see Fbx7ImportBench.cpp): tens
// of thousands of small models, whose files take longer to make than their bytes. Its CPU time
// is the whole process's, so that it counts what the saving's threads burn beside the wall time.
void BM_ManyModelsExport(benchmark::State& state)
{
    ModelExportRounds(state, Yardstick("KESTROVA_OBJECTS_FBX", "objects.fbx"), "objects_Data");
}
BENCHMARK(BM_ManyModelsExport)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The vertex extraction and merging alone, of every mesh of the tenth-size yardstick
// (big10.fbx; KESTROVA_BIG10_FBX names another), imported and normalised outside the timing.
void BM_MeshExtraction(benchmark::State& state)
{
    const char* named = std::getenv("KESTROVA_BIG10_FBX");
    const std::string path =
        named ? named : (fs::path(KESTROVA_SOURCE_DIR) / "../bigfiles/big10.fbx").string();
    if (!fs::exists(path))
    {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    RunGlobals& globals = Globals();
    globals.context = new Urho3D::Context();
    globals.kitManager = FbxObjectManager::MakeManager();
    ConversionOptions options;
    options.inputName = path;
    InitEngineSubsystems(options);
    FbxScene* scene = OpenInputFile(options);
    std::vector<const FbxMesh*> meshes;
    int64_t corners = 0;
    for (int i = 0; i < scene->CountMembersOf(FbxNode::ClassId); ++i)
        if (const FbxMesh* mesh =
                static_cast<FbxNode*>(scene->MemberOfAt(FbxNode::ClassId, i))->MeshAttribute())
        {
            meshes.push_back(mesh);
            corners += 3 * int64_t(mesh->PolygonCount());
        }
    int64_t vertices = 0;
    for (auto _ : state)
    {
        vertices = 0;
        for (const FbxMesh* mesh : meshes)
            vertices += MeshData(*mesh, AffineMatrix(), 0x0B).VertexCount();
    }
    ReleaseRunGlobals();
    state.SetItemsProcessed(state.iterations() * corners);
    state.counters["corners"] = double(corners);
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_MeshExtraction)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
