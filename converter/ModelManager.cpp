#include "converter/ModelManager.h"

#include "converter/FbxImporterException.h"
#include "converter/MaterialTextures.h"
#include "converter/MeshData.h"
#include "converter/RunDirectories.h"
#include "converter/SystemReason.h"
#include "engine/File.h"
#include "foundation/UsableCores.h"
#include "geometry/FbxMesh.h"
#include "geometry/NodeMaterials.h"
#include "scene/FbxNode.h"

#include <algorithm>
#include <climits>
#include <system_error>

using namespace Urho3D;
using kit::FbxMesh;
using kit::FbxNode;

namespace
{

// A model file's bytes besides its vertices and indices: its header, counts and bounding box,
// and per geometry a range and a centre.
constexpr std::size_t kModelFileFrame = 128;
constexpr std::size_t kModelFileBytesPerGeometry = 48;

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
    Saving(*this).Finish();
}

ModelManager::Saving::Saving(ModelManager& manager) : manager_(manager)
{
    if (manager_.models_.empty())
        return;
    folder_.emplace(manager_.sceneDirectory_, manager_.subdirectory_);
    for (const ModelEntry& entry : manager_.models_)
    {
        const PODVector<std::size_t>& entries = manager_.entriesByMesh_.at(entry.mesh);
        if (&entry == &manager_.models_[entries.front()])
            groups_.push_back(&entries);
    }
    states_ = std::make_unique<std::atomic<State>[]>(groups_.size());
    for (std::size_t g = 0; g < groups_.size(); ++g)
        states_[g].store(State::Waiting, std::memory_order_relaxed);
    files_.resize(manager_.models_.size());
    buildFailures_.resize(groups_.size());
    // The caller goes on with its own writing and the writer makes the files: the other cores
    // build. One core does it all, on the caller, in Finish.
    const std::size_t cores = std::size_t(kit::UsableCores());
    if (cores < 2)
        return;
    const std::size_t builders = std::min(groups_.size() - 1, cores - 2);
    window_ = kGroupsAheadPerBuilder * std::max<std::size_t>(builders, 1);
    builders_.reserve(builders);
    builderLimit_ = builders;
    try
    {
        writer_ = std::thread([this] { WriteAll(); });
    }
    catch (const std::system_error&)
    {
        // Finish writes.
    }
}

ModelManager::Saving::~Saving()
{
    if (finished_)
        return;
    Stop();
    if (writer_.joinable())
        writer_.join();
}

void ModelManager::Saving::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (writer_.joinable())
        writer_.join();
    else
        WriteAll();
    if (failure_)
        std::rethrow_exception(failure_);
}

