// The animation export's hot loop on the array-heavy yardstick (big.fbx, see
// Fbx7ImportBench.cpp for how to make it; KESTROVA_BIG_FBX names another file): one
// "animation" entry on the scene's root with its children, sampled over frames 0 to N, N the
// argument (150, 300, 600: time should grow linearly). The import, normalisation and node walk
// happen once, outside the timing. `node_frames` counts the sampled node-frames (animated nodes
// times frames), `ns_per_node_frame` the cost of each.
#include "converter/AnimationExport.h"
#include "converter/ConversionDriver.h"
#include "converter/MaterialManager.h"
#include "converter/RunGlobals.h"
#include "converter/SceneBuilder.h"
#include "converter/TextureManager.h"
#include "converter/TransformAnimation.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

using namespace kit;
namespace fs = std::filesystem;

std::string BigFile()
{
    if (const char* path = std::getenv("KESTROVA_BIG_FBX"))
        return path;
    return (fs::path(KESTROVA_SOURCE_DIR) / "../bigfiles/big.fbx").string();
}

// The imported, normalised yardstick with its engine nodes, made once for every run.
FbxScene* ConvertedScene()
{
    static FbxScene* scene = nullptr;
    static Urho3D::SharedPtr<Urho3D::Node> root;
    if (!scene)
    {
        RunGlobals& globals = Globals();
        globals.context = new Urho3D::Context();
        const std::string folder = fs::temp_directory_path();
        globals.modelManager = new ModelManager(globals.context, folder, "big_Data");
        // The walk gives each model its materials.
        globals.textureManager = new TextureManager(globals.context, folder, "big_Data");
        globals.materialManager = new MaterialManager(globals.context, folder, "big_Data",
                                                      globals.textureManager);
        globals.kitManager = FbxObjectManager::MakeManager();
        ConversionOptions options;
        options.inputName = BigFile();
        InitEngineSubsystems(options);
        scene = OpenInputFile(options);
        root = BuildScene(scene, options);
    }
    return scene;
}

void BM_SampleRootWithChildren(benchmark::State& state)
{
    if (!fs::exists(BigFile()))
    {
        state.SkipWithError(("missing " + BigFile()).c_str());
        return;
    }
    FbxScene* scene = ConvertedScene();
    const AnimationDesc entry("", 0, int32_t(state.range(0)), true);
    double animatedNodes = 0;
    for (int i = 0; i < scene->CountNodes(); ++i)
        animatedNodes += HasTransformAnimation(scene->NodeAt(i)) ? 1 : 0;
    for (auto _ : state)
    {
        Urho3D::SharedPtr<Urho3D::ObjectAnimation> animation(
            new Urho3D::ObjectAnimation(Globals().context));
        BuildNodeAnimationTracks(animation, scene->RootNodeOf(), "", entry);
        benchmark::DoNotOptimize(animation->GetTracks().size());
    }
    const double nodeFrames = animatedNodes * double(state.range(0) + 1);
    state.counters["animated_nodes"] = animatedNodes;
    state.counters["node_frames"] = nodeFrames;
    state.counters["ns_per_node_frame"] =
        benchmark::Counter(nodeFrames * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_SampleRootWithChildren)
    ->Arg(150)
    ->Arg(300)
    ->Arg(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
