/*
 * Checks the converter's components on a node named "Door" created on the run's context: how a
 * NodeAnimationController saves and reloads its animations, what a PlanarReflection stores and
 * subscribes to, how AddShaderDefine extends a define list, and the exact error texts of
 * AddComponentFromXml. Each test starts from the objects ConverterTest sets up, and the node is
 * made after them and dropped before them.
 */
#include "ConverterFixture.h"
#include "ProgramRun.h"

#include "converter/FbxImporterException.h"
#include "converter/NodeAnimationController.h"
#include "converter/PlanarReflection.h"
#include "converter/SettingsFile.h"
#include "engine/Material.h"
#include "engine/ResourceCache.h"
#include "engine/StaticModel.h"
#include "engine/VectorBuffer.h"
#include "engine/XMLFile.h"

#include <climits>

using namespace Urho3D;
using converter_test::ConverterTest;

namespace
{

// A component that refuses every XML form it is given.
class Stubborn : public Component
{
    URHO3D_OBJECT(Stubborn, Component)

public:
    explicit Stubborn(Context* context) : Component(context) {}
    // Returning false makes AddComponentFromXml report a load failure rather than a creation
    // failure.
    bool LoadXML(const XMLElement&) override { return false; }
};

// Saves the object's attributes under a root named "component" and returns the text, so tests can
// compare the XML exactly.
std::string SavedXml(const Serializable& object)
{
    XMLFile file(object.GetContext());
    XMLElement root = file.CreateRoot("component");
    object.SaveXML(root);
    return file.ToString();
}

// Serialises the resource into memory, so its bytes before and after a step can be compared.
std::string SavedResource(const Resource& resource)
{
    VectorBuffer buffer;
    resource.Save(buffer);
    return std::string(buffer.GetBuffer().begin(), buffer.GetBuffer().end());
}

// An empty animation that carries only its name, which is all the controller writes when it saves.
SharedPtr<ObjectAnimation> NamedAnimation(const char* name)
{
    SharedPtr<ObjectAnimation> animation(new ObjectAnimation(Globals().context));
    animation->SetName(name);
    return animation;
}

} // namespace

class ConverterComponentsTest : public ConverterTest
{
protected:
    void SetUp() override
    {
        ConverterTest::SetUp();
        // Made after the base SetUp, because the node needs the context that SetUp creates.
        node = new Node(Globals().context);
        node->SetName("Door");
    }
    // The node goes before the context it was made on.
    void TearDown() override
    {
        node.Reset();
        ConverterTest::TearDown();
    }
    // The entry's component added to the node, or the error it ends with.
    std::string Add(const std::string& entryText)
    {
        XMLFile entry(Globals().context);
        EXPECT_TRUE(entry.FromString(entryText));
        // Returns "added" on success or the exception's message; a parse failure at the line above
        // is recorded but the add is still tried.
        try
        {
            AddComponentFromXml(node, entry.GetRoot());
        }
        catch (const FbxImporterException& error)
        {
            return error.Message();
        }
        return "added";
    }

    SharedPtr<Node> node;
};

TEST_F(ConverterComponentsTest, ControllerSavesItsAnimationsByName)
{
    auto* controller = node->CreateComponent<NodeAnimationController>();
    // A controller with nothing set writes no attributes.
    EXPECT_EQ(SavedXml(*controller),
              "<?xml version=\"1.0\"?>\n<component type=\"NodeAnimationController\" id=\"0\" />\n");
    controller->SetDefaultAnimation(NamedAnimation("level_Data/Animations/Door_default.xml"));
    controller->AddAnimation(NamedAnimation("level_Data/Animations/Door_open.xml"));
    // Names pair with animations by position: "open" goes with the first animation added and
    // "close" with the second.
    controller->AddAnimationName("open");
    controller->AddAnimation(NamedAnimation("level_Data/Animations/Door_close.xml"));
    controller->AddAnimationName("close");
    EXPECT_EQ(SavedXml(*controller),
              "<?xml version=\"1.0\"?>\n"
              "<component type=\"NodeAnimationController\" id=\"0\">\n"
              "\t<attribute name=\"Animations\" value=\"ObjectAnimation;"
              "level_Data/Animations/Door_open.xml;level_Data/Animations/Door_close.xml\" />\n"
              "\t<attribute name=\"Animation Names\">\n"
              "\t\t<string value=\"open\" />\n"
              "\t\t<string value=\"close\" />\n"
              "\t</attribute>\n"
              "\t<attribute name=\"Default Animation\" "
              "value=\"ObjectAnimation;level_Data/Animations/Door_default.xml\" />\n"
              "</component>\n");
}

