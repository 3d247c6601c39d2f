// Property blocks, user properties, connections and channel defaults of 5.x files, and the
// shared conversions of the 5.x reader.
#include "Fbx5ReadFixture.h"

#include "scene/FbxNode.h"

using namespace kit;
using namespace kit_test;

using Fbx5PropertiesTest = Fbx5ReadTest;
// Runs each TEST_P below once for each encoding.
FBX5_ENCODINGS(Fbx5PropertiesTest);

namespace
{

// A 5.8 file whose one model "Cube" (a null) holds what body writes.
template <class Body> auto NewLayoutModel(Body body)
{
    // Declares "Model" in the definitions before opening "Objects", which is the 5.8 layout the
    // reader expects; the model record carries the name "Cube", the class "Model" and the subtype
    // "Null".
    return [body](auto& w)
    {
        WriteDefinitions(w, {"Model"});
        w.Begin("Objects");
        w.Begin("Model").String("Cube", "Model").String("Null");
        Field(w, "Type", "Null");
        body(w);
        w.End();
        w.End();
    };
}

// Writes "Show" as 0 so that the visibility flips only if the block is read, and writes a
// translation so it can be checked that animatable values are not taken from here.
template <class Writer> void PropertiesBlock(Writer& w, int32_t version)
{
    w.Begin("Properties");
    Field(w, "Version", version);
    Field(w, "Show", 0);
    w.Begin("Lcl Translation").Double(1).Double(2).Double(3).End();
    w.End();
}

} // namespace

// Version 99 leaves Show at its default of true while version 100 applies the block's 0, so 100 is
// the lowest version that is read.
TEST_P(Fbx5PropertiesTest, ABlockOfVersion100OrMoreFillsTheNonAnimatableProperties)
{
    ASSERT_TRUE(ReadFile(5800, NewLayoutModel([](auto& w) { PropertiesBlock(w, 99); })));
    EXPECT_TRUE(Node("Cube")->show.ValueAsBool());
    ASSERT_TRUE(ReadFile(5800, NewLayoutModel([](auto& w) { PropertiesBlock(w, 100); })));
    EXPECT_FALSE(Node("Cube")->show.ValueAsBool());
    // An animatable property takes its value from the channels, not from the block.
    EXPECT_EQ(Node("Cube")->lclTranslation.ValueAsDouble3().v[0], 0.0);
}

TEST_P(Fbx5PropertiesTest, UserPropertiesOfOlderFilesBecomePropertiesOfTheNode)
{
    ASSERT_TRUE(ReadFile(5000,
                         [](auto& w)
                         {
                             BeginModel(w, "Cube");
                             Field(w, "Type", "Null");
                             for (const char* type : {"Number", "Vector", "ColorAndAlpha"})
                             {
                                 w.Begin("UserProperty");
                                 // "Number" and "Vector" are both named "Weight", and the lookups
                                 // below show that the type is appended in parentheses to the
                                 // property name, as in "Weight (Number)".
                                 Field(w, "Name", type == std::string("ColorAndAlpha") ? "Tint" : "Weight");
                                 Field(w, "Type", type);
                                 w.Begin("Value").Double(1).Double(0).Double(0).End();
                                 w.End();
                             }
                             w.End();
                         }))
        << status.MessageText();
    FbxNode* node = Node("Cube");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->LookupProperty("Weight (Number)", true).ValueAsDouble(), 1.0);
    EXPECT_TRUE(node->LookupProperty("Weight", true).Exists());
    // The colour value is written with only three doubles, yet its alpha is expected to read as 1.
    const double4 tint = node->LookupProperty("Tint (ColorAndAlpha)", true).ValueAsDouble4();
    EXPECT_EQ(tint.v[0], 1.0);
    EXPECT_EQ(tint.v[3], 1.0);
}

// Writes the same object-to-object link twice plus one "PP" link; the root must end up with
// exactly one child, so the duplicate adds nothing and the "PP" kind is not used for parenting.
TEST_P(Fbx5PropertiesTest, ConnectionsLinkOnceAndOnlyKnownKinds)
{
    ASSERT_TRUE(ReadFile(5800,
                         [](auto& w)
                         {
                             // Calls the helper's writer with an empty body, then appends
                             // "Connections" after "Objects".
                             NewLayoutModel([](auto&) {})(w);
                             w.Begin("Connections");
                             for (const char* kind : {"OO", "OO", "PP"})
                                 w.Begin("Connect")
                                     .String(kind)
                                     .String("Model::Cube")
                                     .String("Model::Scene")
                                     .End();
                             w.End();
                         }))
        << status.MessageText();
    EXPECT_EQ(scene->RootNodeOf()->CountChildren(), 1);
    EXPECT_EQ(Node("Cube")->ParentNode(), scene->RootNodeOf());
}

TEST_P(Fbx5PropertiesTest, ChannelDefaultsBecomeTheModelsValues)
{
    ASSERT_TRUE(ReadFile(5000,
                         [](auto& w)
                         {
                             BeginModel(w, "Cube");
                             Field(w, "Type", "Null");
                             w.Begin("Channel").String("T");
                             Channel(w, "X", 1.0);
                             Channel(w, "Y", 2.0);
                             Channel(w, "Z", 3.0);
                             w.End();
                             // "Visibility" is a channel of the model itself rather than of the
                             // "T" group, and it is written with the value 0.5.
                             Channel(w, "Visibility", 0.5);
                             w.End();
                         }))
        << status.MessageText();
    FbxNode* node = Node("Cube");
    ASSERT_NE(node, nullptr);
    ExpectChannelDefaults(*node);
}

TEST(Fbx5Names, ModeAndNameConversions)
{
    // Mode names match case-sensitively: "AllSame" gives 5 while "allsame" gives 0.
    EXPECT_EQ(Fbx5Reader::MappingModeFromName("AllSame"), 5);
    EXPECT_EQ(Fbx5Reader::MappingModeFromName("allsame"), 0);
    EXPECT_EQ(Fbx5Reader::TextureBlendModeFromName("Modulate2"), 3);
    EXPECT_EQ(Fbx5Reader::TextureBlendModeFromName("MaxBlend"), 31);
    // The "Model::" prefix is stripped from "Producer Top" but kept on "Producer Bottom", and a
    // name with no prefix comes back unchanged.
    EXPECT_EQ(Fbx5Reader::StripProducerNamePrefix("Model::Producer Top"), "Producer Top");
    EXPECT_EQ(Fbx5Reader::StripProducerNamePrefix("Model::Producer Bottom"),
              "Model::Producer Bottom");
    EXPECT_EQ(Fbx5Reader::StripProducerNamePrefix("Producer Top"), "Producer Top");
    // Patch type names match regardless of case: "bspline" gives 3, "BEZIER" gives 0 and "Other"
    // gives 4.
    EXPECT_EQ(Fbx5Reader::PatchTypeFromName("bspline"), 3);
    EXPECT_EQ(Fbx5Reader::PatchTypeFromName("BEZIER"), 0);
    EXPECT_EQ(Fbx5Reader::PatchTypeFromName("Other"), 4);
}
