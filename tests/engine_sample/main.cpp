// Writes one small scene, in XML and in binary form, into the folder named on the command
// line, using every scene component with values that differ from their defaults, together
// with the resources it refers to under sample_Data/: a model, a material on a shipped
// technique, generated textures with their parameter files and an object animation. The
// files are meant to be opened in the real engine as a check that they load.

#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/DebugRenderer.h"
#include "engine/File.h"
#include "engine/FileSystem.h"
#include "engine/GraphicsLibrary.h"
#include "engine/Image.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/ObjectAnimation.h"
#include "engine/Octree.h"
#include "engine/PathUtils.h"
#include "engine/ProcessUtils.h"
#include "engine/ResourceCache.h"
#include "engine/Scene.h"
#include "engine/StaticModel.h"
#include "engine/Texture2D.h"
#include "engine/XMLFile.h"
#include "engine/Zone.h"

#include <cmath>

using namespace Urho3D;

namespace
{

// A generated image, the texture that names it and its parameter file.
struct GeneratedTexture
{
    // The texture only carries the PNG's resource name. The image holds the pixels written by
    // SavePNG, and the parameters become the .xml beside it.
    SharedPtr<Texture2D> texture;
    SharedPtr<Image> image;
    SharedPtr<XMLFile> parameters;
};

struct SampleResources
{
    // Written as sample_Data/Models/Box.mdl, and drawn by the box node's StaticModel.
    SharedPtr<Model> box;
    SharedPtr<Material> stone;
    Vector<GeneratedTexture> textures; // stone, lamp ramp, lamp shape
    // Referred to from the box node's variables rather than from a component.
    SharedPtr<ObjectAnimation> spin;
};

// A cube of 24 vertices (position, normal, uv), drawn as two geometries: the four side
// faces, then the top and bottom.
SharedPtr<Model> BuildBox(Context* context)
{
    // Each row gives a face's outward normal and two in-plane axes. A corner (c0, c1) sits at
    // 0.5*(n + c0*u + c1*v). For example, face 0 at (-1,-1) gives 0.5*((0,0,-1)+(-1,0,0)+(0,-1,0))
    // = (-0.5,-0.5,-0.5).
    static const float axes[6][3][3] = {
        // normal, u axis, v axis of each face
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    PODVector<float> vertices;
    PODVector<unsigned> indices;
    for (unsigned face = 0; face < 6; ++face)
    {
        const auto& [n, u, v] = axes[face];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            for (int i = 0; i < 3; ++i)
                vertices.push_back(0.5f * (n[i] + c[0] * u[i] + c[1] * v[i]));
            vertices.insert(vertices.end(), {n[0], n[1], n[2]});
            // Maps c from -1..1 to a uv in 0..1 with v flipped. So corner (-1,-1) gets (0,1), and
            // (1,1) gets (1,0).
            vertices.insert(vertices.end(), {0.5f * (c[0] + 1.0f), 0.5f * (1.0f - c[1])});
        }
        const unsigned base = face * 4;
        // Two triangles per face over its four vertices. For example, face 1 uses vertices 4 to 7
        // as 4,6,5 and 4,7,6.
        indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }

    SharedPtr<VertexBuffer> vertexBuffer(new VertexBuffer(context));
    vertexBuffer->SetSize(24, MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1);
    vertexBuffer->SetData(vertices.data());
    SharedPtr<IndexBuffer> indexBuffer(new IndexBuffer(context));
    // The index data is unsigned, so the buffer is sized for 32-bit indices.
    indexBuffer->SetSize(static_cast<unsigned>(indices.size()), true);
    indexBuffer->SetData(indices.data());

    SharedPtr<Model> model(new Model(context));
    model->SetName("sample_Data/Models/Box.mdl");
    model->SetVertexBuffers({vertexBuffer}, {}, {});
    model->SetIndexBuffers({indexBuffer});
    // Every corner lies at ±0.5 on each axis.
    model->SetBoundingBox(BoundingBox(-0.5f, 0.5f));
    model->SetNumGeometries(2);
    // Each pair is an index start and count. The first four faces take 24 indices from 0, and
    // faces 4 and 5 (top and bottom) take the next 12.
    const unsigned ranges[2][2] = {{0, 24}, {24, 12}};
    for (unsigned i = 0; i < 2; ++i)
    {
        SharedPtr<Geometry> geometry(new Geometry(context));
        geometry->SetNumVertexBuffers(1);
        geometry->SetVertexBuffer(0, vertexBuffer);
        geometry->SetIndexBuffer(indexBuffer);
        geometry->SetDrawRange(TRIANGLE_LIST, ranges[i][0], ranges[i][1]);
        // Both geometries share the one vertex and index buffer, each as LOD level 0.
        model->SetGeometry(i, 0, geometry);
    }
    return model;
}

// Builds a texture's parameter file: one address element for u and one for v, mipmaps off, and a
// black border color that is written only when either mode is "border".
SharedPtr<XMLFile> TextureParameters(Context* context, const char* uMode, const char* vMode)
{
    SharedPtr<XMLFile> xml(new XMLFile(context));
    XMLElement root = xml->CreateRoot("texture");
    XMLElement u = root.CreateChild("address");
    u.SetAttribute("coord", "u");
    u.SetAttribute("mode", uMode);
    XMLElement v = root.CreateChild("address");
    v.SetAttribute("coord", "v");
    v.SetAttribute("mode", vMode);
    root.CreateChild("mipmap").SetBool("enabled", false);
    if (String(uMode) == "border" || String(vMode) == "border")
        root.CreateChild("border").SetColor("color", Color::BLACK);
    return xml;
}

// An image of the size, filled by value(x, y) as grey, and its texture and parameters.
template <class F>
GeneratedTexture Generate(Context* context, const String& name, int width, int height,
                          const char* uMode, const char* vMode, F value)
{
    // Aggregate order must match the struct: texture, image, then parameters.
    GeneratedTexture generated{SharedPtr<Texture2D>(new Texture2D(context)),
                               SharedPtr<Image>(new Image(context)),
                               TextureParameters(context, uMode, vMode)};
    generated.texture->SetName(name);
    // One component per pixel, which suits the grey fill below.
    generated.image->SetSize(width, height, 1);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const float v = value(x, y);
            generated.image->SetPixel(x, y, Color(v, v, v, 1.0f));
        }
    }
    return generated;
}