TEST_F(ConverterComponentsTest, LoadedControllerSkipsAnimationsThatDoNotLoad)
{
    folder.Write("open.xml", "<objectanimation><attributeanimation name=\"Position\" "
                             "interpolationmethod=\"Linear\" wrapmode=\"Clamp\" speed=\"1\" />"
                             "<attributeanimation name=\"#3/Position\" /></objectanimation>");
    // Only open.xml exists in the folder, so "missing.xml" cannot load.
    Globals().context->GetSubsystem<ResourceCache>()->AddResourceDir(folder.Path() + "/");
    auto* controller = node->CreateComponent<NodeAnimationController>();
    ASSERT_TRUE(
        controller->SetAttribute("Animations", ResourceRefList(ObjectAnimation::GetTypeStatic(),
                                                               {"missing.xml", "open.xml"})));
    // The missing animation keeps its slot as a null entry, so the two lists stay aligned by
    // position.
    controller->ApplyAttributes();
    ASSERT_EQ(controller->GetAnimations().size(), 2u);
    EXPECT_EQ(controller->GetAnimations()[0], nullptr);
    ASSERT_NE(controller->GetAnimations()[1], nullptr);
    String attribute;
    // A plain attribute name targets the controller's own node and leaves the name unchanged.
    EXPECT_EQ(controller->FindAttributeAnimationTarget("Position", attribute), node);
    EXPECT_EQ(attribute, "Position");
    // The node has no child 3: the track resolves to nothing.
    attribute = "kept";
    EXPECT_EQ(controller->FindAttributeAnimationTarget("#3/Position", attribute), nullptr);
    EXPECT_EQ(attribute, "kept");

    ASSERT_TRUE(controller->SetAttribute(
        "Default Animation", ResourceRef(ObjectAnimation::GetTypeStatic(), "open.xml")));
    // The default given by name resolves to the animation already loaded at index 1.
    EXPECT_EQ(controller->GetDefaultAnimation(), controller->GetAnimations()[1]);
}

TEST_F(ConverterComponentsTest, PlanarReflectionOnlyHoldsItsTextureSize)
{
    auto* model = node->CreateComponent<StaticModel>();
    SharedPtr<Material> material(new Material(Globals().context));
    const std::string materialBefore = SavedResource(*material);
    model->SetModel(nullptr, 1);
    model->SetMaterial(0, material);
    EXPECT_EQ(Add("<component type=\"PlanarReflection\">"
                  "<attribute name=\"Texture Size\" value=\"512 512\" /></component>"),
              "added");
    auto* reflection = node->GetComponent<PlanarReflection>();
    ASSERT_NE(reflection, nullptr);
    // The reflection subscribes to EndViewUpdate as soon as it is added.
    EXPECT_TRUE(Globals().context->IsSubscribed(reflection, StringHash("EndViewUpdate")));
    EXPECT_EQ(reflection->GetTextureSize(), IntVector2(512, 512));
    EXPECT_NE(SavedXml(*reflection).find("<attribute name=\"Texture Size\" value=\"512 512\" />"),
              std::string::npos);
    // Without graphics the material is left as it was.
    EXPECT_EQ(SavedResource(*material), materialBefore);
    // All view mask bits stay set.
    EXPECT_EQ(model->GetViewMask(), 0xFFFFFFFFu);

    // A size is stored, never allocated for.
    EXPECT_EQ(
        Add("<component type=\"PlanarReflection\">"
            "<attribute name=\"Texture Size\" value=\"2147483647 2147483647\" /></component>"),
        "added");
    // back() is the component just added.
    EXPECT_EQ(node->GetComponents().back()->GetAttribute("Texture Size").GetIntVector2(),
              IntVector2(INT_MAX, INT_MAX));

    // The define is appended after a space, so an empty list gains a leading space.
    EXPECT_EQ(AddShaderDefine("", "PLANAR_REFLECTION"), " PLANAR_REFLECTION");
    EXPECT_EQ(AddShaderDefine("NORMALMAP", "PLANAR_REFLECTION"), "NORMALMAP PLANAR_REFLECTION");
    // A list that already contains the text, here inside a longer word, is returned unchanged.
    EXPECT_EQ(AddShaderDefine("A PLANAR_REFLECTION_X", "PLANAR_REFLECTION"),
              "A PLANAR_REFLECTION_X");

    // A component that goes takes its subscription along.
    const Object* gone = reflection;
    // The node held the only reference to its components, so the reflection is destroyed here;
    // gone is used only for its address.
    node.Reset();
    EXPECT_FALSE(
        Globals().context->IsSubscribed(const_cast<Object*>(gone), StringHash("EndViewUpdate")));
}

TEST_F(ConverterComponentsTest, ErrorTextsStandAsUsersKnowThem)
{
    // Messages are compared exactly, spacing included.
    EXPECT_EQ(Add("<component type=\"Nope\" />"), "Can't create component 'Nope'for node 'Door'");
    // A missing type attribute gives an empty component name.
    EXPECT_EQ(Add("<component />"), "Can't create component ''for node 'Door'");
    // Registered so that creating the component succeeds and only loading it fails.
    Globals().context->RegisterFactory<Stubborn>();
    EXPECT_EQ(Add("<component type=\"Stubborn\" />"),
              "Can't load component 'Stubborn'for node 'Door'");
    EXPECT_EQ(Add("<component type=\"NodeAnimationController\" />"), "added");
}
