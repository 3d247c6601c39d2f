// Skins, clusters, blend shapes, channels and shapes read from 7.x files into a scene, both as
// objects of their own and in the inline form older files keep inside a mesh, and the index
// checks that run once the connections say which geometry each deforms.
#include "Fbx7ReadFixture.h"

#include "fileio/FbxIOSettings.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/MeshLayer.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <functional>
#include <string>
#include <vector>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BinaryFbxWriter;
using kit_test::Connect;

namespace
{

using Fill = std::function<void(BinaryFbxWriter&)>;

// A four-point mesh (id 5) with one quad, whose block the function may extend.
void Mesh(BinaryFbxWriter& writer, const Fill& extra = nullptr)
{
    // Four points as x, y, z triples and one polygon 0, 1, 2, 3. Its last index is written as -4,
    // the bitwise complement of 3, which ends the polygon.
    BeginObject(writer, "Geometry", 5, "Quad", "Geometry", "Mesh");
    writer.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}).End();
    writer.Begin("PolygonVertexIndex").IntArray({0, 1, 2, -4}).End();
    // Extra records go inside the geometry object before it closes.
    if (extra)
        extra(writer);
    writer.End();
}

void Deformer(BinaryFbxWriter& writer, int64_t id, const std::string& name,
              const std::string& className, const std::string& subType, const Fill& fields)
{
    // The caller's fields come first, then an empty property block, then the object closes.
    BeginObject(writer, "Deformer", id, name, className, subType);
    fields(writer);
    writer.Begin("Properties70").End();
    writer.End();
}

// A translation by (x, y, z) as the 16 values of a file matrix.
std::vector<double> Translation(double x, double y, double z)
{
    // The translation fills elements 12 to 14, so two such matrices multiply to the sum of their
    // translations, which the expected values below rely on.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

std::vector<int32_t> IndicesOf(const FbxCluster& cluster)
{
    // Copies WeightedIndexCount values from the cluster's array, or gives an empty vector when the
    // array is null; WeightsOf does the same for weights.
    const int32_t* values = cluster.IndexValues();
    return values ? std::vector<int32_t>(values, values + cluster.WeightedIndexCount())
                  : std::vector<int32_t>();
}

std::vector<double> WeightsOf(const FbxCluster& cluster)
{
    const double* values = cluster.WeightValues();
    return values ? std::vector<double>(values, values + cluster.WeightedIndexCount())
                  : std::vector<double>();
}

} // namespace

class DeformerReadTest : public Fbx7SceneReadTest
{
protected:
    // Objects written by the first function, connections by the second.
    bool ReadScene(const Fill& objects, const Fill& connections = nullptr)
    {
        // Every file carries the four definitions. Without a connections callback the Connections
        // section is written empty.
        return ReadBinary(
            7400,
            [&](BinaryFbxWriter& writer)
            {
                kit_test::WriteDefinitions(writer, {"Model", "Material", "Geometry", "Deformer"});
                writer.Begin("Objects");
                objects(writer);
                writer.End();
                writer.Begin("Connections");
                if (connections)
                    connections(writer);
                writer.End();
            });
    }

    template <class T> T* Read(int64_t id) { return ObjectAs<T>(ObjectById(id)); }
};

TEST_F(DeformerReadTest, SkinTypeAndBlendEntriesDependOnVersionAndText)
{
    // Builds one skin writer per id, version and skinning text. Each writes three indices but only
    // one blend weight.
    const auto skin = [](int64_t id, int32_t version, const char* type)
    {
        return [=](BinaryFbxWriter& writer)
        {
            Deformer(writer, id, "Skin", "Deformer", "Skin",
                     [&](BinaryFbxWriter& w)
                     {
                         w.Begin("Version").Int(version).End();
                         w.Begin("Link_DeformAcuracy").Double(25).End();
                         w.Begin("SkinningType").String(type).End();
                         w.Begin("Indexes").IntArray({0, 2, 3}).End();
                         w.Begin("BlendWeights").DoubleArray({0.5}).End();
                     });
        };
    };
    ASSERT_TRUE(ReadScene(
        [&](BinaryFbxWriter& writer)
        {
            skin(10, 100, "Blend")(writer);
            skin(11, 101, "DUALQUATERNION")(writer);
            skin(12, 101, "Blend")(writer);
        }))
        << status.MessageText();
    FbxSkin* old = Read<FbxSkin>(10);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->LinkAccuracy(), 25);
    // Version 100 leaves the skinning method unknown and reads no blend entries, although the
    // records are there.
    EXPECT_EQ(old->SkinningMethod(), FbxSkin::kUnknownSkinning);
    EXPECT_EQ(old->BlendEntryCount(), 0);
    ASSERT_NE(Read<FbxSkin>(11), nullptr);
    EXPECT_EQ(Read<FbxSkin>(11)->SkinningMethod(), FbxSkin::kDualQuaternionSkinning);
    // Dual quaternion skinning reads no blend entries either; only Blend at version 101 does.
    EXPECT_EQ(Read<FbxSkin>(11)->BlendEntryCount(), 0);
    FbxSkin* blend = Read<FbxSkin>(12);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->SkinningMethod(), FbxSkin::kBlendSkinning);
    ASSERT_EQ(blend->BlendEntryCount(), 3);
    EXPECT_EQ(blend->BlendIndexValues()[2], 3);
    EXPECT_EQ(blend->BlendWeightValues()[0], 0.5);
    // The lone weight 0.5 is padded with zeros to the three indices, so entry 2 reads 0.
    EXPECT_EQ(blend->BlendWeightValues()[2], 0.0);
}

