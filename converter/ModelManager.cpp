#include "converter/ModelManager.h"

#include "converter/FbxImporterException.h"
#include "converter/MaterialTextures.h"
#include "converter/MeshData.h"
#include "converter/RunDirectories.h"
#include "converter/SystemReason.h"
#include "engine/File.h"
#include "geometry/FbxMesh.h"
#include "geometry/NodeMaterials.h"
#include "scene/FbxNode.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

using namespace Urho3D;
using kit::FbxMesh;
using kit::FbxNode;

namespace
{

// The index range of a group's run of triangles, or false when it lies beyond what the engine
// can count.
bool GroupIndexRange(const MeshGeometryGroup& group, unsigned& start, unsigned& count)
{
    const int64_t first = group.start * 3;
    const int64_t indices = group.count * 3;
    if (first > UINT_MAX || indices > UINT_MAX)
        return false;
    start = unsigned(first);
    count = unsigned(indices);
    return true;
}

// A new model's draw range, before its buffers are filled: taken only when it lies within the
// mesh's indices, as a filled index buffer would require.
void SetPlannedRange(Geometry& geometry, const MeshGeometryGroup& group, unsigned indexCount)
{
    unsigned start, count;
    if (GroupIndexRange(group, start, count) && uint64_t{start} + count <= indexCount)
        geometry.SetDrawRange(TRIANGLE_LIST, start, count, 0, 0, false);
}

// A filled model's draw range with the vertices it reaches; one beyond the index buffer is
// refused.
void SetFilledRange(Geometry& geometry, const MeshGeometryGroup& group)
{
    unsigned start, count;
    if (GroupIndexRange(group, start, count))
        geometry.SetDrawRange(TRIANGLE_LIST, start, count, true);
}

} // namespace

ModelManager::ModelManager(Context* context, const String& sceneDirectory,
                           const String& relativeResourceDirectory)
    : context_(context), sceneDirectory_(sceneDirectory),
      subdirectory_(relativeResourceDirectory + "/Models"),
      shownDirectory_(JoinPath(sceneDirectory, ""))
{
}

int32_t ModelManager::ElementMask(const FbxNode* node)
{
    // Normals and UVs whatever the materials: a model is often given its material only in the
    // engine, and then needs them to be lit and textured. A second UV set never.
    int32_t mask = MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1;
    const int count = kit::NodeMaterials::CountMaterials(node);
    for (int i = 0; i < count; ++i)
        if (HasNormalMapTexture(kit::NodeMaterials::MaterialAt(node, i)))
            mask |= MASK_TANGENT;
    return mask;
}

SharedPtr<Model> ModelManager::GetModel(const String& name, const FbxMesh* mesh,
                                        const ModelKey& key)
{
    if (!mesh)
        return nullptr;
    if (const ModelEntry* entry = FindModel(mesh, key))
        return entry->model;
    return CreateModel(name, mesh, key).model;
}

Vector<int32_t> ModelManager::GeometryMaterials(const FbxMesh* mesh, const ModelKey& key) const
{
    const ModelEntry* entry = FindModel(mesh, key);
    return entry ? entry->geometryMaterials : Vector<int32_t>();
}

const ModelManager::ModelEntry* ModelManager::FindModel(const FbxMesh* mesh,
                                                        const ModelKey& key) const
{
    const auto found = entriesByMesh_.find(mesh);
    if (found == entriesByMesh_.end())
        return nullptr;
    for (const std::size_t index : found->second)
    {
        const ModelEntry& entry = models_[index];
        if (entry.key.geometricTransform == key.geometricTransform &&
            entry.key.elementMask == key.elementMask)
            return &entry;
    }
    return nullptr;
}