SampleResources BuildResources(Context* context)
{
    SampleResources resources;
    resources.box = BuildBox(context);

    // The stone is an 8-pixel checker. For example, (0,0) gives (0+0)%2 = 0, so 0.35, and (8,0)
    // gives 1, so 0.8.
    resources.textures.push_back(
        Generate(context, "sample_Data/Textures/Stone.png", 64, 64, "wrap", "wrap",
                 [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 0.8f : 0.35f; }));
    // The ramp is a single row falling linearly from 1 at x = 0 to 0 at x = 127.
    resources.textures.push_back(Generate(context, "sample_Data/Textures/Lamp_Ramp.png", 128, 1,
                                          "border", "clamp",
                                          [](int x, int) { return 1.0f - x / 127.0f; }));
    // The shape maps pixels to -1..1 and gives 1 minus the distance from the centre. The centre is
    // near 1, the edge midpoints near 0, and the corners reach 1 - √2, below zero.
    resources.textures.push_back(Generate(context, "sample_Data/Textures/Lamp_Shape.png", 128, 128,
                                          "border", "border",
                                          [](int x, int y)
                                          {
                                              const float fx = 2.0f * x / 127.0f - 1.0f;
                                              const float fy = 2.0f * y / 127.0f - 1.0f;
                                              return 1.0f - std::sqrt(fx * fx + fy * fy);
                                          }));

    resources.stone = new Material(context);
    resources.stone->SetName("sample_Data/Materials/Stone.xml");
    resources.stone->SetNumTechniques(1);
    // Techniques come from the Data directory that main adds to the cache, so BuildResources must
    // run after that.
    Technique* diff =
        context->GetSubsystem<ResourceCache>()->GetResource<Technique>("Techniques/Diff.xml");
    if (!diff)
        ErrorExit("Unknown technique Diff", 1);
    resources.stone->SetTechnique(0, diff);
    // textures[0] is the stone, so the push order above fixes the index each user takes.
    resources.stone->SetTexture(TU_DIFFUSE, resources.textures[0].texture);
    resources.stone->SetShaderParameter("MatDiffColor", Vector4(1.0f, 0.95f, 0.9f, 1.0f));
    resources.stone->SetShaderParameter("MatSpecColor", Vector4(0.2f, 0.2f, 0.2f, 16.0f));

    // The box turns a quarter and rises, and moves its lamp child (child 0) along.
    resources.spin = new ObjectAnimation(context);
    resources.spin->SetName("sample_Data/Animations/Box_spin.xml");
    SharedPtr<ValueAnimation> position(new ValueAnimation(context));
    // The first key repeats the position that BuildScene gives the box.
    position->SetKeyFrame(0.0f, Vector3(0.5f, 0.0f, -2.25f));
    position->SetKeyFrame(1.0f, Vector3(0.5f, 1.0f, -2.25f));
    SharedPtr<ValueAnimation> rotation(new ValueAnimation(context));
    rotation->SetKeyFrame(0.0f, Quaternion::IDENTITY);
    rotation->SetKeyFrame(1.0f, Quaternion(0.707107f, 0.0f, 0.707107f, 0.0f));
    SharedPtr<ValueAnimation> lamp(new ValueAnimation(context));
    lamp->SetKeyFrame(0.0f, Vector3(0.0f, 3.0f, 0.0f));
    lamp->SetKeyFrame(0.5f, Vector3(0.0f, 4.0f, 0.0f));
    lamp->SetKeyFrame(1.0f, Vector3(0.0f, 3.0f, 0.0f));
    resources.spin->AddAttributeAnimation("Position", position, WM_CLAMP, 1.0f);
    resources.spin->AddAttributeAnimation("Rotation", rotation, WM_CLAMP, 1.0f);
    // "#0/Position" addresses the node's child 0, the Lamp. Position and Rotation clamp at their
    // last key. The lamp track loops, and its Y goes 3, 4, 3, so each pass ends where the next
    // begins.
    resources.spin->AddAttributeAnimation("#0/Position", lamp, WM_LOOP, 2.0f);
    return resources;
}

