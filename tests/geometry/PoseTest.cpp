#include "foundation/KitStatus.h"
#include "foundation/UserNotification.h"
#include "foundation/UserNotificationEntry.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectManagerFixture.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace kit;

namespace
{

Matrix4d Translation(double x, double y = 0, double z = 0)
{
    return Matrix4d(Vec4d(x, y, z), Vec4d(), Vec4d(1, 1, 1));
}

// The identity with one element set.
Matrix4d WithElement(int element, double value)
{
    Matrix4d matrix;
    matrix.SetElement(element / 4, element % 4, value);
    return matrix;
}

std::vector<std::string> Names(const FbxPose::NodeList& nodes)
{
    std::vector<std::string> names;
    for (const FbxNode* node : nodes)
        names.push_back(node->ReadName());
    return names;
}

// The global matrix the check asks for an ancestor right below the root.
Matrix4d gGlobalMatrix;
bool TestGlobalMatrix(FbxNode*, Matrix4d& global)
{
    global = gGlobalMatrix;
    return true;
}

} // namespace

class PoseTest : public ObjectManagerTest
{
protected:
    // The animation services install the evaluator's global matrix query; these tests install
    // their own where they need one.
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        FbxPose::InstallGlobalMatrixQuery(nullptr);
    }
    void TearDown() override
    {
        FbxPose::InstallGlobalMatrixQuery(nullptr);
        ObjectManagerTest::TearDown();
    }

    FbxNode* Node(const char* name, FbxNode* parent = nullptr)
    {
        FbxNode* node = FbxNode::MakeInManager(manager, name);
        if (parent)
            parent->AttachChild(node);
        return node;
    }
    FbxPose* BindPose()
    {
        FbxPose* pose = FbxPose::MakeInManager(manager, "bind");
        pose->WritePoseKind(true);
        return pose;
    }
    // Gives the node a mesh skinned by one cluster linked to the bone, with bind matrices that
    // agree with node and bone entries at the given translations.
    FbxCluster* Skin(FbxNode* node, FbxNode* bone, double nodeX, double boneX)
    {
        FbxMesh* mesh = FbxMesh::MakeInManager(manager, "mesh");
        node->ConnectNodeAttribute(mesh);
        FbxSkin* skin = FbxSkin::MakeInManager(manager, "skin");
        mesh->AttachDeformer(skin);
        FbxCluster* cluster = FbxCluster::MakeInManager(manager, "cluster");
        cluster->AttachLinkNode(bone);
        cluster->StoreTransform(AffineMatrix(Vec4d(nodeX, 0, 0), Vec4d(), Vec4d(1, 1, 1)));
        cluster->StoreTransformLink(AffineMatrix(Vec4d(boneX, 0, 0), Vec4d(), Vec4d(1, 1, 1)));
        skin->AttachCluster(cluster);
        return cluster;
    }
};

