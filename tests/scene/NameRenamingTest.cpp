/*
 * Tests for the name renaming helpers cover clash and case tags, the two escape forms,
 * class-prefix cleanup, scene-wide encoding and decoding, cleanup strategies that number repeated
 * names, and tagging of name-space clashes along node trees. Each case builds its input with
 * Record, which sets the initial and current names to the same text. A case then checks both the
 * rename call's boolean result and the resulting current name. Strategy objects keep what they
 * have seen between calls, so the order of the rows inside a test matters.
 */
#include "SceneTestClasses.h"

#include "scene/FbxScene.h"
#include "scene/NameCleanupStrategy.h"
#include "scene/NameRenaming.h"
#include "scene/NameRenamingStrategy.h"

#include <string>

using namespace kit;
using kit_test::SceneTest;

namespace
{

struct TextCase
{
    // Text that goes into the record as both its initial and current name.
    const char* input;
    const char* expected;
    // Value the rename call must return.
    bool changed;
};

ObjectNameRecord Record(const char* name)
{
    ObjectNameRecord record;
    record.initialName = name;
    record.currentName = name;
    return record;
}

class NameStrategyTest : public SceneTest
{
protected:
    // A node named "space:Name" with that name-space text, below the parent when one is given.
    FbxNode* Spaced(const std::string& name, FbxNode* parent)
    {
        FbxNode* node = Node(name.c_str());
        // The name space is everything before the last colon. For example, "r:m:k:A1" gets
        // "r:m:k", and a name without a colon gets an empty name space.
        const size_t separator = name.rfind(':');
        node->AssignNameSpace(separator == std::string::npos ? ""
                                                             : name.substr(0, separator).c_str());
        if (parent)
            parent->AttachChild(node);
        return node;
    }
};

} // namespace

TEST(NameRenaming, DecodingTable)
{
    const TextCase cases[] = {
        {"Box_ncl1_12", "Box", true},
        {"Box(12)", "Box", true},
        {"Box(1a)", "Box(1a)", false},
        {"(7)", "", true},
        {"_ncl1_7", "", true},
        {"Box(2)x", "Box", true},
        {"box_ncl2_lu1", "Box", true},
        {"aaaa_ncl2_lu5", "AaAa", true},
        {"ab_ncl2_lu8", "ab", true},
        {"Box_ncl1_1", "Box", true},
        {"Box(3)", "Box", true},
        {"Abc_ncl2_ul1", "abc", true},
        {"ab_ncl1_2_ncl2_lu1", "Ab", true},
        {"Plain", "Plain", false},
        {"x)", "x)", false},
    };
    NameDecodingStrategy strategy;
    for (const TextCase& c : cases)
    {
        ObjectNameRecord record = Record(c.input);
        EXPECT_EQ(strategy.DecodeName(record), c.changed) << c.input;
        EXPECT_STREQ(record.currentName, c.expected) << c.input;
    }
}

TEST(NameRenaming, CaseTagsRoundTrip)
{
    KitString text("box");
    // The tagged text is built from the original "Box" plus a tag. Applying that tag turns it back
    // into "box".
    EXPECT_TRUE(NameRenaming::MakeCaseTags(text, KitString("Box")));
    EXPECT_STREQ(text, "Box_ncl2_ul1");
    EXPECT_TRUE(NameRenaming::ApplyCaseTags(text));
    EXPECT_STREQ(text, "box");

    KitString other("abc");
    // Originals that differ in length or in letters make no tag and leave the text unchanged.
    EXPECT_FALSE(NameRenaming::MakeCaseTags(other, KitString("abcd")));
    EXPECT_FALSE(NameRenaming::MakeCaseTags(other, KitString("abd")));
    EXPECT_STREQ(other, "abc");

    KitString counted("Box");
    EXPECT_TRUE(NameRenaming::AppendClashCount(counted, 4));
    EXPECT_STREQ(counted, "Box_ncl1_4");
}

