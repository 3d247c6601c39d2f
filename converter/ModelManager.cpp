#include "converter/ModelManager.h"

#include "converter/FbxImporterException.h"
#include "converter/MaterialTextures.h"
#include "converter/MeshData.h"
#include "converter/RunDirectories.h"
#include "engine/File.h"
#include "engine/FileSystem.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSurfaceMaterial.h"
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

// The vertex elements one material needs; a second texture coordinate set never.
int32_t MaterialElementMask(const kit::FbxSurfaceMaterial* material)
{
    int32_t mask = MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1;
    if (HasNormalMapTexture(material))
        mask |= MASK_TANGENT;
    return mask;
}

// A geometry's draw range: its run of triangles. A range beyond the index buffer is refused
// either way; one beyond what the engine can count is not handed to it.
void SetGroupRange(Geometry& geometry, const MeshGeometryGroup& group, bool findVertexRange)
{
    const int64_t start = group.start * 3;
    const int64_t count = group.count * 3;
    if (start <= UINT_MAX && count <= UINT_MAX)
        geometry.SetDrawRange(TRIANGLE_LIST, unsigned(start), unsigned(count), findVertexRange);
}

} // namespace

ModelManager::ModelManager(Context* context, const String& sceneDirectory,
                           const String& relativeResourceDirectory)
    : context_(context), sceneDirectory_(sceneDirectory),
      subdirectory_(relativeResourceDirectory + "/Models")
{
}

int32_t ModelManager::ElementMask(const FbxNode* node)
{
    int32_t mask = MASK_POSITION;
    const int count = kit::NodeMaterials::CountMaterials(node);
    for (int i = 0; i < count; ++i)
        mask |= MaterialElementMask(kit::NodeMaterials::MaterialAt(node, i));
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
    SharedPtr<VertexBuffer> vertices(new VertexBuffer(context_));
    vertices->SetShadowed(true);
    // Three indices per polygon, known before the vertices are made.
    SharedPtr<IndexBuffer> indices(new IndexBuffer(context_));
    indices->SetShadowed(true);
    indices->SetSize(unsigned(std::size_t(mesh->PolygonCount()) * 3), true, false);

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
        SetGroupRange(*geometry, groups[i], false);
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
    FileSystem(context_).CreateDir(JoinPath(sceneDirectory_, subdirectory_));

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
                    FillModel(models_[index]);
                    WriteModel(models_[index]);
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
    const std::size_t threads =
        std::min<std::size_t>(work.size(), std::max(1u, std::thread::hardware_concurrency()));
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

void ModelManager::FillModel(const ModelEntry& entry)
{
    const MeshData data(*entry.mesh, entry.key.geometricTransform, entry.key.elementMask);
    entry.vertices->SetSize(unsigned(data.VertexCount()), unsigned(data.ElementMask()), false);
    if (data.VertexCount() != 0)
        entry.vertices->SetData(data.VertexBytes());
    if (data.IndexCount() != 0)
        entry.indices->SetData(data.Indices());
    entry.model->SetBoundingBox(data.BoundingBox());
    for (std::size_t i = 0; i < data.GroupCount(); ++i)
        SetGroupRange(*entry.model->GetGeometry(unsigned(i), 0), data.GroupAt(i), true);
}

void ModelManager::WriteModel(const ModelEntry& entry) const
{
    const String path = JoinPath(sceneDirectory_, entry.model->GetName());
    File file(context_);
    // A file that loses bytes fails like one that cannot be opened.
    if (!file.Open(path, FILE_WRITE) || !entry.model->Save(file) || !file.Close())
        throw FbxImporterException("Failed to write model " + path);
}