TEST_F(PoseTest, KindsAndEntries)
{
    EXPECT_EQ(manager->FindClassByFileType("Pose", ""), FbxPose::ClassId);
    FbxPose* pose = FbxPose::MakeInManager(manager, "pose");
    EXPECT_EQ(pose->PoseKind(), FbxPose::kRestPose);
    EXPECT_STREQ(pose->FileSubTypeName().ConstChars(), "RestPose");
    EXPECT_EQ(pose->WritePoseKind(true), 'b');
    EXPECT_STREQ(pose->FileSubTypeName().ConstChars(), "BindPose");
    EXPECT_TRUE(pose->nodes.Exists());

    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    FbxNode* c = Node("c");
    EXPECT_EQ(pose->AppendNodeEntry(nullptr, Matrix4d(), false, true), -1);
    EXPECT_EQ(pose->AppendNodeEntry(a, Translation(1), false, true), 0);
    EXPECT_EQ(pose->AppendNodeEntry(b, Translation(2), true, true), 1);
    // The node's entry stays, with its first matrix.
    EXPECT_EQ(pose->AppendNodeEntry(a, Translation(5), false, true), 0);
    EXPECT_EQ(pose->MatrixAt(0), Translation(1));
    // Without several poses allowed, matrices must agree within 1e-6.
    EXPECT_EQ(pose->AppendNodeEntry(a, Translation(1 + 1e-3), false, false), -1);
    EXPECT_EQ(pose->AppendNodeEntry(a, Translation(1 + 1e-7), false, false), 0);
    EXPECT_EQ(pose->AppendNodeEntry(c, Translation(3), false, false), 2);
    EXPECT_EQ(pose->EntryCount(), 3);
    EXPECT_EQ(pose->IndexOfNode(c), 2);
    EXPECT_EQ(pose->IndexOfNode(nullptr), -1);
    EXPECT_TRUE(pose->IsLocalMatrixAt(1));
    for (int index : {-1, 3})
    {
        EXPECT_EQ(pose->NodeAt(index), nullptr);
        EXPECT_EQ(pose->EntryAt(index), nullptr);
        EXPECT_FALSE(pose->IsLocalMatrixAt(index));
        EXPECT_EQ(pose->MatrixAt(index).CompareWithin(Matrix4d(), 0), 0);
    }

    pose->RemoveEntryAt(0);
    pose->RemoveEntryAt(7);
    ASSERT_EQ(pose->EntryCount(), 2);
    EXPECT_EQ(pose->NodeAt(0), b);
    EXPECT_EQ(pose->nodes.SourceObjectCount(), 2);
    EXPECT_EQ(pose->nodes.SourceObjectAt(0), b);
    EXPECT_EQ(pose->nodes.SourceObjectAt(1), c);

    // A copy adds the entries of nodes it lacks and keeps its own.
    FbxPose* copy = FbxPose::MakeInManager(manager, "copy");
    copy->AppendNodeEntry(c, Translation(9), false, true);
    copy->CopyFrom(*pose);
    EXPECT_TRUE(copy->IsBindPose());
    ASSERT_EQ(copy->EntryCount(), 2);
    EXPECT_EQ(copy->NodeAt(0), c);
    EXPECT_EQ(copy->MatrixAt(0), Translation(9));
    EXPECT_EQ(copy->NodeAt(1), b);
    EXPECT_TRUE(copy->IsLocalMatrixAt(1));
}

// A conversion rewrites each entry in place: every entry keeps its own node, place and new
// matrix, where removing and appending again would move entries and, for a node held twice,
// lose the new matrix to the node's other entry.
TEST_F(PoseTest, ReplacedEntriesKeepTheirOwnMatrices)
{
    FbxPose* pose = BindPose();
    FbxNode* nodes[] = {Node("a"), Node("b"), Node("c")};
    for (int i = 0; i < 3; ++i)
        pose->AppendNodeEntry(nodes[i], Translation(i), i == 1, true);
    for (int i = 2; i >= 0; --i)
        EXPECT_TRUE(pose->ReplaceEntryAt(i, Translation(10 + i) * pose->MatrixAt(i), false));
    EXPECT_FALSE(pose->ReplaceEntryAt(3, Matrix4d(), false));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pose->NodeAt(i), nodes[i]);
        EXPECT_EQ(pose->MatrixAt(i), Translation(10 + 2 * i)) << i;
        EXPECT_FALSE(pose->IsLocalMatrixAt(i));
        EXPECT_EQ(pose->nodes.SourceObjectAt(i), nodes[i]);
    }
}

TEST_F(PoseTest, ADestroyedNodeLeavesEveryPose)
{
    FbxPose* bind = BindPose();
    FbxPose* rest = FbxPose::MakeInManager(manager, "rest");
    FbxNode* kept = Node("kept");
    FbxNode* gone = Node("gone");
    bind->AppendNodeEntry(gone, Translation(1), false, true);
    bind->AppendNodeEntry(kept, Translation(2), false, true);
    rest->AppendNodeEntry(gone, Translation(3), false, true);
    rest->AppendNodeEntry(gone, Translation(4), false, true);

    gone->DropObject(false);

    ASSERT_EQ(bind->EntryCount(), 1);
    EXPECT_EQ(bind->NodeAt(0), kept);
    EXPECT_EQ(bind->MatrixAt(0), Translation(2));
    EXPECT_EQ(rest->EntryCount(), 0);
}