void ModelManager::Saving::Stop()
{
    {
        const std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    builtOrStopped_.notify_all();
    writtenOrStopped_.notify_all();
}

bool ModelManager::Saving::Claim(std::size_t group)
{
    State waiting = State::Waiting;
    return states_[group].compare_exchange_strong(waiting, State::Building,
                                                  std::memory_order_acq_rel);
}

std::size_t ModelManager::Saving::Build(std::size_t group, MeshData& data)
{
    std::size_t bytes = 0;
    try
    {
        for (const std::size_t index : *groups_[group])
        {
            manager_.BuildModelFile(manager_.models_[index], files_[index], data);
            bytes += files_[index].GetSize();
        }
    }
    catch (...)
    {
        buildFailures_[group] = std::current_exception();
    }
    return bytes;
}

void ModelManager::Saving::BuildAhead()
{
    MeshData data;
    std::unique_lock<std::mutex> guard(lock_);
    --startingBuilders_;
    for (;;)
    {
        while (nextToBuild_ < groups_.size() &&
               states_[nextToBuild_].load(std::memory_order_relaxed) != State::Waiting)
            ++nextToBuild_;
        if (stopping_ || nextToBuild_ == groups_.size())
            return;
        if (nextToBuild_ >= written_ + window_ || bytesAhead_ >= kBytesAhead)
        {
            ++idleBuilders_;
            writtenOrStopped_.wait(guard);
            --idleBuilders_;
            continue;
        }
        const std::size_t group = nextToBuild_++;
        // The writer may have claimed it meanwhile.
        if (!Claim(group))
            continue;
        guard.unlock();
        const std::size_t bytes = Build(group, data);
        guard.lock();
        bytesAhead_ += bytes;
        states_[group].store(State::Built, std::memory_order_release);
        if (awaited_ == group)
            builtOrStopped_.notify_one();
    }
}

void ModelManager::Saving::AddBuilder()
{
    if (builders_.size() >= builderLimit_)
        return;
    {
        // One that has not begun yet, or waits for room, would be as good as a new one.
        const std::lock_guard<std::mutex> guard(lock_);
        if (startingBuilders_ > 0 || idleBuilders_ > 0)
            return;
        ++startingBuilders_;
    }
    try
    {
        builders_.emplace_back([this] { BuildAhead(); });
    }
    catch (const std::system_error&)
    {
        // Those that run do the same work.
        builderLimit_ = builders_.size();
        const std::lock_guard<std::mutex> guard(lock_);
        --startingBuilders_;
    }
}

void ModelManager::Saving::WriteAll()
{
    WriteInOrder();
    // Told to stop, or done once every group is taken.
    for (std::thread& builder : builders_)
        builder.join();
}

void ModelManager::Saving::WriteInOrder()
{
    MeshData data;
    for (std::size_t group = 0; group < groups_.size(); ++group)
    {
        // The builders are behind (or none runs yet): one more joins them. A group no builder
        // has begun the writer builds itself, and counts none of its bytes as built ahead.
        bool ownBuild = false;
        if (states_[group].load(std::memory_order_acquire) != State::Built)
        {
            AddBuilder();
            ownBuild = Claim(group);
        }
        if (ownBuild)
            Build(group, data);
        else if (states_[group].load(std::memory_order_acquire) != State::Built)
        {
            std::unique_lock<std::mutex> guard(lock_);
            awaited_ = group;
            builtOrStopped_.wait(guard,
                                 [&]
                                 {
                                     return stopping_ || states_[group].load(
                                                             std::memory_order_acquire) ==
                                                             State::Built;
                                 });
            awaited_ = kNone;
            if (stopping_)
                return;
        }
        std::size_t bytes = 0;
        try
        {
            if (buildFailures_[group])
                std::rethrow_exception(buildFailures_[group]);
            for (const std::size_t index : *groups_[group])
            {
                bytes += files_[index].GetSize();
                manager_.WriteModelFile(*folder_, manager_.models_[index], files_[index]);
                files_[index] = VectorBuffer();
            }
        }
        catch (...)
        {
            failure_ = std::current_exception();
            Stop();
            return;
        }
        const std::lock_guard<std::mutex> guard(lock_);
        written_ = group + 1;
        if (!ownBuild)
            bytesAhead_ -= bytes;
        // Builders waiting for room go on once half of it is free: a wake-up per model written
        // would cost more than building it.
        if (idleBuilders_ > 0 && nextToBuild_ < written_ + window_ / 2 &&
            bytesAhead_ < kBytesAhead / 2)
            writtenOrStopped_.notify_all();
    }
}

void ModelManager::BuildModelFile(const ModelEntry& entry, VectorBuffer& bytes,
                                  MeshData& data) const
{
    data.Make(*entry.mesh, entry.key.geometricTransform, entry.key.elementMask);
    entry.vertices->SetSize(unsigned(data.VertexCount()), unsigned(data.ElementMask()), false);
    if (data.VertexCount() != 0)
        entry.vertices->SetData(data.VertexBytes());
    entry.indices->SetSize(unsigned(data.IndexCount()), true, false);
    if (data.IndexCount() != 0)
        entry.indices->SetData(data.Indices());
    entry.model->SetBoundingBox(data.BoundingBox());
    for (std::size_t i = 0; i < data.GroupCount(); ++i)
        SetFilledRange(*entry.model->GetGeometry(unsigned(i), 0), data.GroupAt(i));
    // The file is its vertices and indices and some hundred bytes of counts and ranges: room
    // for them at once spares the growing buffer's copies.
    bytes.Reserve(entry.vertices->GetVertexCount() * std::size_t(entry.vertices->GetVertexSize()) +
                  entry.indices->GetIndexCount() * std::size_t(entry.indices->GetIndexSize()) +
                  kModelFileFrame + kModelFileBytesPerGeometry * entry.model->GetNumGeometries());
    entry.model->Save(bytes);
    // Made: the buffers' bytes go back to this thread's heap for the next model.
    entry.vertices->SetSize(0, entry.vertices->GetElementMask(), false);
    entry.indices->SetSize(0, true, false);
}

void ModelManager::WriteModelFile(const ResourceFolder& folder, const ModelEntry& entry,
                                  const VectorBuffer& bytes) const
{
    const String& name = entry.model->GetName();
    File file(context_);
    // A file that loses bytes fails like one that cannot be opened.
    if (!folder.OpenForWriting(file, name) ||
        file.Write(bytes.GetData(), bytes.GetSize()) != bytes.GetSize() || !file.Close())
        throw FbxImporterException(
            WithSystemReason("Failed to write model " + shownDirectory_ + name, file.GetError()));
}
