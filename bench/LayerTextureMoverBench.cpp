// How fast the material conversion of older files runs on a mesh of 3 * 10^5 triangles whose
// layer 0 picks one of 4 materials and one of 8 diffuse textures per polygon and whose layer 1
// lays one more diffuse texture over every polygon: 8 distinct records, each with a layered
// texture. Items per second count polygons; each iteration converts a freshly built scene.
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSurfaceLambert.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/LayerTextureMover.h"
#include "geometry/MeshLayer.h"
#include "geometry/NodeMaterials.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace kit;

constexpr int32_t kPolygons = 300000;
constexpr int32_t kMaterials = 4;
constexpr int32_t kTextures = 8;

// An IndexToDirect element mapped by polygon whose index of polygon p is p % modulo.
void FillIndices(LayerElement& element, int32_t modulo)
{
    element.SetMappingMode(LayerMappingMode::ByPolygon);
    element.SetReferenceMode(LayerReferenceMode::IndexToDirect);
    LayerDataArray& indices = *element.IndexArray();
    indices.ResizeExact(kPolygons);
    void* block = indices.LockData(kReadWriteAccess, TypeCode::Integer);
    int32_t* values = static_cast<int32_t*>(block);
    for (int32_t p = 0; p < kPolygons; ++p)
        values[p] = p % modulo;
    indices.ReleaseData(block, TypeCode::Integer);
}

LayerElementTexture* DiffuseTextures(FbxMesh& mesh, int32_t layer, FbxScene& scene, int count)
{
    LayerElementTexture* element = LayerElementTexture::Create(&mesh, "");
    mesh.LayerAt(layer)->AssignTextures(LayerKind::FirstChannel, element);
    for (int t = 0; t < count; ++t)
    {
        FbxTexture* texture = FbxFileTexture::MakeInContainer(&scene, "texture");
        element->DirectArray()->Append(&texture, TypeCode::Reference);
    }
    return element;
}

FbxScene* BuildScene(FbxObjectManager* manager)
{
    FbxScene* scene = FbxScene::MakeInManager(manager, "");
    FbxMesh* mesh = FbxMesh::MakeInContainer(scene, "mesh");
    std::vector<int32_t> corners;
    corners.reserve(size_t(kPolygons) * 3);
    for (int32_t p = 0; p < kPolygons; ++p)
        corners.insert(corners.end(), {0, 1, -3});
    mesh->AppendPolygonVertexIndices(corners.data(), corners.size());
    mesh->AddLayer();
    mesh->AddLayer();
    FbxNode* node = FbxNode::MakeInContainer(scene, "node");
    scene->RootNodeOf()->AttachChild(node);
    node->ConnectNodeAttribute(mesh);
    for (int m = 0; m < kMaterials; ++m)
        NodeMaterials::ConnectMaterial(node, FbxSurfaceLambert::MakeInContainer(scene, "wood"));
    LayerElementMaterial* materials = LayerElementMaterial::Create(mesh, "");
    mesh->LayerAt(0)->AssignMaterials(materials);
    FillIndices(*materials, kMaterials);
    FillIndices(*DiffuseTextures(*mesh, 0, *scene, kTextures), kTextures);
    LayerElementTexture* over = DiffuseTextures(*mesh, 1, *scene, 1);
    over->SetMappingMode(LayerMappingMode::AllSame);
    over->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    const int32_t zero = 0;
    over->IndexArray()->Append(&zero, TypeCode::Integer);
    return scene;
}

void BM_LayerTexturesToMaterials(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxScene* scene = BuildScene(manager);
        state.ResumeTiming();
        LayerTextureMover mover(manager, nullptr);
        benchmark::DoNotOptimize(mover.LayerTexturesToMaterials(scene));
        state.PauseTiming();
        manager->DisposeManager();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPolygons));
}
BENCHMARK(BM_LayerTexturesToMaterials)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