TEST_F(PoseTest, PosesOfScenes)
{
    FbxDocument* scene = FbxDocument::MakeInManager(manager, "scene");
    FbxNode* a = Node("a", Node("root"));
    FbxNode* b = Node("b", a);
    FbxPose* first = BindPose();
    FbxPose* second = BindPose();
    FbxPose* rest = FbxPose::MakeInManager(manager, "rest");
    for (FbxPose* pose : {first, second, rest})
        ASSERT_TRUE(scene->JoinMember(pose));
    first->AppendNodeEntry(a, Translation(1), false, true);
    rest->AppendNodeEntry(a, Translation(5), false, true);
    // Bind poses of a scene agree on a node's matrix unless several are allowed.
    EXPECT_EQ(second->AppendNodeEntry(a, Translation(2), false, false), -1);
    EXPECT_EQ(second->AppendNodeEntry(a, Translation(2), false, true), 0);
    EXPECT_EQ(second->AppendNodeEntry(b, Translation(3), false, false), 1);

    FbxPose::PoseList poses;
    FbxPose::IndexList indices;
    EXPECT_TRUE(FbxPose::FindPosesWithNode(manager, b, poses, indices));
    ASSERT_EQ(poses.Count(), 1);
    EXPECT_EQ(poses[0], second);
    EXPECT_EQ(indices[0], 1);
    poses.Clear();
    EXPECT_TRUE(FbxPose::FindBindPosesWithNodeInScene(scene, a, poses, indices));
    EXPECT_EQ(poses.Count(), 2);
    poses.Clear();
    EXPECT_TRUE(FbxPose::FindRestPosesWithNode(manager, a, poses, indices));
    EXPECT_EQ(poses.Count(), 1);
    EXPECT_FALSE(FbxPose::FindPosesWithNodeInScene(nullptr, a, poses, indices));
    EXPECT_FALSE(FbxPose::FindPosesWithNode(manager, Node("alone"), poses, indices));

    // Ancestor walks stop below the top node (a scene's root node).
    FbxPose* partial = BindPose();
    scene->JoinMember(partial);
    partial->AppendNodeEntry(b, Matrix4d(), false, true);
    FbxPose::NodeList ancestors, links, linkAncestors, matrices;
    EXPECT_FALSE(partial->CheckBindPoseWithLists(Node("elsewhere"), ancestors, links, linkAncestors,
                                                 matrices, 1e-6, nullptr));
    EXPECT_EQ(Names(ancestors), (std::vector<std::string>{"a"}));
}

TEST_F(PoseTest, BindPoseCheckMessages)
{
    FbxNode* root = Node("root");
    FbxNode* hips = Node("hips", root);
    FbxNode* bone = Node("bone", hips);
    FbxNode* body = Node("body", root);
    FbxCluster* cluster = Skin(body, bone, 1, 3);
    KitStatus status;

    FbxPose* rest = FbxPose::MakeInManager(manager, "rest");
    EXPECT_FALSE(rest->CheckBindPose(root, 1e-6, &status));
    EXPECT_STREQ(status.MessageText(), "Invalid bind pose object");
    FbxPose* pose = BindPose();
    EXPECT_FALSE(pose->CheckBindPose(nullptr, 1e-6, &status));
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);

    pose->AppendNodeEntry(body, Translation(1), false, true);
    EXPECT_FALSE(pose->CheckBindPose(root, 1e-6, &status));
    EXPECT_STREQ(status.MessageText(), "Not all the deformers are stored in this BindPose");
    pose->AppendNodeEntry(bone, Translation(3), false, true);
    EXPECT_FALSE(pose->CheckBindPose(root, 1e-6, &status));
    EXPECT_STREQ(status.MessageText(), "Not all the parents are stored in this BindPose");
    pose->AppendNodeEntry(hips, Matrix4d(), false, true);
    EXPECT_TRUE(pose->CheckBindPose(root, 1e-6, &status));
    EXPECT_TRUE(status.IsSuccess());

    // The bone's pose matrix relative to the body's must match the cluster's.
    cluster->StoreTransformLink(AffineMatrix(Vec4d(3.5, 0, 0), Vec4d(), Vec4d(1, 1, 1)));
    EXPECT_FALSE(pose->CheckBindPose(root, 1e-6, &status));
    EXPECT_STREQ(status.MessageText(), "The relative matrices do not match");
    EXPECT_TRUE(pose->CheckBindPose(root, 0.6, &status));

    // A link whose parent is missing, reached only through the skin.
    FbxPose* linkOnly = BindPose();
    FbxNode* arm = Node("arm", hips);
    FbxNode* hand = Node("hand", arm);
    Skin(Node("glove", root), hand, 0, 0);
    linkOnly->AppendNodeEntry(root->ChildAt(2), Matrix4d(), false, true);
    linkOnly->AppendNodeEntry(hand, Matrix4d(), false, true);
    linkOnly->AppendNodeEntry(hips, Matrix4d(), false, true);
    EXPECT_FALSE(linkOnly->CheckBindPose(root, 1e-6, &status));
    EXPECT_STREQ(status.MessageText(), "Not all the parents are stored in this BindPose");
}