// Weights pad with zeros or are cut to the index count; Transform is stored as
// TransformLink x Transform, the associate model's as TransformLink x its own.
TEST_F(DeformerReadTest, ClusterWeightsAndMatrices)
{
    ASSERT_TRUE(ReadScene(
        [](BinaryFbxWriter& writer)
        {
            Mesh(writer);
            Deformer(writer, 10, "Skin", "Deformer", "Skin", [](BinaryFbxWriter&) {});
            Deformer(writer, 11, "Short", "SubDeformer", "Cluster",
                     [](BinaryFbxWriter& w)
                     {
                         // Mode total1 gives kTotalOne. The other cluster has no Mode and reads as
                         // kNormalize.
                         w.Begin("Mode").String("total1").End();
                         w.Begin("UserData").String("id").String("text").End();
                         w.Begin("Indexes").IntArray({0, 1, 2, 3}).End();
                         w.Begin("Weights").DoubleArray({0.25, 0.75}).End();
                         w.Begin("Transform").DoubleArray(Translation(0, 0, 0)).End();
                         w.Begin("TransformLink").DoubleArray(Translation(1, 2, 3)).End();
                         // The associate model's transform is nested inside its own record.
                         w.Begin("AssociateModel");
                         w.Begin("Transform").DoubleArray(Translation(0, 0, 5)).End();
                         w.End();
                         // An empty TransformParent array still counts as a parent transform.
                         w.Begin("TransformParent").DoubleArray({}).End();
                     });
            Deformer(writer, 12, "Long", "SubDeformer", "Cluster",
                     [](BinaryFbxWriter& w)
                     {
                         w.Begin("Indexes").IntArray({3, 2, 1, 0}).End();
                         w.Begin("Weights").DoubleArray({1, 2, 3, 4, 5, 6}).End();
                         w.Begin("Transform").DoubleArray(Translation(0, 1, 0)).End();
                     });
        },
        [](BinaryFbxWriter& writer)
        {
            Connect(writer, "OO", 10, 5);
            Connect(writer, "OO", 11, 10);
            Connect(writer, "OO", 12, 10);
        }))
        << status.MessageText();
    EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
    FbxCluster* shortWeights = Read<FbxCluster>(11);
    ASSERT_NE(shortWeights, nullptr);
    EXPECT_EQ(shortWeights->LinkBlendMode(), FbxCluster::kTotalOne);
    // User data written under "id" is found with "ID".
    EXPECT_STREQ(shortWeights->UserDataFor("ID").ConstChars(), "text");
    EXPECT_EQ(WeightsOf(*shortWeights), (std::vector<double>{0.25, 0.75, 0, 0}));
    // The identity Transform combined with TransformLink (1, 2, 3) gives (1, 2, 3). The
    // associate's (0, 0, 5) becomes (1, 2, 8).
    EXPECT_EQ(shortWeights->ReadTransform(), AffineMatrix(Translation(1, 2, 3).data()));
    EXPECT_EQ(shortWeights->ReadTransformLink(), AffineMatrix(Translation(1, 2, 3).data()));
    EXPECT_EQ(shortWeights->ReadAssociateTransform(), AffineMatrix(Translation(1, 2, 8).data()));
    EXPECT_TRUE(shortWeights->HasParentTransform());

    FbxCluster* longWeights = Read<FbxCluster>(12);
    ASSERT_NE(longWeights, nullptr);
    EXPECT_EQ(longWeights->LinkBlendMode(), FbxCluster::kNormalize);
    // Six weights for four indices keep the first four.
    EXPECT_EQ(WeightsOf(*longWeights), (std::vector<double>{1, 2, 3, 4}));
    // No "TransformLink": the identity, so the transform stays as the file gave it.
    EXPECT_EQ(longWeights->ReadTransform(), AffineMatrix(Translation(0, 1, 0).data()));
    EXPECT_FALSE(longWeights->HasParentTransform());
    ASSERT_NE(Read<FbxSkin>(10), nullptr);
    // Both clusters reach the skin through their connections to id 10, and the skin is connected
    // to mesh 5.
    EXPECT_EQ(Read<FbxSkin>(10)->ClusterCount(), 2);
}

