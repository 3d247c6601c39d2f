#include "AnimationTestKit.h"

#include "animation/PropertyAnimation.h"
#include "animation/VertexDeformer.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"

#include <cmath>
#include <string>
#include <vector>

using namespace kit;
using animtest::AnimationTest;
using animtest::Sec;

namespace
{

void ExpectNear(const Vec4d& actual, const Vec4d& expected, const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

AffineMatrix Translation(double x, double y, double z)
{
    return AffineMatrix(Vec4d(x, y, z), Vec4d(), Vec4d(1, 1, 1));
}

double Length(const Vec4d& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A scene with a stack and a layer, one node under the root with a mesh of three points.
class VertexDeformerTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        layer = Layer(Stack("take"), "base");
        meshNode = Child("body");
        mesh = FbxMesh::MakeInContainer(scene, "mesh");
        const Vec4d points[] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
        mesh->ResetControlPoints(3);
        for (int i = 0; i < 3; ++i)
            mesh->StoreControlPoint(points[i], i);
        meshNode->ConnectNodeAttribute(mesh);
    }

    FbxScene* Scene() { return static_cast<FbxScene*>(scene); }
    FbxNode* Child(const char* name, FbxNode* parent = nullptr)
    {
        FbxNode* node = Node(name);
        (parent ? parent : Scene()->RootNodeOf())->AttachChild(node);
        return node;
    }
    std::vector<Vec4d> Points() const
    {
        return std::vector<Vec4d>(mesh->ControlPointArray(),
                                  mesh->ControlPointArray() + mesh->ControlPointCount());
    }

    // A channel whose "DeformPercent" curve is constant at the percentage, with one target
    // per full weight: target j moves every point by (j + 1) along X.
    FbxBlendShapeChannel* Channel(std::initializer_list<double> fullWeights, float percent)
    {
        FbxBlendShape* blendShape = FbxBlendShape::MakeInContainer(scene, "blend");
        mesh->AttachDeformer(blendShape);
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInContainer(scene, "channel");
        blendShape->AttachChannel(channel);
        int j = 0;
        for (double weight : fullWeights)
        {
            FbxShape* target = FbxShape::MakeInContainer(scene, "target");
            target->ResetControlPoints(3);
            ++j;
            for (int i = 0; i < 3; ++i)
                target->StoreControlPoint(mesh->ControlPointCopy(i) + Vec4d(j, 0, 0), i);
            channel->AttachTarget(target, weight);
        }
        FbxAnimCurve* curve = PropertyAnimation::CurveInLayer(channel->deformPercent, layer,
                                                              "DeformPercent", "DeformPercent",
                                                              true);
        EXPECT_NE(curve, nullptr);
        if (curve)
        {
            const int index = curve->AddDefaultKeyAt(Sec(0), nullptr);
            curve->SetWholeKey(index, Sec(0), percent, KeyAttrSettings());
        }
        return channel;
    }

    FbxSkin* Skin(int32_t method = FbxSkin::kLinearSkinning)
    {
        FbxSkin* skin = FbxSkin::MakeInContainer(scene, "skin");
        skin->StoreSkinningMethod(method);
        mesh->AttachDeformer(skin);
        return skin;
    }
    // A cluster bound to a new bone whose bind matrix is the identity; the bone's own
    // transform is its deformation. Each point index gets the weight.
    FbxCluster* Cluster(FbxSkin* skin, int32_t mode, double weight,
                        std::initializer_list<int32_t> points = {0, 1, 2})
    {
        FbxCluster* cluster = FbxCluster::MakeInContainer(scene, "cluster");
        cluster->StoreLinkBlendMode(mode);
        cluster->AttachLinkNode(Child("bone"));
        for (int32_t point : points)
            cluster->AppendWeightedIndex(point, weight);
        skin->AttachCluster(cluster);
        return cluster;
    }
    static FbxNode* Bone(FbxCluster* cluster) { return cluster->LinkNode(); }

    // The points after Initialize, the blend shapes, then the skins at 1 s.
    std::vector<Vec4d> Deformed(const AffineMatrix* reference = nullptr, FbxPose* pose = nullptr)
    {
        std::vector<Vec4d> points = Points();
        VertexDeformer deformer;
        EXPECT_TRUE(deformer.Initialize(meshNode, mesh));
        if (mesh->TargetShapeTotal() > 0)
        {
            EXPECT_TRUE(deformer.ApplyBlendShapes(points.data(), Sec(1)));
        }
        if (mesh->DeformerCountOfType(kSkinDeformer) > 0)
        {
            EXPECT_TRUE(deformer.ApplySkins(points.data(), Sec(1), reference, pose));
        }
        return points;
    }

    FbxAnimLayer* layer = nullptr;
    FbxNode* meshNode = nullptr;
    FbxMesh* mesh = nullptr;
};

TEST_F(VertexDeformerTest, AnInvalidDeformerChangesNothing)
{
    Channel({100}, 50);
    Cluster(Skin(), FbxCluster::kNormalize, 1.0);
    std::vector<Vec4d> points = Points();
    VertexDeformer deformer;
    // Not the node's geometry.
    EXPECT_FALSE(deformer.Initialize(Child("other"), mesh));
    EXPECT_FALSE(deformer.IsValid());
    EXPECT_FALSE(deformer.ApplyBlendShapes(points.data(), Sec(1)));
    EXPECT_FALSE(deformer.ApplySkins(points.data(), Sec(1), nullptr, nullptr));
    EXPECT_FALSE(deformer.Initialize(nullptr, mesh));
    EXPECT_TRUE(deformer.Initialize(meshNode, mesh));
    EXPECT_FALSE(deformer.ApplyBlendShapes(nullptr, Sec(1)));
    EXPECT_FALSE(deformer.ApplySkins(nullptr, Sec(1), nullptr, nullptr));
    // A node in no scene has no stack to take curves from.
    FbxNode* loose = FbxNode::MakeInManager(manager, "loose");
    loose->ConnectNodeAttribute(mesh);
    EXPECT_FALSE(deformer.Initialize(loose, mesh));
    EXPECT_EQ(deformer.VertexCount(), 0);
    for (int i = 0; i < 3; ++i)
        ExpectNear(points[i], mesh->ControlPointCopy(i));
}

TEST_F(VertexDeformerTest, WithoutStackNoDeformerIsValid)
{
    // A scene of its own, with a node and a geometry but no animation stack.
    FbxScene* bare = static_cast<FbxScene*>(Make(ClassNamed("FbxScene", FbxDocument::ClassId),
                                                 "bare"));
    FbxNode* node = FbxNode::MakeInContainer(bare, "node");
    bare->RootNodeOf()->AttachChild(node);
    FbxMesh* geometry = FbxMesh::MakeInContainer(bare, "geometry");
    node->ConnectNodeAttribute(geometry);
    VertexDeformer deformer;
    EXPECT_FALSE(deformer.Initialize(node, geometry));
}

TEST_F(VertexDeformerTest, ASkinlessGeometryRefusesSkinning)
{
    std::vector<Vec4d> points = Points();
    VertexDeformer deformer;
    ASSERT_TRUE(deformer.Initialize(meshNode, mesh));
    EXPECT_EQ(deformer.VertexCount(), 3);
    EXPECT_FALSE(deformer.ApplySkins(points.data(), Sec(1), nullptr, nullptr));
    EXPECT_FALSE(deformer.ApplyBlendShapes(points.data(), Sec(1)));
}

// Target j moves the points by j + 1 along X, so the X offset of point 0 shows which targets
// were blended and how far.
TEST_F(VertexDeformerTest, AChannelBlendsTheTwoTargetsAroundItsPercentage)
{
    struct Case
    {
        std::initializer_list<double> fullWeights;
        float percent;
        double offset;
    } cases[] = {
        {{100}, 50, 0.5},
        {{100}, 0, 0.0},
        {{100}, -20, 0.0},
        {{100}, 100, 1.0},
        // Above the last full weight nothing matches.
        {{100}, 150, 0.0},
        // In-between targets: each full weight reaches its own target exactly, and between
        // two the points move from one target to the next once.
        {{25, 50, 100}, 20, 0.8},
        {{25, 50, 100}, 25, 1.0},
        {{25, 50, 100}, 50, 2.0},
        {{25, 50, 100}, 75, 2.5},
        {{25, 50, 100}, 100, 3.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "percent " << c.percent);
        mesh->DetachAllBlendShapes();
        Channel(c.fullWeights, c.percent);
        const std::vector<Vec4d> points = Deformed();
        ExpectNear(points[0], Vec4d(1 + c.offset, 0, 0));
        ExpectNear(points[2], Vec4d(c.offset, 0, 3));
    }
}

TEST_F(VertexDeformerTest, ChannelsAddTheirOffsetsAndShortTargetsMoveTheirOwnPoints)
{
    Channel({100}, 100);
    FbxBlendShapeChannel* second = Channel({100}, 50);
    // The second channel's target covers only the first point.
    second->TargetAt(0)->ResizeControlPoints(1);
    const std::vector<Vec4d> points = Deformed();
    ExpectNear(points[0], Vec4d(2.5, 0, 0));
    ExpectNear(points[1], Vec4d(1, 2, 0));
}

// The bone at its bind matrix and the reference at the mesh's bind matrix: no motion, whatever
// the link mode.
TEST_F(VertexDeformerTest, ABoneAtItsBindPlaceLeavesThePoints)
{
    for (int32_t mode : {FbxCluster::kNormalize, FbxCluster::kAdditive, FbxCluster::kTotalOne})
    {
        for (int32_t method : {FbxSkin::kLinearSkinning, FbxSkin::kDualQuaternionSkinning})
        {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " method " << method);
            mesh->DetachDeformerAt(0);
            FbxCluster* cluster = Cluster(Skin(method), mode, 1.0);
            Bone(cluster)->lclTranslation.AssignAsDouble3(double3{{1, 2, 3}});
            Bone(cluster)->lclRotation.AssignAsDouble3(double3{{0, 30, 0}});
            const AffineMatrix bind(Vec4d(1, 2, 3), Vec4d(0, 30, 0), Vec4d(1, 1, 1));
            cluster->StoreTransformLink(bind);
            const AffineMatrix meshBind = Translation(0, 0, 5);
            cluster->StoreTransform(meshBind);
            const std::vector<Vec4d> points = Deformed(&meshBind);
            for (int i = 0; i < 3; ++i)
                ExpectNear(points[i], mesh->ControlPointCopy(i));
        }
    }
}

