/*
 * Tests reading animation "Channel" blocks from binary files that are built in memory. Each test
 * writes records with BinaryFbxWriter through the Channel, IntRecord and DefaultValue helpers, and
 * the fixture's Open parses them into a FieldFile. The test then reads a new tree with
 * ReadChannelNodeFromFile, fills a pre-built tree with ReadLayers, or reads block by block with
 * ReadChannel. Trees are held in Owned, which deletes them when the test scope ends. The checks
 * cover layer types, time warp links, layer chains, empty names and very large or very deep input.
 */
#include "FieldFileFixture.h"
#include "FileIoManagerFixture.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/AnimValueType.h"
#include "animation/TimeWarpRegistry.h"
#include "fileio/ChannelBlockReading.h"
#include "support/BinaryFbxWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kit;
using kit_test::BinaryFbxWriter;

namespace
{

// A channel block: "Channel" with its name and a body that body writes.
void Channel(BinaryFbxWriter& writer, const std::string& name,
             const std::function<void(BinaryFbxWriter&)>& body = nullptr)
{
    // The name is written twice, as the record's own string value and as a nested "UserName"
    // record. Any records written by body are nested after those, before End closes the block.
    writer.Begin("Channel").String(name);
    writer.Begin("UserName").String(name).End();
    if (body)
        body(writer);
    writer.End();
}

// Opened and closed at once, so the record becomes a sibling of whatever the caller has already
// nested.
void IntRecord(BinaryFbxWriter& writer, const char* name, int32_t value)
{
    writer.Begin(name).Int(value).End();
}

void DefaultValue(BinaryFbxWriter& writer, double value)
{
    writer.Begin("Default").Double(value).End();
}

// Fixture that keeps the status, the open file and the bytes behind it together for the length of
// one test.
class ChannelBlockReadingTest : public FileIoManagerTest
{
protected:
    // The file was given &status and parses bytes_, so it is released before the base fixture
    // tears down.
    void TearDown() override
    {
        file.reset();
        FileIoManagerTest::TearDown();
    }

    // A 6.x binary file holding what fill writes; with a second section of version 4000
    // holding the same, that section is opened.
    void Open(const std::function<void(BinaryFbxWriter&)>& fill, bool section4000 = false)
    {
        BinaryFbxWriter writer;
        // Each section gets the same identity, so the file and the extra section start alike.
        writer.HeaderExtension(6100).Identity(kit_test::kFileId, kit_test::kCreationTime);
        fill(writer);
        if (section4000)
        {
            writer.NewSection(6100);
            writer.Identity(kit_test::kFileId, kit_test::kCreationTime);
            fill(writer);
        }
        // Version 4000 is passed only when a second section exists; the assert after opening
        // checks that the extra section reports it.
        bytes_ = writer.Finish(true, section4000 ? 4000 : BinaryFbxWriter::kFileVersion);
        // Errors from the file are written into status, and the assert below prints its message.
        file = std::make_unique<FieldFile>(&status, false);
        ASSERT_TRUE(file->OpenMemory(bytes_.data(), bytes_.size(), nullptr, false, true, nullptr))
            << status.MessageText();
        if (section4000)
        {
            // Leaves the first section and enters extra section 0, the second copy of the records.
            file->CloseCurrentSection();
            ASSERT_TRUE(file->OpenExtraSection(0));
            ASSERT_EQ(file->CurrentSectionVersion(), 4000);
        }
    }

    // A free tree read from the first "Channel" record.
    AnimCurveChannelNode* ReadTree() { return ReadChannelNodeFromFile(*file).Get(); }

    KitStatus status;
    std::unique_ptr<FieldFile> file;
    std::string bytes_;
};

// Holder that gives a tree to AnimCurveChannelNode::Delete at scope end, including when an assert
// returns early.
struct Owned
{
    explicit Owned(AnimCurveChannelNode* n) : node(n) {}
    ~Owned() { AnimCurveChannelNode::Delete(node); }
    AnimCurveChannelNode* operator->() const { return node; }
    AnimCurveChannelNode* node;
};

// A tree as a curve node builds it: root of the type, children X, Y, Z of type "Number".
AnimCurveChannelNode* TypedTree(const char* name, int type, int32_t layerType)
{
    // The caller owns the returned tree. Every child starts with an empty key curve, so reads can
    // fill its default value.
    AnimCurveChannelNode* root =
        AnimCurveChannelNode::Create(name, name, AnimValueTypeTable(type), layerType);
    for (const char* axis : {"X", "Y", "Z"})
    {
        AnimCurveChannelNode* child =
            AnimCurveChannelNode::Create(axis, axis, AnimValueTypeTable(AnimValueType::kNumber));
        child->SetKeyCurve(AnimKeyCurve::Create(), false);
        root->AppendChild(child);
    }
    return root;
}

} // namespace

