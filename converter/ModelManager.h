#pragma once
// Makes the engine models that static models show, one per mesh shown the same way: nodes
// showing one mesh with equal geometric transforms (within 1e-6 per element) and equal
// requested vertex elements share a model. Each model gets a unique resource name below the
// resource directory's "Models", named after the first node that asked for it, and is written
// there at the end of the run.

#include "converter/ResourceNames.h"
#include "engine/Context.h"
#include "engine/Model.h"
#include "foundation/AffineMatrix.h"

#include <cstdint>
#include <unordered_map>

namespace kit
{
class FbxMesh;
class FbxNode;
} // namespace kit

// What decides, besides the mesh, whether two nodes can share a model.
struct ModelKey
{
    kit::AffineMatrix geometricTransform;
    // The vertex elements asked for (ModelManager::ElementMask).
    int32_t elementMask;
};

class ModelManager : public Urho3D::RefCounted
{
public:
    // Resource names start with the relative resource directory; files go below the scene
    // directory.
    ModelManager(Urho3D::Context* context, const Urho3D::String& sceneDirectory,
                 const Urho3D::String& relativeResourceDirectory);

    // The vertex elements a node's model asks for: position, normal and first texture
    // coordinates always (a model holds those its mesh has); tangents too when one of the
    // node's materials has a normal map.
    static int32_t ElementMask(const kit::FbxNode* node);

    // The model made for the mesh and key, made now when there is none; null for no mesh.
    Urho3D::SharedPtr<Urho3D::Model> GetModel(const Urho3D::String& name, const kit::FbxMesh* mesh,
                                              const ModelKey& key);
    // The material index of each geometry of that model, in geometry order; empty when the
    // model has not been made.
    Urho3D::Vector<int32_t> GeometryMaterials(const kit::FbxMesh* mesh, const ModelKey& key) const;

    // Messages name a written file as this followed by its resource name (the scene directory
    // as the user named it, while the files are written elsewhere until the run ends); by
    // default the scene directory and "/".
    void SetShownDirectory(const Urho3D::String& prefix) { shownDirectory_ = prefix; }

    // Makes and writes every model below the scene directory, several at a time; nothing (not
    // even the directory) when there is none. Throws FbxImporterException "Failed to write
    // model <file>: <reason>" when a file cannot be written (the earliest made of those that
    // failed).
    // Only the files keep the vertices and indices: the models' buffers are empty afterwards.
    void SaveModels();

private:
    struct ModelEntry
    {
        Urho3D::SharedPtr<Urho3D::Model> model;
        Urho3D::SharedPtr<Urho3D::VertexBuffer> vertices;
        Urho3D::SharedPtr<Urho3D::IndexBuffer> indices;
        const kit::FbxMesh* mesh;
        ModelKey key;
        Urho3D::Vector<int32_t> geometryMaterials;
    };

    const ModelEntry* FindModel(const kit::FbxMesh* mesh, const ModelKey& key) const;
    // Makes the model with its name and geometries; its buffers stay empty until it is saved.
    const ModelEntry& CreateModel(const Urho3D::String& name, const kit::FbxMesh* mesh,
                                  const ModelKey& key);
    // Fills a model's vertices, indices and bounding box, writes its file and empties its
    // buffers again. SaveModels does it on several threads, one mesh each: reading a mesh's
    // arrays mostly waits for the first touch of their pages, which threads wait for side by
    // side, and the memory a thread gives back serves its next model.
    void SaveModel(const ModelEntry& entry) const;

    Urho3D::SharedPtr<Urho3D::Context> context_;
    Urho3D::String sceneDirectory_;
    Urho3D::String subdirectory_;
    Urho3D::String shownDirectory_;
    // In creation order; a mesh's entries are listed by mesh so that finding one does not
    // scan the others.
    Urho3D::Vector<ModelEntry> models_;
    std::unordered_map<const kit::FbxMesh*, Urho3D::PODVector<std::size_t>> entriesByMesh_;
    ResourceNameSet names_;
};