TEST_F(PoseTest, ListsCollectEveryMissingNodeOnceAndNotify)
{
    // root - hips (missing) - spine (missing) - bone1, bone2 (links, in the pose)
    //      - body (skinned by bone1), coat (by lost, outside the pose, below lostParent),
    //        cape (by bone2, with a matrix that does not match)
    FbxNode* root = Node("root");
    FbxNode* hips = Node("hips", root);
    FbxNode* spine = Node("spine", hips);
    FbxNode* bone1 = Node("bone1", spine);
    FbxNode* bone2 = Node("bone2", spine);
    FbxNode* lost = Node("lost", Node("lostParent", root));
    FbxNode* body = Node("body", root);
    Skin(body, bone1, 0, 0);
    FbxNode* coat = Node("coat", root);
    Skin(coat, lost, 0, 0);
    FbxCluster* wrong = Skin(Node("cape", root), bone2, 0, 0);
    wrong->StoreTransform(AffineMatrix(Vec4d(1, 0, 0), Vec4d(), Vec4d(1, 1, 1)));
    FbxPose* pose = BindPose();
    for (FbxNode* node : {bone1, bone2, body, coat, root->ChildAt(4)})
        pose->AppendNodeEntry(node, Matrix4d(), false, true);

    FbxPose::NodeList ancestors, links, linkAncestors, matrices;
    KitStatus status;
    EXPECT_FALSE(pose->CheckBindPoseWithLists(root, ancestors, links, linkAncestors, matrices, 1e-6,
                                              &status));
    EXPECT_EQ(Names(ancestors), (std::vector<std::string>{"spine", "hips"}));
    EXPECT_EQ(Names(links), (std::vector<std::string>{"lost"}));
    EXPECT_EQ(Names(linkAncestors), (std::vector<std::string>{"lostParent"}));
    EXPECT_EQ(Names(matrices), (std::vector<std::string>{"cape"}));

    UserNotification log(nullptr, "", "check");
    log.Init();
    EXPECT_FALSE(pose->CheckBindPoseNotify(root, &log, 1e-6, nullptr));
    EXPECT_EQ(log.EntryById(2)->DetailCount(), 2);
    EXPECT_STREQ(log.EntryById(3)->DetailAt(0)->ConstChars(), "lost");
    EXPECT_STREQ(log.EntryById(4)->DetailAt(0)->ConstChars(), "lostParent");
    EXPECT_FALSE(
        FbxPose::MakeInManager(manager, "rest")->CheckBindPoseNotify(root, &log, 0, nullptr));
    EXPECT_STREQ(log.EntryById(0)->DetailAt(0)->ConstChars(), "rest");
    EXPECT_FALSE(pose->CheckBindPoseNotify(nullptr, &log, 0, nullptr));
    EXPECT_FALSE(log.EntryById(1)->IsSilent());
    log.Close();
}

