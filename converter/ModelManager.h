#pragma once
// Makes the engine models that static models show, one per mesh shown the same way: nodes
// showing one mesh with equal geometric transforms (within 1e-6 per element) and equal
// requested vertex elements share a model. Each model gets a unique resource name below the
// resource directory's "Models", named after the first node that asked for it, and is written
// there at the end of the run.

#include "converter/ResourceFolder.h"
#include "converter/ResourceNames.h"
#include "engine/Context.h"
#include "engine/Model.h"
#include "engine/VectorBuffer.h"
#include "foundation/AffineMatrix.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kit
{
class FbxMesh;
class FbxNode;
} // namespace kit

class MeshData;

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

    // Makes and writes every model below the scene directory (Saving, then Finish); nothing
    // (not even the directory) when there is none. Throws FbxImporterException "Failed to
    // write model <file>: <reason>" for the first file, in the order the models were made, that
    // cannot be written.
    // Only the files keep the vertices and indices: the models' buffers are empty afterwards.
    void SaveModels();

    // The writing of the models, on threads of its own from its making until Finish, so that
    // the caller can write other folders meanwhile. Builder threads make the files' bytes,
    // several models at a time, while one writer creates the files in the order the models
    // were made: threads that create files in one folder at once wait for each other on its
    // lock, so more than one writer costs time instead of saving it. The writer starts a
    // builder each time it finds the next model not built, up to one per spare core: where
    // creating the files takes longer than building them one or two builders keep ahead, and
    // the others would only burn processor time waking and waiting. Destroyed unfinished (the
    // caller failed meanwhile), it stops the writing and waits for its threads.
    class Saving
    {
    public:
        explicit Saving(ModelManager& manager);
        Saving(const Saving&) = delete;
        Saving& operator=(const Saving&) = delete;
        ~Saving();

        // Waits for the writing; throws what SaveModels throws.
        void Finish();

    private:
        enum class State : uint8_t
        {
            Waiting,
            Building,
            Built
        };

        // Groups and bytes built ahead of the writer, at most, so that waiting files hold
        // little memory.
        static constexpr std::size_t kGroupsAheadPerBuilder = 16;
        static constexpr std::size_t kBytesAhead = std::size_t(4) << 20;
        static constexpr std::size_t kNone = ~std::size_t(0);

        // Takes a group no thread has begun for the calling thread.
        bool Claim(std::size_t group);
        // Makes the files' bytes of the group's models in the calling thread's data, or keeps
        // what that threw; their size.
        std::size_t Build(std::size_t group, MeshData& data);
        void BuildAhead();
        // Starts one more builder unless as many run as may, or one of them is not building.
        void AddBuilder();
        // Writes the groups in order, then waits for the builders it started.
        void WriteAll();
        void WriteInOrder();
        void Stop();

        ModelManager& manager_;
        // The models' folder, open while they are written; none when there are no models.
        std::optional<ResourceFolder> folder_;
        // Per mesh, its models: the models of a mesh are built on one thread, as its layer
        // arrays take read locks that threads do not share.
        std::vector<const Urho3D::PODVector<std::size_t>*> groups_;
        std::unique_ptr<std::atomic<State>[]> states_;
        // Per model, its file's bytes until written; per group, what building it threw.
        std::vector<Urho3D::VectorBuffer> files_;
        std::vector<std::exception_ptr> buildFailures_;
        std::exception_ptr failure_;
        std::size_t window_ = 1;
        std::mutex lock_;
        std::condition_variable builtOrStopped_;
        std::condition_variable writtenOrStopped_;
        // Guarded by lock_.
        std::size_t nextToBuild_ = 0;
        std::size_t written_ = 0;
        std::size_t bytesAhead_ = 0;
        std::size_t awaited_ = kNone;
        int idleBuilders_ = 0;
        int startingBuilders_ = 0;
        bool stopping_ = false;
        // The writer, without which Finish writes; the builders, which only the writer starts
        // and joins.
        std::thread writer_;
        std::size_t builderLimit_ = 0;
        std::vector<std::thread> builders_;
        bool finished_ = false;
    };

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
    // Fills a model's vertices, indices and bounding box, writes the model file's bytes and
    // empties its buffers again. Saving does it on several threads, one mesh each: reading a
    // mesh's arrays mostly waits for the first touch of their pages, which threads wait for
    // side by side, and the memory a thread gives back serves its next model. The vertices are
    // made in data, the calling thread's, which keeps its room from one model to the next.
    void BuildModelFile(const ModelEntry& entry, Urho3D::VectorBuffer& bytes, MeshData& data) const;
    // Writes a model's file in the models' folder; throws FbxImporterException when it cannot.
    void WriteModelFile(const ResourceFolder& folder, const ModelEntry& entry,
                        const Urho3D::VectorBuffer& bytes) const;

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