const ModelManager::ModelEntry& ModelManager::CreateModel(const String& name, const FbxMesh* mesh,
                                                          const ModelKey& key)
{
    // The buffers stay empty until the model is saved.
    SharedPtr<VertexBuffer> vertices(new VertexBuffer(context_));
    vertices->SetShadowed(true);
    SharedPtr<IndexBuffer> indices(new IndexBuffer(context_));
    indices->SetShadowed(true);
    // Three indices per polygon, known before the vertices are made.
    const unsigned indexCount = unsigned(std::size_t(mesh->PolygonCount()) * 3);

    SharedPtr<Model> model(new Model(context_));
    model->SetVertexBuffers({vertices}, {}, {});
    model->SetIndexBuffers({indices});
    model->SetName(names_.MakeUnique(JoinPath(subdirectory_, SanitizeName(name) + ".mdl")));

    ModelEntry entry{model, vertices, indices, mesh, key, {}};
    const PODVector<MeshGeometryGroup> groups = MeshData::GeometryGroups(*mesh);
    model->SetNumGeometries(unsigned(groups.size()));
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        SharedPtr<Geometry> geometry(new Geometry(context_));
        geometry->SetNumVertexBuffers(1);
        geometry->SetVertexBuffer(0, vertices);
        geometry->SetIndexBuffer(indices);
        SetPlannedRange(*geometry, groups[i], indexCount);
        model->SetNumGeometryLodLevels(unsigned(i), 1);
        model->SetGeometry(unsigned(i), 0, geometry);
        entry.geometryMaterials.push_back(groups[i].material);
    }

    entriesByMesh_[mesh].push_back(models_.size());
    models_.push_back(std::move(entry));
    return models_.back();
}

void ModelManager::SaveModels()
{
    if (models_.empty())
        return;
    MakeDirectoriesBelow(sceneDirectory_, subdirectory_);

    // The work is split by mesh: a mesh's layer arrays take read locks, which are not shared
    // between threads.
    Vector<const PODVector<std::size_t>*> work;
    for (const ModelEntry& entry : models_)
    {
        const PODVector<std::size_t>& entries = entriesByMesh_.at(entry.mesh);
        if (&entry == &models_[entries.front()])
            work.push_back(&entries);
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    // Of the models that failed, the earliest made is reported.
    std::exception_ptr failure;
    std::size_t failedModel = models_.size();
    std::mutex failureLock;
    const auto save = [&]
    {
        for (std::size_t i = next++; i < work.size() && !failed; i = next++)
            for (const std::size_t index : *work[i])
            {
                try
                {
                    SaveModel(models_[index]);
                }
                catch (...)
                {
                    const std::lock_guard<std::mutex> lock(failureLock);
                    failed = true;
                    if (index < failedModel)
                    {
                        failedModel = index;
                        failure = std::current_exception();
                    }
                    break;
                }
            }
    };
    // One mesh needs no helper, nor the system's count of processors (a file read).
    const std::size_t threads =
        work.size() < 2 ? 1
                        : std::min<std::size_t>(work.size(),
                                                std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    try
    {
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(save);
    }
    catch (const std::system_error&)
    {
        // Fewer threads do the same work.
    }
    save();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

void ModelManager::SaveModel(const ModelEntry& entry) const
{
    {
        const MeshData data(*entry.mesh, entry.key.geometricTransform, entry.key.elementMask);
        entry.vertices->SetSize(unsigned(data.VertexCount()), unsigned(data.ElementMask()), false);
        if (data.VertexCount() != 0)
            entry.vertices->SetData(data.VertexBytes());
        entry.indices->SetSize(unsigned(data.IndexCount()), true, false);
        if (data.IndexCount() != 0)
            entry.indices->SetData(data.Indices());
        entry.model->SetBoundingBox(data.BoundingBox());
        for (std::size_t i = 0; i < data.GroupCount(); ++i)
            SetFilledRange(*entry.model->GetGeometry(unsigned(i), 0), data.GroupAt(i));
    }

    const String& name = entry.model->GetName();
    File file(context_);
    // A file that loses bytes fails like one that cannot be opened.
    if (!file.Open(JoinPath(sceneDirectory_, name), FILE_WRITE) || !entry.model->Save(file) ||
        !file.Close())
        throw FbxImporterException(
            WithSystemReason("Failed to write model " + shownDirectory_ + name, file.GetError()));

    // Written: the bytes go back to this thread's heap for the next model.
    entry.vertices->SetSize(0, entry.vertices->GetElementMask(), false);
    entry.indices->SetSize(0, true, false);
}