TEST_F(VertexDeformerTest, LinearWeightsCombineByLinkMode)
{
    // Normalise: two halves of one deformation equal the whole of it.
    FbxSkin* halves = Skin();
    Bone(Cluster(halves, FbxCluster::kNormalize, 0.5))->lclTranslation.AssignAsDouble3(
        double3{{10, 0, 0}});
    Bone(Cluster(halves, FbxCluster::kNormalize, 0.5))->lclTranslation.AssignAsDouble3(
        double3{{10, 0, 0}});
    std::vector<Vec4d> points = Deformed();
    ExpectNear(points[1], Vec4d(10, 2, 0));

    // Total one: a quarter of the deformation and three quarters of the input.
    mesh->DetachDeformerAt(0);
    Bone(Cluster(Skin(), FbxCluster::kTotalOne, 0.25))->lclTranslation.AssignAsDouble3(
        double3{{10, 0, 0}});
    points = Deformed();
    ExpectNear(points[1], Vec4d(2.5, 2, 0));

    // Additive: each cluster adds its weighted motion on top of the others'.
    mesh->DetachDeformerAt(0);
    FbxSkin* additive = Skin();
    Bone(Cluster(additive, FbxCluster::kAdditive, 0.5))->lclTranslation.AssignAsDouble3(
        double3{{10, 0, 0}});
    Bone(Cluster(additive, FbxCluster::kAdditive, 1.0, {1}))->lclTranslation.AssignAsDouble3(
        double3{{0, 4, 0}});
    points = Deformed();
    ExpectNear(points[0], Vec4d(6, 0, 0));
    ExpectNear(points[1], Vec4d(5, 6, 0));
}

