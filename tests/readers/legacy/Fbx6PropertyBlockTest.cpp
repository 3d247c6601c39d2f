// Property blocks of 6.x files, read into objects made by hand: which block counts, how a
// record finds or makes its property (on a node or its default attribute), its flags, values,
// bounds and enum labels, and blobs in chunks.
#include "Fbx6ReadFixture.h"

#include "foundation/KitBlob.h"
#include "foundation/KitStatus.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"
#include "scene/FbxCamera.h"
#include "scene/FbxNode.h"

#include <cstring>
#include <string>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

// What a property of the object says: absent, or its flags 2, 4, 16, 32 as letters.
std::string FlagLetters(const PropertyRef& property)
{
    // An absent property is told apart from a present one with no flags, which yields an empty
    // string; the flags test needs both, since the user property "Weight" ends up present with no
    // letters.
    if (!property.Exists())
        return "(absent)";
    // Letters are appended in a fixed order (A, +, U, H), so a property that is hidden and
    // animatable reads "AH" and never "HA"; the expected strings in the tests depend on this
    // order.
    std::string letters;
    if (property.HasFlag(PropertyFlags::Animatable))
        letters += "A";
    if (property.HasFlag(PropertyFlags::Animated))
        letters += "+";
    if (property.HasFlag(PropertyFlags::UserDefined))
        letters += "U";
    if (property.HasFlag(PropertyFlags::Hidden))
        letters += "H";
    return letters;
}

} // namespace

// Each test reads into a node whose default attribute is a camera, so a record can land either on
// the node or on its attribute; TEST_P runs every case once per encoding.
class Fbx6PropertyBlockTest : public Fbx6ReadTest
{
protected:
    void SetUp() override
    {
        Fbx6ReadTest::SetUp();
        node = FbxNode::MakeInManager(manager, "node");
        camera = FbxCamera::MakeInManager(manager, "");
        // Attaching the camera makes it the node's attribute, which lets the attribute test see
        // where "N" records and camera-only names land.
        node->ReplaceNodeAttribute(camera);
    }

    // Writes the blocks at the top level of a file, opens it and reads the next block into the
    // object; false when the file has no block.
    template <class Fill> bool ReadBlock(Fill fill, FbxObject* object, bool readNRecords = true)
    {
        // If either the open or the move to the first top-level block fails, no block is read and
        // false comes back, as when no block of the file is read.
        if (!Open(File(fill), 0) || !reader->OpenFirstSectionUnlocked())
            return false;
        // readNRecords is passed through unchanged; with false, records flagged "N" are dropped
        // instead of going to the attribute.
        return reader->ReadPropertyBlock(object, readNRecords);
    }

    // Set in SetUp before every test; null until then.
    FbxNode* node = nullptr;
    FbxCamera* camera = nullptr;
};

// With both blocks present, only "Properties70" is applied: "Older" never appears, while "Newer"
// holds 2.
TEST_P(Fbx6PropertyBlockTest, TheLabelledBlockWinsOverTheOlderOne)
{
    EXPECT_TRUE(ReadBlock(
        [](auto& w)
        {
            // Records of "Properties60" pass a null label and those of "Properties70" pass an
            // empty one.
            w.Begin("Properties60");
            BeginProperty(w, "Older", "double", nullptr, "U").Double(1).End();
            w.End();
            w.Begin("Properties70");
            BeginProperty(w, "Newer", "double", "", "U").Double(2).End();
            w.End();
        },
        node));
    EXPECT_FALSE(node->FindPropertyByPath("Older", true).Exists());
    EXPECT_EQ(node->FindPropertyByPath("Newer", true).ValueAsDouble(), 2.0);
    // Records named "P", as later files write them, are none of this block's.
    EXPECT_TRUE(ReadBlock(
        [](auto& w)
        {
            w.Begin("Properties70");
            // The block still counts as read and ReadBlock returns true, but its "P" record makes
            // no property.
            w.Begin("P").String("Later").String("double").String("").String("U").Double(3).End();
            w.End();
        },
        node));
    EXPECT_FALSE(node->FindPropertyByPath("Later", true).Exists());
    // A file whose top-level record is no property block reads nothing, so ReadBlock is false.
    EXPECT_FALSE(ReadBlock([](auto& w) { w.Begin("Other").Int(1).End(); }, node));
}

