/*
 * Checks how a build reads animation and component entries from a settings file and from a node's
 * "UDP3DSMAX" text, through fixture helpers that write the settings text, run BuildScene on the
 * fixture's scene and return the importer's failure message. The node's own text is read before
 * the settings file, and entries find their nodes by exact name. Frames must be 32-bit integers in
 * ranges that run forward. Turning settings off skips the file and the node's animation entries
 * but keeps its components. Resource names in a node's own text resolve the run's own animations
 * and shipped data, but not a file in the working folder.
 */
#include "AnimationTestKit.h"

#include "converter/FbxImporterException.h"
#include "converter/PlanarReflection.h"
#include "converter/SceneBuilder.h"
#include "converter/SettingsFile.h"
#include "converter/UrhoNodeLink.h"
#include "objects/DataTypeRegistry.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

using namespace kit;
using namespace Urho3D;
using converter_test::AnimationTest;

class SettingsFileTest : public AnimationTest
{
protected:
    // Writes the text to settings.xml in the fixture folder, replacing the last one, and builds
    // the fixture scene with it; with useSettings false the file is still written, but later tests
    // show it is not read.
    SharedPtr<Node> BuildWith(const std::string& settings, bool useSettings = true)
    {
        const std::string path = folder / "settings.xml";
        std::ofstream(path) << settings;
        ConversionOptions options;
        options.settingsName = path;
        options.useSettings = useSettings;
        return BuildScene(scene, options);
    }
    // Returns the message of the FbxImporterException the build throws, or "applied" when it
    // succeeds, so one EXPECT_EQ covers both outcomes; other exceptions pass through.
    std::string Failure(const std::string& settings)
    {
        try
        {
            BuildWith(settings);
        }
        catch (const FbxImporterException& error)
        {
            return error.Message();
        }
        return "applied";
    }
    // A node without a controller gives the one-element list "no controller", so the comparison
    // fails with a readable value instead of dereferencing null.
    static StringVector NamesOf(const Node* node)
    {
        const auto* controller = node->GetComponent<NodeAnimationController>();
        return controller ? controller->GetAnimationNames() : StringVector{"no controller"};
    }
    // Stores the text as the node's "UDP3DSMAX" string property, which the build reads as the
    // node's own entries.
    static void SetUserText(FbxNode* node, const char* text)
    {
        PropertyRef::CreateOnObject(node, DataTypeOf(StandardDataType::KString), "UDP3DSMAX", "",
                                    true)
            .AssignAsString(text);
    }
};

TEST_F(SettingsFileTest, EntriesFindTheirNodes)
{
    FbxNode* door = AddNode("Door");
    AddNode("Door");
    // Tag names match case-sensitively, so "Animation" adds nothing, and an unknown tag such as
    // "sound" is passed over when its node exists; an entry without a node attribute goes to the
    // root.
    const SharedPtr<Node> root = BuildWith("<settings>\n"
                                           "  <animation node=\"Door\" name=\"open\" />\n"
                                           "  <Animation node=\"Door\" name=\"capital\" />\n"
                                           "  <sound node=\"Door\" />\n"
                                           "  <animation name=\"all\" />\n"
                                           "</settings>");
    EXPECT_EQ(NamesOf(UrhoNodeOf(door)), StringVector{"open"});
    // Of two nodes of one name, the first only.
    EXPECT_EQ(root->GetChild(1)->GetComponent<NodeAnimationController>(), nullptr);
    // The root's controller also gets a default animation, named after the scene under
    // scene_Data/Animations.
    EXPECT_EQ(NamesOf(root), StringVector{"all"});
    EXPECT_EQ(root->GetComponent<NodeAnimationController>()->GetDefaultAnimation()->GetName(),
              "scene_Data/Animations/scene_default.xml");

    // An entry naming a node that is not found ends the build whatever its tag, and names match
    // case-sensitively, so "door" does not find Door.
    EXPECT_EQ(Failure("<s><sound node=\"Ghost\" /></s>"),
              "Can't appy settings file to node 'Ghost'");
    EXPECT_EQ(Failure("<s><animation node=\"door\" /></s>"),
              "Can't appy settings file to node 'door'");
}