TEST(NameRenaming, Escapes)
{
    KitString text("my node");
    EXPECT_TRUE(NameRenaming::EscapeBytes(text, false, nullptr));
    // A space becomes "FBXASC" followed by its three-digit ASCII code, 032.
    EXPECT_STREQ(text, "myFBXASC032node");
    EXPECT_TRUE(NameRenaming::UnescapeCodes(text));
    EXPECT_STREQ(text, "my node");

    KitString digit("1abc");
    // With true passed, a leading digit is escaped too: '1' becomes 049.
    EXPECT_TRUE(NameRenaming::EscapeBytes(digit, true, nullptr));
    EXPECT_STREQ(digit, "FBXASC049abc");
    KitString allowed("a_b");
    // Characters listed in the last argument stay as they are, and false reports that nothing
    // changed.
    EXPECT_FALSE(NameRenaming::EscapeBytes(allowed, false, "_"));

    KitString wide("a-b");
    EXPECT_TRUE(NameRenaming::EscapeWide(wide, false, nullptr, false));
    // The wide form uses "FBXCHR" with five hexadecimal digits: '-' is 0002D.
    EXPECT_STREQ(wide, "aFBXCHR0002Db");
    EXPECT_TRUE(NameRenaming::UnescapeCodes(wide));
    EXPECT_STREQ(wide, "a-b");
    KitString letter("\xC3\xA9t\xC3\xA9"); // a first non-ASCII letter stays, a later one not
    EXPECT_TRUE(NameRenaming::EscapeWide(letter, true, nullptr, false));
    EXPECT_STREQ(letter, "\xC3\xA9tFBXCHR000E9");

    // Only one kind of escape is undone per call.
    KitString both("aFBXASC045bFBXCHR0002D");
    // The ASCII escape is undone while the FBXCHR escape in the same text stays.
    EXPECT_TRUE(NameRenaming::UnescapeCodes(both));
    EXPECT_STREQ(both, "a-bFBXCHR0002D");
    // A replacement may complete an escape in front of it.
    KitString nested("FBXASC07FBXASC048");
    // The later escape turns into the digit 0, which makes the text "FBXASC070". That text is
    // undone in turn to 'F'.
    EXPECT_TRUE(NameRenaming::UnescapeCodes(nested));
    EXPECT_STREQ(nested, "F");
}

TEST(NameRenaming, EscapesWithoutDigitsStay)
{
    const char* texts[] = {"endFBXASC",  "FBXASC1",     "FBXASC1x3",   "FBXASC000", "FBXASC999",
                           "FBXCHR0002", "FBXCHRzzzzz", "FBXCHR10000", "FBXASC-12"};
    // None of these prefixes is followed by a code the unescaper takes, so each call returns false
    // and leaves the text unchanged.
    for (const char* input : texts)
    {
        KitString text(input);
        EXPECT_FALSE(NameRenaming::UnescapeCodes(text)) << input;
        EXPECT_STREQ(text, input);
    }
    KitString mixed("FBXASCxyzFBXASC065");
    // An unaccepted prefix does not stop a later valid escape from being undone.
    EXPECT_TRUE(NameRenaming::UnescapeCodes(mixed));
    EXPECT_STREQ(mixed, "FBXASCxyzA");
}

TEST(NameRenaming, CleanNameCutsTheClassPrefix)
{
    // Only the text up to the first "::" is removed; any later "::" stays.
    EXPECT_STREQ(NameRenaming::CleanName("Model::Arm::Left"), "Arm::Left");
    EXPECT_STREQ(NameRenaming::CleanName("Arm"), "Arm");
    EXPECT_STREQ(NameRenaming::CleanName(nullptr), "");
    const std::string longName = "Pose::" + std::string(400, 'x');
    // A 400-character remainder is kept whole.
    EXPECT_EQ(NameRenaming::CleanName(longName.c_str()).Length(), 400u);
}

