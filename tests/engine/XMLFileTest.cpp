/*
 * Exercises XMLFile and XMLElement through the fixture's context. It covers parsing several
 * top-level elements and stray text, the attribute getters on missing or odd values, and rejecting
 * documents that hold no element. It also checks that DTD entities stay unexpanded, that the
 * writer escapes text and lays it out with tabs, and that saving to and loading from a File
 * round-trips. Saves are streamed through a recording Serializer, and indentation is capped at 64
 * levels. Elements are handles that read as null once their file is gone.
 */
#include "../foundation/ScratchFolder.h"
#include "EngineFixture.h"

#include "engine/File.h"
#include "engine/XMLFile.h"

#include <algorithm>
#include <limits>
#include <sstream>

using namespace Urho3D;

using XMLFileTest = EngineFixture;

namespace
{

// Keeps what it is given, up to a limit, and records the size of every write.
class RecordingSerializer : public Serializer
{
public:
    // The default limit is SIZE_MAX, so the serializer keeps everything unless a smaller cap is
    // given.
    explicit RecordingSerializer(std::size_t limit = std::numeric_limits<std::size_t>::max())
        : limit_(limit)
    {
    }

    std::size_t Write(const void* data, std::size_t size) override
    {
        writes.push_back(size);
        // Keeps only what still fits under the limit and returns that count, which a caller sees
        // as a short write. For example, with limit 1000 and 900 bytes kept, a 300-byte write
        // keeps 100 and returns 100. text never grows past limit_, so the subtraction cannot wrap.
        const std::size_t taken = std::min(size, limit_ - text.size());
        text.append(static_cast<const char*>(data), taken);
        return taken;
    }

    std::string text;
    // One entry per Write call, whether short or not, so tests can count calls and find the
    // largest piece.
    std::vector<std::size_t> writes;

private:
    std::size_t limit_;
};

} // namespace

TEST_F(XMLFileTest, SeveralTopLevelElementsAreWalkedAsSiblings)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    // Parsing drops the stray text and the comment between the two elements. GetRoot gives the
    // first element, and later top-level ones are reached with GetNext.
    ASSERT_TRUE(xml->FromString("<animation name=\"open\" from=\"1\" to=\"9\"/> stray text "
                                "<!-- note --><component type=\"Zone\"/>"));
    XMLElement first = xml->GetRoot();
    EXPECT_EQ(first.GetName(), "animation");
    EXPECT_EQ(first.GetInt("to"), 9);
    XMLElement second = first.GetNext();
    EXPECT_EQ(second.GetName(), "component");
    EXPECT_EQ(second.GetAttribute("type"), "Zone");
    EXPECT_TRUE(second.GetNext().IsNull());
    // A named GetRoot only tests the first top-level element. So "component" is not found even
    // though it is a sibling.
    EXPECT_TRUE(xml->GetRoot("component").IsNull());
    EXPECT_EQ(xml->GetRoot("animation").GetName(), "animation");
}

TEST_F(XMLFileTest, TextBetweenChildrenShowsAsNamelessNode)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    ASSERT_TRUE(xml->FromString("<settings>\n  <a node=\"x\"/> words <b/>\n</settings>"));
    XMLElement entry = xml->GetRoot().GetChild();
    std::vector<std::string> names;
    // Unnamed GetNext visits every node, including the text " words ", whose name reads as empty.
    // The whitespace-only text around the children yields no node.
    for (; entry; entry = entry.GetNext())
        names.push_back(entry.GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "", "b"}));
    // Named look-ups skip it.
    EXPECT_EQ(xml->GetRoot().GetChild("a").GetNext("b").GetName(), "b");
}