TEST_F(SettingsFileTest, AnimationEntryDefaults)
{
    XMLFile document(Globals().context);
    ASSERT_TRUE(document.FromString("<animation name=\"n\" /><animation from=\"-3\" to=\"7\" "
                                    "children=\"false\" />"));
    // An entry without from, to or children reads as frames 0 to 0 over the whole subtree; the
    // node name passed here appears in its error messages.
    const AnimationDesc bare(document.GetRoot(), "Door");
    EXPECT_EQ(bare.name, "n");
    EXPECT_EQ(bare.from, 0);
    EXPECT_EQ(bare.to, 0);
    EXPECT_TRUE(bare.children);
    const AnimationDesc full(document.GetRoot().GetNext(), "Door");
    EXPECT_EQ(full.from, -3);
    EXPECT_EQ(full.to, 7);
    EXPECT_FALSE(full.children);

    // Sampled: frame 0 only, the whole subtree; with children false, the node alone.
    FbxNode* door = AddNode("Door");
    FbxNode* handle = AddNode("Handle", door);
    KeyTranslationX(handle, {{0, 0.0f}, {1, 1.0f}});
    const SharedPtr<Node> root = BuildWith("<s><animation node=\"Door\" name=\"a\" />"
                                           "<animation node=\"Door\" name=\"b\" children=\"0\" />"
                                           "</s>");
    const auto* controller = UrhoNodeOf(door)->GetComponent<NodeAnimationController>();
    const Vector<SharedPtr<ObjectAnimation>>& animations = controller->GetAnimations();
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(KeyFrames(*animations[0], "#0/Position"), std::vector<int>{0});
    EXPECT_TRUE(animations[1]->GetTracks().empty());
}

TEST_F(SettingsFileTest, FramesAreIntegersAndRangesRunForward)
{
    // "from" of an entry whose "to" is the largest frame, read as the entry for node Door.
    const auto read = [](const std::string& from)
    {
        XMLFile document(Globals().context);
        // A "to" at the largest int32 keeps every accepted "from" at or below it, so only how
        // "from" parses decides the result.
        EXPECT_TRUE(document.FromString("<animation name=\"open\" from=\"" + from +
                                        "\" to=\"2147483647\" />"));
        return AnimationDesc(document.GetRoot(), "Door").from;
    };
    // Accepted forms include surrounding whitespace, one sign, leading zeros and both ends of the
    // int32 range.
    const struct
    {
        const char* text;
        int32_t frame;
    } accepted[] = {{"7", 7},     {" -3 ", -3},
                    {"+12", 12},  {"007", 7},
                    {"-0", 0},    {"2147483647", INT32_MAX},
                    {"\t5\n", 5}, {"-2147483648", INT32_MIN}};
    for (const auto& [text, frame] : accepted)
        EXPECT_EQ(read(text), frame) << text;
    // Rejected forms: empty or blank text, fractions, exponents, hex, inner spaces, repeated or
    // lone signs, values one past either int32 end, and trailing characters. Each gives the same
    // message naming the attribute, node and entry.
    for (const char* text : {"abc", "1e6", "", " ", "2.5", "0x10", "5 6", "+-1", "--1", "+", "-",
                             "2147483648", "-2147483649", "99999999999999999999", "7abc"})
    {
        try
        {
            read(text);
            ADD_FAILURE() << "read " << text;
        }
        catch (const FbxImporterException& error)
        {
            EXPECT_EQ(error.Message(),
                      "Frame 'from' is not a 32-bit integer for node 'Door', animation 'open'");
        }
    }

    FbxNode* door = AddNode("Door");
    // The message shows both frames, and a missing name prints as ''; with "from" absent it is 0,
    // so a "to" of -1 also fails.
    EXPECT_EQ(Failure("<s><animation node=\"Door\" from=\"3\" to=\"2\" /></s>"),
              "Frame range ends before it starts for node 'Door', animation '': 3 to 2");
    EXPECT_EQ(Failure("<s><animation node=\"Door\" name=\"x\" to=\"-1\" /></s>"),
              "Frame range ends before it starts for node 'Door', animation 'x': 0 to -1");
    // A bad "to" is reported as 'to' even when "from" is good.
    EXPECT_EQ(Failure("<s><animation node=\"Door\" name=\"x\" from=\"0\" to=\"z\" /></s>"),
              "Frame 'to' is not a 32-bit integer for node 'Door', animation 'x'");
    // The node's own text obeys the same rule.
    SetUserText(door, "<animation name=\"own\" from=\"1.0\" />");
    // An empty settings file adds nothing, so this failure comes from the node's text alone.
    EXPECT_EQ(Failure("<s />"),
              "Frame 'from' is not a 32-bit integer for node 'Door', animation 'own'");
    // Without settings, animation entries are not read at all.
    EXPECT_NO_THROW(BuildWith("<s />", false));
}

TEST_F(SettingsFileTest, UserTextsComeFirstAndSettingsCanBeOff)
{
    FbxNode* door = AddNode("Door");
    SetUserText(door, "<animation name=\"a\" /><component type=\"PlanarReflection\" />");
    FbxNode* broken = AddNode("Broken");
    // Unterminated XML in a node's text does not fail the build; that node simply gets no
    // components.
    SetUserText(broken, "<animation name=\"a\"");
    const SharedPtr<Node> root = BuildWith("<s><animation node=\"Door\" name=\"b\" /></s>");
    Node* doorNode = UrhoNodeOf(door);
    // Entries from the node's text come before those from the settings file, and the controller
    // made by the animation entries precedes the component the text names.
    EXPECT_EQ(NamesOf(doorNode), (StringVector{"a", "b"}));
    const Vector<SharedPtr<Component>>& components = doorNode->GetComponents();
    ASSERT_EQ(components.size(), 2u);
    EXPECT_TRUE(components[0]->IsInstanceOf<NodeAnimationController>());
    EXPECT_TRUE(components[1]->IsInstanceOf<PlanarReflection>());
    EXPECT_TRUE(UrhoNodeOf(broken)->GetComponents().empty());
}

