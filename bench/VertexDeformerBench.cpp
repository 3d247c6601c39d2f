// Skinning frame after frame, as the converter samples a skinned mesh: a mesh bound to animated
// bones (in chains of four) by normalised clusters, each point weighted by four of them,
// deformed at successive frames by one deformer set up once. Arguments: points, bones and the
// skinning method (1 linear, 2 dual quaternion, 3 blend of both with a blend entry per point);
// few points to many bones shows what each cluster costs a frame. Reported per frame.
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/VertexDeformer.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

using namespace kit;

constexpr int kWeightsPerPoint = 4;

// A curve on each channel of the bone's rotation, keyed at 0 s and 10 s.
void AnimateBone(FbxScene* scene, FbxAnimLayer* layer, FbxNode* bone, int b)
{
    FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(bone->lclRotation);
    for (int c = 0; curveNode && c < curveNode->CountChannels(); ++c)
    {
        FbxAnimCurve* curve = FbxAnimCurve::CreateConnected(scene, "");
        for (int s : {0, 10})
        {
            const TimeValue time = TimeValue::FromSeconds(s);
            const int index = curve->AddDefaultKeyAt(time, nullptr);
            curve->SetWholeKey(index, time, float(s * (b + c)), KeyAttrSettings());
        }
        curveNode->AttachCurve(curve, c, false);
    }
}

void BM_SkinFrames(benchmark::State& state)
{
    const int pointCount = int(state.range(0));
    const int bones = int(state.range(1));
    const auto method = int32_t(state.range(2));
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
    FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, "take");
    FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(stack, "base");
    scene->RootProperty().LinkSourceObject(layer, 0);
    FbxNode* meshNode = FbxNode::MakeInContainer(scene, "body");
    scene->RootNodeOf()->AttachChild(meshNode);
    FbxMesh* mesh = FbxMesh::MakeInContainer(scene, "mesh");
    mesh->ResetControlPoints(pointCount);
    for (int i = 0; i < pointCount; ++i)
        mesh->ControlPointArray()[i] = Vec4d(i % 13, i % 7, i % 5);
    meshNode->ConnectNodeAttribute(mesh);
    FbxSkin* skin = FbxSkin::MakeInContainer(scene, "skin");
    skin->StoreSkinningMethod(method);
    if (method == FbxSkin::kBlendSkinning)
        for (int i = 0; i < pointCount; ++i)
            skin->AppendBlendEntry(i, (i % 5) / 4.0);
    mesh->AttachDeformer(skin);
    FbxNode* parent = scene->RootNodeOf();
    for (int b = 0; b < bones; ++b)
    {
        FbxNode* bone = FbxNode::MakeInContainer(scene, ("bone" + std::to_string(b)).c_str());
        parent->AttachChild(bone);
        parent = b % 4 == 3 ? scene->RootNodeOf() : bone;
        bone->lclTranslation.AssignAsDouble3(double3{{0, 1, 0}});
        AnimateBone(scene, layer, bone, b);
        FbxCluster* cluster = FbxCluster::MakeInContainer(scene, "cluster");
        cluster->StoreLinkBlendMode(FbxCluster::kNormalize);
        cluster->AttachLinkNode(bone);
        cluster->StoreTransformLink(AffineMatrix(Vec4d(0, b + 1, 0), Vec4d(), Vec4d(1, 1, 1)));
        for (int i = 0; i < pointCount; ++i)
            if ((i + b) % bones < kWeightsPerPoint)
                cluster->AppendWeightedIndex(i, 1.0 / kWeightsPerPoint);
        skin->AttachCluster(cluster);
    }
    VertexDeformer deformer;
    if (!deformer.Initialize(meshNode, mesh))
    {
        state.SkipWithError("the deformer cannot be set up");
        manager->DisposeManager();
        return;
    }
    std::vector<Vec4d> points(pointCount);
    int frame = 0;
    for (auto _ : state)
    {
        std::copy(mesh->ControlPointArray(), mesh->ControlPointArray() + pointCount,
                  points.begin());
        const TimeValue time = TimeValue::FromSeconds((frame++ % 300) / 30.0);
        deformer.ApplySkins(points.data(), time, nullptr, nullptr);
        benchmark::DoNotOptimize(points.data());
    }
    deformer.Release();
    manager->DisposeManager();
}
BENCHMARK(BM_SkinFrames)
    ->ArgNames({"points", "bones", "method"})
    ->ArgsProduct({{2000}, {16}, {FbxSkin::kLinearSkinning, FbxSkin::kBlendSkinning}})
    ->ArgsProduct({{200}, {200}, {FbxSkin::kLinearSkinning, FbxSkin::kDualQuaternionSkinning,
                                  FbxSkin::kBlendSkinning}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
