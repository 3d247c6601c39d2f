#include "AnimationTestKit.h"

#include "geometry/FbxSkin.h"
#include "scene/FbxPose.h"

using namespace kit;
using animtest::AnimationTest;

namespace
{
class PoseGlobalMatrixTest : public AnimationTest
{
};
} // namespace

// The bind-pose check lets an ancestor right below a plain root stay out of the pose when its
// static global matrix is the identity: the evaluator answers that question.
TEST_F(PoseGlobalMatrixTest, BindPoseChecksAskTheEvaluator)
{
    FbxNode* root = Node("root");
    FbxNode* group = Node("group");
    root->AttachChild(group);
    FbxNode* leaf = Node("leaf");
    group->AttachChild(leaf);
    FbxPose* pose = FbxPose::MakeInContainer(scene, "bind");
    pose->WritePoseKind(true);
    pose->AppendNodeEntry(leaf, Matrix4d(), false, true);
    KitStatus status;
    EXPECT_TRUE(pose->CheckBindPose(root, 1e-6, &status));
    group->lclTranslation.AssignAsDouble3(double3{{2, 0, 0}});
    EXPECT_FALSE(pose->CheckBindPose(root, 1e-6, &status));
}
