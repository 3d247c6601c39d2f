// Tessellation of a bicubic B-spline patch of 200 x 200 control points with one target shape
// and a two-cluster skin (each cluster on half of the points) into a triangle mesh. Argument:
// the steps per control-point interval; steps 8 make 1577 x 1577, about 2.5 million, samples.
// Reported per conversion and per sample (the patch set-up is not timed), so the rate shows
// whether the cost grows linearly in the samples.
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geomproc/SurfaceConverter.h"
#include "objects/FbxObjectManager.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using namespace kit;

constexpr int32_t kSide = 200;

void FillGrid(FbxGeometryBase& geometry, double lift)
{
    Vec4d* points = geometry.ControlPointArray();
    for (int32_t r = 0; r < kSide; ++r)
        for (int32_t c = 0; c < kSide; ++c)
            points[r * kSide + c] = Vec4d(c, r, lift + std::sin(0.1 * c) * std::cos(0.1 * r), 1);
}

FbxPatch* MakePatch(FbxObjectManager* manager, int32_t steps)
{
    FbxPatch* patch = FbxPatch::MakeInManager(manager, "patch");
    patch->StoreDimensions(kSide, FbxPatch::kBSpline, kSide, FbxPatch::kBSpline);
    patch->StoreSteps(steps, steps);
    FillGrid(*patch, 0);

    FbxShape* shape = FbxShape::MakeInManager(manager, "target");
    shape->ResetControlPoints(kSide * kSide);
    FillGrid(*shape, 1);
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInManager(manager, "channel");
    channel->AttachTarget(shape, 100);
    FbxBlendShape* blendShape = FbxBlendShape::MakeInManager(manager, "blend");
    blendShape->AttachChannel(channel);
    patch->AttachDeformer(blendShape);

    FbxSkin* skin = FbxSkin::MakeInManager(manager, "skin");
    for (int32_t half = 0; half < 2; ++half)
    {
        FbxCluster* cluster = FbxCluster::MakeInManager(manager, "cluster");
        cluster->StoreLinkBlendMode(FbxCluster::kNormalize);
        const int32_t first = half * kSide * kSide / 2;
        for (int32_t i = first; i < first + kSide * kSide / 2; ++i)
            cluster->AppendWeightedIndex(i, 0.5 + 0.5 * half);
        skin->AttachCluster(cluster);
    }
    patch->AttachDeformer(skin);
    return patch;
}

void BM_PatchToMesh(benchmark::State& state)
{
    const int32_t steps = int32_t(state.range(0));
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxPatch* patch = MakePatch(manager, steps);
    SurfaceConverter converter(manager);
    int64_t samples = 0;
    for (auto _ : state)
    {
        FbxMesh* mesh = converter.PatchToMesh(patch);
        if (!mesh)
        {
            state.SkipWithError("the patch was refused");
            break;
        }
        samples = mesh->ControlPointCount();
        state.PauseTiming();
        mesh->DropObject(false);
        state.ResumeTiming();
    }
    state.counters["samples"] = double(samples);
    state.counters["per_sample"] = benchmark::Counter(
        double(samples) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    manager->DisposeManager();
}

} // namespace

BENCHMARK(BM_PatchToMesh)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