TEST_F(SettingsFileTest, WithoutSettingsOnlyUserComponentsApply)
{
    FbxNode* door = AddNode("Door");
    SetUserText(door, "<animation name=\"a\" /><component type=\"PlanarReflection\" />");
    // The settings file is not even read.
    const SharedPtr<Node> root = BuildWith("not xml", false);
    // Only the PlanarReflection remains, because the node's animation entry is dropped along with
    // the file, so no controller is made.
    const Vector<SharedPtr<Component>>& components = UrhoNodeOf(door)->GetComponents();
    ASSERT_EQ(components.size(), 1u);
    EXPECT_TRUE(components[0]->IsInstanceOf<PlanarReflection>());
}

TEST_F(SettingsFileTest, MissingOrBrokenSettingsFile)
{
    ConversionOptions options;
    options.settingsName = folder / "missing.xml";
    try
    {
        BuildScene(scene, options);
        ADD_FAILURE() << "loaded";
    }
    catch (const FbxImporterException& error)
    {
        EXPECT_EQ(error.Message(), "Can't load settings file");
    }
    // A missing file and malformed XML give the same message.
    EXPECT_EQ(Failure("<s>"), "Can't load settings file");
}

TEST_F(SettingsFileTest, UserTextsExpandNoEntities)
{
    FbxNode* door = AddNode("Door");
    SetUserText(door, "<!DOCTYPE a [<!ENTITY e \"expanded\">]><animation name=\"&e;&lt;\" />");
    const SharedPtr<Node> root = BuildWith("<s />");
    // The document type is skipped and its entity never expanded; predefined ones are.
    EXPECT_EQ(NamesOf(UrhoNodeOf(door)), StringVector{"&e;<"});
}

TEST_F(SettingsFileTest, UserTextsNameOnlyTheRunsOwnAnimationsAndTheShippedData)
{
    // The same controller entry, in the node's own text and in the settings file, naming the
    // run's own animation, a shipped file and a file in the working folder.
    folder.Write("here.xml", "<objectanimation />");
    // Changes the working folder for the test and restores it in the destructor, so an ASSERT that
    // returns early still puts it back.
    struct WorkingFolder
    {
        const std::filesystem::path before = std::filesystem::current_path();
        explicit WorkingFolder(const std::string& path) { std::filesystem::current_path(path); }
        ~WorkingFolder() { std::filesystem::current_path(before); }
    } working(folder.Path());
    const std::string controller =
        "type=\"NodeAnimationController\"><attribute name=\"Animations\" value=\"ObjectAnimation;"
        "scene_Data/Animations/Door_open.xml;Techniques/Diff.xml;here.xml\" />"
        "<attribute name=\"Default Animation\" value=\"ObjectAnimation;here.xml\" /></component>";
    FbxNode* door = AddNode("Door");
    SetUserText(door, ("<animation name=\"open\" /><component " + controller).c_str());
    const SharedPtr<Node> root = BuildWith("<s><component node=\"Door\" " + controller + "</s>");

    const Vector<SharedPtr<Component>>& components = UrhoNodeOf(door)->GetComponents();
    // The controller the "open" entry makes comes first, then the one from the node's text, then
    // the one from the settings file.
    ASSERT_EQ(components.size(), 3u);
    const auto* made = static_cast<NodeAnimationController*>(components[0].Get());
    const auto* fromUserText = static_cast<NodeAnimationController*>(components[1].Get());
    const auto* fromSettings = static_cast<NodeAnimationController*>(components[2].Get());
    ASSERT_EQ(made->GetAnimations().size(), 1u);
    ObjectAnimation* own = made->GetAnimations()[0];
    for (const NodeAnimationController* named : {fromUserText, fromSettings})
    {
        ASSERT_EQ(named->GetAnimations().size(), 3u);
        // Door_open.xml resolves to the very animation this run made, and the shipped
        // Techniques/Diff.xml resolves from both sources.
        EXPECT_EQ(named->GetAnimations()[0], own);
        ASSERT_NE(named->GetAnimations()[1], nullptr);
    }
    // here.xml in the working folder resolves only from the settings file; from the node's text it
    // and the default animation naming it stay null.
    EXPECT_EQ(fromUserText->GetAnimations()[2], nullptr);
    EXPECT_EQ(fromUserText->GetDefaultAnimation(), nullptr);
    ASSERT_NE(fromSettings->GetAnimations()[2], nullptr);
    EXPECT_EQ(fromSettings->GetDefaultAnimation(), fromSettings->GetAnimations()[2]);
}