TEST_F(NameStrategyTest, DecodingASceneEmptiesNameSpaces)
{
    FbxScene* scene = FbxScene::MakeInManager(manager, "");
    FbxNode* node = FbxNode::MakeInContainer(scene, "Arm_ncl1_2");
    FbxNode* plain = FbxNode::MakeInContainer(scene, "Plain");
    plain->AssignNameSpace("ns");
    FbxNodeAttribute* attribute = FbxNodeAttribute::MakeInContainer(scene, "mesh_ncl2_lu1");
    NameDecodingStrategy strategy;
    // Node and attribute names are both decoded, and the old name is kept as the original name.
    EXPECT_TRUE(strategy.DecodeScene(scene));
    EXPECT_STREQ(node->ReadName(), "Arm");
    EXPECT_STREQ(node->OriginalName(), "Arm_ncl1_2");
    EXPECT_STREQ(attribute->ReadName(), "Mesh");
    EXPECT_STREQ(plain->ReadName(), "Plain");
    // The name space is emptied even on a node whose name needed no change.
    EXPECT_TRUE(plain->NameSpaceText().IsEmptyText());
}

TEST_F(NameStrategyTest, EncodingTagsClashesAcrossClasses)
{
    ClassRef materialClass = ClassNamed("FbxSurfaceMaterial", FbxObject::ClassId);
    FbxScene* scene = FbxScene::MakeInManager(manager, "");
    FbxNode* node = FbxNode::MakeInContainer(scene, "Wood");
    FbxObject* material = Make(materialClass, "Wood", scene);
    FbxNode* second = FbxNode::MakeInContainer(scene, "Wood");
    NameDecodingStrategy strategy;
    // Clash counts run across classes: the node and the material share one count for "Wood".
    EXPECT_TRUE(strategy.EncodeScene(scene));
    EXPECT_STREQ(node->ReadName(), "Wood");
    EXPECT_STREQ(second->ReadName(), "Wood_ncl1_1");
    EXPECT_STREQ(material->ReadName(), "Wood_ncl1_2"); // nodes are walked first

    ObjectNameRecord spaced = Record("ns:Box");
    // The name space is split off into its own field, while the current name keeps it.
    strategy.EncodeName(spaced, false);
    EXPECT_STREQ(spaced.nameSpace, "ns");
    EXPECT_STREQ(spaced.currentName, "ns:Box");

    // Decoding takes the tags off again.
    NameDecodingStrategy decoder;
    decoder.DecodeScene(scene);
    EXPECT_STREQ(material->ReadName(), "Wood");
}

TEST_F(NameStrategyTest, SixStrategyAlwaysTagsSceneNames)
{
    // This strategy tags a name that needs no clash tag under NameDecodingStrategy, which returns
    // false for plain "Box" below.
    Fbx6NameDecodingStrategy strategy;
    ObjectNameRecord first = Record("scene");
    EXPECT_TRUE(strategy.EncodeName(first, false));
    EXPECT_EQ(first.currentName.IndexOf("scene_ncl1_"), 0);
    ObjectNameRecord kept = Record("Scene");
    // A record named "Scene" with true passed stays as it is.
    EXPECT_FALSE(strategy.EncodeName(kept, true));
    EXPECT_STREQ(kept.currentName, "Scene");
    ObjectNameRecord plain = Record("Box");
    NameDecodingStrategy other;
    EXPECT_FALSE(other.EncodeName(plain, false));
}

TEST(NameCleanup, RepeatsAreNumbered)
{
    NameCleanupStrategy strategy;
    const char* expected[] = {"Box", "Box1", "Box2"};
    // The same strategy sees "Box" three times. The first keeps its name and returns false; the
    // repeats get 1 and 2 and return true.
    for (const char* name : expected)
    {
        ObjectNameRecord record = Record("Box");
        EXPECT_EQ(strategy.RenameRecord(record), std::string(name) != "Box");
        EXPECT_STREQ(record.currentName, name);
    }
    // The new instance belongs to the caller, who frees it with KitDelete.
    NameCleanupBase* another = strategy.NewInstance();
    ASSERT_NE(another, nullptr);
    KitDelete(another);
}