TEST_F(VertexDeformerTest, IndicesOutsideThePointsAndZeroWeightsAreSkipped)
{
    FbxCluster* cluster = Cluster(Skin(), FbxCluster::kNormalize, 1.0, {0, 3, 1000});
    cluster->AppendWeightedIndex(1, 0.0);
    Bone(cluster)->lclTranslation.AssignAsDouble3(double3{{10, 0, 0}});
    const std::vector<Vec4d> points = Deformed();
    ExpectNear(points[0], Vec4d(11, 0, 0));
    ExpectNear(points[1], Vec4d(0, 2, 0));
}

TEST_F(VertexDeformerTest, DualQuaternionsKeepTheLengthOfOpposedRotations)
{
    for (int32_t method : {FbxSkin::kLinearSkinning, FbxSkin::kDualQuaternionSkinning})
    {
        mesh->DetachDeformerAt(0);
        FbxSkin* skin = Skin(method);
        Bone(Cluster(skin, FbxCluster::kNormalize, 0.5))->lclRotation.AssignAsDouble3(
            double3{{0, 0, 90}});
        Bone(Cluster(skin, FbxCluster::kNormalize, 0.5))->lclRotation.AssignAsDouble3(
            double3{{0, 0, -90}});
        const std::vector<Vec4d> points = Deformed();
        // Linear blending collapses the point onto the axis; the rigid blend keeps it.
        EXPECT_NEAR(Length(points[0]), method == FbxSkin::kLinearSkinning ? 0.0 : 1.0, 1e-9);
    }
}