// Cluster and skin indices outside the deformed mesh's four points are dropped with their
// weights once the connections are read; nothing reads outside the points afterwards.
TEST_F(DeformerReadTest, SkinIndicesOutsideTheGeometryAreDropped)
{
    ASSERT_TRUE(ReadScene(
        [](BinaryFbxWriter& writer)
        {
            Mesh(writer);
            Deformer(writer, 10, "Skin", "Deformer", "Skin",
                     [](BinaryFbxWriter& w)
                     {
                         w.Begin("Version").Int(101).End();
                         w.Begin("SkinningType").String("Blend").End();
                         w.Begin("Indexes").IntArray({4, 1}).End();
                         w.Begin("BlendWeights").DoubleArray({0.5, 0.25}).End();
                     });
            Deformer(writer, 11, "Arm", "SubDeformer", "Cluster",
                     [](BinaryFbxWriter& w)
                     {
                         // Valid indices are 0 to 3. So 7, -1 and 2147483647 go with their weights
                         // 0.2, 0.3 and 0.5, leaving 0 and 2 with 0.1 and 0.4. The skin's index 4
                         // goes with 0.5, leaving 1 with 0.25.
                         w.Begin("Indexes").IntArray({0, 7, -1, 2, 2147483647}).End();
                         w.Begin("Weights").DoubleArray({0.1, 0.2, 0.3, 0.4, 0.5}).End();
                     });
        },
        [](BinaryFbxWriter& writer)
        {
            Connect(writer, "OO", 10, 5);
            Connect(writer, "OO", 11, 10);
        }))
        << status.MessageText();
    // The read still succeeds but reports InvalidParameter for the dropped entries.
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
    FbxCluster* cluster = Read<FbxCluster>(11);
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(IndicesOf(*cluster), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(WeightsOf(*cluster), (std::vector<double>{0.1, 0.4}));
    FbxSkin* skin = Read<FbxSkin>(10);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->BlendEntryCount(), 1);
    EXPECT_EQ(skin->BlendIndexValues()[0], 1);
    EXPECT_EQ(skin->BlendWeightValues()[0], 0.25);
}

// A mesh's material indices are checked against its node's materials after the connections:
// an element naming a material the node lacks leaves the layers.
TEST_F(DeformerReadTest, MaterialIndicesBeyondTheNodesMaterialsAreDropped)
{
    // Builds a mesh node with one material and a single material index given by the argument. The
    // lambda captures the fixture so it can call ReadScene.
    const auto file = [this](int32_t index)
    {
        return ReadScene(
            [=](BinaryFbxWriter& writer)
            {
                BeginObject(writer, "Model", 1, "Node", "Model", "Mesh");
                writer.Begin("Properties70").End().End();
                BeginObject(writer, "Material", 2, "Red", "Material", "");
                writer.Begin("Properties70").End().End();
                Mesh(writer,
                     [=](BinaryFbxWriter& w)
                     {
                         w.Begin("LayerElementMaterial").Int(0);
                         w.Begin("Version").Int(101).End();
                         w.Begin("MappingInformationType").String("ByPolygon").End();
                         w.Begin("ReferenceInformationType").String("IndexToDirect").End();
                         w.Begin("Materials").IntArray({index}).End();
                         w.End();
                         w.Begin("Layer").Int(0);
                         w.Begin("LayerElement");
                         w.Begin("Type").String("LayerElementMaterial").End();
                         w.Begin("TypedIndex").Int(0).End();
                         w.End();
                         w.End();
                     });
            },
            [](BinaryFbxWriter& writer)
            {
                // Node 1 hangs under the root, and mesh 5 and material 2 under node 1, so the node
                // has exactly one material.
                Connect(writer, "OO", 1, 0);
                Connect(writer, "OO", 5, 1);
                Connect(writer, "OO", 2, 1);
            });
    };
    ASSERT_TRUE(file(0)) << status.MessageText();
    EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
    ASSERT_NE(Read<FbxMesh>(5), nullptr);
    EXPECT_NE(Read<FbxMesh>(5)->LayerAt(0)->Materials(), nullptr);

    // TearDown and SetUp give the second read a fresh fixture.
    TearDown();
    SetUp();
    // Index 1 names a second material the node lacks, so the layer loses its material element and
    // the status reports InvalidParameter.
    ASSERT_TRUE(file(1)) << status.MessageText();
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
    ASSERT_NE(Read<FbxMesh>(5), nullptr);
    EXPECT_EQ(Read<FbxMesh>(5)->LayerAt(0)->Materials(), nullptr);
}

