// The engine's XML: any text parses or is refused; what a component or an object animation
// loads from it saves as XML that parses again, and loading and saving that once more gives
// the same text. The input is the XML text.

#include "FuzzInput.h"

#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/DebugRenderer.h"
#include "engine/GraphicsLibrary.h"
#include "engine/Light.h"
#include "engine/ObjectAnimation.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "engine/StaticModel.h"
#include "engine/VectorBuffer.h"
#include "engine/XMLFile.h"
#include "engine/Zone.h"

#include <string>

using namespace Urho3D;

namespace
{

Context* EngineContext()
{
    static const SharedPtr<Context> context = []
    {
        SharedPtr<Context> made(new Context());
        RegisterSceneLibrary(made);
        RegisterGraphicsLibrary(made);
        return made;
    }();
    return context;
}

// The saved form of what a fresh component of the type loads from the element.
String LoadAndSave(StringHash type, const XMLElement& source, VectorBuffer& sceneText)
{
    SharedPtr<Scene> scene(new Scene(EngineContext()));
    Component* component = scene->CreateChild("n")->CreateComponent(type);
    FUZZ_CHECK(component != nullptr);
    component->LoadXML(source);
    SharedPtr<XMLFile> saved(new XMLFile(EngineContext()));
    XMLElement root = saved->CreateRoot("component");
    FUZZ_CHECK(component->SaveXML(root));
    FUZZ_CHECK(scene->SaveXML(sceneText));
    return saved->ToString();
}

void CheckComponent(StringHash type, const XMLElement& source)
{
    VectorBuffer sceneText;
    const String first = LoadAndSave(type, source, sceneText);
    SharedPtr<XMLFile> reread(new XMLFile(EngineContext()));
    FUZZ_CHECK(reread->FromString(first));
    FUZZ_CHECK(LoadAndSave(type, reread->GetRoot(), sceneText) == first);
}

String SavedAnimation(const ObjectAnimation& animation)
{
    SharedPtr<XMLFile> saved(new XMLFile(EngineContext()));
    XMLElement root = saved->CreateRoot("objectanimation");
    FUZZ_CHECK(animation.SaveXML(root));
    return saved->ToString();
}

void CheckAnimation(const XMLElement& source)
{
    SharedPtr<ObjectAnimation> animation(new ObjectAnimation(EngineContext()));
    if (!animation->LoadXML(source))
        return;
    const String first = SavedAnimation(*animation);
    SharedPtr<XMLFile> reread(new XMLFile(EngineContext()));
    FUZZ_CHECK(reread->FromString(first));
    SharedPtr<ObjectAnimation> again(new ObjectAnimation(EngineContext()));
    FUZZ_CHECK(again->LoadXML(reread->GetRoot()));
    FUZZ_CHECK(SavedAnimation(*again) == first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const String text = input.Rest();
    SharedPtr<XMLFile> xml(new XMLFile(EngineContext()));
    if (!xml->FromString(text))
        return 0;
    const XMLElement root = xml->GetRoot();
    root.GetVariant();
    for (StringHash type :
         {Light::GetTypeStatic(), Camera::GetTypeStatic(), Zone::GetTypeStatic(),
          StaticModel::GetTypeStatic(), Octree::GetTypeStatic(), DebugRenderer::GetTypeStatic()})
        CheckComponent(type, root);
    CheckAnimation(root);
    return 0;
}