// The rigid blend normalises away the weights' total, so no further division or rest term
// may be applied: a lone half weight, or a quarter weight in total-one mode, would otherwise
// double the point or scale it by 1.75.
TEST_F(VertexDeformerTest, DualQuaternionWeightsAreTakenOnce)
{
    Bone(Cluster(Skin(FbxSkin::kDualQuaternionSkinning), FbxCluster::kNormalize, 0.5))
        ->lclTranslation.AssignAsDouble3(double3{{10, 0, 0}});
    std::vector<Vec4d> points = Deformed();
    ExpectNear(points[1], Vec4d(10, 2, 0));

    mesh->DetachDeformerAt(0);
    Bone(Cluster(Skin(FbxSkin::kDualQuaternionSkinning), FbxCluster::kTotalOne, 0.25))
        ->lclTranslation.AssignAsDouble3(double3{{10, 0, 0}});
    points = Deformed();
    ExpectNear(points[1], Vec4d(2.5, 2, 0));

    // A second skin's first cluster adds to the first skin's blend instead of replacing it.
    mesh->DetachDeformerAt(0);
    Bone(Cluster(Skin(FbxSkin::kDualQuaternionSkinning), FbxCluster::kNormalize, 0.5))
        ->lclTranslation.AssignAsDouble3(double3{{10, 0, 0}});
    Cluster(Skin(FbxSkin::kDualQuaternionSkinning), FbxCluster::kNormalize, 0.5);
    points = Deformed();
    ExpectNear(points[1], Vec4d(5, 2, 0));
}

TEST_F(VertexDeformerTest, BlendSkinningMixesBothPassesPerBlendEntry)
{
    std::vector<Vec4d> linear;
    std::vector<Vec4d> dual;
    for (int32_t method : {FbxSkin::kLinearSkinning, FbxSkin::kDualQuaternionSkinning,
                           FbxSkin::kBlendSkinning})
    {
        mesh->DetachAllBlendShapes();
        while (mesh->DeformerCount() > 0)
            mesh->DetachDeformerAt(0);
        // The blend shape moves every point by 1 along X before skinning.
        Channel({100}, 100);
        FbxSkin* skin = Skin(method);
        skin->AppendBlendEntry(0, 0.0);
        skin->AppendBlendEntry(1, 1.0);
        skin->AppendBlendEntry(7, 0.5);
        Bone(Cluster(skin, FbxCluster::kNormalize, 0.5))->lclRotation.AssignAsDouble3(
            double3{{0, 0, 90}});
        Bone(Cluster(skin, FbxCluster::kNormalize, 0.5))->lclRotation.AssignAsDouble3(
            double3{{0, 0, -90}});
        const std::vector<Vec4d> points = Deformed();
        if (method == FbxSkin::kLinearSkinning)
            linear = points;
        else if (method == FbxSkin::kDualQuaternionSkinning)
            dual = points;
        else
        {
            // Both passes start from the blend shape's result, not the mesh's own points.
            ExpectNear(points[0], linear[0], "blend weight 0");
            ExpectNear(points[1], dual[1], "blend weight 1");
            // Without a blend entry the point keeps its input.
            ExpectNear(points[2], Vec4d(1, 0, 3), "no blend entry");
        }
    }
    ExpectNear(dual[0], Vec4d(2, 0, 0));
}

