// Bind and rest poses read from 7.x files: entries for the nodes read before, matrices row by
// row, and a node count that is only a claim.
#include "Fbx7ReadFixture.h"

#include "fileio/FieldFile.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"

using namespace kit;
using kit_test::BinaryFbxWriter;

namespace
{

class PoseReadTest : public Fbx7ReadTest
{
protected:
    // Reads the pose record of a file whose nodes 1 and 2 exist, as the dispatch would.
    FbxPose* ReadPose(bool isBind, int32_t claimedNodes)
    {
        const std::string bytes = kit_test::BinaryFile(7400, [&](BinaryFbxWriter& writer) {
            writer.Begin("Objects");
            writer.Begin("Pose").Long(9).String("pose", "Pose").String(isBind ? "BindPose" : "RestPose");
            writer.Begin("NbPoseNodes").Int(claimedNodes).End();
            writer.Begin("PoseNode");
            writer.Begin("Node").Long(1).End();
            writer.Begin("Matrix").DoubleArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).End();
            writer.End();
            writer.Begin("PoseNode");
            writer.Begin("Node").Long(2).End();
            writer.Begin("Local").Int(1).End();
            writer.End();
            // No node of that id: no entry.
            writer.Begin("PoseNode").Begin("Node").Long(77).End().End();
            writer.End();
            writer.End();
        });
        if (!Open(bytes))
            return nullptr;
        Fbx7ReaderImpl& state = reader->State();
        FieldFile& file = *state.File();
        if (file.CurrentSection() == -1 && !file.OpenFirstSection())
            return nullptr;
        state.RegisterObject(1, FbxNode::MakeInManager(manager, "one"));
        state.RegisterObject(2, FbxNode::MakeInManager(manager, "two"));
        FbxPose* pose = FbxPose::MakeInManager(manager, "pose");
        pose->WritePoseKind(isBind);
        if (!file.SelectField("Objects") || !file.EnterChildren() || !file.SelectField("Pose") ||
            !file.EnterChildren())
            return nullptr;
        EXPECT_TRUE(state.ReadPose(*pose, isBind));
        file.LeaveChildren();
        file.LeaveChildren();
        return pose;
    }
};

} // namespace

TEST_F(PoseReadTest, EntriesMatricesAndLocalFlags)
{
    for (bool isBind : {true, false})
    {
        FbxPose* pose = ReadPose(isBind, 3);
        ASSERT_NE(pose, nullptr);
        ASSERT_EQ(pose->EntryCount(), 2);
        EXPECT_STREQ(pose->NodeAt(0)->ReadName(), "one");
        // Twelve values fill three rows; the fourth is zero.
        const Matrix4d& first = pose->MatrixAt(0);
        EXPECT_EQ(first.Element(0, 0), 1);
        EXPECT_EQ(first.Element(2, 3), 12);
        EXPECT_EQ(first.Element(3, 3), 0);
        // Without a matrix the identity.
        EXPECT_EQ(pose->MatrixAt(1).Element(3, 3), 1);
        // Only a rest pose keeps the local flag.
        EXPECT_EQ(pose->IsLocalMatrixAt(1), !isBind);
    }
}

TEST_F(PoseReadTest, TheNodeCountIsBoundedByTheRecords)
{
    // A claim of two billion nodes reads the three records present and stops.
    FbxPose* pose = ReadPose(true, 2000000000);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->EntryCount(), 2);
    EXPECT_EQ(ReadPose(true, -5)->EntryCount(), 0);
    EXPECT_EQ(ReadPose(true, 1)->EntryCount(), 1);
}
