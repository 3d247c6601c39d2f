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

#include <climits>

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
    const MeshData data(*mesh, key.geometricTransform, key.elementMask);

    SharedPtr<VertexBuffer> vertices(new VertexBuffer(context_));
    vertices->SetShadowed(true);
    vertices->SetSize(unsigned(data.VertexCount()), unsigned(data.ElementMask()), false);
    if (data.VertexCount() != 0)
        vertices->SetData(data.VertexBytes());

    SharedPtr<IndexBuffer> indices(new IndexBuffer(context_));
    indices->SetShadowed(true);
    indices->SetSize(unsigned(data.IndexCount()), true, false);
    if (data.IndexCount() != 0)
        indices->SetData(data.Indices());

    SharedPtr<Model> model(new Model(context_));
    model->SetVertexBuffers({vertices}, {}, {});
    model->SetIndexBuffers({indices});
    model->SetBoundingBox(data.BoundingBox());
    model->SetName(names_.MakeUnique(JoinPath(subdirectory_, SanitizeName(name) + ".mdl")));

    ModelEntry entry{model, mesh, key, {}};
    model->SetNumGeometries(unsigned(data.GroupCount()));
    for (std::size_t i = 0; i < data.GroupCount(); ++i)
    {
        const MeshGeometryGroup& group = data.GroupAt(i);
        SharedPtr<Geometry> geometry(new Geometry(context_));
        geometry->SetNumVertexBuffers(1);
        geometry->SetVertexBuffer(0, vertices);
        geometry->SetIndexBuffer(indices);
        // A range beyond the index buffer is refused either way; one beyond what the engine
        // can count is not handed to it.
        const int64_t start = group.start * 3;
        const int64_t count = group.count * 3;
        if (start <= UINT_MAX && count <= UINT_MAX)
            geometry->SetDrawRange(TRIANGLE_LIST, unsigned(start), unsigned(count), true);
        model->SetNumGeometryLodLevels(unsigned(i), 1);
        model->SetGeometry(unsigned(i), 0, geometry);
        entry.geometryMaterials.push_back(group.material);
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
    for (const ModelEntry& entry : models_)
    {
        const String path = JoinPath(sceneDirectory_, entry.model->GetName());
        File file(context_);
        // A file that loses bytes fails like one that cannot be opened.
        if (!file.Open(path, FILE_WRITE) || !entry.model->Save(file) || !file.Close())
            throw FbxImporterException("Failed to write model " + path);
    }
}
