/*
 * Exercises skin deformers and their clusters: class lookup by file type, fresh defaults, weight
 * storage and resizing, matrix storage, link and associate nodes, attaching clusters to skins and
 * skins to geometry, and copying and cloning. The fixture makes clusters and nodes straight in the
 * manager, with no scene. Indices and Weights turn a cluster's raw arrays into vectors sized by
 * WeightedIndexCount, so tests can compare them as a whole.
 */
#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxSkin.h"
#include "objects/ObjectManagerFixture.h"
#include "scene/FbxNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace
{

// With a count of 0 the range is empty, even when IndexValues is null as on a fresh cluster.
std::vector<int32_t> Indices(const FbxCluster& cluster)
{
    return std::vector<int32_t>(cluster.IndexValues(),
                                cluster.IndexValues() + cluster.WeightedIndexCount());
}
std::vector<double> Weights(const FbxCluster& cluster)
{
    return std::vector<double>(cluster.WeightValues(),
                               cluster.WeightValues() + cluster.WeightedIndexCount());
}

} // namespace

class SkinClusterTest : public ObjectManagerTest
{
protected:
    // The name matters where copies are matched to originals by ReadName.
    FbxCluster* Cluster(const char* name = "cluster")
    {
        return FbxCluster::MakeInManager(manager, name);
    }
    FbxNode* Node(const char* name) { return FbxNode::MakeInManager(manager, name); }
};

