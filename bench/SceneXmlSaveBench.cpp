// The scene XML save at the two shapes that stress it: a chain of 10 000 nested nodes (each
// level one indentation deeper) and 10^5 nodes side by side under the root, the latter also
// with names and resource names in UTF-8 beyond ASCII, whose every character the writer checks.
// Each node carries a static model, as a converted mesh node does. The scene is built outside the
// timing; the save writes into a file in the temporary folder. `MiB_written` is the file's size,
// `peak_MiB` the process's peak resident memory during the save and `save_MiB` how far that peak
// rose above what the built scene already held.
#include "engine/Context.h"
#include "engine/DebugRenderer.h"
#include "engine/File.h"
#include "engine/GraphicsLibrary.h"
#include "engine/Octree.h"
#include "engine/Resource.h"
#include "engine/Scene.h"
#include "engine/StaticModel.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace Urho3D;
namespace fs = std::filesystem;

constexpr double kMiB = 1024.0 * 1024.0;

// A field of /proc/self/status ("VmHWM:", "VmRSS:") in bytes.
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtod(line.c_str() + std::strlen(field), nullptr) * 1024.0;
    return 0;
}

void ResetPeakResident()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A scene as the converter builds it; with `chained` every node is the child of the one before,
// otherwise all are children of the root. Names start with the prefix.
SharedPtr<Scene> MakeScene(Context* context, int nodes, bool chained, const std::string& prefix)
{
    SharedPtr<Scene> scene(new Scene(context));
    scene->CreateComponent<Octree>();
    scene->CreateComponent<DebugRenderer>();
    SharedPtr<Resource> model(new Resource(context));
    model->SetName("level_Data/Models/" + prefix + "Box.mdl");
    SharedPtr<Resource> material(new Resource(context));
    material->SetName("level_Data/Materials/" + prefix + "Wood.xml");
    Node* parent = scene;
    for (int i = 0; i < nodes; ++i)
    {
        Node* node = parent->CreateChild(prefix + "Node" + std::to_string(i));
        node->SetPosition(Vector3(float(i % 7), 0.5f, -float(i % 11)));
        auto* staticModel = node->CreateComponent<StaticModel>();
        staticModel->SetModel(model, 1);
        staticModel->SetMaterial(0, material);
        if (chained)
            parent = node;
    }
    return scene;
}

void SaveRounds(benchmark::State& state, bool chained, const std::string& prefix = "")
{
    SharedPtr<Context> context(new Context());
    RegisterSceneLibrary(context);
    RegisterGraphicsLibrary(context);
    const SharedPtr<Scene> scene = MakeScene(context, int(state.range(0)), chained, prefix);
    const fs::path path = fs::temp_directory_path() / "kestrova-bench-scene.xml";
    double peak = 0;
    double rise = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ResetPeakResident();
        const double before = StatusBytes("VmRSS:");
        state.ResumeTiming();
        {
            File file(context, path.string(), FILE_WRITE);
            if (!scene->Node::SaveXML(file, "\t") || !file.Close())
                state.SkipWithError("save failed");
        }
        state.PauseTiming();
        peak = StatusBytes("VmHWM:");
        rise = peak - before;
        state.ResumeTiming();
    }
    state.counters["MiB_written"] = double(fs::file_size(path)) / kMiB;
    state.counters["peak_MiB"] = peak / kMiB;
    state.counters["save_MiB"] = rise / kMiB;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    fs::remove(path);
}

void BM_SaveChain(benchmark::State& state)
{
    SaveRounds(state, true);
}
BENCHMARK(BM_SaveChain)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveFlat(benchmark::State& state)
{
    SaveRounds(state, false);
}
BENCHMARK(BM_SaveFlat)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Würfel-立方体-" before every name: two- and three-byte characters.
void BM_SaveFlatUtf8(benchmark::State& state)
{
    SaveRounds(state, false, "W\xC3\xBCrfel-\xE7\xAB\x8B\xE6\x96\xB9\xE4\xBD\x93-");
}
BENCHMARK(BM_SaveFlatUtf8)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