TEST_F(XMLFileTest, MissingAttributesReadAsEmpty)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    // Values chosen to probe the getters' parsing. " Yes", with its leading space, reads true.
    // "-12x" gives its leading -12, and "2.5e1" is read in exponent form.
    ASSERT_TRUE(xml->FromString("<e children=\"false\" flag=\" Yes\" n=\"-12x\" f=\"2.5e1\"/>"));
    XMLElement e = xml->GetRoot();
    EXPECT_FALSE(e.HasAttribute("from"));
    EXPECT_EQ(e.GetInt("from"), 0);
    EXPECT_EQ(e.GetFloat("from"), 0.0f);
    EXPECT_FALSE(e.GetBool("from"));
    EXPECT_TRUE(e.HasAttribute("children"));
    EXPECT_FALSE(e.GetBool("children"));
    EXPECT_TRUE(e.GetBool("flag"));
    EXPECT_EQ(e.GetInt("n"), -12);
    EXPECT_EQ(e.GetFloat("f"), 25.0f);
}

TEST_F(XMLFileTest, RejectsEmptyAndElementlessText)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    // Each must fail: no text, text alone, a comment alone, an unclosed element and mismatched
    // tags.
    for (const char* text : {"", "just text", "<!-- only a comment -->", "<open>", "<a></b>"})
        EXPECT_FALSE(xml->FromString(text)) << text;
    VectorBuffer empty;
    // An empty stream fails just as the empty string does.
    EXPECT_FALSE(xml->Load(empty));
}

TEST_F(XMLFileTest, NoDtdAndOnlyPredefinedEntities)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    ASSERT_TRUE(xml->FromString("<!DOCTYPE r [<!ENTITY big \"expanded\">]>"
                                "<r v=\"&big;&amp;&lt;&#65;\" inherit=\"other.xml\"/>"));
    // The internal DTD is not applied, so &big; stays literal. The predefined and numeric
    // references do expand: &amp; to &, &lt; to <, and &#65; to A.
    EXPECT_EQ(xml->GetRoot().GetAttribute("v"), "&big;&<A");
    // The inherit attribute is plain data: nothing else is loaded.
    EXPECT_EQ(xml->GetRoot().GetAttribute("inherit"), "other.xml");
}

TEST_F(XMLFileTest, WriterEscapesAndLaysOutAsTheEngine)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    XMLElement root = xml->CreateRoot("texture");
    XMLElement address = root.CreateChild("address");
    address.SetAttribute("coord", "u");
    address.SetAttribute("mode", "border");
    // Setting an existing attribute overwrites its value and keeps its place, so coord is still
    // written before mode.
    address.SetAttribute("coord", "v"); // replaced in place
    root.CreateChild("mipmap").SetBool("enabled", false);
    root.CreateChild("border").SetColor("color", Color::BLACK);
    // Probes the escaping. &, <, > and " become entities, while ' stays as it is. Tab, LF and CR
    // become numeric references, the control byte 0x01 becomes U+FFFD, and valid UTF-8 passes
    // through.
    root.CreateChild("text").SetAttribute("value", "a&b<c>d\"e'f\tg\nh\ri\x01j\xc3\xa9");
    XMLElement nested = root.CreateChild("outer");
    nested.CreateChild("inner").CreateChild("leaf");
    // The layout has a declaration line, one tab per depth, empty elements closed with " />",
    // colors as four space-separated components, and a final newline.
    EXPECT_EQ(xml->ToString(),
              "<?xml version=\"1.0\"?>\n"
              "<texture>\n"
              "\t<address coord=\"v\" mode=\"border\" />\n"
              "\t<mipmap enabled=\"false\" />\n"
              "\t<border color=\"0 0 0 1\" />\n"
              "\t<text value=\"a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#10;h&#13;i\xef\xbf\xbd"
              "j\xc3\xa9\" />\n"
              "\t<outer>\n"
              "\t\t<inner>\n"
              "\t\t\t<leaf />\n"
              "\t\t</inner>\n"
              "\t</outer>\n"
              "</texture>\n");
}

