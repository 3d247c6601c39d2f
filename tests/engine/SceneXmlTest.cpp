/*
 * Checks the XML forms against golden files and against the documents they describe. MakeScene
 * builds the fixed scene behind scene_small.xml. ValueHolder and DefaultKeepingHolder are test
 * components whose attributes come from a table of slots, so every kind of Variant value can be
 * saved both with and without its default. DocumentText fills an XMLFile element through the node
 * and prints it, giving the reference text that Node and Scene SaveXML must match for each
 * indentation. Other tests pin float printing, loading a component from its own element, variant
 * round trips, and failure on a destination that refuses writes.
 */
#include "EngineFixture.h"

#include "engine/Camera.h"
#include "engine/DebugRenderer.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "engine/StaticModel.h"
#include "engine/XMLFile.h"
#include "engine/Zone.h"

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace Urho3D;

namespace
{

std::string ReadGolden(const char* name)
{
    // Reads in binary mode from the directory KESTROVA_TEST_DATA names, so line endings reach the
    // comparison exactly as stored.
    std::ifstream in(std::string(KESTROVA_TEST_DATA) + "/engine/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

SharedPtr<Resource> Named(Context* context, const char* name)
{
    // A resource with only a name, which is enough for attributes that refer to it by name.
    SharedPtr<Resource> resource(new Resource(context));
    resource->SetName(name);
    return resource;
}

// A component whose attributes are the values it is given, one of each kind a file may hold,
// each with a default that the values may or may not equal.
class ValueHolder : public Component
{
    URHO3D_OBJECT(ValueHolder, Component)

public:
    explicit ValueHolder(Context* context) : Component(context) {}

    // One attribute: its name, a default whose type becomes the attribute's type, its enum names,
    // and its mode flags.
    struct Slot
    {
        const char* name;
        Variant defaultValue;
        StringVector enumNames;
        unsigned mode = AM_DEFAULT;
    };

    // Registers a factory for T and one attribute per slot; attribute i reads and writes
    // values_[i], so slots and values line up by position.
    template <class T> static void Register(Context* context, const std::vector<Slot>& slots)
    {
        context->RegisterFactory<T>();
        for (std::size_t i = 0; i < slots.size(); ++i)
        {
            AttributeInfo info;
            info.type_ = slots[i].defaultValue.GetType();
            info.name_ = slots[i].name;
            info.defaultValue_ = slots[i].defaultValue;
            info.enumNames_ = slots[i].enumNames;
            info.mode_ = slots[i].mode;
            // i is captured by value so each accessor keeps its own slot; a slot never set reads
            // as an empty Variant.
            info.getter_ = [i](const Serializable& object)
            {
                const VariantVector& values = static_cast<const ValueHolder&>(object).values_;
                return i < values.size() ? values[i] : Variant();
            };
            info.setter_ = [i](Serializable& object, const Variant& value)
            {
                VariantVector& values = static_cast<ValueHolder&>(object).values_;
                // Growing with max means setting a low slot after a high one never shrinks the
                // vector.
                values.resize(std::max(values.size(), i + 1));
                values[i] = value;
            };
            context->RegisterAttribute<T>(info);
        }
    }

    VariantVector values_;
};

// The same values, written even where they equal their defaults.
class DefaultKeepingHolder : public ValueHolder
{
    URHO3D_OBJECT(DefaultKeepingHolder, ValueHolder)

public:
    explicit DefaultKeepingHolder(Context* context) : ValueHolder(context) {}
    // Returning true makes saving keep attributes that equal their defaults, which ValueHolder
    // leaves out.
    bool SaveDefaultAttributes() const override { return true; }
};

// The text of the node's document: its element filled by the node, then saved.
std::string DocumentText(const Node& node, const String& rootName, const String& indentation)
{
    SharedPtr<XMLFile> xml(new XMLFile(node.GetContext()));
    // The root element takes the given name, so the same node can be printed either as a scene or
    // as a node.
    XMLElement root = xml->CreateRoot(rootName);
    EXPECT_TRUE(node.SaveXML(root));
    // ToString applies the indentation, which the direct SaveXML must reproduce exactly.
    return xml->ToString(indentation);
}

} // namespace

class SceneXmlTest : public EngineFixture
{
protected:
    // A box with a spot light child, a camera, and the converter's scene components.
    SharedPtr<Scene> MakeScene()
    {
        // Creation order fixes the ids the golden file holds: nodes Box 2, Lamp 3 and Camera01 4,
        // and components from Octree 1 through Zone 6.
        SharedPtr<Scene> scene(new Scene(context_));
        scene->CreateComponent<Octree>();
        scene->CreateComponent<DebugRenderer>();
        Node* box = scene->CreateChild("Box");
        box->SetPosition(Vector3(0.5f, 0.0f, -2.25f));
        // The -0.0f in z prints as -0, as FloatsPrintAsPercentG pins.
        box->SetRotation(Quaternion(0.92388f, 0.0f, 0.382683f, -0.0f));
        auto* model = box->CreateComponent<StaticModel>();
        model->SetModel(Named(context_, "level_Data/Models/Box.mdl"), 2);
        model->SetMaterial(0, Named(context_, "level_Data/Materials/Wood.xml"));
        model->SetCastShadows(true);
        // The ampersand, quotes and angle brackets make the golden file cover attribute escaping.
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
        // Under six significant digits, fog start and end both print as 1e+06.
        zone->SetFogStart(1000000.0f);
        zone->SetFogEnd(1000001.0f);
        return scene;
    }
};

TEST_F(SceneXmlTest, SceneThroughNodeSaveMatchesGolden)
{
    SharedPtr<Scene> scene = MakeScene();
    VectorBuffer out;
    // The qualified call picks the Node version, whose root element is node even for a scene.
    ASSERT_TRUE(scene->Node::SaveXML(out, "\t"));
    EXPECT_EQ(Text(out), ReadGolden("scene_small.xml"));

    // Only the root element's name differs when saved as a scene.
    VectorBuffer asScene;
    ASSERT_TRUE(scene->SaveXML(asScene));
    std::string expected = ReadGolden("scene_small.xml");
    // 13 and 7 are the lengths of the opening tag with id 1 and of the closing node tag; rfind
    // finds the root's close, which comes last.
    expected.replace(expected.find("<node id=\"1\">"), 13, "<scene id=\"1\">");
    expected.replace(expected.rfind("</node>"), 7, "</scene>");
    EXPECT_EQ(Text(asScene), expected);
}

TEST_F(SceneXmlTest, PlainNodeRootMatchesGolden)
{
    SharedPtr<Node> root(new Node(context_));
    Node* child = root->CreateChild("Child");
    // Disabled, given a tag holding a space, a variable and a zero scale, the child carries values
    // a default node lacks.
    child->SetEnabled(false);
    child->SetTags({"a", "b c"});
    child->SetVar(StringHash("Speed"), 2.5f);
    child->SetScale(Vector3(0.0f, 1.0f, -1.0f));
    child->CreateComponent<Light>()->SetBrightness(0.5f);
    VectorBuffer out;
    ASSERT_TRUE(root->SaveXML(out, "\t"));
    EXPECT_EQ(Text(out), ReadGolden("node_root.xml"));
}

// Values print like printf %g: six significant digits, with exponent form when the exponent is
// below -4 or at least 6, so 1000001 rounds to 1e+06, 123456.7 to 123457, and 0.0002 stays fixed.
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
    // Multi-value types print their components space-separated under the same rule, keeping -0.
    EXPECT_EQ(Variant(Quaternion(1.0f, 0.0f, -0.0f, 0.5f)).ToString(), "1 0 -0 0.5");
    EXPECT_EQ(Variant(IntVector2(1024, 768)).ToString(), "1024 768");
    // An unsigned value prints as a signed int, so all bits set gives -1.
    EXPECT_EQ(Variant(0xFFFFFFFFu).ToString(), "-1");
}

TEST_F(SceneXmlTest, HugeFloatAttributesSaveAsWritten)
{
    // Only int attributes name enum entries; a float beyond the int range is no index.
    SharedPtr<Scene> scene(new Scene(context_));
    auto* light = scene->CreateChild("Lamp")->CreateComponent<Light>();
    // 3e9 is beyond the int range, so the saved text must be %g of the float rather than an enum
    // name.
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
    // The lower-case light type still sets the type, -3 for Range ends as 0, the unknown attribute
    // is passed over, yes reads as true, and the ref sets a texture by name; Brightness, absent
    // from the element, keeps its 3.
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
    // Area is no name of the enum, so the type stays LIGHT_SPOT while the load still succeeds.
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
        // Children are walked in the order they were written, matching the values one by one.
        element = element.GetNext("variant");
    }
}

