// Names from the input (node names, texture paths, the settings file's values, the input's own
// name) may hold any byte. Every failure that quotes one is still one line on standard error,
// every report one line on standard output, neither prints a control character, and the scene
// and its resources stay XML that a strict reader takes, under names the scene can store.
#include "FolderStock.h"
#include "ProgramRunFixture.h"

#include "support/BinaryFbxWriter.h"
#include "support/SampleScene.h"
#include "support/StrictXml.h"

#include <gtest/gtest.h>

#include <filesystem>

using converter_test::ProgramEnd;
using converter_test::ReadWhole;
using converter_test::StockOf;
using kit_test::CollectElements;
using kit_test::PropertyOf;
using kit_test::ReadStrictXmlFile;
using kit_test::StrictDocument;
namespace fs = std::filesystem;

namespace
{

const std::string kFFFD = "\xEF\xBF\xBD";

// A node showing a triangle mesh of its own, with a material of its own; optionally a texture
// file on the material's diffuse colour and the node's "UDP3DSMAX" text.
struct MeshNode
{
    std::string name;
    std::string texture = "";
    std::string userText = "";
};

std::string MeshesFbx(const std::vector<MeshNode>& nodes)
{
    using namespace kit_test::sample_scene;
    kit_test::BinaryFbxWriter file;
    file.HeaderExtension(7400);
    file.Identity("Kestrova file id", "2021-08-01 20:03:08:413");
    file.Begin("Definitions");
    for (const char* type : {"Model", "Geometry", "Material", "Texture"})
        file.Begin("ObjectType").String(type).Begin("Count").Int(1).End().End();
    file.End();
    file.Begin("Objects");
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const int64_t id = 1000 + 10 * int64_t(i);
        const MeshNode& node = nodes[i];
        BeginObject(file, "Model", id, node.name, "Model", "Mesh");
        file.Begin("Version").Int(232).End();
        file.Begin("Properties70");
        if (!node.userText.empty())
            P(file, "UDP3DSMAX", "KString", "", "U").String(node.userText).End();
        file.End();
        file.End();
        BeginObject(file, "Geometry", id + 1, "", "Geometry", "Mesh");
        file.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
        file.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
        BeginElement(file, "LayerElementMaterial", 101, "AllSame", "IndexToDirect");
        file.Begin("Materials").IntArray({0}).End();
        file.End();
        file.Begin("Layer").Int(0);
        file.Begin("Version").Int(100).End();
        LayerEntry(file, "LayerElementMaterial");
        file.End();
        file.End();
        BeginObject(file, "Material", id + 2, node.name, "Material", "");
        file.Begin("ShadingModel").String("lambert").End();
        file.End();
        if (node.texture.empty())
            continue;
        BeginObject(file, "Texture", id + 3, "Map", "Texture", "");
        file.Begin("FileName").String(node.texture).End();
        file.Begin("RelativeFilename").String(node.texture).End();
        file.End();
    }
    file.End();
    file.Begin("Connections");
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const int64_t id = 1000 + 10 * int64_t(i);
        Connect(file, "OO", id, 0);
        Connect(file, "OO", id + 1, id);
        Connect(file, "OO", id + 2, id);
        if (!nodes[i].texture.empty())
            Connect(file, "OP", id + 3, id + 2, "DiffuseColor");
    }
    file.End();
    return file.Finish();
}

// The text holds exactly one line, and no control byte but its line end.
void ExpectOneCleanLine(const std::string& text, const std::string& what)
{
    ASSERT_FALSE(text.empty()) << what;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << what << ": " << text;
    for (const char c : text.substr(0, text.size() - 1))
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            << what << ": byte " << int(c) << " in " << text;
}

// The values of the "attribute" elements of that name, in document order.
void CollectAttributes(xmlNode* element, const std::string& name, std::vector<std::string>& values)
{
    std::vector<xmlNode*> attributes;
    CollectElements(element, "attribute", attributes);
    for (xmlNode* attribute : attributes)
        if (PropertyOf(attribute, "name") == name)
            values.push_back(PropertyOf(attribute, "value"));
}

} // namespace

using HostileNamesTest = converter_test::ProgramRunFixture;

// Each failure quotes a name holding a line break or a terminal command: one line, exit code
// 1, and the output of an earlier run untouched.
TEST_F(HostileNamesTest, FailuresQuotingNamesAreOneLine)
{
    work.Write("good.fbx", MeshesFbx({{"Cube"}}));
    work.Write("udp.fbx", MeshesFbx({{"Cu\x1b]0;owned\x07"
                                      "be\nX\xFF",
                                      "", "<component type=\"Nope\"/>"}}));
    work.Write("settings-node.xml", "<settings><component node=\"a&#10;b\" type=\"Zone\"/>"
                                    "</settings>");
    work.Write("settings-type.xml", "<settings><component node=\"Cube\" "
                                    "type=\"No&#27;[2J&#13;Such\"/></settings>");
    const ProgramEnd first = Run({"good.fbx", "out.xml"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto before = StockOf(work.Path());

    const struct
    {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"good.fbx", "out.xml", "settings-node.xml"},
         "Can't appy settings file to node 'a\\nb'\n"},
        {{"good.fbx", "out.xml", "settings-type.xml"},
         "Can't create component 'No\\x1b[2J\\rSuch'for node 'Cube'\n"},
        {{"udp.fbx", "out.xml"},
         "Can't create component 'Nope'for node 'Cu\\x1b]0;owned\\x07be\\nX" + kFFFD + "'\n"},
        {{"in\nput\x1b[2J.fbx", "out.xml"},
         "Failed to open input file in\\nput\\x1b[2J.fbx: No such file or directory\n"},
    };
    for (const auto& c : cases)
    {
        const ProgramEnd run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.line;
        EXPECT_EQ(run.err, c.line);
        ExpectOneCleanLine(run.err, c.line);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(StockOf(work.Path()), before) << c.line;
    }
}