TEST_F(XMLFileTest, LoadsFromFileAndSavesToFile)
{
    ScratchFolder scratch;
    const std::string path = scratch / "settings.xml";
    {
        SharedPtr<XMLFile> xml(new XMLFile(context_));
        xml->CreateRoot("settings").CreateChild("component").SetAttribute("type", "Camera");
        File out(context_, path, FILE_WRITE);
        ASSERT_TRUE(out.IsOpen());
        // The inner scope closes the writing File before the same path is opened for reading.
        ASSERT_TRUE(xml->Save(out));
    }
    File in(context_, path, FILE_READ);
    ASSERT_TRUE(in.IsOpen());
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    ASSERT_TRUE(xml->Load(in));
    EXPECT_EQ(xml->GetRoot().GetChild("component").GetAttribute("type"), "Camera");

    // Elements do not keep their file alive.
    XMLElement element = xml->GetRoot();
    // Dropping the only SharedPtr destroys the file. The handle taken earlier then reports null,
    // and its name reads as empty.
    xml.Reset();
    EXPECT_TRUE(element.IsNull());
    EXPECT_EQ(element.GetName(), "");
}

TEST_F(XMLFileTest, SaveStreamsTheTextInPieces)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    XMLElement root = xml->CreateRoot("scene");
    // 20000 children, each with an attribute that needs escaping, make the text long enough that
    // the bound of a quarter of its size is meaningful.
    for (int i = 0; i < 20000; ++i)
        root.CreateChild("attribute").SetAttribute("name", "Position & <Scale>");
    RecordingSerializer dest;
    ASSERT_TRUE(xml->Save(dest));
    // The streamed bytes must equal ToString exactly, however they were split into writes.
    EXPECT_EQ(dest.text, xml->ToString());
    // The text is never held whole on its way out.
    EXPECT_LE(*std::max_element(dest.writes.begin(), dest.writes.end()), dest.text.size() / 4);

    // A destination that stops taking bytes fails the save and is not written to again.
    RecordingSerializer full(1000);
    // With a 1000-byte cap, Save must fail after a single write. So that first write already came
    // back short, and Save stopped there.
    EXPECT_FALSE(xml->Save(full));
    EXPECT_EQ(full.writes.size(), 1u);
}

TEST_F(XMLFileTest, IndentationStopsGrowingAtSixtyFourLevels)
{
    // 70 levels go past the 64-tab cap, so depths 65 to 70 show it.
    constexpr int deepest = 70;
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    XMLElement element = xml->CreateRoot("e0");
    for (int depth = 1; depth <= deepest; ++depth)
        element = element.CreateChild("e" + std::to_string(depth));
    const String text = xml->ToString();

    std::istringstream lines(text);
    std::string line;
    // Skips the XML declaration line.
    std::getline(lines, line);
    int count = 0;
    while (std::getline(lines, line))
    {
        // Leading tabs must equal the depth read from the element's name, capped at 64. For
        // example, "e70" and "</e69>" both sit at 64 tabs.
        const std::size_t tabs = line.find_first_not_of('\t');
        const std::size_t digits = line.find_first_of("0123456789");
        ASSERT_NE(digits, std::string::npos) << line;
        const int depth = std::stoi(line.substr(digits));
        EXPECT_EQ(tabs, static_cast<std::size_t>(std::min(depth, 64))) << line;
        ++count;
    }
    // e0 to e69 each take an opening and a closing line, which makes 140 lines, and the empty e70
    // takes one self-closing line, so 141 in all.
    EXPECT_EQ(count, 2 * deepest + 1);

    // Reading it back, the whitespace leaves nothing between the elements.
    SharedPtr<XMLFile> reread(new XMLFile(context_));
    // Reading back, the indentation between elements yields no text nodes. So each level has
    // exactly one child and no sibling.
    ASSERT_TRUE(reread->FromString(text));
    element = reread->GetRoot();
    for (int depth = 1; depth <= deepest; ++depth)
    {
        element = element.GetChild();
        ASSERT_EQ(element.GetName(), "e" + std::to_string(depth));
        EXPECT_TRUE(element.GetNext().IsNull());
    }
    EXPECT_TRUE(element.GetChild().IsNull());
}