// Scenes and nodes of every shape save as the text of the same tree made as a document: nested
// nodes with components, every kind of attribute value (enum names, defaults left out and kept,
// attributes files do not hold), texts that need escaping, replacing or cutting short, a chain
// deeper than the indentation goes, and elements with no content at all.
TEST_F(SceneXmlTest, SavedTextIsThatOfItsDocument)
{
    // The text mixes characters XML must escape, control characters, UTF-8, a byte that is not
    // UTF-8, and an embedded NUL followed by more text.
    const std::string odd = std::string("a&b<c>d\"e'f\tg\nh\ri\x01j\xc3\xa9k\xff l") + '\0' + "cut";
    const StringHash texture2D("Texture2D");
    const VariantMap map{{StringHash(7u), Variant(odd)},
                         {StringHash(0xFFFFFFFFu), Variant(VariantVector{Variant(1.5f)})},
                         {StringHash(3u), Variant(StringVector{"", odd})}};
    // Each attribute's default, then the value the full holders get.
    const std::vector<std::pair<ValueHolder::Slot, Variant>> table = {
        {{"Enum", 1, {"Zero", "One", odd}}, 2},
        {{"Enum Beyond", 0, {"Zero", "One"}}, 5},
        {{"Enum Negative", 0, {"Zero"}}, -1},
        {{"Int", 0, {}}, -2147483647 - 1},
        {{"Bool", true, {}}, false},
        {{"Float", 0.0f, {}}, 0.1f},
        {{"Double", 0.0, {}}, 0.1},
        {{"Int64", 0LL, {}}, -9000000000000000000LL},
        {{"Vector2", Vector2(), {}}, Vector2(1e-05f, 1000001.0f)},
        {{"Vector3", Vector3(), {}}, Vector3(-0.0f, 3e38f, 1.0f)},
        {{"Vector4", Vector4(), {}}, Vector4(0.1f, -0.0f, 1e-7f, 3e38f)},
        {{"Quaternion", Quaternion(), {}}, Quaternion(1.0f, 0.5f, -0.25f, 0.125f)},
        {{"Color", Color(), {}}, Color(0.25f, 0.5f, 0.75f, 1.0f)},
        {{"IntVector2", IntVector2(), {}}, IntVector2(-1, 2)},
        {{"String", String(), {}}, Variant(odd)},
        {{"Buffer", Variant(Buffer()), {}}, Variant(Buffer{1, 2, 3})},
        {{"ResourceRef", ResourceRef(texture2D), {}}, ResourceRef(texture2D, odd)},
        {{"UnknownRef", ResourceRef(StringHash("NoSuchType")), {}},
         ResourceRef(StringHash("NoSuchType"), "a.png")},
        {{"RefList", ResourceRefList(texture2D), {}}, ResourceRefList(texture2D, {"a.png", "", odd})},
        {{"Strings", StringVector(), {}}, StringVector{"", odd, "plain"}},
        {{"Vector", VariantVector(), {}},
         VariantVector{Variant(), Variant(VariantVector()), Variant(map), Variant(2)}},
        {{"Map", VariantMap(), {}}, map},
        {{"Empty Map", VariantMap{{StringHash(1u), Variant(1)}}, {}}, VariantMap()},
        {{"Net Only", 0, {}, AM_NET}, 9},
        {{odd.c_str(), String(), {}}, Variant(String("x"))},
    };
    // Both holder types get the same slots, so table row i is attribute i of either.
    std::vector<ValueHolder::Slot> slots;
    for (const auto& row : table)
        slots.push_back(row.first);
    ValueHolder::Register<ValueHolder>(context_, slots);
    ValueHolder::Register<DefaultKeepingHolder>(context_, slots);
    // Attributes are set by index; defaults true stores each row's default, false its value.
    const auto fill = [&](ValueHolder* holder, bool defaults)
    {
        for (unsigned i = 0; i < table.size(); ++i)
            holder->SetAttribute(i, defaults ? table[i].first.defaultValue : table[i].second);
    };

    SharedPtr<Scene> scene(new Scene(context_));
    scene->CreateComponent<Octree>();
    // With the Octree as component 1, this holder is 2, and the box's default-only ValueHolder
    // becomes 3, the empty element checked below.
    fill(scene->CreateComponent<ValueHolder>(), false);
    Node* box = scene->CreateChild(odd);
    box->SetTags({"", odd});
    box->SetVars(map);
    // A ValueHolder at its defaults writes no attributes; the DefaultKeepingHolder at its defaults
    // writes them all, which yields Enum as One from its default of 1.
    fill(box->CreateComponent<ValueHolder>(), true);
    fill(box->CreateComponent<DefaultKeepingHolder>(), true);
    fill(box->CreateComponent<DefaultKeepingHolder>(), false);
    box->CreateComponent<StaticModel>()->SetModel(Named(context_, "Models/Box.mdl"), 1);
    box->CreateChild("Leaf");
    Node* branch = box->CreateChild("Branch");
    branch->CreateChild("Inner")->CreateComponent<Light>()->SetLightType(LIGHT_SPOT);
    branch->CreateChild("Last");
    scene->CreateChild("Second")->CreateComponent<ValueHolder>();
    Node* link = scene->CreateChild("Chain");
    // A chain of 100 links, deep enough that indentation stops growing.
    for (int i = 0; i < 100; ++i)
        link = link->CreateChild("Link" + std::to_string(i));
    link->CreateComponent<Octree>();

    // Nodes of a context without the node's attributes: only the id, and content only from
    // children.
    SharedPtr<Context> bare(new Context());
    SharedPtr<Node> bareRoot(new Node(bare));
    bareRoot->CreateChild("a")->CreateChild("b");
    bareRoot->CreateChild("c");
    SharedPtr<Node> lone(new Node(bare));

    // The document shows the shapes the comparison is for.
    const std::string document = DocumentText(*scene, "scene", "\t");
    // Enum Beyond 5 has no name at index 5 and stays numeric; Empty Map, emptied from a one-entry
    // default, saves as an element with no content.
    for (const char* part : {"<component type=\"ValueHolder\" id=\"3\" />",
                             "<attribute name=\"Enum\" value=\"One\" />",
                             "<attribute name=\"Enum Beyond\" value=\"5\" />",
                             "<attribute name=\"Empty Map\" />", "\t\t\t<variant hash=\"3\" type",
                             "<scene id=\"1\">"})
        EXPECT_NE(document.find(part), std::string::npos) << part;

    const struct
    {
        const Node* node;
        bool asScene;
    } cases[] = {{scene, true}, {scene, false}, {box, false},     {link, false},
                 {bareRoot, false}, {lone, false}, {scene->GetChild("Second"), false}};
    // Tab, two spaces and no indentation each run over every case, comparing the direct save with
    // the document text.
    for (const String& indentation : {String("\t"), String("  "), String()})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.node->GetName() + (c.asScene ? " as scene" : "") + " '" + indentation +
                         "'");
            VectorBuffer out;
            // The cast reaches Scene's SaveXML for the scene case; the other calls save through
            // Node.
            if (c.asScene)
                ASSERT_TRUE(static_cast<const Scene*>(c.node)->SaveXML(out, indentation));
            else
                ASSERT_TRUE(c.node->SaveXML(out, indentation));
            EXPECT_EQ(Text(out), DocumentText(*c.node, c.asScene ? "scene" : "node", indentation));
        }
    }
    VectorBuffer out;
    ASSERT_TRUE(lone->SaveXML(out, "\t"));
    // A lone node of the bare context has only its id 0 and no content, so its element closes
    // itself.
    EXPECT_EQ(Text(out), "<?xml version=\"1.0\"?>\n<node id=\"0\" />\n");
}

// A destination that takes nothing fails the save, however far the text got.
TEST_F(SceneXmlTest, SaveReportsAFailedWrite)
{
    struct Refusing : Serializer
    {
        // Every write takes nothing, so the very first write already fails.
        std::size_t Write(const void*, std::size_t) override { return 0; }
    } refusing;
    SharedPtr<Scene> scene = MakeScene();
    // Both the Scene path and the Node path must return false.
    EXPECT_FALSE(scene->SaveXML(refusing));
    EXPECT_FALSE(scene->Node::SaveXML(refusing));
}