// An ancestor right below a plain root may stay out of the pose when its global matrix is the
// identity; that never clears a failure found before it.
TEST_F(PoseTest, IdentityBelowTheRootKeepsEarlierFailures)
{
    FbxNode* root = Node("root");
    FbxNode* group = Node("group", root);
    FbxNode* missing = Node("missing", group);
    FbxNode* mesh = Node("mesh", missing);
    FbxNode* offset = Node("offset", root);
    FbxNode* leaf = Node("leaf", offset);
    FbxPose* pose = BindPose();
    for (FbxNode* node : {mesh, group, leaf})
        pose->AppendNodeEntry(node, Matrix4d(), false, true);
    FbxPose::InstallGlobalMatrixQuery(&TestGlobalMatrix);

    const struct
    {
        Matrix4d offsetGlobal;
        std::vector<std::string> missing;
    } cases[] = {{Matrix4d(), {"missing"}}, {Translation(2), {"missing", "offset"}}};
    for (const auto& c : cases)
    {
        gGlobalMatrix = c.offsetGlobal;
        FbxPose::NodeList ancestors, links, linkAncestors, matrices;
        KitStatus status;
        EXPECT_FALSE(pose->CheckBindPoseWithLists(root, ancestors, links, linkAncestors, matrices,
                                                  1e-6, &status));
        EXPECT_EQ(Names(ancestors), c.missing);
    }
    pose->RemoveEntryAt(pose->IndexOfNode(mesh));
    gGlobalMatrix = Matrix4d();
    KitStatus status;
    EXPECT_TRUE(pose->CheckBindPose(root, 1e-6, &status));
}

// The node look-up follows every change of the entries: a removal moves later entries down, a
// replacement keeps the node's place, a copy adds entries after the pose's own.
TEST_F(PoseTest, EntriesAreFoundAfterRemovalsReplacementsAndCopies)
{
    FbxPose* pose = BindPose();
    FbxNode* nodes[] = {Node("a"), Node("b"), Node("c"), Node("d")};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(pose->AppendNodeEntry(nodes[i], Translation(i), false, false), i);
    pose->RemoveEntryAt(1);
    EXPECT_EQ(pose->IndexOfNode(nodes[1]), -1);
    EXPECT_EQ(pose->IndexOfNode(nodes[2]), 1);
    EXPECT_EQ(pose->IndexOfNode(nodes[3]), 2);
    ASSERT_TRUE(pose->ReplaceEntryAt(1, Translation(7), true));
    EXPECT_EQ(pose->IndexOfNode(nodes[2]), 1);
    // The node's entry keeps its matrix; a new one goes last.
    EXPECT_EQ(pose->AppendNodeEntry(nodes[2], Translation(8), false, true), 1);
    EXPECT_EQ(pose->AppendNodeEntry(nodes[1], Translation(1), false, false), 3);

    FbxPose* copy = FbxPose::MakeInManager(manager, "copy");
    ASSERT_EQ(copy->AppendNodeEntry(nodes[3], Translation(9), false, true), 0);
    copy->CopyFrom(*pose);
    ASSERT_EQ(copy->EntryCount(), 4);
    const int expected[] = {1, 3, 2, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(copy->IndexOfNode(nodes[i]), expected[i]) << i;
    EXPECT_EQ(copy->MatrixAt(copy->IndexOfNode(nodes[3])), Translation(9));

    nodes[0]->DropObject(false);
    EXPECT_EQ(pose->IndexOfNode(nodes[2]), 0);
    EXPECT_EQ(copy->IndexOfNode(nodes[3]), 0);
    EXPECT_EQ(copy->IndexOfNode(nodes[1]), 2);
}

// Only bind poses that are members of a document of the manager take part in the agreement
// on a node's matrix.
TEST_F(PoseTest, OnlyBindPosesOfDocumentsMustAgree)
{
    FbxDocument* scene = FbxDocument::MakeInManager(manager, "scene");
    FbxNode* node = Node("a");
    FbxPose* loose = BindPose();
    FbxPose* rest = FbxPose::MakeInManager(manager, "rest");
    ASSERT_TRUE(scene->JoinMember(rest));
    loose->AppendNodeEntry(node, Translation(1), false, true);
    rest->AppendNodeEntry(node, Translation(2), false, true);
    FbxPose* bind = BindPose();
    ASSERT_TRUE(scene->JoinMember(bind));
    EXPECT_EQ(bind->AppendNodeEntry(node, Translation(3), false, false), 0);

    // Once the loose pose joins a document, it disagrees.
    FbxDocument* other = FbxDocument::MakeInManager(manager, "other");
    ASSERT_TRUE(other->JoinMember(loose));
    FbxPose* later = BindPose();
    EXPECT_EQ(later->AppendNodeEntry(node, Translation(3), false, false), -1);
    EXPECT_EQ(later->AppendNodeEntry(node, Translation(3), false, true), 0);
    // A rest pose never takes part.
    rest->WritePoseKind(false);
    EXPECT_EQ(rest->AppendNodeEntry(Node("b"), Translation(3), false, false), 1);
}

// Appending, finding and a leaving node's removal cost the same whatever the pose's size, and
// the agreement among bind poses asks only the poses that hold the node: two bind poses of a
// document with 20 000 entries each, whose nodes then go (a scan per append, and a relink of
// the whole pose per node that went, did not end within minutes).
TEST_F(PoseTest, LargeBindPosesAreBuiltAndLeftInLinearTime)
{
    constexpr int kNodes = 20000;
    FbxDocument* scene = FbxDocument::MakeInManager(manager, "scene");
    std::vector<FbxNode*> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i)
        nodes.push_back(Node("n"));
    FbxPose* poses[] = {BindPose(), BindPose()};
    for (FbxPose* pose : poses)
    {
        ASSERT_TRUE(scene->JoinMember(pose));
        for (int i = 0; i < kNodes; ++i)
            ASSERT_EQ(pose->AppendNodeEntry(nodes[i], Translation(i), false, false), i);
    }
    EXPECT_EQ(poses[1]->AppendNodeEntry(nodes[kNodes / 2], Translation(1), false, false), -1);
    for (int i = 0; i < kNodes; i += 997)
        EXPECT_EQ(poses[1]->IndexOfNode(nodes[i]), i);

    for (int i = 0; i < kNodes; i += 2)
        nodes[i]->DropObject(false);
    for (FbxPose* pose : poses)
    {
        ASSERT_EQ(pose->EntryCount(), kNodes / 2);
        EXPECT_EQ(pose->nodes.SourceObjectCount(), kNodes / 2);
        for (int i = 1; i < kNodes; i += 998)
        {
            EXPECT_EQ(pose->IndexOfNode(nodes[i]), i / 2);
            EXPECT_EQ(pose->NodeAt(i / 2), nodes[i]);
            EXPECT_EQ(pose->MatrixAt(i / 2), Translation(i));
        }
    }
}