SharedPtr<Scene> BuildScene(Context* context, const SampleResources& resources)
{
    SharedPtr<Scene> scene(new Scene(context));
    scene->SetName("Sample");
    scene->SetTimeScale(0.5f);
    scene->CreateComponent<Octree>()->SetSize(
        BoundingBox(Vector3(-500.0f, -50.0f, -500.0f), Vector3(500.0f, 250.0f, 500.0f)), 6);
    scene->CreateComponent<DebugRenderer>()->SetLineAntiAlias(true);

    Node* box = scene->CreateChild("Box");
    box->SetPosition(Vector3(0.5f, 0.0f, -2.25f));
    box->SetRotation(Quaternion(0.92388f, 0.0f, 0.382683f, -0.0f));
    box->SetScale(Vector3(2.0f, 0.0f, -1.0f));
    auto* model = box->CreateComponent<StaticModel>();
    model->SetModel(resources.box);
    model->SetMaterial(0, resources.stone);
    // No engine component holds object animations: a node variable refers to it.
    box->SetVar("Animation",
                ResourceRef(ObjectAnimation::GetTypeStatic(), resources.spin->GetName()));
    model->SetCastShadows(true);
    model->SetDrawDistance(300.0f);
    model->SetViewMask(0x7);

    // The box's first child, which the animation's "#0/Position" track moves.
    Node* lamp = box->CreateChild("Lamp");
    lamp->SetPosition(Vector3(0.0f, 3.0f, 0.0f));
    lamp->SetRotation(Quaternion(0.707107f, 0.707107f, 0.0f, 0.0f));
    auto* spot = lamp->CreateComponent<Light>();
    spot->SetLightType(LIGHT_SPOT);
    spot->SetColor(Color(1.0f, 0.9f, 0.8f, 0.25f));
    spot->SetRange(510.0f);
    spot->SetFov(60.0f);
    spot->SetBrightness(0.75f);
    spot->SetRampTexture(resources.textures[1].texture);
    spot->SetShapeTexture(resources.textures[2].texture);
    spot->SetCastShadows(true);

    Node* bulb = scene->CreateChild("Bulb");
    bulb->SetPosition(Vector3(-4.0f, 2.0f, 1.0f));
    // A light of the default type with only its range set.
    bulb->CreateComponent<Light>()->SetRange(1000000.0f);

    Node* sun = scene->CreateChild("Sun");
    sun->SetRotation(Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    sun->CreateComponent<Light>()->SetLightType(LIGHT_DIRECTIONAL);

    Node* eye = scene->CreateChild("Camera01");
    eye->SetPosition(Vector3(0.0f, 1.7f, -10.0f));
    auto* camera = eye->CreateComponent<Camera>();
    camera->SetNearClip(1.0f);
    camera->SetFarClip(4000.0f);
    camera->SetFov(58.7155f);
    camera->SetFillMode(FILL_WIREFRAME);

    Node* top = scene->CreateChild("TopView");
    top->SetPosition(Vector3(0.0f, 50.0f, 0.0f));
    auto* ortho = top->CreateComponent<Camera>();
    ortho->SetOrthographic(true);
    ortho->SetOrthoSize(35.5f);

    auto* zone = scene->CreateComponent<Zone>();
    zone->SetBoundingBox(BoundingBox(-1000000.0f, 1000000.0f));
    zone->SetAmbientColor(Color(0.2f, 0.2f, 0.2f, 1.0f));
    zone->SetFogStart(1000000.0f);
    zone->SetFogEnd(1000001.0f);
    return scene;
}

// Writes the binary form with Save, or the XML form with SaveXML and a tab indent. Returns false
// when the file cannot be opened.
bool Write(Context* context, const Scene& scene, const String& path, bool binary)
{
    SharedPtr<File> file(new File(context, path, FILE_WRITE));
    if (!file->IsOpen())
        return false;
    return binary ? scene.Save(*file) : scene.Node::SaveXML(*file, "\t");
}

// Creates the folder first, because resource names carry subfolders such as sample_Data/Models.
// Fails when opening or saving fails.
bool WriteResource(Context* context, const Resource& resource, const String& path)
{
    context->GetSubsystem<FileSystem>()->CreateDir(GetPath(path));
    SharedPtr<File> file(new File(context, path, FILE_WRITE));
    return file->IsOpen() && resource.Save(*file);
}

bool WriteResources(Context* context, const SampleResources& resources, const String& folder)
{
    // && stops at the first failure, so later resources are not written.
    bool ok = WriteResource(context, *resources.box, folder + "/" + resources.box->GetName()) &&
              WriteResource(context, *resources.stone, folder + "/" + resources.stone->GetName()) &&
              WriteResource(context, *resources.spin, folder + "/" + resources.spin->GetName());
    for (const GeneratedTexture& generated : resources.textures)
    {
        const String path = folder + "/" + generated.texture->GetName();
        // Each texture's parameter file shares the PNG's path with .xml instead, so Stone.png gets
        // Stone.xml beside it. Once ok is false, no further file is written.
        ok = ok && WriteResource(context, *generated.parameters, ReplaceExtension(path, ".xml")) &&
             generated.image->SavePNG(path);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is accepted: the output folder.
    if (argc != 2)
        ErrorExit("Usage: engine_sample <outputFolder>", 1);
    SharedPtr<Context> context(new Context());
    context->RegisterSubsystem(new FileSystem(context));
    // Scene and graphics types are registered before any scene object or resource is created.
    RegisterSceneLibrary(context);
    RegisterGraphicsLibrary(context);
    // The shipped techniques, copied beside this program by the build.
    auto* cache = new ResourceCache(context);
    context->RegisterSubsystem(cache);
    // The "Data" folder beside the executable is where the technique lookup in BuildResources
    // searches.
    cache->AddResourceDir(context->GetSubsystem<FileSystem>()->GetProgramDir() + "Data");

    const String folder = argv[1];
    if (!context->GetSubsystem<FileSystem>()->CreateDir(folder))
        ErrorExit("Can't create folder " + folder, 1);
    const SampleResources resources = BuildResources(context);
    SharedPtr<Scene> scene = BuildScene(context, resources);
    // Writes the XML, then the binary, then the resources. The first failure skips the rest and
    // exits with code 1.
    if (!Write(context, *scene, folder + "/sample.xml", false) ||
        !Write(context, *scene, folder + "/sample.bin", true) ||
        !WriteResources(context, resources, folder))
        ErrorExit("Failed to write the sample scene into " + folder, 1);
    PrintLine("Wrote " + folder + "/sample.xml, " + folder + "/sample.bin and " + folder +
              "/sample_Data");
    return 0;
}