// A shape object's components within 1e-6 of 0 are stored as 0; more points than indices is
// refused with code 3 while the shape is still made.
TEST_F(DeformerReadTest, ShapesChannelsAndBlendShapes)
{
    ASSERT_TRUE(ReadScene(
        [](BinaryFbxWriter& writer)
        {
            BeginObject(writer, "Geometry", 20, "Smile", "Geometry", "Shape");
            writer.Begin("Version").Int(100).End();
            writer.Begin("Indexes").IntArray({1, 3}).End();
            // First point (5e-7, 2e-6, -1e-6): 5e-7 and -1e-6 lie within 1e-6 of 0 and become 0,
            // while 2e-6 stays.
            writer.Begin("Vertices").DoubleArray({5e-7, 2e-6, -1e-6, 1, 2, 3}).End();
            // Three normals are written for two points. Two remain, mapped by vertex.
            writer.Begin("Normals").DoubleArray({0, 0, 1, 0, 1, 0, 1, 0, 0}).End();
            writer.End();
            BeginObject(writer, "Geometry", 21, "TooMany", "Geometry", "Shape");
            writer.Begin("Indexes").IntArray({0}).End();
            // Two points for one index trigger the shape-vertices error, and the shape keeps its
            // single index.
            writer.Begin("Vertices").DoubleArray({1, 1, 1, 2, 2, 2}).End();
            writer.End();
            Deformer(writer, 30, "Face", "Deformer", "BlendShape", [](BinaryFbxWriter&) {});
            Deformer(writer, 31, "Smile", "SubDeformer", "BlendShapeChannel",
                     [](BinaryFbxWriter& w) {
                         // Full weights are kept as given, 100 and 50.
                         w.Begin("FullWeights").DoubleArray({100, 50}).End();
                     });
        }))
        << status.MessageText();
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
    EXPECT_STREQ(status.MessageText(), "Invalid parameter while reading shape vertices");
    FbxShape* smile = Read<FbxShape>(20);
    ASSERT_NE(smile, nullptr);
    ASSERT_EQ(smile->IndexCount(), 2);
    EXPECT_EQ(smile->Indices()[1], 3);
    ASSERT_EQ(smile->ControlPointCount(), 2);
    // Exact comparisons: vector equality itself allows 1e-6.
    EXPECT_EQ(smile->ControlPointCopy(0).x, 0.0);
    EXPECT_EQ(smile->ControlPointCopy(0).y, 2e-6);
    EXPECT_EQ(smile->ControlPointCopy(0).z, 0.0);
    EXPECT_EQ(smile->ControlPointCopy(1).z, 3.0);
    const LayerElementNormal* normals = smile->LayerAt(0)->Normals();
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->MappingMode(), LayerMappingMode::ByVertice);
    ASSERT_EQ(normals->DirectArray()->Count(), 2);
    EXPECT_EQ(normals->DirectArray()->GetVectorAt(1), Vec4d(0, 1, 0, 0));
    FbxShape* tooMany = Read<FbxShape>(21);
    ASSERT_NE(tooMany, nullptr);
    EXPECT_EQ(tooMany->IndexCount(), 1);
    EXPECT_NE(Read<FbxBlendShape>(30), nullptr);
    FbxBlendShapeChannel* channel = Read<FbxBlendShapeChannel>(31);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->FullWeightCount(), 2);
    EXPECT_EQ(channel->FullWeights()[1], 50);
}

