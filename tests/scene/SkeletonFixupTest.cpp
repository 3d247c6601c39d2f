/*
 * Checks FbxScene::FixSkeletonInheritTypes on a small tree under the scene root: two legacy
 * skeleton joints chained one under the other, a newer joint and a legacy node with no skeleton
 * attribute, all set to Rrs. Only the top legacy joint is expected to change, to RSrs, both on the
 * node and in its transform data.
 */
#include "SceneTestClasses.h"

#include "scene/FbxScene.h"
#include "scene/FbxSkeleton.h"

using namespace kit;
using kit_test::SceneTest;

namespace
{

class SkeletonFixupTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene = FbxScene::MakeInManager(manager, "");
        ASSERT_NE(scene, nullptr);
    }
    // A joint of a chain read from a "Model" record older than version 232 (legacy), or not.
    FbxNode* Joint(const char* name, FbxNode* parent, bool legacy)
    {
        FbxNode* joint = FbxNode::MakeInContainer(scene, name);
        parent->AttachChild(joint);
        joint->ConnectNodeAttribute(Attribute<FbxSkeleton>(name));
        joint->WriteInheritType(kInheritRrs);
        joint->WriteLegacyModelFlag(legacy);
        return joint;
    }

    FbxScene* scene = nullptr;
};

} // namespace

TEST_F(SkeletonFixupTest, TopJointsOfOldChainsLoseRrs)
{
    FbxNode* root = scene->RootNodeOf();
    FbxNode* top = Joint("joint1", root, true);
    FbxNode* below = Joint("joint2", top, true);
    FbxNode* newer = Joint("newer", root, false);
    FbxNode* plain = FbxNode::MakeInContainer(scene, "plain");
    root->AttachChild(plain);
    plain->WriteInheritType(kInheritRrs);
    plain->WriteLegacyModelFlag(true);

    EXPECT_EQ(FbxScene::FixSkeletonInheritTypes(root), 3);

    EXPECT_EQ(top->InheritTypeOf(), kInheritRSrs);
    EXPECT_EQ(top->TransformData().InheritTypeOf(), kInheritRSrs);
    // A legacy joint whose parent is itself a legacy joint keeps Rrs; only the top of the chain
    // changes.
    EXPECT_EQ(below->InheritTypeOf(), kInheritRrs);
    EXPECT_EQ(newer->InheritTypeOf(), kInheritRrs);
    // Being legacy is not enough: without a skeleton attribute the node keeps Rrs.
    EXPECT_EQ(plain->InheritTypeOf(), kInheritRrs);
    EXPECT_EQ(FbxScene::FixSkeletonInheritTypes(nullptr), 0);
}