TEST(NameCleanup, ExtendedEncodingAndDecoding)
{
    NameCleanupStrategyEx encoder(NameCleanupStrategyEx::kEncode, false);
    encoder.SetDigitPrefix(true);
    const TextCase encoded[] = {
        {"my box", "my_box", false},
        {"my box", "my_box_ncl1_1", true},
        {"My_box", "my_box_ncl2_lu1", true},
        {"9lives", "_9lives", false},
    };
    for (const TextCase& c : encoded)
    {
        ObjectNameRecord record = Record(c.input);
        EXPECT_EQ(encoder.RenameRecord(record), c.changed) << c.input;
        EXPECT_STREQ(record.currentName, c.expected) << c.input;
    }

    NameCleanupStrategyEx decoder(NameCleanupStrategyEx::kDecode, false);
    const TextCase decoded[] = {
        {"Box_ncl1_3", "Box", true},
        {"my_box_ncl2_lu1", "My_box", true},
        {"ns:Arm", "ns:Arm", false},
    };
    for (const TextCase& c : decoded)
    {
        ObjectNameRecord record = Record(c.input);
        EXPECT_EQ(decoder.RenameRecord(record), c.changed) << c.input;
        EXPECT_STREQ(record.currentName, c.expected) << c.input;
    }
    EXPECT_STREQ(decoder.NameSpacePrefix(), "ns");
}

TEST_F(NameStrategyTest, NameSpaceClashesAlongATree)
{
    FbxNode* root = Node("root");
    FbxNode* a = Node("a:x:Arm");
    FbxNode* b = Node("b:x:Leg");
    FbxNode* foot = Node("b:x:Foot");
    a->AssignNameSpace("a:x");
    b->AssignNameSpace("b:x");
    foot->AssignNameSpace("b:x");
    root->AttachChild(a);
    root->AttachChild(b);
    b->AttachChild(foot);

    NameCleanupStrategyEx strategy(NameCleanupStrategyEx::kEncode, false);
    // Only b's part "x" gets a tag, because a, which is not b's ancestor, carries it already. Foot
    // below b takes the tagged name space.
    EXPECT_TRUE(strategy.TagNameSpaceClashes(root, true));
    EXPECT_STREQ(a->ReadName(), "a:x:Arm");
    EXPECT_STREQ(b->ReadName(), "b:x_NSclash1:Leg");
    EXPECT_STREQ(b->NameSpaceText(), "b:x_NSclash1");
    EXPECT_STREQ(foot->ReadName(), "b:x_NSclash1:Foot");

    // Untagging restores the names. A second call finds no tag and returns false.
    EXPECT_TRUE(strategy.UntagNameSpaceClashes(root));
    EXPECT_STREQ(b->ReadName(), "b:x:Leg");
    EXPECT_STREQ(foot->ReadName(), "b:x:Foot");
    EXPECT_FALSE(strategy.UntagNameSpaceClashes(root));
}