// Older files keep clusters as "Link" records and shapes as "Shape" records inside the mesh.
TEST_F(DeformerReadTest, InlineLinksAndShapesMakeTheirDeformers)
{
    const Fill inline_ = [](BinaryFbxWriter& writer)
    {
        Mesh(writer,
             [](BinaryFbxWriter& w)
             {
                 // Two Link records, each naming its bone, each with two indices but one weight.
                 for (const char* bone : {"Model::Upper", "Model::Lower"})
                 {
                     w.Begin("Link").String(bone);
                     w.Begin("Indexes").IntArray({0, 1}).End();
                     w.Begin("Weights").DoubleArray({1}).End();
                     w.Begin("Transform").DoubleArray(Translation(0, 1, 0)).End();
                     w.Begin("TransformLink").DoubleArray(Translation(2, 0, 0)).End();
                     w.Begin("AssociateModel").String("Model::Root");
                     w.Begin("Transform").DoubleArray(Translation(0, 0, 1)).End();
                     w.End();
                     w.End();
                 }
                 // The part of each name after the class prefix and before the dot names the blend
                 // shape; the part after the dot names the channel.
                 for (const char* name : {"Shape::Head.Smile", "Shape::Head.Frown"})
                 {
                     w.Begin("Shape").String(name);
                     w.Begin("Indexes").IntArray({2}).End();
                     w.Begin("Vertices").DoubleArray({5e-7, 1, 0, 9, 9, 9}).End();
                     w.End();
                 }
             });
    };
    ASSERT_TRUE(ReadScene(inline_)) << status.MessageText();
    FbxMesh* mesh = Read<FbxMesh>(5);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->DeformerCountOfType(kSkinDeformer), 1);
    const auto* skin = static_cast<FbxSkin*>(mesh->DeformerOfTypeAt(0, kSkinDeformer));
    ASSERT_EQ(skin->ClusterCount(), 2);
    const FbxCluster* lower = skin->ClusterAt(1);
    EXPECT_STREQ(lower->LinkNodeName().ConstChars(), "Model::Lower");
    // The single weight is padded to the two indices. TransformLink (2, 0, 0) with Transform (0,
    // 1, 0) gives (2, 1, 0), and the associate's (0, 0, 1) becomes (2, 0, 1).
    EXPECT_EQ(WeightsOf(*lower), (std::vector<double>{1, 0}));
    EXPECT_EQ(lower->ReadTransform(), AffineMatrix(Translation(2, 1, 0).data()));
    EXPECT_STREQ(lower->AssociateNodeName().ConstChars(), "Model::Root");
    EXPECT_EQ(lower->ReadAssociateTransform(), AffineMatrix(Translation(2, 0, 1).data()));

    // Both Shape records land in one blend shape, with one channel each.
    ASSERT_EQ(mesh->DeformerCountOfType(kBlendShapeDeformer), 1);
    const auto* blendShape =
        static_cast<FbxBlendShape*>(mesh->DeformerOfTypeAt(0, kBlendShapeDeformer));
    EXPECT_STREQ(blendShape->ReadName(), "Head");
    ASSERT_EQ(blendShape->ChannelCount(), 2);
    const FbxBlendShapeChannel* frown = blendShape->ChannelAt(1);
    EXPECT_STREQ(frown->ReadName(), "Frown");
    ASSERT_EQ(frown->TargetCount(), 1);
    ASSERT_EQ(frown->FullWeightCount(), 1);
    // Inline channels get a full weight of 100.
    EXPECT_EQ(frown->FullWeights()[0], 100);
    const FbxShape* target = frown->TargetAt(0);
    EXPECT_STREQ(target->ReadName(), "Head.Frown");
    // The inline form keeps components as given (no snapping to 0); the read then makes the
    // target full, the offset added to the base's point 2.
    ASSERT_EQ(target->ControlPointCount(), 4);
    // Base point 2 is (1, 1, 0); adding the offset (5e-7, 1, 0) gives these values.
    EXPECT_EQ(target->ControlPointCopy(2).x, 1.0 + 5e-7);
    EXPECT_EQ(target->ControlPointCopy(2).y, 2.0);

    // With the link option off the links make nothing.
    TearDown();
    SetUp();
    // Turning off the link option affects only the Link records, so the blend shape is still made.
    importer->IOSettingsOf()->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Link", false);
    ASSERT_TRUE(ReadScene(inline_)) << status.MessageText();
    ASSERT_NE(Read<FbxMesh>(5), nullptr);
    EXPECT_EQ(Read<FbxMesh>(5)->DeformerCountOfType(kSkinDeformer), 0);
    EXPECT_EQ(Read<FbxMesh>(5)->DeformerCountOfType(kBlendShapeDeformer), 1);
}
