// Where the bytes of an array-heavy scene go: the array-heavy yardstick (gen_fbx.py --meshes 500
// --polys 3980 --ngons 40 --keys 60 --depth 5, named by KESTROVA_BIG_FBX, else bigfiles/big.fbx
// beside the repository) is imported once and every mesh array is summed over the meshes.
//
// Per array, `<array> held_MiB` is what the scene keeps (count x the value's size in the
// scene's type: control points and normals four doubles, UVs two), `<array> room_MiB` the
// room behind it where the array keeps room of its own (layer element buffers), and
// `<array> file_MiB` the same values as the file stores them (points, normals, binormals and
// tangents three doubles, UVs two, colours four, indices one int32); polygon records have no
// counterpart in the file. `arrays held_MiB` and `arrays file_MiB` sum them, `scene_heap_MiB`
// is the heap's growth over the import with the reader released (mallinfo2: exact, unlike
// resident pages) and `other_MiB` what the scene holds beside the mesh arrays (objects,
// properties, curves with their keys, links).
#include "fileio/FbxImporter.h"
#include "geometry/FbxMesh.h"
#include "geometry/LayerElement.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace
{

using namespace kit;

constexpr double kMiB = 1024.0 * 1024.0;

std::string ArrayHeavyPath()
{
    if (const char* path = std::getenv("KESTROVA_BIG_FBX"))
        return path;
    return (std::filesystem::path(KESTROVA_SOURCE_DIR) / "../bigfiles/big.fbx").string();
}

double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

struct ArrayBytes
{
    double held = 0;
    double room = 0;
    double file = 0;
};

// The element kinds 1 to 13 by name, with the bytes one direct value takes in a file.
struct KindRow
{
    int32_t kind;
    const char* name;
    double fileValueBytes; // 0: as held
};
constexpr KindRow kKinds[] = {
    {LayerKind::Normal, "normals", 24},      {LayerKind::Binormal, "binormals", 24},
    {LayerKind::Tangent, "tangents", 24},    {LayerKind::Material, "materials", 0},
    {LayerKind::PolygonGroup, "groups", 0},  {LayerKind::UV, "uvs", 16},
    {LayerKind::VertexColor, "colours", 32}, {LayerKind::Smoothing, "smoothing", 0},
    {LayerKind::VertexCrease, "vertex_creases", 0}, {LayerKind::EdgeCrease, "edge_creases", 0},
    {LayerKind::Hole, "holes", 0},           {LayerKind::UserData, "user_data", 0},
    {LayerKind::Visibility, "visibility", 0},
};

void AddLayerArray(ArrayBytes& bytes, const LayerDataArray* array, double fileValueBytes)
{
    const LayerElementBuffer* buffer = array ? array->Buffer() : nullptr;
    if (!buffer || buffer->Count() == 0)
        return;
    const double size = buffer->ElementSize();
    bytes.held += buffer->Count() * size;
    bytes.room += double(buffer->CapacityBlocks()) * LayerElementBuffer::kBlockElements * size;
    bytes.file += buffer->Count() * (fileValueBytes > 0 ? fileValueBytes : size);
}

// Every mesh array of the scene, summed over its meshes, by array name.
std::map<std::string, ArrayBytes> MeshArrays(const FbxScene& scene)
{
    std::map<std::string, ArrayBytes> arrays;
    auto addPlain = [&](const char* name, double count, double heldSize, double fileSize) {
        ArrayBytes& bytes = arrays[name];
        bytes.held += count * heldSize;
        bytes.room += count * heldSize;
        bytes.file += count * fileSize;
    };
    const int meshes = scene.CountGeometries<FbxMesh>();
    for (int m = 0; m < meshes; ++m)
    {
        const FbxMesh& mesh = *scene.GeometryAt<FbxMesh>(m);
        addPlain("points", mesh.ControlPointCount(), sizeof(Vec4d), 3 * sizeof(double));
        addPlain("polygons", mesh.PolygonCount(), sizeof(PolygonRecord), 0);
        addPlain("corners", mesh.CornerCount(), sizeof(int32_t), sizeof(int32_t));
        addPlain("edges", mesh.EdgeCount(), sizeof(int32_t), sizeof(int32_t));
        for (const KindRow& row : kKinds)
            for (int32_t n = 0; const LayerElement* element = mesh.ElementOfKindAt(row.kind, n);
                 ++n)
            {
                AddLayerArray(arrays[std::string(row.name) + " direct"], element->DirectArray(),
                              row.fileValueBytes);
                if (element->UsesIndexArray())
                    AddLayerArray(arrays[std::string(row.name) + " index"],
                                  element->IndexArray(), 0);
            }
    }
    return arrays;
}

void BM_MeshArrayBytes(benchmark::State& state)
{
    const std::string path = ArrayHeavyPath();
    if (!std::filesystem::exists(path))
    {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    for (auto _ : state)
    {
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        const double heapBefore = HeapBytes();
        if (!importer->PrepareFile(path.c_str(), -1, nullptr) || !importer->RunImport(scene))
            state.SkipWithError(importer->Status().MessageText());
        importer->ReleaseReader();
        const double sceneHeap = HeapBytes() - heapBefore;

        ArrayBytes total;
        for (const auto& [name, bytes] : MeshArrays(*scene))
        {
            if (bytes.held == 0)
                continue;
            state.counters[name + " held_MiB"] = bytes.held / kMiB;
            if (bytes.room != bytes.held)
                state.counters[name + " room_MiB"] = bytes.room / kMiB;
            if (bytes.file > 0)
                state.counters[name + " file_MiB"] = bytes.file / kMiB;
            total.held += bytes.held;
            total.room += bytes.room;
            total.file += bytes.file;
        }
        state.counters["arrays held_MiB"] = total.held / kMiB;
        state.counters["arrays room_MiB"] = total.room / kMiB;
        state.counters["arrays file_MiB"] = total.file / kMiB;
        state.counters["scene_heap_MiB"] = sceneHeap / kMiB;
        state.counters["other_MiB"] = (sceneHeap - total.room) / kMiB;
        state.counters["meshes"] = scene->CountGeometries<FbxMesh>();
        manager->DisposeManager();
    }
}
BENCHMARK(BM_MeshArrayBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