TEST_F(ChannelBlockReadingTest, LayerTypesFollowTheTransformChannels)
{
    // The expected layer type does not always equal the number written. For example, "Scaling"
    // written with 0 expects kScalingLayer, and "R" with three children and no record expects
    // kEulerRotationLayer.
    struct Case
    {
        const char* name;
        int children;
        // This value is -1 when no "LayerType" record is written at all.
        int layerType; // -1: none written
        int expected;
    };
    const Case cases[] = {
        {"R", 3, -1, AnimCurveChannelNode::kEulerRotationLayer},
        {"R", 2, 2, AnimCurveChannelNode::kPlainLayer},
        {"Lcl Translation", 0, 3, AnimCurveChannelNode::kTranslationLayer},
        {"Scaling", 3, 0, AnimCurveChannelNode::kScalingLayer},
        {"Other", 0, 4, AnimCurveChannelNode::kQuaternionLayer},
    };
    for (const Case& c : cases)
    {
        Open(
            [&](BinaryFbxWriter& writer)
            {
                Channel(writer, c.name,
                        [&](BinaryFbxWriter& body)
                        {
                            if (c.layerType >= 0)
                                IntRecord(body, "LayerType", c.layerType);
                            // children is at most 3 in every case, so kAxes stays in range.
                            static const char* kAxes[] = {"X", "Y", "Z"};
                            for (int i = 0; i < c.children; ++i)
                                Channel(body, kAxes[i],
                                        [](BinaryFbxWriter& leaf) { DefaultValue(leaf, 1.5); });
                        });
            });
        Owned tree(ReadTree());
        ASSERT_NE(tree.node, nullptr) << c.name;
        EXPECT_EQ(tree->LayerType(), c.expected) << c.name;
        EXPECT_EQ(tree->ChildCount(), c.children);
        if (c.children > 0)
        {
            // 1.5 is exact in both double and float, so the exact compare cannot fail on rounding.
            EXPECT_EQ(tree->ChildAt(0)->KeyCurve()->DefaultValue(), 1.5f);
        }
    }
}

// The same records are read into a pre-built tree of layer type 2. It keeps 2 from the normal
// section and ends with 0 when read from the version-4000 section.
TEST_F(ChannelBlockReadingTest, RotationPartsOfOldSectionsBecomePlain)
{
    for (bool old : {false, true})
    {
        Open(
            [](BinaryFbxWriter& writer)
            {
                Channel(writer, "Rx",
                        [](BinaryFbxWriter& body)
                        {
                            for (const char* axis : {"X", "Y", "Z"})
                                Channel(body, axis);
                        });
            },
            old);
        Owned rx(TypedTree("Rx", AnimValueType::kLclRotation, 2));
        // ReadLayers reads from the current field, so the "Channel" record has to be selected
        // first.
        ASSERT_TRUE(file->SelectField("Channel"));
        EXPECT_TRUE(ReadLayers(ChannelNodeRef(rx.node), *file));
        EXPECT_EQ(rx->LayerType(), old ? 0 : 2) << old;
    }
}

TEST_F(ChannelBlockReadingTest, TimeWarpsAttachToTheVectorChannel)
{
    // The warp is registered under id 5, and the scope makes the table's map visible to the reads
    // below.
    TimeWarpTable warps;
    AnimCurveChannelNode* warp = AnimCurveChannelNode::Create("warp", "", nullptr);
    ASSERT_TRUE(warps.Add(5, warp));
    TimeWarpRegistryScope scope(&warps.Map());
    Open(
        [](BinaryFbxWriter& writer)
        {
            Channel(writer, "T",
                    [](BinaryFbxWriter& body)
                    {
                        Channel(body, "X",
                                [](BinaryFbxWriter& x) { IntRecord(x, "TimeWarpID", 5); });
                        Channel(body, "Y");
                        body.Begin("LayerChannel");
                        IntRecord(body, "LayerID", 1);
                        Channel(body, "X",
                                [](BinaryFbxWriter& x)
                                {
                                    IntRecord(x, "LayerID", 1);
                                    IntRecord(x, "TimeWarpID", 5);
                                });
                        body.End();
                    });
        });
    Owned tree(ReadTree());
    ASSERT_NE(tree.node, nullptr);
    // TimeWarpID is written only on child X of the base layer, yet the link lands on the vector
    // root, and X itself stays unlinked.
    EXPECT_EQ(tree->LinkedNode(), warp);
    EXPECT_EQ(tree->ChildAt(0)->LinkedNode(), nullptr);
    AnimCurveChannelNode* layer = tree->NextLayerNode();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->LayerId(), 1);
    ASSERT_EQ(layer->ChildCount(), 1);
    // A layer's channel keeps the warp itself, and ties to the base layer's channel.
    EXPECT_EQ(layer->ChildAt(0)->LinkedNode(), warp);
    EXPECT_EQ(layer->ChildAt(0)->BaseNode(), tree->ChildAt(0));
    EXPECT_EQ(layer->ChildAt(0)->NameBlock(), tree->ChildAt(0)->NameBlock());
    // The expected 3 matches the table entry plus the two links checked above.
    EXPECT_EQ(warp->RefCount(), 3);
}