// Both classes are found under the "Deformer" file type by subtype.
TEST_F(SkinClusterTest, ClassesAndFreshState)
{
    EXPECT_EQ(manager->FindClassByFileType("Deformer", "Skin"), FbxSkin::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Deformer", "Cluster"), FbxCluster::ClassId);
    FbxSkin* skin = FbxSkin::MakeInManager(manager, "skin");
    EXPECT_EQ(skin->TypeCode(), kSkinDeformer);
    EXPECT_STREQ(skin->KindTags().TextAt(0), "Deformer");
    // A fresh skin reports a link accuracy of 50 and an unknown skinning method.
    EXPECT_EQ(skin->LinkAccuracy(), 50.0);
    EXPECT_EQ(skin->SkinningMethod(), FbxSkin::kUnknownSkinning);

    FbxCluster* cluster = Cluster();
    EXPECT_EQ(cluster->TypeCode(), kClusterSubDeformer);
    EXPECT_STREQ(cluster->KindTags().TextAt(0), "SubDeformer");
    EXPECT_EQ(cluster->LinkBlendMode(), FbxCluster::kAdditive);
    EXPECT_EQ(cluster->WeightedIndexCount(), 0);
    EXPECT_EQ(cluster->IndexValues(), nullptr);
    EXPECT_EQ(cluster->LinkNode(), nullptr);
    EXPECT_EQ(cluster->AssociateNode(), nullptr);
    // A fresh cluster has no weights, no nodes, an identity transform link and no parent
    // transform. Its model reference property already exists.
    EXPECT_TRUE(cluster->ReadTransformLink().IsIdentityWithin(1e-12));
    EXPECT_FALSE(cluster->HasParentTransform());
    EXPECT_TRUE(cluster->srcModelReference.Exists());
}

TEST_F(SkinClusterTest, SkinWeightsAreClampedClusterWeightsAreNot)
{
    FbxSkin* skin = FbxSkin::MakeInManager(manager, "skin");
    // Skin weights are clamped to 0..1: -0.5 becomes 0 and 1.5 becomes 1, all on index 7.
    for (double weight : {-0.5, 0.25, 1.5})
        skin->AppendBlendEntry(7, weight);
    // A negative index is refused, so the count stays at 3.
    skin->AppendBlendEntry(-1, 0.5);
    ASSERT_EQ(skin->BlendEntryCount(), 3);
    EXPECT_EQ(std::vector<double>(skin->BlendWeightValues(), skin->BlendWeightValues() + 3),
              (std::vector<double>{0, 0.25, 1}));

    FbxCluster* cluster = Cluster();
    // Cluster weights are stored unclamped (1.5 and -2), but the entry with index -1 is still
    // dropped.
    cluster->AppendWeightedIndex(3, 1.5);
    cluster->AppendWeightedIndex(-1, 0.5);
    cluster->AppendWeightedIndex(4, -2);
    EXPECT_EQ(Indices(*cluster), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(Weights(*cluster), (std::vector<double>{1.5, -2}));

    // Resizes: new entries are 0, a negative count changes nothing, 0 frees both.
    EXPECT_TRUE(cluster->ResizeWeightedIndices(4));
    EXPECT_EQ(Indices(*cluster), (std::vector<int32_t>{3, 4, 0, 0}));
    EXPECT_EQ(Weights(*cluster), (std::vector<double>{1.5, -2, 0, 0}));
    // A negative size returns false and keeps the four entries.
    EXPECT_FALSE(cluster->ResizeWeightedIndices(-1));
    EXPECT_EQ(cluster->WeightedIndexCount(), 4);
    // Resizing the skin to 0 frees both of its arrays, leaving null pointers.
    EXPECT_TRUE(skin->ResizeBlendEntries(0));
    EXPECT_EQ(skin->BlendIndexValues(), nullptr);
    EXPECT_EQ(skin->BlendWeightValues(), nullptr);
}

TEST_F(SkinClusterTest, MatricesReadBackWithoutShear)
{
    FbxCluster* cluster = Cluster();
    // An unsheared matrix built from three vectors reads back within 1e-9.
    const AffineMatrix trs(Vec4d(1, 2, 3), Vec4d(10, 20, 30), Vec4d(2, 3, 4));
    cluster->StoreTransform(trs);
    EXPECT_EQ(cluster->ReadTransform().CompareWithin(trs, 1e-9), 0);

    AffineMatrix sheared;
    // A default matrix with one off-diagonal element set to 0.5 is sheared.
    sheared.Element(1, 0) = 0.5; // y leans along x
    cluster->StoreTransformLink(sheared);
    const AffineMatrix read = cluster->ReadTransformLink();
    EXPECT_NE(read.CompareWithin(sheared, 1e-3), 0);
    // Rows keep their lengths; the rotation-and-scale part comes back orthogonal.
    const Vec4d x = read.Row(0), y = read.Row(1);
    // The dot product of rows 0 and 1 is zero, so the read-back link matrix no longer matches the
    // stored one within 1e-3.
    EXPECT_NEAR(x.x * y.x + x.y * y.y + x.z * y.z, 0, 1e-12);

    cluster->StoreParentTransform(trs);
    EXPECT_TRUE(cluster->HasParentTransform());
    cluster->StoreUserData("Id", "data");
    // User data ids are compared without case: "iD" finds "Id". An unknown id gives an empty
    // string.
    EXPECT_STREQ(cluster->UserDataFor("iD").ConstChars(), "data");
    EXPECT_STREQ(cluster->UserDataFor("other").ConstChars(), "");

    FbxNode* bone = Node("bone");
    cluster->AttachLinkNode(bone);
    cluster->StoreAssociateNode(Node("model"));
    cluster->AppendWeightedIndex(1, 1);
    cluster->StoreLinkBlendMode(FbxCluster::kTotalOne);
    // Clear runs after every field has been set, so each check below shows one field back at its
    // default.
    cluster->Clear();
    EXPECT_FALSE(cluster->HasParentTransform());
    EXPECT_TRUE(cluster->ReadTransform().IsIdentityWithin(1e-12));
    EXPECT_EQ(cluster->LinkBlendMode(), FbxCluster::kAdditive);
    EXPECT_EQ(cluster->LinkNode(), nullptr);
    EXPECT_EQ(cluster->AssociateNode(), nullptr);
    EXPECT_STREQ(cluster->LinkNodeName().ConstChars(), "");
    EXPECT_STREQ(cluster->UserDataId().ConstChars(), "");
    EXPECT_EQ(cluster->WeightedIndexCount(), 0);
}

TEST_F(SkinClusterTest, LinksAndAssociateNode)
{
    FbxCluster* cluster = Cluster();
    FbxNode* bone = Node("bone");
    FbxNode* other = Node("other");
    // A null link is ignored and leaves no link node.
    cluster->AttachLinkNode(nullptr);
    EXPECT_EQ(cluster->LinkNode(), nullptr);
    cluster->AttachLinkNode(bone);
    cluster->AttachLinkNode(other);
    // The node linked first stays the link node; the name is the last one attached.
    EXPECT_EQ(cluster->LinkNode(), bone);
    EXPECT_STREQ(cluster->LinkNodeName().ConstChars(), "other");

    FbxNode* model = Node("model");
    cluster->StoreAssociateNode(model);
    EXPECT_EQ(cluster->AssociateNode(), model);
    EXPECT_STREQ(cluster->AssociateNodeName().ConstChars(), "model");
    cluster->StoreAssociateNode(other);
    EXPECT_EQ(cluster->AssociateNode(), other);
    // Replacing the associate node leaves one source on the model reference, not two.
    EXPECT_EQ(cluster->srcModelReference.SourceObjectCount(), 1);
    cluster->StoreAssociateNode(nullptr);
    EXPECT_EQ(cluster->AssociateNode(), nullptr);
    // Storing null clears the associate node and its name.
    EXPECT_STREQ(cluster->AssociateNodeName().ConstChars(), "");
}

TEST_F(SkinClusterTest, SkinClustersAndGeometry)
{
    FbxSkin* skin = FbxSkin::MakeInManager(manager, "skin");
    FbxGeometry* first = FbxGeometry::MakeInManager(manager, "first");
    FbxGeometry* second = FbxGeometry::MakeInManager(manager, "second");
    EXPECT_TRUE(skin->AttachToGeometry(first));
    EXPECT_TRUE(skin->AttachToGeometry(second));
    // A skin deforms one geometry: the second attach moves it, and the first geometry is left with
    // no deformers.
    EXPECT_EQ(skin->DeformedGeometry(), second);
    EXPECT_EQ(first->DeformerCount(), 0);

    FbxCluster* a = Cluster("a");
    FbxCluster* b = Cluster("b");
    EXPECT_TRUE(skin->AttachCluster(a));
    EXPECT_TRUE(skin->AttachCluster(b));
    // Null is refused. ClusterAt gives null past the end and for negative indices.
    EXPECT_FALSE(skin->AttachCluster(nullptr));
    EXPECT_EQ(skin->ClusterCount(), 2);
    EXPECT_EQ(skin->ClusterAt(1), b);
    EXPECT_EQ(skin->ClusterAt(2), nullptr);
    EXPECT_EQ(skin->ClusterAt(-1), nullptr);
    EXPECT_EQ(skin->DetachCluster(a), a);
    // Detaching returns the cluster once; a second detach returns null, and b shifts down to index
    // 0.
    EXPECT_EQ(skin->DetachCluster(a), nullptr);
    EXPECT_EQ(skin->ClusterAt(0), b);
}

TEST_F(SkinClusterTest, CopiesAndClonesTakeTheClusters)
{
    FbxSkin* source = FbxSkin::MakeInManager(manager, "source");
    source->StoreLinkAccuracy(25);
    source->StoreSkinningMethod(FbxSkin::kDualQuaternionSkinning);
    source->AppendBlendEntry(1, 0.5);
    FbxNode* bone = Node("bone");
    FbxNode* model = Node("model");
    for (const char* name : {"c0", "c1", "c2"})
    {
        FbxCluster* cluster = Cluster(name);
        cluster->AttachLinkNode(bone);
        cluster->StoreAssociateNode(model);
        cluster->AppendWeightedIndex(2, 0.75);
        cluster->StoreTransformLink(AffineMatrix(Vec4d(1, 0, 0), Vec4d(), Vec4d(1, 1, 1)));
        cluster->StoreParentTransform(AffineMatrix());
        cluster->StoreLinkBlendMode(FbxCluster::kNormalize);
        source->AttachCluster(cluster);
    }
    FbxSkin* target = FbxSkin::MakeInManager(manager, "target");
    target->AttachCluster(Cluster("own"));
    // The copy takes the link accuracy and skinning method but not the blend entries. The target's
    // own cluster stays at index 0 and copies of the source's three clusters follow it.
    target->CopyFrom(*source);
    EXPECT_EQ(target->LinkAccuracy(), 25);
    EXPECT_EQ(target->SkinningMethod(), FbxSkin::kDualQuaternionSkinning);
    EXPECT_EQ(target->BlendEntryCount(), 0);
    ASSERT_EQ(target->ClusterCount(), 4);
    EXPECT_STREQ(target->ClusterAt(0)->ReadName(), "own");
    for (int32_t i = 1; i < 4; ++i)
    {
        const FbxCluster* copy = target->ClusterAt(i);
        const FbxCluster* original = source->ClusterAt(i - 1);
        // Each copy is a new object with the original's name, nodes, weights, matrices and blend
        // mode. The nodes themselves are shared, not copied.
        EXPECT_NE(copy, original);
        EXPECT_STREQ(copy->ReadName(), original->ReadName());
        EXPECT_EQ(copy->LinkNode(), bone);
        EXPECT_EQ(copy->AssociateNode(), model);
        EXPECT_EQ(Indices(*copy), Indices(*original));
        EXPECT_EQ(Weights(*copy), Weights(*original));
        EXPECT_EQ(copy->ReadTransformLink().CompareWithin(original->ReadTransformLink(), 0), 0);
        EXPECT_TRUE(copy->HasParentTransform());
        EXPECT_EQ(copy->LinkBlendMode(), FbxCluster::kNormalize);
    }
    EXPECT_EQ(source->ClusterCount(), 3);

    CloneSet cloneSet;
    // The clone keeps the source's name. The clone set records each cluster's clone in the same
    // order, while the link node stays the original bone.
    auto* clone = static_cast<FbxSkin*>(source->MakeClone(0, nullptr, &cloneSet));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->ReadName(), "source");
    ASSERT_EQ(clone->ClusterCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        const CloneSet::Entry* entry = cloneSet.Lookup(source->ClusterAt(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->second.clone, clone->ClusterAt(i));
        EXPECT_EQ(clone->ClusterAt(i)->LinkNode(), bone);
    }
}
