// Writes one small scene, in XML and in binary form, into the folder named on the command
// line, using every scene component with values that differ from their defaults. The files
// are meant to be opened in the real engine as a check that they load.

#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/DebugRenderer.h"
#include "engine/File.h"
#include "engine/FileSystem.h"
#include "engine/GraphicsLibrary.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "engine/ProcessUtils.h"
#include "engine/Scene.h"
#include "engine/StaticModel.h"
#include "engine/Zone.h"

using namespace Urho3D;

namespace
{

SharedPtr<Resource> NamedResource(Context* context, const String& name)
{
    SharedPtr<Resource> resource(new Resource(context));
    resource->SetName(name);
    return resource;
}

SharedPtr<Scene> BuildScene(Context* context)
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
    // Resource names only: the sample ships no resources, and a loader that misses them
    // leaves the slots empty.
    model->SetModel(NamedResource(context, "sample_Data/Models/Box.mdl"), 2);
    model->SetMaterial(0, NamedResource(context, "sample_Data/Materials/Stone.xml"));
    model->SetCastShadows(true);
    model->SetDrawDistance(300.0f);
    model->SetViewMask(0x7);

    Node* lamp = box->CreateChild("Lamp");
    lamp->SetPosition(Vector3(0.0f, 3.0f, 0.0f));
    lamp->SetRotation(Quaternion(0.707107f, 0.707107f, 0.0f, 0.0f));
    auto* spot = lamp->CreateComponent<Light>();
    spot->SetLightType(LIGHT_SPOT);
    spot->SetColor(Color(1.0f, 0.9f, 0.8f, 0.25f));
    spot->SetRange(510.0f);
    spot->SetFov(60.0f);
    spot->SetBrightness(0.75f);
    spot->SetRampTexture(NamedResource(context, "sample_Data/Textures/Lamp_Ramp.png"));
    spot->SetShapeTexture(NamedResource(context, "sample_Data/Textures/Lamp_Shape.png"));
    spot->SetCastShadows(true);

    Node* bulb = scene->CreateChild("Bulb");
    bulb->SetPosition(Vector3(-4.0f, 2.0f, 1.0f));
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

bool Write(Context* context, const Scene& scene, const String& path, bool binary)
{
    SharedPtr<File> file(new File(context, path, FILE_WRITE));
    if (!file->IsOpen())
        return false;
    return binary ? scene.Save(*file) : scene.Node::SaveXML(*file, "\t");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        ErrorExit("Usage: engine_sample <outputFolder>", 1);
    SharedPtr<Context> context(new Context());
    context->RegisterSubsystem(new FileSystem(context));
    RegisterSceneLibrary(context);
    RegisterGraphicsLibrary(context);

    const String folder = argv[1];
    if (!context->GetSubsystem<FileSystem>()->CreateDir(folder))
        ErrorExit("Can't create folder " + folder, 1);
    SharedPtr<Scene> scene = BuildScene(context);
    if (!Write(context, *scene, folder + "/sample.xml", false) ||
        !Write(context, *scene, folder + "/sample.bin", true))
        ErrorExit("Failed to write the sample scene into " + folder, 1);
    PrintLine("Wrote " + folder + "/sample.xml and " + folder + "/sample.bin");
    return 0;
}