// A texture path cannot forge report lines nor command the terminal: its report is one line.
TEST_F(HostileNamesTest, TextureReportsAreOneLine)
{
    work.Write(
        "in.fbx",
        MeshesFbx({{"Cube", "tex\x1b[31m\nCan't find texture: 'forged.png'\n\xC2\x9B.png"}}));
    const ProgramEnd run = Run({"in.fbx", "out.xml"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ExpectOneCleanLine(run.out, "report");
    EXPECT_EQ(run.out.rfind("Can't find texture: '", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("tex\\x1b[31m\\nCan't find texture: 'forged.png'\\n\\u009b.png'\n"),
              std::string::npos)
        << run.out;
}

// Nor can it make its report read otherwise than it is: the characters that reorder a line
// (bidirectional overrides, embeddings, isolates) or break it (line and paragraph separators)
// are shown escaped.
TEST_F(HostileNamesTest, TextureReportsShowReorderingCharactersEscaped)
{
    work.Write("in.fbx", MeshesFbx({{"Cube", "\u2067a\u202Egnp.exe\u202C\u2028\u2029\u2069"}}));
    const ProgramEnd run = Run({"in.fbx", "out.xml"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "Can't find texture: '\\u2067a\\u202egnp.exe\\u202c\\u2028\\u2029\\u2069'\n");
}

// Nodes and materials named with every control byte, bytes that are no UTF-8, and nothing at
// all: the scene and every material are XML a strict reader takes, the names read back as
// written wherever XML can carry them, and each resource name the scene stores is a visible
// file of that name.
TEST_F(HostileNamesTest, HostileNamesGiveAWellFormedScene)
{
    // Each name and how a reader gives it back: what XML cannot carry as U+FFFD (one for each
    // invalid part of a sequence).
    std::vector<std::pair<std::string, std::string>> cases;
    for (int byte = 1; byte < 0x20; ++byte)
    {
        const std::string name = "n" + std::string(1, char(byte)) + "x";
        cases.push_back(
            {name, byte == '\t' || byte == '\n' || byte == '\r' ? name : "n" + kFFFD + "x"});
    }
    for (const char* kept : {"\x7f", "\xC2\x85", "\xC3\xA9", "&<>\"'"})
        cases.push_back({std::string("n") + kept + "x", std::string("n") + kept + "x"});
    cases.push_back({"n\xFFx", "n" + kFFFD + "x"});
    cases.push_back({"n\xC3x", "n" + kFFFD + "x"});
    cases.push_back({"n\xE4\xB8x", "n" + kFFFD + "x"});
    cases.push_back({"n\xEF\xBF\xBFx", "n" + kFFFD + "x"});
    cases.push_back({"n\xED\xA0\x80x", "n" + kFFFD + kFFFD + kFFFD + "x"});
    cases.push_back({"", ""});
    std::vector<MeshNode> nodes;
    for (const auto& c : cases)
        nodes.push_back({c.first});
    work.Write("in.fbx", MeshesFbx(nodes));
    const ProgramEnd run = Run({"in.fbx", "out.xml"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const StrictDocument scene = ReadStrictXmlFile(work / "out.xml");
    ASSERT_TRUE(scene) << ReadWhole(work / "out.xml");
    std::vector<std::string> nodeNames;
    CollectAttributes(xmlDocGetRootElement(scene.get()), "Name", nodeNames);
    // The scene's own name comes first.
    ASSERT_EQ(nodeNames.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(nodeNames[i + 1], cases[i].second) << i;

    std::vector<std::string> models;
    std::vector<std::string> materials;
    CollectAttributes(xmlDocGetRootElement(scene.get()), "Model", models);
    CollectAttributes(xmlDocGetRootElement(scene.get()), "Material", materials);
    ASSERT_EQ(models.size(), cases.size());
    ASSERT_EQ(materials.size(), cases.size());
    EXPECT_EQ(models.back(), "Model;out_Data/Models/_1.mdl");
    EXPECT_EQ(materials.back(), "Material;out_Data/Materials/_1.xml");
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        for (const std::string& reference : {models[i], materials[i]})
        {
            const std::string resource = reference.substr(reference.find(';') + 1);
            EXPECT_TRUE(fs::is_regular_file(work / resource)) << resource;
        }
        const std::string material = materials[i].substr(materials[i].find(';') + 1);
        EXPECT_TRUE(ReadStrictXmlFile(work / material)) << material;
    }
    for (const auto& entry : fs::recursive_directory_iterator(work / "out_Data"))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// A copied image keeps its file's name as far as XML can carry it, and never as a hidden file:
// the name the material stores is the file that was written.
TEST_F(HostileNamesTest, CopiedImagesAreStoredUnderTheNamesTheMaterialsHold)
{
    work.Write("t\x01\t\xFF.png", "image one");
    work.Write(".png", "image two");
    work.Write("in.fbx", MeshesFbx({{"a", "t\x01\t\xFF.png"}, {"b", ".png"}}));
    const ProgramEnd run = Run({"in.fbx", "out.xml"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");

    const struct
    {
        const char* material;
        std::string texture;
        const char* bytes;
    } cases[] = {
        {"out_Data/Materials/a.xml", "out_Data/Textures/t" + kFFFD + "\t" + kFFFD + ".png",
         "image one"},
        {"out_Data/Materials/b.xml", "out_Data/Textures/_1.png", "image two"},
    };
    for (const auto& c : cases)
    {
        const StrictDocument material = ReadStrictXmlFile(work / c.material);
        ASSERT_TRUE(material) << c.material;
        std::string texture;
        for (xmlNode* child = xmlDocGetRootElement(material.get())->children; child;
             child = child->next)
            if (child->type == XML_ELEMENT_NODE &&
                xmlStrEqual(child->name, reinterpret_cast<const xmlChar*>("texture")))
                texture = PropertyOf(child, "name");
        EXPECT_EQ(texture, c.texture) << c.material;
        EXPECT_EQ(ReadWhole(work / texture), c.bytes) << c.material;
    }
}

// The resource folder is named after the scene file, and every resource name the scene and its
// materials store begins with that name. Where the name holds what XML cannot carry, the names
// written would lead to another folder than the one made: such an output name is refused with
// one line before anything is touched. A TAB or valid UTF-8 there, or such bytes in the folder
// part or the extension, convert to a scene that a strict reader takes, whose resources are all
// there.
TEST_F(HostileNamesTest, OutputNamesTheSceneCannotStoreAreRefused)
{
    work.Write("in.fbx", MeshesFbx({{"Cube", "wood.png"}}));
    work.Write("wood.png", "wood image");
    fs::create_directory(work / "d\xFF");
    const auto before = StockOf(work.Path());
    const struct
    {
        std::string output;
        std::string shown;
    } refused[] = {
        {"szene_\xFC.xml", "szene_" + kFFFD + ".xml"},
        {"s\x01x.xml", "s\\x01x.xml"},
        {"s\xED\xA0\x80x.xml", "s" + kFFFD + kFFFD + kFFFD + "x.xml"},
        {"s\xEF\xBF\xBEx.xml", "s\xEF\xBF\xBEx.xml"},
        {"d\xFF/\xFF.xml", "d" + kFFFD + "/" + kFFFD + ".xml"},
    };
    for (const auto& c : refused)
    {
        const ProgramEnd run = Run({"in.fbx", c.output});
        EXPECT_EQ(run.exitCode, 1) << c.shown;
        EXPECT_EQ(run.err, "Output name holds characters XML cannot carry: '" + c.shown + "'\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(StockOf(work.Path()), before) << c.shown;
    }

    const struct
    {
        std::string output;
        std::string resourceFolder;
    } converted[] = {
        {"s\tx.xml", "s\tx_Data"},
        {"szene_\xC3\xBC.xml", "szene_\xC3\xBC_Data"},
        {"d\xFF/scene.xml", "scene_Data"},
        {"s.\xFF", "s_Data"},
    };
    for (const auto& c : converted)
    {
        const ProgramEnd run = Run({"in.fbx", c.output});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        const fs::path sceneFolder = fs::path(work / c.output).parent_path();
        const StrictDocument scene = ReadStrictXmlFile(work / c.output);
        ASSERT_TRUE(scene) << c.resourceFolder;
        std::vector<std::string> references;
        CollectAttributes(xmlDocGetRootElement(scene.get()), "Model", references);
        CollectAttributes(xmlDocGetRootElement(scene.get()), "Material", references);
        ASSERT_EQ(references.size(), 2u) << c.resourceFolder;
        for (const std::string& reference : references)
        {
            const std::string resource = reference.substr(reference.find(';') + 1);
            EXPECT_EQ(resource.rfind(c.resourceFolder + "/", 0), 0u) << resource;
            EXPECT_TRUE(fs::is_regular_file(sceneFolder / resource)) << resource;
        }
        const std::string material = references[1].substr(references[1].find(';') + 1);
        const StrictDocument materialXml = ReadStrictXmlFile(sceneFolder / material);
        ASSERT_TRUE(materialXml) << material;
        std::vector<xmlNode*> textures;
        CollectElements(xmlDocGetRootElement(materialXml.get()), "texture", textures);
        ASSERT_EQ(textures.size(), 1u) << material;
        EXPECT_EQ(ReadWhole(sceneFolder / PropertyOf(textures[0], "name")), "wood image");
    }
}
