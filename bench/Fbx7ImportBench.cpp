// A whole import of the yardstick files through the importer and the 7.x reader, one manager
// and one document per round (made and disposed of outside the timing): what a user of the
// converter waits for, as far as the reader reads so far. Make the files with
// ../shared/tools/gen_fbx.py (see its README) into ../bigfiles/, or name them with
// KESTROVA_OBJECTS_FBX and KESTROVA_BIG_FBX.
#include "fileio/FbxImporter.h"
#include "objects/FbxDocument.h"
#include "objects/FbxObjectManager.h"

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
    return (std::filesystem::path(__FILE__).parent_path() / "../../bigfiles" / name).string();
}

void ImportRounds(benchmark::State& state, const std::string& path)
{
    if (!std::filesystem::exists(path))
    {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    int objects = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        FbxDocument* document = FbxDocument::MakeInManager(manager, "scene");
        state.ResumeTiming();
        bool read = importer->PrepareFile(path.c_str(), -1, nullptr) && importer->RunImport(document);
        state.PauseTiming();
        if (!read)
            state.SkipWithError(importer->Status().MessageText());
        objects = document->RootProperty().SourceObjectCount();
        manager->DisposeManager();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}

void BM_ImportObjectHeavyFile(benchmark::State& state)
{
    ImportRounds(state, YardstickPath("KESTROVA_OBJECTS_FBX", "objects.fbx"));
}
BENCHMARK(BM_ImportObjectHeavyFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportArrayHeavyFile(benchmark::State& state)
{
    ImportRounds(state, YardstickPath("KESTROVA_BIG_FBX", "big.fbx"));
}
BENCHMARK(BM_ImportArrayHeavyFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