// The blend must be, to the bit, the mix of what the linear and the dual-quaternion methods give
// alone, in every link mode: two skins, bones that rotate and move, and weights that leave the
// total under one on some points.
TEST_F(VertexDeformerTest, BlendSkinningIsExactlyTheMixOfTheTwoMethods)
{
    const double blendWeight = 0.3;
    for (int32_t mode : {FbxCluster::kNormalize, FbxCluster::kTotalOne, FbxCluster::kAdditive})
    {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        while (mesh->DeformerCount() > 0)
            mesh->DetachDeformerAt(0);
        FbxSkin* skin = Skin();
        skin->AppendBlendEntry(0, 0.0);
        skin->AppendBlendEntry(1, 1.0);
        skin->AppendBlendEntry(2, blendWeight);
        FbxNode* first = Bone(Cluster(skin, mode, 0.6));
        first->lclRotation.AssignAsDouble3(double3{{0, 0, 70}});
        first->lclTranslation.AssignAsDouble3(double3{{1, 2, 0}});
        FbxNode* second = Bone(Cluster(skin, mode, 0.3, {0, 1}));
        second->lclRotation.AssignAsDouble3(double3{{30, 0, 0}});
        second->lclTranslation.AssignAsDouble3(double3{{0, 0, 4}});
        Bone(Cluster(Skin(), mode, 0.1, {1, 2}))->lclRotation.AssignAsDouble3(
            double3{{0, 45, 0}});

        skin->StoreSkinningMethod(FbxSkin::kLinearSkinning);
        const std::vector<Vec4d> linear = Deformed();
        skin->StoreSkinningMethod(FbxSkin::kDualQuaternionSkinning);
        const std::vector<Vec4d> dual = Deformed();
        skin->StoreSkinningMethod(FbxSkin::kBlendSkinning);
        const std::vector<Vec4d> blend = Deformed();
        const Vec4d expected[] = {linear[0], dual[1],
                                  linear[2] * (1.0 - blendWeight) + dual[2] * blendWeight};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_GT(Length(linear[i] - dual[i]), 1e-3) << "the methods agree at " << i;
            EXPECT_EQ(blend[i].x, expected[i].x) << i;
            EXPECT_EQ(blend[i].y, expected[i].y) << i;
            EXPECT_EQ(blend[i].z, expected[i].z) << i;
            EXPECT_EQ(blend[i].w, expected[i].w) << i;
        }
    }
}

TEST_F(VertexDeformerTest, AnAssociateNodeCarriesTheBindMotion)
{
    FbxCluster* cluster = Cluster(Skin(), FbxCluster::kAdditive, 1.0);
    FbxNode* associate = Child("associate");
    cluster->StoreAssociateNode(associate);
    associate->lclTranslation.AssignAsDouble3(double3{{0, 0, 7}});
    cluster->StoreAssociateTransform(Translation(0, 0, 7));
    Bone(cluster)->lclTranslation.AssignAsDouble3(double3{{3, 0, 0}});
    std::vector<Vec4d> points = Deformed();
    ExpectNear(points[0], Vec4d(4, 0, 0));
    // The associate moved away from its bind place by (0, 0, 7): the point follows back.
    associate->lclTranslation.AssignAsDouble3(double3{{0, 0, 14}});
    points = Deformed();
    ExpectNear(points[0], Vec4d(4, 0, -7));
}