// "Q" has no matching child and is skipped, so child 0 keeps its default. "Z (note)" still fills
// child Z. The nested LayerChannel blocks chain as layer 1, then layer 2.
TEST_F(ChannelBlockReadingTest, ExistingTreesSkipUnmatchedBlocksAndChainLayers)
{
    Open(
        [](BinaryFbxWriter& writer)
        {
            Channel(writer, "T",
                    [](BinaryFbxWriter& body)
                    {
                        Channel(body, "Q", [](BinaryFbxWriter& q) { DefaultValue(q, 9); });
                        Channel(body, "Y", [](BinaryFbxWriter& y) { DefaultValue(y, 7); });
                        Channel(body, "Z (note)", [](BinaryFbxWriter& z) { DefaultValue(z, 3); });
                        body.Begin("LayerChannel");
                        IntRecord(body, "LayerID", 1);
                        body.Begin("LayerChannel");
                        IntRecord(body, "LayerID", 2);
                        body.End();
                        body.End();
                    });
        });
    Owned tree(TypedTree("T", AnimValueType::kTranslation, 1));
    for (int read = 0; read < 2; ++read)
    {
        // Read twice: the second chain replaces the first, which is released.
        ASSERT_TRUE(file->SelectField("Channel"));
        EXPECT_TRUE(ReadLayers(ChannelNodeRef(tree.node), *file));
        // Rewinding lets the same "Channel" record be selected again on the next pass and by the
        // ReadChannel loop below.
        file->RewindScope();
    }
    EXPECT_EQ(tree->ChildCount(), 3);
    EXPECT_EQ(tree->ChildAt(1)->KeyCurve()->DefaultValue(), 7.0f);
    EXPECT_EQ(tree->ChildAt(2)->KeyCurve()->DefaultValue(), 3.0f);
    ASSERT_NE(tree->NextLayerNode(), nullptr);
    EXPECT_EQ(tree->NextLayerNode()->LayerId(), 1);
    ASSERT_NE(tree->NextLayerNode()->NextLayerNode(), nullptr);
    EXPECT_EQ(tree->NextLayerNode()->NextLayerNode()->LayerId(), 2);

    // The 5.x read: channels one after the other into a tree, made when missing.
    file->RewindScope();
    Owned temp(AnimCurveChannelNode::Create("temp", "temp", nullptr));
    int read = 0;
    // With true, missing nodes are created. The file holds one top-level block, so one read
    // succeeds, and the next returns null to end the loop.
    while (!ReadChannel(*file, ChannelNodeRef(temp.node), true).IsNull())
        ++read;
    EXPECT_EQ(read, 1);
    // The created child gets all three written sub-blocks, including "Q", which the pre-built tree
    // skipped.
    EXPECT_EQ(temp->ChildAt(0)->ChildCount(), 3);
}

// An empty name sets an error on status but does not stop the read, and the block's default still
// arrives.
TEST_F(ChannelBlockReadingTest, EmptyNamesAreReportedAndStillRead)
{
    Open([](BinaryFbxWriter& writer)
         { Channel(writer, "", [](BinaryFbxWriter& body) { DefaultValue(body, 2); }); });
    Owned temp(AnimCurveChannelNode::Create("temp", "temp", nullptr));
    const ChannelNodeRef read = ReadChannel(*file, ChannelNodeRef(temp.node), false);
    ASSERT_FALSE(read.IsNull());
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);
    EXPECT_STREQ(status.MessageText(), "Incomplete Animation data.");
    EXPECT_EQ(read.KeyCurveAt(-1)->DefaultValue(), 2.0f);
}

// The 100000 unmatched siblings come before "X", so the read must walk past all of them and still
// fill X with 4.
TEST_F(ChannelBlockReadingTest, HostileBlocksEndCleanly)
{
    // Many siblings that match nothing are passed over one after the other.
    Open(
        [](BinaryFbxWriter& writer)
        {
            Channel(writer, "T",
                    [](BinaryFbxWriter& body)
                    {
                        for (int i = 0; i < 100000; ++i)
                            Channel(body, "nothing");
                        Channel(body, "X", [](BinaryFbxWriter& x) { DefaultValue(x, 4); });
                    });
        });
    Owned tree(TypedTree("T", AnimValueType::kTranslation, 1));
    ASSERT_TRUE(file->SelectField("Channel"));
    EXPECT_TRUE(ReadLayers(ChannelNodeRef(tree.node), *file));
    EXPECT_EQ(tree->ChildAt(0)->KeyCurve()->DefaultValue(), 4.0f);

    // Blocks nested past the record reader's limit: the read stops with code 7.
    Open(
        [](BinaryFbxWriter& writer)
        {
            // Depth goes from 1 to 200, alternating named "Channel" records at odd depths with
            // "LayerChannel" records at even depths.
            std::function<void(BinaryFbxWriter&, int)> nest = [&](BinaryFbxWriter& w, int depth)
            {
                w.Begin(depth % 2 ? "Channel" : "LayerChannel");
                if (depth % 2)
                    w.String("c");
                if (depth < 200)
                    nest(w, depth + 1);
                w.End();
            };
            nest(writer, 1);
        });
    // Whatever comes back, even a partial tree, is held for deletion. The test checks only the
    // status.
    Owned deep(ReadTree());
    EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
}