// Every way a bind pose's matrix for a node comes to count, changes or stops counting reaches
// the answer of the agreement: a new bind pose of the document asks after each change (and goes
// again, so each ask stands alone).
TEST_F(PoseTest, BindPoseAgreementFollowsEveryChangeOfHeldMatrices)
{
    FbxDocument* scene = FbxDocument::MakeInManager(manager, "scene");
    FbxNode* node = Node("a");
    auto member = [&](bool bind, const Matrix4d& matrix)
    {
        FbxPose* pose = FbxPose::MakeInManager(manager, "pose");
        pose->WritePoseKind(bind);
        scene->JoinMember(pose);
        pose->AppendNodeEntry(node, matrix, false, true);
        return pose;
    };
    auto ask = [&](const Matrix4d& matrix)
    {
        FbxPose* pose = BindPose();
        scene->JoinMember(pose);
        const int index = pose->AppendNodeEntry(node, matrix, false, false);
        pose->DropObject(false);
        return index;
    };

    // A replaced matrix counts with its new value only.
    FbxPose* first = member(true, Translation(1));
    EXPECT_EQ(ask(Translation(1)), 0);
    first->ReplaceEntryAt(0, Translation(2), false);
    EXPECT_EQ(ask(Translation(1)), -1);
    EXPECT_EQ(ask(Translation(2)), 0);
    first->ReplaceEntryAt(0, Translation(1), false);

    // A rest pose that becomes a bind pose counts; a bind pose that becomes a rest pose no
    // longer does.
    FbxPose* rest = member(false, Translation(5));
    EXPECT_EQ(ask(Translation(1)), 0);
    rest->WritePoseKind(true);
    EXPECT_EQ(ask(Translation(1)), -1);
    EXPECT_EQ(ask(Translation(5)), -1);
    first->WritePoseKind(false);
    EXPECT_EQ(ask(Translation(5)), 0);
    EXPECT_EQ(ask(Translation(1)), -1);
    rest->WritePoseKind(false);
    first->WritePoseKind(true);

    // A rest pose that copies a bind pose becomes one and keeps its own matrix.
    FbxPose* copy = member(false, Translation(7));
    EXPECT_EQ(ask(Translation(1)), 0);
    copy->CopyFrom(*first);
    EXPECT_EQ(ask(Translation(1)), -1);
    EXPECT_EQ(copy->MatrixAt(copy->IndexOfNode(node)), Translation(7));
    copy->DropObject(false);
    EXPECT_EQ(ask(Translation(1)), 0);

    // A bind pose counts while it is a member of the document.
    FbxPose* loose = BindPose();
    loose->AppendNodeEntry(node, Translation(3), false, true);
    EXPECT_EQ(ask(Translation(1)), 0);
    scene->JoinMember(loose);
    EXPECT_EQ(ask(Translation(1)), -1);
    scene->DropMember(loose);
    EXPECT_EQ(ask(Translation(1)), 0);
    EXPECT_EQ(ask(Translation(3)), -1);

    // A removed entry no longer counts.
    FbxPose* other = member(true, Translation(4));
    EXPECT_EQ(ask(Translation(1)), -1);
    other->RemoveEntryAt(0);
    EXPECT_EQ(ask(Translation(1)), 0);
    EXPECT_EQ(ask(Translation(4)), -1);
    first->RemoveEntriesOfNode(node);
    EXPECT_EQ(ask(Translation(4)), 0);
}