TEST_F(VertexDeformerTest, APoseGivesTheLinkNodesTheirMatrices)
{
    FbxCluster* cluster = Cluster(Skin(), FbxCluster::kNormalize, 1.0);
    FbxNode* bone = Bone(cluster);
    bone->lclTranslation.AssignAsDouble3(double3{{10, 0, 0}});
    FbxPose* bind = FbxPose::MakeInContainer(scene, "bind");
    bind->WritePoseKind(true);
    // A bind pose's entry is global even when flagged local.
    bind->AppendNodeEntry(bone, Matrix4d(Translation(0, 5, 0)), true, true);
    ExpectNear(Deformed(nullptr, bind)[0], Vec4d(1, 5, 0));

    // A rest pose's local entry goes under its parent's global matrix: the parent's entry, or
    // the evaluator's when the pose lacks the parent.
    FbxNode* parent = Child("parent");
    parent->AttachChild(bone);
    parent->lclTranslation.AssignAsDouble3(double3{{0, 0, 100}});
    FbxPose* rest = FbxPose::MakeInContainer(scene, "rest");
    rest->AppendNodeEntry(bone, Matrix4d(Translation(0, 5, 0)), true, true);
    ExpectNear(Deformed(nullptr, rest)[0], Vec4d(1, 5, 100));
    rest->AppendNodeEntry(parent, Matrix4d(Translation(0, 0, 1)), true, true);
    FbxNode* grandparent = Child("grandparent");
    grandparent->AttachChild(parent);
    rest->AppendNodeEntry(grandparent, Matrix4d(Translation(2, 0, 0)), false, true);
    ExpectNear(Deformed(nullptr, rest)[0], Vec4d(3, 5, 1));
    const AffineMatrix parentGlobal = Translation(0, 0, -1);
    ExpectNear(VertexDeformer::PoseOrEvaluatedGlobal(bone, Sec(1), rest, &parentGlobal)
                   .Translation(),
               Vec4d(0, 5, -1));
}

// A file read with the relaxed check can link nodes into a loop of parents. A rest pose with
// local entries all round the loop names no global matrix to stop at, yet the walk up the
// parents ends, and each node of the chain counts once, however many other entries the pose
// holds; a loop node out of the pose hands the walk to the evaluator, which ends too.
TEST_F(VertexDeformerTest, APoseOnALoopOfParentsStillEnds)
{
    FbxCluster* cluster = Cluster(Skin(), FbxCluster::kNormalize, 1.0);
    FbxNode* bone = Bone(cluster);
    FbxNode* parent = Child("parent");
    FbxNode* grandparent = Child("grandparent");
    grandparent->AttachChild(parent);
    parent->AttachChild(bone);
    bone->AttachChild(grandparent);
    ASSERT_EQ(grandparent->ParentNode(), bone);
    std::vector<FbxNode*> others;
    for (int i = 0; i < 50; ++i)
        others.push_back(Child(("other" + std::to_string(i)).c_str()));
    auto restPose = [&](const char* name, std::vector<FbxNode*> nodes, bool withOthers)
    {
        FbxPose* pose = FbxPose::MakeInContainer(scene, name);
        if (withOthers)
            nodes.insert(nodes.end(), others.begin(), others.end());
        for (FbxNode* node : nodes)
            pose->AppendNodeEntry(node, Matrix4d(Translation(1, 0, 0)), true, true);
        return pose;
    };
    ExpectNear(Deformed(nullptr, restPose("rest", {bone, parent, grandparent}, false))[0],
               Vec4d(4, 0, 0));
    ExpectNear(Deformed(nullptr, restPose("crowded", {bone, parent, grandparent}, true))[0],
               Vec4d(4, 0, 0));

    // The bone's chain may also lead into a loop it is not part of: bone, parent, then
    // grandparent and great round and round.
    FbxNode* great = Child("great");
    great->AttachChild(grandparent);
    grandparent->AttachChild(great);
    ASSERT_EQ(great->ParentNode(), grandparent);
    ExpectNear(Deformed(nullptr, restPose("tail", {bone, parent, grandparent, great}, true))[0],
               Vec4d(5, 0, 0));

    FbxPose* partial = restPose("partial", {bone, parent}, false);
    const Vec4d moved = Deformed(nullptr, partial)[0];
    EXPECT_TRUE(std::isfinite(moved.x) && std::isfinite(moved.y) && std::isfinite(moved.z));
}