// A non-empty label decides the type: "Tint", written as "Vector" with label "Color", becomes a
// colour. An empty label falls back to the type name, as with "Offset". A record whose label and
// type name are both unknown makes no property at all.
TEST_P(Fbx6PropertyBlockTest, TheLabelNamesTheTypeBeforeTheTypeName)
{
    ASSERT_TRUE(ReadBlock(
        [](auto& w)
        {
            w.Begin("Properties70");
            BeginProperty(w, "Tint", "Vector", "Color", "U").Double(1).Double(0).Double(0).End();
            BeginProperty(w, "Offset", "Vector", "", "U").Double(1).Double(2).Double(3).End();
            BeginProperty(w, "Nothing", "NoSuchType", "NorThis", "U").Double(1).End();
            w.End();
        },
        node));
    EXPECT_EQ(node->FindPropertyByPath("Tint", true).DataType(),
              DataTypeOf(StandardDataType::Color));
    EXPECT_EQ(node->FindPropertyByPath("Offset", true).DataType(),
              DataTypeOf(StandardDataType::Vector));
    EXPECT_FALSE(node->FindPropertyByPath("Nothing", true).Exists());
}

TEST_P(Fbx6PropertyBlockTest, FlagsEndUpAsTheLettersSay)
{
    // Made before the read, so the record finds this user property instead of making a new one;
    // its UserDefined and Hidden flags are set so that the empty letters of the record can be seen
    // clearing them.
    PropertyRef user = PropertyRef::CreateOnObject(node, DataTypeOf(StandardDataType::Number),
                                                   "Weight", "", false);
    user.ChangeFlag(PropertyFlags::UserDefined | PropertyFlags::Hidden, true);
    ASSERT_TRUE(ReadBlock(
        [](auto& w)
        {
            w.Begin("Properties60");
            // "Lcl Translation" already exists on every node, so this record only sets its flags
            // and its three numbers.
            BeginProperty(w, "Lcl Translation", "Vector3D", nullptr, "A+")
                .Double(1)
                .Double(2)
                .Double(3)
                .End();
            BeginProperty(w, "Weight", "double", nullptr, "").Double(0.5).End();
            // The bool carries two extra integers after its value; the record is still read, and
            // only the letters "U" and "H" become flags.
            BeginProperty(w, "Shown", "bool", nullptr, "UHLM").Int(1).Int(0).Int(1).End();
            w.End();
        },
        node));
    EXPECT_EQ(FlagLetters(node->lclTranslation), "A+");
    EXPECT_EQ(node->lclTranslation.ValueAsDouble3().Data()[2], 3.0);
    EXPECT_EQ(FlagLetters(user), "");
    EXPECT_EQ(user.ValueAsDouble(), 0.5);
    // Lock and mute letters mean nothing here; a made property is marked as read.
    PropertyRef shown = node->FindPropertyByPath("Shown", true);
    EXPECT_EQ(FlagLetters(shown), "UH");
    EXPECT_TRUE(shown.HasFlag(PropertyFlags::CreatedWhileReading));
    EXPECT_EQ(shown.FlagsWord() & (PropertyFlags::LockMask | PropertyFlags::MuteMask), 0u);
}

// "Lens" is flagged "N", so it belongs to the default attribute; "Position" and "Extra" are not
// flagged, so each goes to whichever object already has it, or else to the node.
TEST_P(Fbx6PropertyBlockTest, AttributeRecordsGoToTheNodesDefaultAttribute)
{
    auto block = [](auto& w)
    {
        w.Begin("Properties60");
        BeginProperty(w, "Lens", "double", nullptr, "UN").Double(35).End();
        // Only the camera has "Position"; neither has "Extra".
        BeginProperty(w, "Position", "Vector", nullptr, "").Double(4).Double(5).Double(6).End();
        BeginProperty(w, "Extra", "double", nullptr, "U").Double(7).End();
        w.End();
    };
    // With readNRecords false, "Lens" reaches neither object, while the unflagged records are
    // still placed.
    ASSERT_TRUE(ReadBlock(block, node, false));
    EXPECT_FALSE(camera->FindPropertyByPath("Lens", true).Exists());
    EXPECT_FALSE(node->FindPropertyByPath("Lens", true).Exists());
    EXPECT_EQ(camera->position.ValueAsDouble3().Data()[1], 5.0);
    EXPECT_FALSE(node->FindPropertyByPath("Position", true).Exists());
    EXPECT_EQ(node->FindPropertyByPath("Extra", true).ValueAsDouble(), 7.0);
    EXPECT_FALSE(camera->FindPropertyByPath("Extra", true).Exists());

    // The same block read again with "N" records on: "Lens" is made on the camera and still not on
    // the node.
    ASSERT_TRUE(ReadBlock(block, node, true));
    EXPECT_EQ(camera->FindPropertyByPath("Lens", true).ValueAsDouble(), 35.0);
    EXPECT_FALSE(node->FindPropertyByPath("Lens", true).Exists());
    // An object without attribute takes its "N" records itself.
    FbxNode* bare = FbxNode::MakeInManager(manager, "bare");
    ASSERT_TRUE(ReadBlock(block, bare, true));
    EXPECT_EQ(bare->FindPropertyByPath("Lens", true).ValueAsDouble(), 35.0);
}

