#include "EngineFixture.h"

#include "engine/Camera.h"
#include "engine/DebugRenderer.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "engine/StaticModel.h"
#include "engine/XMLFile.h"
#include "engine/Zone.h"

#include <fstream>
#include <sstream>

using namespace Urho3D;

namespace
{

std::string ReadGolden(const char* name)
{
    std::ifstream in(std::string(KESTROVA_TEST_DATA) + "/engine/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

SharedPtr<Resource> Named(Context* context, const char* name)
{
    SharedPtr<Resource> resource(new Resource(context));
    resource->SetName(name);
    return resource;
}

} // namespace

class SceneXmlTest : public EngineFixture
{
protected:
    // A box with a spot light child, a camera, and the converter's scene components.
    SharedPtr<Scene> MakeScene()
    {
        SharedPtr<Scene> scene(new Scene(context_));
        scene->CreateComponent<Octree>();
        scene->CreateComponent<DebugRenderer>();
        Node* box = scene->CreateChild("Box");
        box->SetPosition(Vector3(0.5f, 0.0f, -2.25f));
        box->SetRotation(Quaternion(0.92388f, 0.0f, 0.382683f, -0.0f));
        auto* model = box->CreateComponent<StaticModel>();
        model->SetModel(Named(context_, "level_Data/Models/Box.mdl"), 2);
        model->SetMaterial(0, Named(context_, "level_Data/Materials/Wood.xml"));
        model->SetCastShadows(true);
        Node* lamp = box->CreateChild("Lamp & \"Co\" <1>");
        lamp->SetPosition(Vector3(0.0f, 3.0f, 0.0f));
        lamp->SetRotation(Quaternion(0.707107f, 0.707107f, 0.0f, 0.0f));
        auto* light = lamp->CreateComponent<Light>();
        light->SetLightType(LIGHT_SPOT);
        light->SetColor(Color(1.0f, 0.9f, 0.8f));
        light->SetRange(510.0f);
        light->SetFov(60.0f);
        light->SetRampTexture(Named(context_, "level_Data/Textures/Lamp_Ramp.png"));
        light->SetShapeTexture(Named(context_, "level_Data/Textures/Lamp_Shape.png"));
        Node* eye = scene->CreateChild("Camera01");
        eye->SetPosition(Vector3(0.0f, 1.7f, -10.0f));
        auto* camera = eye->CreateComponent<Camera>();
        camera->SetNearClip(1.0f);
        camera->SetFarClip(4000.0f);
        camera->SetFov(58.7155f);
        auto* zone = scene->CreateComponent<Zone>();
        zone->SetBoundingBox(BoundingBox(-1000000.0f, 1000000.0f));
        zone->SetAmbientColor(Color(0.2f, 0.2f, 0.2f, 1.0f));
        zone->SetFogStart(1000000.0f);
        zone->SetFogEnd(1000001.0f);
        return scene;
    }
};

TEST_F(SceneXmlTest, SceneThroughNodeSaveMatchesGolden)
{
    SharedPtr<Scene> scene = MakeScene();
    VectorBuffer out;
    ASSERT_TRUE(scene->Node::SaveXML(out, "\t"));
    EXPECT_EQ(Text(out), ReadGolden("scene_small.xml"));

    // Only the root element's name differs when saved as a scene.
    VectorBuffer asScene;
    ASSERT_TRUE(scene->SaveXML(asScene));
    std::string expected = ReadGolden("scene_small.xml");
    expected.replace(expected.find("<node id=\"1\">"), 13, "<scene id=\"1\">");
    expected.replace(expected.rfind("</node>"), 7, "</scene>");
    EXPECT_EQ(Text(asScene), expected);
}

TEST_F(SceneXmlTest, PlainNodeRootMatchesGolden)
{
    SharedPtr<Node> root(new Node(context_));
    Node* child = root->CreateChild("Child");
    child->SetEnabled(false);
    child->SetTags({"a", "b c"});
    child->SetVar(StringHash("Speed"), 2.5f);
    child->SetScale(Vector3(0.0f, 1.0f, -1.0f));
    child->CreateComponent<Light>()->SetBrightness(0.5f);
    VectorBuffer out;
    ASSERT_TRUE(root->SaveXML(out, "\t"));
    EXPECT_EQ(Text(out), ReadGolden("node_root.xml"));
}

TEST_F(SceneXmlTest, FloatsPrintAsPercentG)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.333333"},
        {123456.7f, "123457"},
        {1000000.0f, "1e+06"},
        {1000001.0f, "1e+06"},
        {1234567.0f, "1.23457e+06"},
        {0.00001f, "1e-05"},
        {0.0002f, "0.0002"},
        {3.4028235e38f, "3.40282e+38"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Variant(c.value).ToString(), c.text);
    EXPECT_EQ(Variant(Quaternion(1.0f, 0.0f, -0.0f, 0.5f)).ToString(), "1 0 -0 0.5");
    EXPECT_EQ(Variant(IntVector2(1024, 768)).ToString(), "1024 768");
    EXPECT_EQ(Variant(0xFFFFFFFFu).ToString(), "-1");
}

TEST_F(SceneXmlTest, HugeFloatAttributesSaveAsWritten)
{
    // Only int attributes name enum entries; a float beyond the int range is no index.
    SharedPtr<Scene> scene(new Scene(context_));
    auto* light = scene->CreateChild("Lamp")->CreateComponent<Light>();
    light->SetRange(3e9f);
    light->SetFov(std::numeric_limits<float>::quiet_NaN());
    VectorBuffer out;
    ASSERT_TRUE(scene->SaveXML(out));
    EXPECT_NE(Text(out).find("<attribute name=\"Range\" value=\"3e+09\" />"), std::string::npos);
}

TEST_F(SceneXmlTest, ComponentLoadsItsOwnXmlForm)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    ASSERT_TRUE(
        xml->FromString("<component node=\"Lamp\" type=\"Light\">"
                        "<attribute name=\"light type\" value=\"SPOT\" />"
                        "<attribute name=\"Color\" value=\"0.5 0.5 0.25\" />"
                        "<attribute name=\"Range\" value=\"-3\" />"
                        "<attribute name=\"No Such Attribute\" value=\"1\" />"
                        "<attribute name=\"Cast Shadows\" value=\"yes\" />"
                        "<attribute name=\"Attenuation Texture\" value=\"Texture2D;t/ramp.png\" />"
                        "</component>"));
    SharedPtr<Scene> scene(new Scene(context_));
    auto* light = scene->CreateComponent<Light>();
    light->SetBrightness(3.0f);
    ASSERT_TRUE(light->LoadXML(xml->GetRoot()));
    EXPECT_EQ(light->GetLightType(), LIGHT_SPOT);
    EXPECT_EQ(light->GetColor(), Color(0.5f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(light->GetRange(), 0.0f);
    EXPECT_TRUE(light->GetCastShadows());
    EXPECT_EQ(light->GetBrightness(), 3.0f);
    ASSERT_NE(light->GetRampTexture(), nullptr);
    EXPECT_EQ(light->GetRampTexture()->GetName(), "t/ramp.png");

    // An unknown enum name leaves the value; a null element is refused.
    ASSERT_TRUE(xml->FromString("<c><attribute name=\"Light Type\" value=\"Area\" /></c>"));
    ASSERT_TRUE(light->LoadXML(xml->GetRoot()));
    EXPECT_EQ(light->GetLightType(), LIGHT_SPOT);
    EXPECT_FALSE(light->LoadXML(XMLElement()));
}

TEST_F(SceneXmlTest, VariantValuesRoundTripThroughXml)
{
    VariantMap map;
    map[StringHash("a")] = Variant(ResourceRef(StringHash("Material"), "m.xml"));
    map[StringHash("b")] = Variant(StringVector{"x", ""});
    const Variant values[] = {
        Variant(7),
        Variant(true),
        Variant(-0.5f),
        Variant(Vector2(1.0f, 2.0f)),
        Variant(Vector3(1.0f, 2.0f, 3.0f)),
        Variant(Vector4(1.0f, 2.0f, 3.0f, 4.0f)),
        Variant(Quaternion(0.5f, 0.5f, 0.5f, 0.5f)),
        Variant(Color(0.1f, 0.2f, 0.3f, 0.4f)),
        Variant(String("text; with \"quotes\"")),
        Variant(ResourceRef(StringHash("Model"), "m.mdl")),
        Variant(ResourceRefList(StringHash("Material"), {"a.xml", "", "b.xml"})),
        Variant(IntVector2(-3, 4)),
        Variant(VariantVector{Variant(1), Variant(String("s"))}),
        Variant(map),
    };
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    XMLElement root = xml->CreateRoot("root");
    for (const Variant& value : values)
        root.CreateChild("variant").SetVariant(value);
    SharedPtr<XMLFile> reread(new XMLFile(context_));
    ASSERT_TRUE(reread->FromString(xml->ToString()));
    XMLElement element = reread->GetRoot().GetChild("variant");
    for (const Variant& value : values)
    {
        SCOPED_TRACE(value.GetTypeName());
        EXPECT_EQ(element.GetVariant(), value);
        element = element.GetNext("variant");
    }
}
