/*
 * Tests reads into an FbxScene: how connections to id 0 attach nodes under the scene's root node,
 * where the GlobalSettings record goes, and the node tree that parent links make. Node writes one
 * empty Null Model record. NodesFile writes nodes 1 to count into a 7.4 file and then lets the
 * caller write its connections. GlobalSettings writes a settings record with an UpAxis and a
 * TimeMode. The connection tests check cycle detection and its relaxed setting, that a node keeps
 * only the parent linked last, and that a diamond-shaped link pattern leaves a tree in which each
 * node sits in one child list.
 */
#include "Fbx7ReadFixture.h"

#include "fileio/FbxIOSettings.h"
#include "foundation/KitStatus.h"
#include "objects/ObjectFilter.h"
#include "objects/PropertyRef.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;
using kit_test::Connect;

namespace
{

// Based on Fbx7SceneReadTest, whose scene is the document that Read and ReadBinary fill.
class SceneReadTest : public Fbx7SceneReadTest
{
};

// The object is named "n" followed by its id, e.g. n7 for 7; the final End closes the object
// record that BeginObject opened.
void Node(BinaryFbxWriter& writer, int64_t id)
{
    BeginObject(writer, "Model", id, "n" + std::to_string(id), "Model", "Null");
    writer.Begin("Properties70").End().End();
}

// Nodes 1 .. count, then the connections `connect` writes.
template <class Connect> std::string NodesFile(int count, Connect connect)
{
    // The definitions list Model alone, matching the only object type written.
    return kit_test::BinaryFile(7400,
                                [&](BinaryFbxWriter& writer)
                                {
                                    kit_test::WriteDefinitions(writer, {"Model"});
                                    writer.Begin("Objects");
                                    for (int id = 1; id <= count; ++id)
                                        Node(writer, id);
                                    writer.End();
                                    writer.Begin("Connections");
                                    connect(writer);
                                    writer.End();
                                });
}

// UpAxis and TimeMode are the two properties the tests read back, with the values the caller
// passes.
void GlobalSettings(BinaryFbxWriter& writer, int upAxis, int timeMode)
{
    writer.Begin("GlobalSettings");
    writer.Begin("Version").Int(1000).End();
    writer.Begin("Properties70");
    BeginP(writer, "UpAxis", "int", "Integer", "").Int(upAxis).End();
    BeginP(writer, "TimeMode", "enum", "", "").Int(timeMode).End();
    writer.End();
    writer.End();
}

} // namespace

TEST_F(SceneReadTest, IdZeroIsTheRootNodeAndSceneRowsMakeTheirObjects)
{
    ASSERT_TRUE(ReadBinary(7400,
                           [](BinaryFbxWriter& writer)
                           {
                               kit_test::WriteDefinitions(writer, {"Model", "Deformer",
                                                                   "GlobalSettings"});
                               writer.Begin("Objects");
                               Node(writer, 1);
                               // A Deformer record with an unknown subtype still makes an object
                               // under its id.
                               BeginObject(writer, "Deformer", 2, "d", "Deformer", "Odd");
                               writer.Begin("Properties70").End().End();
                               GlobalSettings(writer, 2, 6);
                               writer.End();
                               writer.Begin("Connections");
                               // Linking node 1 to id 0 puts it under the scene's root node; no
                               // object of the file has id 0.
                               Connect(writer, "OO", 1, 0);
                               writer.End();
                           }))
        << status.MessageText();
    FbxNode* node = ObjectAs<FbxNode>(ObjectById(1));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ParentNode(), scene->RootNodeOf());
    EXPECT_NE(ObjectById(2), nullptr);
    FbxGlobalSettings* settings = scene->GlobalSettingsOf();
    EXPECT_EQ(settings->FindPropertyByPath("UpAxis", true).ValueAsInteger(), 2);
    // The settings record makes no object of its own: only the node and the deformer have ids.
    EXPECT_EQ(reader->State().IdCount(), 2);
}