// The agreement compares element by element as Matrix4d's equality does: within 1e-6, NaN on
// either side agreeing with everything, infinity agreeing only with itself.
TEST_F(PoseTest, BindPoseAgreementComparesAsMatrixEquality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double held[2];
        double asked;
        int expected;
    } cases[] = {
        {{0.0, 0.0}, 1e-6, 0},         {{0.0, 0.0}, 1.5e-6, -1},    {{0.0, 1e-6}, 5e-7, 0},
        {{0.0, 1e-6}, -5e-7, -1},      {{0.0, 1e-6}, 1.5e-6, -1},   {{nan, 0.0}, 1e-7, 0},
        {{nan, nan}, 7.0, 0},          {{0.0, 1.0}, nan, 0},        {{inf, inf}, inf, 0},
        {{inf, 0.0}, inf, -1},         {{-inf, inf}, 0.0, -1},      {{-inf, -inf}, -inf, 0},
    };
    for (const auto& c : cases)
        for (int element : {0, 5, 12, 15})
        {
            FbxDocument* scene = FbxDocument::MakeInManager(manager, "scene");
            FbxNode* node = Node("a");
            for (double held : c.held)
            {
                FbxPose* pose = BindPose();
                scene->JoinMember(pose);
                pose->AppendNodeEntry(node, WithElement(element, held), false, true);
            }
            FbxPose* asking = BindPose();
            scene->JoinMember(asking);
            EXPECT_EQ(asking->AppendNodeEntry(node, WithElement(element, c.asked), false, false),
                      c.expected)
                << c.held[0] << " " << c.held[1] << " asked " << c.asked << " at " << element;
            // Asked again, now that the node's range is drawn.
            FbxPose* again = BindPose();
            scene->JoinMember(again);
            EXPECT_EQ(again->AppendNodeEntry(node, WithElement(element, c.asked), false, false),
                      c.expected);
        }
}

// Thousands of bind poses holding one node: each append asks the node's range of held
// matrices instead of every pose before it (20 000 poses asked every earlier one in turn and
// ran for minutes under ASan). The matrices held differ within the tolerance, and the refused
// ones are beyond one bound or the other in turn.
TEST_F(PoseTest, ManyBindPosesOfOneNodeAgreeInLinearTime)
{
    constexpr int kPoses = 20000;
    FbxDocument* scene = FbxDocument::MakeInManager(manager, "scene");
    FbxNode* node = Node("a");
    FbxNode* parent = Node("p");
    for (int i = 0; i < kPoses; ++i)
    {
        FbxPose* pose = BindPose();
        ASSERT_TRUE(scene->JoinMember(pose));
        ASSERT_EQ(pose->AppendNodeEntry(parent, Translation(2), false, false), 0);
        ASSERT_EQ(pose->AppendNodeEntry(node, Translation(i % 2 ? 1 + 5e-7 : 1), false, false), 1);
    }
    for (int i = 0; i < kPoses; ++i)
    {
        FbxPose* pose = BindPose();
        ASSERT_TRUE(scene->JoinMember(pose));
        ASSERT_EQ(pose->AppendNodeEntry(node, Translation(i % 2 ? 1 - 8e-7 : 1 + 1.3e-6), false,
                                        false),
                  -1);
    }
}
