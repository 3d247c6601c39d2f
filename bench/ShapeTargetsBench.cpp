// The shape-target pass after a 7.x read: meshes of a grid of quads with normals by corner, each
// with sparse shapes that move a few points and whose weight an animated property of the shape's
// name on the mesh carries, as older files store it. The file lists the shapes of all meshes in
// turn (first shape of every mesh, then the second ...), as exporters that write shapes by
// channel do. Arguments: meshes and shapes per mesh. Reported per pass (the scene set-up is
// not timed).
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxObjectManager.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

using namespace kit;

constexpr int kSide = 16; // quads along each side of a mesh
constexpr int kMovedPoints = 8;

FbxMesh* GridMesh(FbxScene* scene, int m)
{
    FbxMesh* mesh = FbxMesh::MakeInContainer(scene, ("mesh" + std::to_string(m)).c_str());
    std::vector<double> points;
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x)
            points.insert(points.end(), {double(x), double(y), 0.0});
    std::vector<int32_t> corners;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const int32_t p = y * (kSide + 1) + x;
            corners.insert(corners.end(), {p, p + 1, p + kSide + 2, ~(p + kSide + 1)});
        }
    mesh->AssignControlPointTriples(points.data(), points.size());
    mesh->AppendPolygonVertexIndices(corners.data(), corners.size());
    mesh->BuildEdges();
    LayerElementNormal* normals = mesh->PrepareNormals(mesh->CornerCount());
    normals->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    LayerDataArray& array = *normals->DirectArray();
    void* block = array.LockData(kReadWriteAccess, TypeCode::Double4);
    std::fill_n(static_cast<Vec4d*>(block), array.Count(), Vec4d(0, 0, 1, 0));
    array.ReleaseData(block, TypeCode::Double4);
    FbxNode* node = FbxNode::MakeInContainer(scene, ("node" + std::to_string(m)).c_str());
    scene->RootNodeOf()->AttachChild(node);
    node->ConnectNodeAttribute(mesh);
    return mesh;
}

// An animated property of the shape's name on the base, as older files keep the weight.
void AddWeightProperty(FbxScene* scene, FbxAnimLayer* layer, FbxMesh* base, const char* name)
{
    PropertyRef weight =
        PropertyRef::CreateOnObject(base, DataTypeOf(StandardDataType::Number), name, "", false);
    weight.ChangeFlag(PropertyFlags::Animatable, true);
    FbxAnimCurveNode* curveNode = PropertyAnimation::CurveNodeInLayer(weight, layer, true);
    if (curveNode)
        curveNode->AttachCurve(FbxAnimCurve::CreateConnected(scene, ""), 0, false);
}

void BuildScene(FbxScene* scene, int meshCount, int shapesPerMesh)
{
    FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, "take");
    FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(stack, "base");
    std::vector<FbxMesh*> meshes;
    std::vector<FbxBlendShape*> blendShapes;
    for (int m = 0; m < meshCount; ++m)
    {
        meshes.push_back(GridMesh(scene, m));
        blendShapes.push_back(FbxBlendShape::MakeInContainer(scene, "blend"));
        meshes.back()->AttachDeformer(blendShapes.back());
    }
    const int pointCount = (kSide + 1) * (kSide + 1);
    for (int s = 0; s < shapesPerMesh; ++s)
        for (int m = 0; m < meshCount; ++m)
        {
            const std::string name = "shape" + std::to_string(s);
            FbxBlendShapeChannel* channel =
                FbxBlendShapeChannel::MakeInContainer(scene, name.c_str());
            blendShapes[size_t(m)]->AttachChannel(channel);
            FbxShape* shape = FbxShape::MakeInContainer(scene, name.c_str());
            shape->ResizeIndices(kMovedPoints);
            shape->ResetControlPoints(kMovedPoints);
            for (int k = 0; k < kMovedPoints; ++k)
            {
                shape->Indices()[k] = (s * 31 + k * 17) % pointCount;
                shape->ControlPointArray()[k] = Vec4d(0, 0, 0.5, 0);
            }
            channel->AttachTarget(shape, 100);
            AddWeightProperty(scene, layer, meshes[size_t(m)], name.c_str());
        }
}

void BM_ShapeTargets(benchmark::State& state)
{
    const int meshCount = int(state.range(0));
    const int shapesPerMesh = int(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        BuildScene(scene, meshCount, shapesPerMesh);
        state.ResumeTiming();
        KitStatus status;
        if (!Fbx7ReaderImpl::ConvertShapesToBlendShapes(*scene, status))
            state.SkipWithError(status.MessageText());
        state.PauseTiming();
        manager->DisposeManager();
        state.ResumeTiming();
    }
    state.counters["shapes"] = meshCount * shapesPerMesh;
}
BENCHMARK(BM_ShapeTargets)
    ->ArgNames({"meshes", "shapes"})
    ->Args({1, 1600})
    ->Args({2, 800})
    ->Args({40, 40})
    ->MinWarmUpTime(1.0)
    ->Unit(benchmark::kMillisecond);

} // namespace
