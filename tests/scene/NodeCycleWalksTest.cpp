// A file read with the relaxed check keeps nodes linked into cycles of parents. Every walk over
// the tree or up a parent chain that a conversion takes must still end; what the walks make of
// such a tree is left open. The suite has a ctest timeout, so a walk that goes round for ever
// fails the run instead of holding it up.
#include "SceneTestClasses.h"

#include "animation/FbxAnimEvaluator.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/FbxRootNodes.h"
#include "animation/NodeBounds.h"
#include "animation/NodeTransforms.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "scene/AxisConvention.h"
#include "scene/FbxCamera.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"
#include "scene/FbxSkeleton.h"
#include "scene/NameCleanupStrategy.h"
#include "scene/SceneCycleCheck.h"
#include "scene/SceneUnitConversion.h"

using namespace kit;
using kit_test::D3;
using kit_test::SceneTest;

namespace
{

constexpr UnitScale kMetre = UnitScale::FromFactors(100.0, 1.0);

AxisConvention ZUp()
{
    return AxisConvention::FromPredefined(AxisConvention::kConverterPredefined);
}

TimeValue Sec(double seconds)
{
    return TimeValue::FromSeconds(seconds);
}

// Under the root: "ns:body" (a skinned mesh) -> "ns:bone" -> "other:ns:tip" (a camera) ->
// body again, and "Fbx_Root" -> "inner" -> "Fbx_Root" again. Every node of the cycles sits in
// a bind pose and, with local matrices, in a rest pose.
class NodeCycleWalksTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene = FbxScene::MakeInManager(manager, "");
        ASSERT_NE(scene, nullptr);
        FbxAnimLayer::MakeInContainer(FbxAnimStack::MakeInContainer(scene, "take"), "base");
        root = scene->RootNodeOf();
        body = Child("ns:body", root);
        bone = Child("ns:bone", body);
        tip = Child("other:ns:tip", bone);
        tip->RootProperty().LinkSourceObject(body, 0);
        fbxRoot = Child("Fbx_Root", root);
        FbxNode* inner = Child("inner", fbxRoot);
        inner->RootProperty().LinkSourceObject(fbxRoot, 0);
        for (FbxNode* node : {body, bone, tip, inner})
            node->lclTranslation.AssignAsDouble3(D3(1, 2, 3));

        FbxMesh* mesh = FbxMesh::MakeInContainer(scene, "mesh");
        mesh->ResetControlPoints(2);
        mesh->StoreControlPoint(Vec4d(1, 0, 0), 0);
        mesh->StoreControlPoint(Vec4d(0, 1, 0), 1);
        body->ConnectNodeAttribute(mesh);
        FbxSkin* skin = FbxSkin::MakeInContainer(scene, "skin");
        mesh->AttachDeformer(skin);
        FbxCluster* cluster = FbxCluster::MakeInContainer(scene, "cluster");
        skin->AttachCluster(cluster);
        cluster->AttachLinkNode(bone);
        cluster->AppendWeightedIndex(0, 1.0);
        bone->ConnectNodeAttribute(FbxSkeleton::MakeInContainer(scene, "joint"));
        tip->ConnectNodeAttribute(FbxCamera::MakeInContainer(scene, "camera"));

        bindPose = FbxPose::MakeInContainer(scene, "bind");
        bindPose->WritePoseKind(true);
        FbxPose* restPose = FbxPose::MakeInContainer(scene, "rest");
        for (FbxNode* node : {body, bone, tip, fbxRoot, inner})
        {
            const Matrix4d matrix(Vec4d(1, 2, 3), Vec4d(), Vec4d(1, 1, 1));
            bindPose->AppendNodeEntry(node, matrix, false, true);
            restPose->AppendNodeEntry(node, matrix, true, true);
        }
    }
    FbxNode* Child(const char* name, FbxNode* parent)
    {
        FbxNode* node = FbxNode::MakeInContainer(scene, name);
        parent->AttachChild(node);
        return node;
    }

    FbxScene* scene = nullptr;
    FbxNode* root = nullptr;
    FbxNode* body = nullptr;
    FbxNode* bone = nullptr;
    FbxNode* tip = nullptr;
    FbxNode* fbxRoot = nullptr;
    FbxPose* bindPose = nullptr;
};

TEST_F(NodeCycleWalksTest, TreeWalksAndParentChainsEnd)
{
    KitStatus status;
    ASSERT_FALSE(SceneCycleCheck(scene, &status).IsAcyclic());
    EXPECT_EQ(tip->ChildAt(0), body);

    EXPECT_EQ(root->CountChildren(true), 5);
    EXPECT_EQ(root->FindChildByName("missing"), nullptr);
    EXPECT_EQ(FbxScene::FixSkeletonInheritTypes(root), 2);

    for (TimeValue time : {TimeValue::Infinite(), Sec(1)})
        for (FbxNode* node : {body, bone, tip})
        {
            NodeTransforms::GlobalTransformAt(node, time);
            Vec4d minimum, maximum, centre;
            NodeBounds::BoundsAt(node, minimum, maximum, centre, time);
        }
    Vec4d translation, rotation, scaling;
    static_cast<FbxAnimEvaluator*>(scene->EvaluatorOf())
        ->LocalTRSFromGlobal(translation, rotation, scaling, tip, AffineMatrix(), Sec(1),
                             kSourcePivotSet, false, false);
    TimeSpan span;
    NodeTransforms::AnimationTimeSpan(body, span, nullptr, 0);

    bindPose->CheckBindPose(root, 1e-6, &status);
    bindPose->CheckBindPose(tip, 1e-6, &status);

    NameCleanupStrategyEx strategy(NameCleanupStrategyEx::kEncode, false);
    strategy.TagNameSpaceClashes(root, true);
    strategy.UntagNameSpaceClashes(root);
    KitStringPtrArray parts;
    strategy.CollectParentNameSpaces(body, parts);
}

TEST_F(NodeCycleWalksTest, SceneConversionsEnd)
{
    ZUp().ApplyToScene(scene);
    SceneUnitConversion::ApplyToScene(kMetre, scene, UnitConversionOptions());
    EXPECT_TRUE(RemoveFbxRootNodes(scene));
    EXPECT_TRUE(ConvertThroughFbxRoot(scene, AxisConvention::FromPredefined(1),
                                      UnitScale::FromFactors(1.0, 1.0), UnitConversionOptions()));
    body->DropObject(true);
    EXPECT_EQ(scene->RootNodeOf()->FindChildByName("ns:bone"), nullptr);
}

} // namespace