// "Group|Member" becomes a child of "Group", so it is found by its full path but not by "Member"
// alone. "Missing|Member" has no parent to hang from, so it is made as one property whose whole
// name holds the bar, and LookupProperty finds it under that name.
TEST_P(Fbx6PropertyBlockTest, ABarNamesAChildOfAnExistingProperty)
{
    ASSERT_TRUE(ReadBlock(
        [](auto& w)
        {
            w.Begin("Properties60");
            BeginProperty(w, "Group", "Compound", nullptr, "U").End();
            BeginProperty(w, "Group|Member", "double", nullptr, "U").Double(1).End();
            BeginProperty(w, "Missing|Member", "double", nullptr, "U").Double(2).End();
            w.End();
        },
        node));
    PropertyRef member = node->FindPropertyByPath("Group|Member", true);
    ASSERT_TRUE(member.Exists());
    EXPECT_EQ(member.ValueAsDouble(), 1.0);
    EXPECT_FALSE(node->FindPropertyByPath("Member", true).Exists());
    PropertyRef whole = node->LookupProperty("Missing|Member", true);
    ASSERT_TRUE(whole.Exists());
    EXPECT_EQ(whole.ValueAsDouble(), 2.0);
}

// Numbers that follow a user record's value are its bounds, (value, lower, upper), and an enum's
// string holds its labels split on "~".
TEST_P(Fbx6PropertyBlockTest, UserRecordsCarryBoundsOrEnumLabels)
{
    ASSERT_TRUE(ReadBlock(
        [](auto& w)
        {
            w.Begin("Properties60");
            // A trailing "~" adds no label, so "a~b~c~" gives three labels; the value 2 picks "c".
            BeginProperty(w, "Three", "enum", nullptr, "U").Int(2).String("a~b~c~").End();
            // A leading "~" gives an empty first label, so "~a" yields {"", "a"} with value 1 on
            // "a".
            BeginProperty(w, "Leading", "enum", nullptr, "U").Int(1).String("~a").End();
            BeginProperty(w, "Bounded", "double", nullptr, "U")
                .Double(0.5)
                .Double(-1)
                .Double(1)
                .End();
            // Five numbers on a vector are its three components plus bounds, yet the test only
            // shows that no lower bound is set on it.
            BeginProperty(w, "Vector", "Vector", nullptr, "U")
                .Double(1)
                .Double(2)
                .Double(3)
                .Double(-1)
                .Double(1)
                .End();
            // An integer takes bounds as well: 5 with bounds 0 and 10 gives an upper bound of
            // 10.0.
            BeginProperty(w, "Whole", "int", nullptr, "U").Int(5).Int(0).Int(10).End();
            w.End();
        },
        node));
    const struct
    {
        const char* name;
        std::vector<std::string> labels;
        int32_t value;
    } kEnums[] = {{"Three", {"a", "b", "c"}, 2}, {"Leading", {"", "a"}, 1}};
    for (const auto& expected : kEnums)
    {
        SCOPED_TRACE(expected.name);
        PropertyRef property = node->FindPropertyByPath(expected.name, true);
        std::vector<std::string> labels;
        // Labels are collected in order so that a whole vector can be compared, which catches both
        // missing and surplus labels.
        for (int32_t i = 0; i < property.EnumLabelCount(); ++i)
            labels.push_back(property.EnumLabelAt(i));
        EXPECT_EQ(labels, expected.labels);
        EXPECT_EQ(property.ValueAsInteger(), expected.value);
    }
    PropertyRef bounded = node->FindPropertyByPath("Bounded", true);
    EXPECT_EQ(bounded.ValueAsDouble(), 0.5);
    ASSERT_TRUE(bounded.HasLowerBound() && bounded.HasUpperBound());
    EXPECT_EQ(bounded.LowerBound(), -1.0);
    EXPECT_EQ(bounded.UpperBound(), 1.0);
    EXPECT_FALSE(node->FindPropertyByPath("Vector", true).HasLowerBound());
    PropertyRef whole = node->FindPropertyByPath("Whole", true);
    EXPECT_EQ(whole.ValueAsInteger(), 5);
    EXPECT_EQ(whole.UpperBound(), 10.0);
}

