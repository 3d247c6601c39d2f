/*
 * Reads small binary files whose Connections section varies, and checks which links among two
 * nodes, a material and a curve node survive. FileWithConnections writes the four objects with
 * empty property blocks, then hands the open Connections section to a callback. ReadWith reads the
 * file, caches the objects by file id and fails the test if any is missing. Each test then
 * inspects the source and destination counts on properties.
 */
#include "Fbx7ReadFixture.h"

#include "animation/FbxAnimCurveNode.h"
#include "foundation/KitPath.h"
#include "foundation/UserNotification.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/NodeMaterials.h"
#include "objects/PropertyRef.h"
#include "scene/FbxNode.h"

using namespace kit;
using kit_test::BeginObject;
using kit_test::BinaryFbxWriter;
using kit_test::Connect;

namespace
{

// Nodes 1 and 2, material 3 and curve node 4, then the connections `fill` writes.
template <class Fill> std::string FileWithConnections(Fill fill)
{
    return kit_test::BinaryFile(
        7400,
        [&](BinaryFbxWriter& writer)
        {
            kit_test::WriteDefinitions(writer, {"Model", "Material", "AnimationCurveNode"});
            writer.Begin("Objects");
            for (int id : {1, 2})
            {
                // The second End closes the object begun by BeginObject, after the first closes
                // its empty Properties70 block.
                BeginObject(writer, "Model", id, "n" + std::to_string(id), "Model", "Null");
                writer.Begin("Properties70").End().End();
            }
            BeginObject(writer, "Material", 3, "Red", "Material", "");
            writer.Begin("Properties70").End().End();
            BeginObject(writer, "AnimationCurveNode", 4, "T", "AnimCurveNode", "");
            writer.Begin("Properties70").End().End();
            writer.End();
            writer.Begin("Connections");
            fill(writer);
            writer.End();
        });
}

class ConnectionsTest : public Fbx7ReadTest
{
protected:
    template <class Fill> void ReadWith(Fill fill)
    {
        // The status message is printed on failure. Ids 1 to 4 match the objects
        // FileWithConnections writes.
        ASSERT_TRUE(Read(FileWithConnections(fill))) << status.MessageText();
        node1 = ObjectById(1);
        node2 = ObjectById(2);
        material = ObjectById(3);
        curveNode = ObjectById(4);
        ASSERT_TRUE(node1 && node2 && material && curveNode);
    }

    FbxObject* node1 = nullptr;
    FbxObject* node2 = nullptr;
    FbxObject* material = nullptr;
    FbxObject* curveNode = nullptr;
};

} // namespace

TEST_F(ConnectionsTest, RepeatsLinkOnceExceptMaterialSlots)
{
    ReadWith(
        [](BinaryFbxWriter& writer)
        {
            // Both material links are kept as two slots, while the repeated node link and the
            // repeated property link are kept once. So node1's three sources are the two material
            // slots and node2.
            Connect(writer, "OO", 3, 1);
            Connect(writer, "OO", 3, 1);
            Connect(writer, "OO", 2, 1);
            Connect(writer, "OO", 2, 1);
            Connect(writer, "OP", 4, 2, "Lcl Translation");
            Connect(writer, "OP", 4, 2, "Lcl Translation");
        });
    EXPECT_TRUE(material->RuntimeClassIsA(FbxSurfaceMaterial::ClassId));
    EXPECT_EQ(NodeMaterials::CountMaterials(node1), 2);
    EXPECT_EQ(node1->RootProperty().SourceObjectCount(), 3);
    PropertyRef translation = node2->FindPropertyByPath("Lcl Translation", true);
    EXPECT_EQ(translation.SourceObjectCount(), 1);
    EXPECT_TRUE(translation.HasSourceObject(curveNode));
}

TEST_F(ConnectionsTest, PropertyEndsAndTheDocument)
{
    ReadWith(
        [](BinaryFbxWriter& writer)
        {
            // PP links a property to a property, PO a property to an object's root, and EP ties
            // node2's translation to the document. The record naming a missing property leaves
            // node2's root with one source.
            writer.Begin("C").String("PP").Long(1).String("Lcl Rotation").Long(2).String(
                "Lcl Scaling").End();
            writer.Begin("C").String("PO").Long(1).String("Visibility").Long(2).End();
            writer.Begin("C").String("EP").Long(2).String("Lcl Translation").End();
            // A property that is not there drops the record.
            writer.Begin("C").String("PO").Long(1).String("No Such").Long(2).End();
        });
    PropertyRef rotation = node1->FindPropertyByPath("Lcl Rotation", true);
    PropertyRef scaling = node2->FindPropertyByPath("Lcl Scaling", true);
    EXPECT_TRUE(scaling.HasSourceProperty(rotation));
    EXPECT_TRUE(node2->RootProperty().HasSourceProperty(
        node1->FindPropertyByPath("Visibility", true)));
    EXPECT_TRUE(node2->FindPropertyByPath("Lcl Translation", true).HasSourceObject(document));
    EXPECT_EQ(node2->RootProperty().SourceCount(), 1);
}

TEST_F(ConnectionsTest, OtherKindsAndUnknownIdsAreDroppedAndToldOnce)
{
    ScratchFolder logFolder;
    // The notification log is written under the temp folder, so that folder is pointed at the
    // scratch folder here and restored at the end.
    ASSERT_TRUE(KitPath::OverrideTempFolder((logFolder.Path() + "/").c_str()));
    UserNotification* log = manager->GetUserNotification("import.log", "test");
    ASSERT_NE(log, nullptr);
    ReadWith(
        [](BinaryFbxWriter& writer)
        {
            // The malformed kinds and the links naming ids the file lacks are dropped. Only one
            // link from node 2 to node 1 remains, and dropping does not fail the read.
            Connect(writer, "oo", 2, 1);
            Connect(writer, "OOO", 2, 1);
            Connect(writer, "O", 2, 1);
            Connect(writer, "OO" + std::string(100, 'O'), 2, 1);
            Connect(writer, "OO", 77, 1);
            Connect(writer, "OO", 2, 78);
            Connect(writer, "OO", 0, 1);
            Connect(writer, "OD", 2, 1);
        });
    EXPECT_EQ(node1->RootProperty().SourceObjectCount(), 1);
    EXPECT_TRUE(node1->RootProperty().HasSourceObject(node2));
    EXPECT_TRUE(status.IsSuccess());

    // Three unknown ids, one line for the user.
    UserNotificationEntry* entry = log->EntryById(7);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->DetailCount(), 1);
    EXPECT_STREQ(*entry->DetailAt(0),
                 "3 connection(s) named objects that are not in the file and were dropped.");
    manager->DestroyUserNotification();
    KitPath::OverrideTempFolder(nullptr);
}

TEST_F(ConnectionsTest, RepeatedMaterialSlotsGoInTimeLinearInThem)
{
    // Each repeat is a slot; dropping the node takes them all out without searching the
    // material's links once per slot (which took seconds here).
    constexpr int kRepeats = 20000;
    // 20000 identical material links become 20000 slots on node1.
    ReadWith(
        [](BinaryFbxWriter& writer)
        {
            for (int i = 0; i < kRepeats; ++i)
                Connect(writer, "OO", 3, 1);
        });
    EXPECT_EQ(NodeMaterials::CountMaterials(node1), kRepeats);
    // After node1 is dropped, the material keeps only its link to the document.
    node1->DropObject(false);
    EXPECT_EQ(material->RootProperty().DestinationObjectCount(), 1) << "only its document";
}