TEST_F(SceneReadTest, GlobalSettingsArePreReadFromTheTopLevelOrFromObjectsInSevenZero)
{
    struct Case
    {
        uint32_t version;
        bool inObjects;
        bool preRead;
    };
    // 7.1 pre-reads a top-level settings record; 7.0 pre-reads it only from inside Objects, and
    // does not at the top level.
    const Case cases[] = {{7100, false, true}, {7000, true, true}, {7000, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        std::string bytes = kit_test::BinaryFile(c.version,
                                                 [&](BinaryFbxWriter& writer)
                                                 {
                                                     if (c.inObjects)
                                                         writer.Begin("Objects");
                                                     GlobalSettings(writer, 0, 10);
                                                     if (c.inObjects)
                                                         writer.End();
                                                 });
        // A fresh reader per case, so settings pre-read for an earlier case cannot show up in a
        // later one.
        reader.reset(new Fbx7Reader(manager, importer, 0, &status));
        std::string file = folder.Write("settings.fbx", bytes);
        ASSERT_TRUE(reader->OpenPathWithFlags(file.c_str(), 1));
        // Untouched settings give the default mode, never the file's.
        int32_t mode = -1;
        // mode starts at -1 and is compared with the file's 10, so only a pre-read makes the check
        // true.
        reader->FileTimeMode(mode);
        EXPECT_EQ(mode == 10, c.preRead);
    }
}

TEST_F(SceneReadTest, CyclesFailTheReadUnlessTheCheckIsRelaxed)
{
    // Node 1 is under the root and under node 2, and node 2 is under node 1: a loop of two nodes.
    const std::string cyclic = NodesFile(2,
                                         [](BinaryFbxWriter& writer)
                                         {
                                             Connect(writer, "OO", 1, 0);
                                             Connect(writer, "OO", 2, 1);
                                             Connect(writer, "OO", 1, 2);
                                         });
    for (bool relaxed : {false, true})
    {
        SCOPED_TRACE(relaxed);
        status.Reset();
        // A new scene per round, so the nodes read in the first round do not stay in the second.
        scene = FbxScene::MakeInManager(manager, "scene");
        document = scene;
        // The setting stays set from one round to the next; strict comes first, so it is read with
        // the option false.
        importer->IOSettingsOf()->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck",
                                            relaxed);
        bool read = Read(cyclic);
        EXPECT_EQ(read, relaxed);
        if (!relaxed)
        {
            EXPECT_STREQ(status.MessageText(), "Cycle(s) detected in the scene graph");
        }
    }
}

TEST_F(SceneReadTest, ANodeKeepsTheParentReadLast)
{
    // One node linked under 2 000 others ends under the last one alone.
    constexpr int kParents = 2000;
    // Nodes 1 to 2000 go under the root, then node 2001 is linked under each of them in turn,
    // which leaves it under 2000, the last parent read.
    ASSERT_TRUE(Read(NodesFile(kParents + 1,
                               [](BinaryFbxWriter& writer)
                               {
                                   for (int id = 1; id <= kParents; ++id)
                                       Connect(writer, "OO", id, 0);
                                   for (int id = 1; id <= kParents; ++id)
                                       Connect(writer, "OO", kParents + 1, id);
                                   // A repeat adds no second link; a link to itself
                                   // leaves the node where it is.
                                   Connect(writer, "OO", kParents + 1, kParents);
                                   Connect(writer, "OO", kParents + 1, kParents + 1);
                               })))
        << status.MessageText();
    auto* child = ObjectAs<FbxNode>(ObjectById(kParents + 1));
    auto* last = ObjectAs<FbxNode>(ObjectById(kParents));
    ASSERT_TRUE(child && last);
    EXPECT_EQ(child->ParentNode(), last);
    // Only one node remains among its destinations: earlier parent links are not kept next to the
    // last one.
    EXPECT_EQ(child->RootProperty().DestinationObjectCountOf(
                  ObjectFilter::ForClass(FbxNode::ClassId)),
              1);
    EXPECT_EQ(last->CountChildren(), 1);
    // Node 1, the first parent read, keeps no child.
    EXPECT_EQ(ObjectAs<FbxNode>(ObjectById(1))->CountChildren(), 0);
}

TEST_F(SceneReadTest, DiamondLinksLeaveATree)
{
    // Forty levels of diamonds: a level's two nodes under the node below the last level, the
    // next such node under both. As a graph every walk would take 2^40 paths; as a tree each
    // node sits in one child list.
    constexpr int kLevels = 40;
    // 121 nodes. For level 0, top is 1: nodes 2 and 3 go under 1, and node 4 is linked under 2 and
    // then 3, so it ends under 3. Node 4 is the next level's top.
    ASSERT_TRUE(Read(NodesFile(3 * kLevels + 1,
                               [](BinaryFbxWriter& writer)
                               {
                                   Connect(writer, "OO", 1, 0);
                                   for (int level = 0; level < kLevels; ++level)
                                   {
                                       const int top = 3 * level + 1;
                                       Connect(writer, "OO", top + 1, top);
                                       Connect(writer, "OO", top + 2, top);
                                       Connect(writer, "OO", top + 3, top + 1);
                                       Connect(writer, "OO", top + 3, top + 2);
                                   }
                               })))
        << status.MessageText();
    int listed = 0;
    for (int id = 1; id <= 3 * kLevels + 1; ++id)
        listed += ObjectAs<FbxNode>(ObjectById(id))->CountChildren();
    // Each level adds three entries to child lists (two under its top and one for the next top),
    // 40 * 3 = 120, so no node is listed twice.
    EXPECT_EQ(listed, 3 * kLevels);
    // Node 4 was linked under 2 first and under 3 last, and sits under 3.
    EXPECT_EQ(ObjectAs<FbxNode>(ObjectById(4))->ParentNode(), ObjectById(3));
    // Counted with true, the root holds 121 nodes, every node of the file, since node 1 hangs
    // under the root.
    EXPECT_EQ(scene->RootNodeOf()->CountChildren(true), 3 * kLevels + 1);
}