// An "Action" record makes the property and sets its "A" and "H" flags, but the 1 that follows is
// not taken as its value, so ValueAsBool stays false.
TEST_P(Fbx6PropertyBlockTest, KindsWithoutValueTakeTheirFlagsOnly)
{
    ASSERT_TRUE(ReadBlock(
        [](auto& w)
        {
            w.Begin("Properties60");
            BeginProperty(w, "Fire", "Action", nullptr, "AH").Int(1).End();
            w.End();
        },
        node));
    PropertyRef fire = node->FindPropertyByPath("Fire", true);
    ASSERT_TRUE(fire.Exists());
    EXPECT_EQ(FlagLetters(fire), "AH");
    EXPECT_FALSE(fire.ValueAsBool());
}

TEST_P(Fbx6PropertyBlockTest, BlobsAreBoundedByTheChunksTheyHold)
{
    // Builds a writer callback in which the blob record holds its claimed size, followed by one
    // "BinaryData" child per chunk.
    auto blob = [](int32_t size, std::vector<std::string> chunks)
    {
        return [size, chunks](auto& w)
        {
            w.Begin("Properties60");
            // The property record is left open here so that the chunks become its children; the
            // two Ends below close it and then the block.
            BeginProperty(w, "Data", "Blob", nullptr, "U").Int(size);
            for (const std::string& chunk : chunks)
                w.Begin("BinaryData").Raw(chunk).End();
            w.End();
            w.End();
        };
    };
    const struct
    {
        int32_t size;
        std::vector<std::string> chunks;
        std::string bytes;
    } kCases[] = {
        {10, {"abcd", "efghijkl"}, "abcdefghij"},
        // A size is only a claim: no more room than the chunks hold.
        {1000000, {"abcd", "ef"}, "abcdef"},
        {3, {}, ""},
    };
    // The claimed size and the bytes of the chunks bound the value together. For size 10 with
    // chunks of 4 and 8 bytes, 12 bytes are there and the first 10 are kept. For a claimed 1000000
    // with 6 bytes, the value is 6 bytes. With no chunks, the value is empty.
    for (const auto& expected : kCases)
    {
        SCOPED_TRACE(expected.size);
        // Each case reads into a fresh node, so a blob left by an earlier case cannot pass for
        // this one.
        FbxNode* holder = FbxNode::MakeInManager(manager, "holder");
        ASSERT_TRUE(ReadBlock(blob(expected.size, expected.chunks), holder));
        KitBlob value = holder->FindPropertyByPath("Data", true).ValueAsBlob();
        EXPECT_EQ(std::string(static_cast<const char*>(value.Data()), size_t(value.Size())),
                  expected.bytes);
    }
    // A chunk that yields no bytes spoils the value: nothing is written.
    status.Reset();
    FbxNode* holder = FbxNode::MakeInManager(manager, "holder");
    // The block itself is still read (true), but the empty first chunk leaves the value at size 0,
    // even though "ab" follows, and the status reports the failure.
    ASSERT_TRUE(ReadBlock(blob(4, {"", "ab"}), holder));
    EXPECT_EQ(holder->FindPropertyByPath("Data", true).ValueAsBlob().Size(), 0);
    EXPECT_STREQ(status.MessageText(),
                 "Error decoding binary data chunk. The file may be corrupted.");
}

// Instantiates every TEST_P of this suite once for each encoding.
FBX6_ENCODINGS(Fbx6PropertyBlockTest);
