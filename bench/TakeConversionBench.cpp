// Legacy takes at file scale: a take of 500 objects, each with T, R and S channels of three
// components of 600 keys, read from its "Channel" blocks into the curve nodes' trees and handed
// over to curves (the storages move, no key is copied), at two take sizes so that the cost per
// key shows; and the constant key reducer over a curve of 10^6 keys.
#include "animation/AnimKeyCurve.h"
#include "animation/ChannelNodeRef.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/KeyCurveFilterConstantKeyReducer.h"
#include "animation/TakeConversion.h"
#include "fileio/ChannelBlockReading.h"
#include "fileio/FieldFile.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "support/BinaryFbxWriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

using namespace kit;
using kit_test::BinaryFbxWriter;

// Each object gets its own "Model" block in the file and its own FbxNode in the read benchmark,
// and the read loop walks the blocks in the same order as the nodes, so both counts come from this
// one constant.
constexpr int kObjects = 500;
// One key per frame at 30 frames per second; for example, key 30 lands at exactly TicksPerSecond.
constexpr int64_t kFrame = TimeValue::TicksPerSecond / 30;

// A take's "Model" blocks, each with its T, R and S channels keyed in the array layout.
std::string TakeFile(int keys)
{
    BinaryFbxWriter writer;
    // A 6.x binary file carries a file id and a creation time.
    writer.HeaderExtension(6100).Identity(
        std::string("\x28\xb3\x2a\xeb\xb6\x24\xcc\xc2\xbf\xc8\xb0\x2a\xa9\x2b\xfc\xf1", 16),
        "2021-08-01 20:03:08:413");
    // Every axis channel of every object reuses these same time and value arrays, so the file
    // holds 500 × 9 copies of one key list of `keys` entries.
    std::vector<int64_t> ticks(static_cast<size_t>(keys));
    std::vector<float> values(static_cast<size_t>(keys));
    for (int k = 0; k < keys; ++k)
    {
        ticks[size_t(k)] = k * kFrame;
        // Values cycle from 0 to 36, so with 600 keys the pattern repeats about 16 times.
        values[size_t(k)] = float(k % 37);
    }
    // The nesting is Take, Model, Channel "Transform", Channel T/R/S, Channel X/Y/Z. Each Begin
    // needs a matching End, and the reader below enters the levels in the same order.
    writer.Begin("Take").String("take");
    for (int o = 0; o < kObjects; ++o)
    {
        writer.Begin("Model").String("node");
        writer.Begin("Channel").String("Transform");
        for (const char* part : {"T", "R", "S"})
        {
            writer.Begin("Channel").String(part);
            for (const char* axis : {"X", "Y", "Z"})
            {
                writer.Begin("Channel").String(axis);
                writer.Begin("Default").Double(0.0).End();
                writer.Begin("KeyVer").Int(4009).End();
                writer.Begin("KeyTime").LongArray(ticks).End();
                writer.Begin("KeyValueFloat").FloatArray(values).End();
                writer.Begin("KeyAttrFlags").IntArray({0x2108}).End();
                writer.Begin("KeyAttrDataFloat").FloatArray({0, 0, 0, 0}).End();
                writer.Begin("KeyAttrRefCount").IntArray({keys}).End();
                writer.End();
            }
            writer.End();
        }
        // These two Ends close the "Transform" channel and then the "Model" block.
        writer.End();
        writer.End();
    }
    writer.End();
    return writer.Finish();
}

void BM_ReadAndHandOverTake(benchmark::State& state)
{
    const int keys = int(state.range(0));
    // The file is built once, outside the loop, and is only read inside it.
    const std::string bytes = TakeFile(keys);
    for (auto _ : state)
    {
        state.PauseTiming();
        // A fresh manager and scene are made each round, untimed, so every read starts with curve
        // nodes that hold no keys yet.
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, "take");
        FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(stack, "Layer0");
        scene->JoinMember(layer);
        std::vector<FbxNode*> nodes;
        for (int o = 0; o < kObjects; ++o)
            nodes.push_back(FbxNode::MakeInContainer(scene, "node"));
        KitStatus status;
        FieldFile file(&status, false);
        // The timed part below reads only these bytes in memory, not a file on disk.
        file.OpenMemory(bytes.data(), bytes.size(), nullptr, false, true, nullptr);
        state.ResumeTiming();

        int64_t handed = 0;
        // Each EnterChildren is matched later by LeaveChildren, and each SelectField by
        // ReleaseField, so every level is closed before its parent moves on.
        file.SelectField("Take");
        file.EnterChildren();
        for (FbxNode* node : nodes)
        {
            file.SelectField("Model");
            file.EnterChildren();
            file.SelectField("Channel");
            file.EnterChildren();
            // Translation, rotation and scaling follow the order in which TakeFile wrote the T, R
            // and S channels.
            for (const PropertyRef* property :
                 {&node->lclTranslation, &node->lclRotation, &node->lclScaling})
            {
                FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(*property);
                file.SelectField("Channel");
                ReadLayers(ChannelNodeRef::FromCurveNode(curveNode), file);
                file.ReleaseField();
                // The keys read into the curve node's tree are handed over to curves before the
                // tree is released on the next line.
                TakeConversion::HandOverKeyCurves(curveNode, 3);
                ChannelNodeRef::ReleaseFromCurveNode(curveNode);
                if (FbxAnimCurve* x = curveNode->CurveOnChannelProperty(0, 0))
                    handed += x->KeyTotal();
            }
            file.LeaveChildren();
            file.ReleaseField();
            file.LeaveChildren();
            file.ReleaseField();
        }

        state.PauseTiming();
        state.counters["keys"] = double(handed * 3);
        file.CloseFile();
        manager->DisposeManager();
        state.ResumeTiming();
    }
    // Items are the keys written per round, 500 × 9 × keys; for example, 600 keys give 2.7
    // million.
    state.SetItemsProcessed(state.iterations() * int64_t(kObjects) * 9 * keys);
}
BENCHMARK(BM_ReadAndHandOverTake)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_ReduceConstantKeys(benchmark::State& state)
{
    const int keys = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        // The curve is rebuilt untimed every round, so each timed run starts from the full curve
        // of `keys` keys.
        AnimKeyCurve* curve = AnimKeyCurve::Create();
        AnimKeyData key;
        key.flags = KeyFlags::kLinear;
        for (int k = 0; k < keys; ++k)
        {
            key.time = TimeValue(k * kFrame);
            // Steps held for a second: most keys can go.
            key.value = float(k / 30);
            curve->AppendKeyData(key);
        }
        state.ResumeTiming();
        KeyCurveFilterConstantKeyReducer reducer;
        // DoNotOptimize keeps the result alive, so the call is not dropped.
        benchmark::DoNotOptimize(reducer.RunOnKeyCurve(curve));
        state.PauseTiming();
        AnimKeyCurve::Destroy(curve);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_ReduceConstantKeys)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