// A deformer set up once keeps each cluster's bind matrices and each channel's curve between
// frames; every frame after a change must equal what a deformer set up afresh gives.
TEST_F(VertexDeformerTest, WhatTheSetUpKeepsFollowsChangesBetweenFrames)
{
    FbxCluster* cluster = Cluster(Skin(), FbxCluster::kNormalize, 1.0);
    Bone(cluster)->lclTranslation.AssignAsDouble3(double3{{10, 0, 0}});
    FbxBlendShapeChannel* channel = Channel({100}, 50.0f);
    FbxCluster* additive = Cluster(Skin(), FbxCluster::kAdditive, 1.0, {2});
    FbxNode* associate = Child("associate");
    additive->StoreAssociateNode(associate);
    associate->lclTranslation.AssignAsDouble3(double3{{0, 0, 7}});

    VertexDeformer deformer;
    ASSERT_TRUE(deformer.Initialize(meshNode, mesh));
    std::vector<Vec4d> previous;
    auto expectFresh = [&](const char* change)
    {
        std::vector<Vec4d> kept = Points();
        ASSERT_TRUE(deformer.ApplyBlendShapes(kept.data(), Sec(1)));
        ASSERT_TRUE(deformer.ApplySkins(kept.data(), Sec(1), nullptr, nullptr));
        const std::vector<Vec4d> fresh = Deformed();
        bool moved = false;
        for (size_t i = 0; i < kept.size(); ++i)
        {
            EXPECT_EQ(kept[i].x, fresh[i].x) << change << " " << i;
            EXPECT_EQ(kept[i].y, fresh[i].y) << change << " " << i;
            EXPECT_EQ(kept[i].z, fresh[i].z) << change << " " << i;
            moved |= !previous.empty() && Length(kept[i] - previous[i]) > 1e-6;
        }
        EXPECT_TRUE(previous.empty() || moved) << change << " changed nothing";
        previous = kept;
    };
    expectFresh("first frame");
    cluster->StoreTransformLink(Translation(0, 3, 0));
    expectFresh("the link's bind matrix");
    meshNode->WriteGeometricTranslation(kSourcePivotSet, Vec4d(0, 0, 1));
    expectFresh("the mesh node's geometric transform");
    associate->WriteGeometricTranslation(kSourcePivotSet, Vec4d(2, 0, 0));
    expectFresh("the associate's geometric transform");
    additive->StoreAssociateNode(Child("another associate"));
    expectFresh("the associate node");
    // The channel's curve goes: the kept one must not be reached.
    PropertyAnimation::CurveInLayer(channel->deformPercent, layer, "DeformPercent",
                                    "DeformPercent", false)
        ->DropObject(false);
    expectFresh("the channel's curve");
}

// A kept binding is known by the cluster's address and matrix stamp. A cluster dropped and
// made again at the same address, with the same link node, mode and number of matrix stores,
// must still be bound afresh.
TEST_F(VertexDeformerTest, ANewClusterWhereADroppedOneLayIsBoundAfresh)
{
    FbxSkin* skin = Skin();
    FbxCluster* cluster = Cluster(skin, FbxCluster::kNormalize, 1.0);
    FbxNode* bone = Bone(cluster);
    cluster->StoreTransformLink(Translation(0, 3, 0));
    VertexDeformer deformer;
    ASSERT_TRUE(deformer.Initialize(meshNode, mesh));
    std::vector<Vec4d> points = Points();
    ASSERT_TRUE(deformer.ApplySkins(points.data(), Sec(1), nullptr, nullptr));
    ExpectNear(points[0], Vec4d(1, -3, 0));

    const FbxCluster* dropped = cluster;
    cluster->DropObject(false);
    cluster = FbxCluster::MakeInContainer(scene, "cluster");
    if (cluster != dropped)
        GTEST_SKIP() << "the new cluster did not take the dropped one's address";
    cluster->StoreLinkBlendMode(FbxCluster::kNormalize);
    cluster->AttachLinkNode(bone);
    for (int32_t point : {0, 1, 2})
        cluster->AppendWeightedIndex(point, 1.0);
    cluster->StoreTransformLink(Translation(0, 0, 5));
    skin->AttachCluster(cluster);
    points = Points();
    ASSERT_TRUE(deformer.ApplySkins(points.data(), Sec(1), nullptr, nullptr));
    ExpectNear(points[0], Vec4d(1, 0, -5));
}

TEST_F(VertexDeformerTest, TheMeshNodesGeometricTransformEntersTheBindMatrix)
{
    meshNode->WriteGeometricTranslation(kSourcePivotSet, Vec4d(0, 0, 1));
    ExpectNear(VertexDeformer::GeometricTransform(meshNode).Translation(), Vec4d(0, 0, 1));
    ExpectNear(VertexDeformer::GeometricTransform(nullptr).Translation(), Vec4d());
    // refInit = T(0, 0, 1), reference identity: the bone at its bind place moves the points
    // by the geometric offset.
    Cluster(Skin(), FbxCluster::kNormalize, 1.0);
    ExpectNear(Deformed()[0], Vec4d(1, 0, 1));
}

} // namespace
