// The "Connections" section of 6.x files: what a record links to a node but belongs to its
// light or camera lands on that attribute, and a record read twice links once.
#include "Fbx6ReadFixture.h"

#include "foundation/KitStatus.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"

#include <string>

using namespace kit;
using namespace kit_test;

namespace
{

// Models "Cam" (camera), "Lamp" (light), "Box" (mesh) and "Empty" (no attribute), a deformer
// and the textures named; the connections as connect writes them.
template <class Writer, class Connections>
void WriteScene(Writer& w, std::initializer_list<const char*> textures, Connections connect)
{
    // Declares the Model, Texture and Deformer types ahead of the Objects section that holds
    // records of those kinds.
    WriteDefinitions(w, {"Model", "Texture", "Deformer"});
    w.Begin("Objects");
    // The sub-type written after each name decides which attribute the reader gives the node: the
    // tests read a camera from "Cam" and a light from "Lamp", and "Box" has an attribute at index
    // 0. Every model carries a Version of 232.
    for (const auto& [name, subType] : {std::pair{"Cam", "Camera"}, std::pair{"Lamp", "Light"},
                                        std::pair{"Box", "Mesh"}, std::pair{"Empty", "Nothing"}})
        BeginObject(w, "Model", name, subType).Begin("Version").Int(232).End().End();
    // Each named texture becomes its own object with a Type record. An empty list writes no
    // texture object at all.
    for (const char* texture : textures)
    {
        BeginObject(w, "Texture", texture, "");
        w.Begin("Type").String("TextureVideoClip").End();
        w.End();
    }
    // "Bend" is written in every scene, even where no connection names it; only
    // ARecordReadTwiceLinksOnce links it, to "Box".
    BeginObject(w, "Deformer", "Bend", "Bender").Begin("Version").Int(100).End().End();
    w.End();
    // The connect callback writes its records inside this section in its own order, so a test can
    // repeat records to check duplicates.
    w.Begin("Connections");
    connect(w);
    w.End();
}

// How many times the property has the object as a source.
int LinksFrom(const PropertyRef& property, const FbxObject* source)
{
    // Counts matches rather than testing for presence, so a link made twice shows as 2 and the
    // "links once" checks can catch it.
    int count = 0;
    for (int i = 0; i < property.SourceObjectCount(); ++i)
        count += property.SourceObjectAt(i) == source ? 1 : 0;
    return count;
}

} // namespace

class Fbx6ConnectionsTest : public Fbx6ReadTest
{
protected:
    FbxNode* Node(const char* name) { return scene->FindNodeNamed(name); }
};

// Registers the parameter values that each TEST_P below runs with.
FBX6_ENCODINGS(Fbx6ConnectionsTest);

// A plain "OO" link from a texture to a light or camera node must end on that attribute; Box has a
// mesh, and its link stays on the node.
TEST_P(Fbx6ConnectionsTest, TexturesOnLightAndCameraNodesLandOnTheAttribute)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteScene(w, {"Gobo", "Plate", "Skin"},
                       [](auto& w)
                       {
                           Connect(w, "OO", "Texture::Gobo", "Model::Lamp");
                           Connect(w, "OO", "Texture::Plate", "Model::Cam");
                           Connect(w, "OO", "Texture::Skin", "Model::Box");
                       });
        }))
        << status.MessageText();
    FbxObject* gobo = ObjectNamed("Texture::Gobo");
    FbxObject* plate = ObjectNamed("Texture::Plate");
    FbxObject* skin = ObjectNamed("Texture::Skin");
    ASSERT_TRUE(gobo && plate && skin);
    FbxLight* light = Node("Lamp")->LightAttribute();
    FbxCamera* camera = Node("Cam")->CameraAttribute();
    ASSERT_TRUE(light && camera);
    EXPECT_EQ(LinksFrom(light->RootProperty(), gobo), 1);
    // Zero on the node shows the link was moved to the light, not copied to both.
    EXPECT_EQ(LinksFrom(Node("Lamp")->RootProperty(), gobo), 0);
    EXPECT_EQ(LinksFrom(camera->RootProperty(), plate), 1);
    EXPECT_EQ(LinksFrom(Node("Cam")->RootProperty(), plate), 0);
    // Any other node keeps its textures.
    EXPECT_EQ(LinksFrom(Node("Box")->RootProperty(), skin), 1);
}

TEST_P(Fbx6ConnectionsTest, ABackgroundTextureReachesTheAttributeOrItsObject)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteScene(w, {"Back", "Front", "Stray"},
                       [](auto& w)
                       {
                           // An "OP" link names a property as its last field; "Background Texture"
                           // on a camera lands on the camera's backgroundTexture property.
                           Connect(w, "OP", "Texture::Back", "Model::Cam", "Background Texture");
                           // A light has no such slot: the light itself takes the texture.
                           Connect(w, "OP", "Texture::Front", "Model::Lamp", "Foreground Texture");
                           // Any other path must name a property of the node.
                           Connect(w, "OP", "Texture::Stray", "Model::Cam", "No Such Slot");
                       });
        }))
        << status.MessageText();
    FbxObject* back = ObjectNamed("Texture::Back");
    FbxObject* front = ObjectNamed("Texture::Front");
    FbxObject* stray = ObjectNamed("Texture::Stray");
    ASSERT_TRUE(back && front && stray);
    FbxCamera* camera = Node("Cam")->CameraAttribute();
    FbxLight* light = Node("Lamp")->LightAttribute();
    ASSERT_TRUE(camera && light);
    EXPECT_EQ(LinksFrom(camera->backgroundTexture, back), 1);
    EXPECT_EQ(LinksFrom(light->RootProperty(), front), 1);
    EXPECT_EQ(LinksFrom(Node("Lamp")->RootProperty(), front), 0);
    // Stray's only destination is its document, so the link to the unknown "No Such Slot" was made
    // neither on the node nor on its camera.
    EXPECT_EQ(stray->RootProperty().DestinationObjectCount(), 1) << "only its document";
}

TEST_P(Fbx6ConnectionsTest, ARecordReadTwiceLinksOnce)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteScene(w, {"Gobo"},
                       [](auto& w)
                       {
                           // Each of the three link kinds (OO to a mesh node, OD to a light node,
                           // OP to a camera property) is written twice, so duplicate handling is
                           // checked for all of them.
                           for (int i = 0; i < 2; ++i)
                           {
                               Connect(w, "OO", "Deformer::Bend", "Model::Box");
                               Connect(w, "OD", "Texture::Gobo", "Model::Lamp");
                               Connect(w, "OP", "Texture::Gobo", "Model::Cam",
                                       "Background Texture");
                           }
                       });
        }))
        << status.MessageText();
    FbxObject* bend = ObjectNamed("Deformer::Bend");
    FbxObject* gobo = ObjectNamed("Texture::Gobo");
    ASSERT_TRUE(bend && gobo);
    // Box's attribute at index 0 must exist before its links are counted; the deformer's OO link
    // to the node lands on that attribute, once.
    ASSERT_NE(Node("Box")->NodeAttributeAt(0), nullptr);
    EXPECT_EQ(LinksFrom(Node("Box")->NodeAttributeAt(0)->RootProperty(), bend), 1);
    EXPECT_EQ(LinksFrom(Node("Lamp")->LightAttribute()->RootProperty(), gobo), 1);
    EXPECT_EQ(LinksFrom(Node("Cam")->CameraAttribute()->backgroundTexture, gobo), 1);
}