// A part is tagged where neither the node's ancestors (above the walk's start too) nor the
// node's first new part carry it; ancestors count with the tags their visits gave them, and
// each tag goes into the names of the whole subtree. Remembered parts carry over to a later
// walk until they are reset.
TEST_F(NameStrategyTest, NameSpaceTagsFollowEachNodesAncestors)
{
    FbxNode* top = Spaced("t:Top", nullptr);
    FbxNode* start = Spaced("r:Start", top);
    FbxNode* a = Spaced("r:m:A", start);
    FbxNode* a1 = Spaced("r:m:k:A1", a);
    FbxNode* b = Spaced("r:n:k:B", start);
    FbxNode* b1 = Spaced("r:n:k:m:B1", b);
    FbxNode* b11 = Spaced("r:n:m:k:B11", b1);
    FbxNode* b2 = Spaced("r:n:t:m:k:B2", b);
    FbxNode* c = Spaced("k:m:n:C", start);
    FbxNode* c1 = Spaced("k:m:n:C1", c);
    FbxNode* c2 = Spaced("k:q:q:C2", c);

    NameCleanupStrategyEx strategy(NameCleanupStrategyEx::kEncode, false);
    // The walk starts at start, and top above it keeps its name.
    EXPECT_TRUE(strategy.TagNameSpaceClashes(start, false));
    const struct
    {
        FbxNode* node;
        const char* name;
        const char* nameSpace;
    } expected[] = {
        {top, "t:Top", "t"},
        {start, "r:Start", "r"},
        {a, "r:m:A", "r:m"},
        {a1, "r:m:k:A1", "r:m:k"},
        {b, "r:n:k_NSclash1:B", "r:n:k_NSclash1"},
        {b1, "r:n:k_NSclash1:m_NSclash1:B1", "r:n:k_NSclash1:m_NSclash1"},
        {b11, "r:n:m_NSclash1:k_NSclash2_NSclash1:B11", "r:n:m_NSclash1:k_NSclash2_NSclash1"},
        {b2, "r:n:t:m:k_NSclash3_NSclash1:B2", "r:n:t:m:k_NSclash3_NSclash1"},
        {c, "k:m_NSclash2:n_NSclash1:C", "k:m_NSclash2:n_NSclash1"},
        {c1, "k:m_NSclash2:n_NSclash2_NSclash1:C1", "k:m_NSclash2:n_NSclash2_NSclash1"},
        {c2, "k:q_NSclash1:q:C2", "k:q_NSclash1:q"},
    };
    for (const auto& row : expected)
    {
        EXPECT_STREQ(row.node->ReadName(), row.name) << row.name;
        EXPECT_STREQ(row.node->NameSpaceText(), row.nameSpace) << row.name;
    }

    FbxNode* later = Spaced("z:m:Later", nullptr);
    FbxNode* laterChild = Spaced("z:k:n:LaterChild", later);
    EXPECT_TRUE(strategy.TagNameSpaceClashes(later, true));
    // The tag numbers go on from the first walk: this walk's tags get 3.
    EXPECT_STREQ(later->ReadName(), "z:m_NSclash3:Later");
    EXPECT_STREQ(laterChild->ReadName(), "z:k:n_NSclash3:LaterChild");
    FbxNode* again = Spaced("z:m:Again", nullptr);
    // No part here needs a tag, so the name stays and false is returned.
    EXPECT_FALSE(strategy.TagNameSpaceClashes(again, true));
    EXPECT_STREQ(again->ReadName(), "z:m:Again");
}

// Each node's inherited parts are counted along the walk, so a chain thousands of levels deep
// is tagged in time proportional to it (reading every node's ancestors again did not end).
TEST_F(NameStrategyTest, NameSpaceTagsOnADeepChain)
{
    constexpr int kDepth = 4000;
    FbxNode* root = Spaced("Root", nullptr);
    FbxNode* side = Spaced("s:z:Side", root);
    FbxNode* parent = root;
    // Each link carries "a:b", so along the chain every part is already carried by an ancestor.
    for (int i = 0; i < kDepth; ++i)
        parent = Spaced("a:b:Link", parent);
    FbxNode* bottom = Spaced("a:b:y:z:Bottom", parent);

    NameCleanupStrategyEx strategy(NameCleanupStrategyEx::kEncode, false);
    EXPECT_TRUE(strategy.TagNameSpaceClashes(root, true));
    EXPECT_STREQ(side->ReadName(), "s:z:Side");
    EXPECT_STREQ(parent->ReadName(), "a:b:Link");
    // bottom's new parts are y and z. z, already carried by side, which is no ancestor of bottom,
    // is tagged; y, the first new part, is not.
    EXPECT_STREQ(bottom->ReadName(), "a:b:y:z_NSclash1:Bottom");
    EXPECT_STREQ(bottom->NameSpaceText(), "a:b:y:z_NSclash1");
}
