#include "converter/SceneBuilder.h"

#include "converter/CameraLightComponents.h"
#include "converter/FbxImporterException.h"
#include "converter/NodeTransform.h"
#include "converter/RunGlobals.h"
#include "converter/SettingsFile.h"
#include "converter/UrhoNodeLink.h"
#include "engine/DebugRenderer.h"
#include "engine/File.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "engine/StaticModel.h"
#include "engine/Zone.h"
#include "fileio/FileChangeWatch.h"
#include "foundation/FileStamp.h"
#include "geometry/FbxMesh.h"
#include "geometry/NodeMaterials.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <cstdio>
#include <optional>

using namespace Urho3D;
using namespace kit;

namespace
{

// Whether a node's own transform mirrors: its engine scale (the matrix's row lengths, all
// negated for a left-handed matrix) has a negative product.
bool Mirrors(const Vector3& scale)
{
    return scale.y_ * scale.x_ * scale.z_ < 0.0f;
}

} // namespace

SharedPtr<Node> BuildScene(FbxScene* scene, const ConversionOptions& options)
{
    // Loaded first: a settings file that does not load ends the run before any node exists.
    const SharedPtr<XMLFile> settings = LoadSettingsDocument(options);
    Context* context = Globals().context;
    SharedPtr<Node> root;
    if (options.rootKind == 1)
        root = new Node(context);
    else
    {
        root = new Scene(context);
        root->CreateComponent<Octree>();
        root->CreateComponent<DebugRenderer>();
    }

    FbxNode* fbxRoot = scene->RootNodeOf();
    LinkUrhoNode(fbxRoot, root);
    CreateChildNodes(fbxRoot);
    if (options.rootKind != 1)
        CreateZone(root, scene);
    // A node's own texts first, so that its settings-file animations come after them.
    ApplyUserProperties(scene, options);
    ApplySettingsFile(scene, settings ? settings->GetRoot() : XMLElement(), options);
    return root;
}

SharedPtr<XMLFile> LoadSettingsDocument(const ConversionOptions& options)
{
    if (!options.useSettings || options.settingsName.empty())
        return nullptr;
    Context* context = Globals().context;
    SharedPtr<XMLFile> document(new XMLFile(context));
    File file(context, options.settingsName, FILE_READ);
    // The file read is the one open, whatever its name leads to meanwhile: written while it is
    // read, it may give parts of two files.
    const auto stampOfOpenFile = [&file]() -> std::optional<FileStamp>
    {
        if (!file.IsOpen())
            return std::nullopt;
        return FileStamp::OfDescriptor(::fileno(static_cast<std::FILE*>(file.GetHandle())));
    };
    const std::optional<FileStamp> opened = stampOfOpenFile();
    const bool loaded = document->Load(file);
    if (stampOfOpenFile() != opened)
        throw FbxImporterException(String("Can't load settings file: ") + kFileChangedWhileRead);
    if (!loaded)
        throw FbxImporterException("Can't load settings file");
    return document;
}

void CreateChildNodes(FbxNode* node)
{
    struct Level
    {
        FbxNode* fbxNode;
        Node* node;
        int nextChild;
        // Whether the node's world transform mirrors: kept down the walk, so that no node
        // looks up its ancestors.
        bool mirrored;
    };
    Vector<Level> stack{{node, UrhoNodeOf(node), 0, false}};
    while (!stack.empty())
    {
        Level& level = stack.back();
        if (level.nextChild >= level.fbxNode->CountChildren())
        {
            stack.pop_back();
            continue;
        }
        FbxNode* child = level.fbxNode->ChildAt(level.nextChild++);
        const bool parentMirrored = level.mirrored;
        const SharedPtr<Node> converted = CreateNodeFromFbx(child, level.node, parentMirrored);
        LinkUrhoNode(child, converted);
        stack.push_back({child, converted, 0, parentMirrored != Mirrors(converted->GetScale())});
    }
}

SharedPtr<Node> CreateNodeFromFbx(FbxNode* fbxNode, Node* parent, bool parentMirrored)
{
    SharedPtr<Node> node(new Node(Globals().context));
    node->SetName(fbxNode->ReadName());
    node->SetParent(parent);

    const EngineTransform transform =
        EngineTransformOf(NodeTransformAt(fbxNode, TimeValue::Infinite()));
    node->SetPosition(transform.position);
    node->SetScale(transform.scale);
    node->SetRotation(transform.rotation);

    if (FbxMesh* mesh = fbxNode->MeshAttribute())
        CreateStaticModelFromFbx(node, mesh, fbxNode, parentMirrored != Mirrors(transform.scale));
    if (fbxNode->DefaultNodeAttribute())
    {
        if (const FbxLight* light = fbxNode->LightAttribute())
            CreateLightFromFbx(node, *light);
        if (const FbxCamera* camera = fbxNode->CameraAttribute())
            CreateCameraFromFbx(node, *camera);
    }
    return node;
}

void CreateStaticModelFromFbx(Node* node, FbxMesh* mesh, FbxNode* fbxNode, bool mirrored)
{
    StaticModel* staticModel = node->CreateComponent<StaticModel>();
    const ModelKey key{GeometricTransformOf(fbxNode), ModelManager::ElementMask(fbxNode)};
    RunGlobals& globals = Globals();
    staticModel->SetModel(globals.modelManager->GetModel(node->GetName(), mesh, key));
    // A node mirrored in the world shows its faces turned the other way: its materials cull
    // the others.
    const Vector<int32_t> materials = globals.modelManager->GeometryMaterials(mesh, key);
    for (unsigned i = 0; i < materials.size(); ++i)
        staticModel->SetMaterial(
            i, globals.materialManager->GetMaterial(
                   NodeMaterials::MaterialAt(fbxNode, materials[i]), mirrored));
    staticModel->SetCastShadows(mesh->castsShadows.ValueAsBool());
}

void CreateZone(Node* root, FbxScene* scene)
{
    Zone* zone = root->CreateComponent<Zone>();
    zone->SetBoundingBox(BoundingBox(-1000000.0f, 1000000.0f));
    const Color4d ambient = scene->GlobalSettingsOf()->AmbientColorOf();
    zone->SetAmbientColor(
        Color(float(ambient[0]), float(ambient[1]), float(ambient[2]), float(ambient[3])));
    zone->SetFogStart(1000000.0f);
    zone->SetFogEnd(1000001.0f);
}
