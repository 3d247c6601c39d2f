// Routines the parts of the 5.x reader share: how the channels of a model or a take meet one
// property (its value, and its keys on the curve node of the current take layer), the completion
// of the texture layers of older geometries, and colour user properties of older files.
#include "Fbx5ReadFixture.h"

#include "animation/ChannelNodeRef.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "fileio/ChannelBlockReading.h"
#include "fileio/FieldFile.h"
#include "foundation/DoubleTuples.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/LayerDataArray.h"
#include "geometry/LayerElementKind.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"
#include "scene/FbxNode.h"

using namespace kit;
using namespace kit_test;

class Fbx5ChannelsTest : public Fbx5ReadTest
{
protected:
    void SetUp() override
    {
        Fbx5ReadTest::SetUp();
        ASSERT_TRUE(Open(File(5000, [](auto&) {})));
    }

    // The "Channel" records that fill writes at the top level of a file, read into one tree as
    // a take's object block is.
    template <class Fill> ChannelNodeRef TreeOf(Fill fill)
    {
        const std::string channels = folder.Write("channels.fbx", File(5000, fill));
        FieldFile file(&status, false);
        ChannelNodeRef tree = ChannelNodeRef::Create("temp");
        if (file.OpenPath(channels.c_str(), nullptr, false, true, nullptr))
            while (!ReadChannel(file, tree, false).IsNull())
            {
            }
        return tree;
    }
};

FBX5_ENCODINGS(Fbx5ChannelsTest);

TEST_P(Fbx5ChannelsTest, AChannelGivesAsManyValuesAsTheCurveNodeHasChannels)
{
    struct SubChannel
    {
        const char* name;
        double value;
        std::vector<std::pair<double, double>> keys;
    };
    const std::vector<std::pair<double, double>> keys = {{0, 1}, {1, 4}};
    struct Case
    {
        const char* label;
        bool colour;       // the property: a colour with alpha, else "Lcl Translation"
        int extraChannels; // channels the curve node has beyond the property's components
        bool defaultsOnly;
        std::vector<SubChannel> subChannels;
        std::vector<double> value;  // the property's value after, from (7, 8, 9, 1)
        std::vector<int> keyCounts; // per channel of the curve node; empty: no curve node
    } cases[] = {
        {"four channels fed by three",
         true,
         0,
         false,
         {{"X", 0.25, keys}, {"Y", 0.5, {}}, {"Z", 0.75, {}}},
         {0.25, 0.5, 0.75, 0},
         {2, 0, 0, 0}},
        // No value has five components: the value stays, the keys still come.
        {"five channels fed by two",
         false,
         2,
         false,
         {{"X", 1, keys}, {"Y", 2, keys}},
         {7, 8, 9},
         {2, 2, 0, 0, 0}},
        {"defaults only",
         false,
         0,
         true,
         {{"X", 1, keys}, {"Y", 2, {}}, {"Z", 3, {}}},
         {1, 2, 3},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        FbxNode* node = FbxNode::MakeInContainer(scene, "Cube");
        FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(scene, "Layer0");
        FbxAnimStack::MakeInContainer(scene, "Take")->JoinMember(layer);
        reader->SetCurrentTakeLayer(layer);
        const PropertyRef property =
            c.colour ? PropertyRef::CreateOnObject(
                           node, DataTypeOf(StandardDataType::ColorAndAlpha), "Tint", "", false)
                     : node->lclTranslation;
        // Older files' user properties are animatable, as the transform is.
        property.ChangeFlag(PropertyFlags::Animatable, true);
        const double4 before{{7, 8, 9, 1}};
        property.WriteTyped(&before, c.colour ? TypeCode::Double4 : TypeCode::Double3, false);
        if (c.extraChannels > 0)
        {
            FbxAnimCurveNode* made = PropertyAnimation::CurveNodeInLayer(property, layer, true);
            ASSERT_NE(made, nullptr);
            for (int i = 0; i < c.extraChannels; ++i)
                made->channels.CreateChild(DataTypeOf(StandardDataType::Number),
                                           ("Extra" + std::to_string(i)).c_str(), "", false);
        }
        ChannelNodeRef tree = TreeOf(
            [&](auto& w)
            {
                w.Begin("Channel").String(c.colour ? "Tint" : "T");
                for (const SubChannel& sub : c.subChannels)
                    Channel(w, sub.name, sub.value, sub.keys);
                w.End();
            });
        reader->ApplyChannelsToProperty(tree, property, c.defaultsOnly);
        tree.Destroy();

        const double4 after = property.ValueAsDouble4();
        for (size_t i = 0; i < c.value.size(); ++i)
            EXPECT_EQ(after.v[i], c.value[i]) << "component " << i;
        FbxAnimCurveNode* curveNode = PropertyAnimation::CurveNodeInLayer(property, layer, false);
        ASSERT_EQ(curveNode != nullptr, !c.keyCounts.empty());
        std::vector<int> keyCounts;
        for (int i = 0; curveNode && i < curveNode->CountChannels(); ++i)
        {
            const FbxAnimCurve* curve = curveNode->CurveOnChannelProperty(i, 0);
            keyCounts.push_back(curve ? curve->KeyTotal() : 0);
        }
        EXPECT_EQ(keyCounts, c.keyCounts);
        scene->DropAllMembers();
    }
}

TEST_P(Fbx5ChannelsTest, OldTextureLayersTakeTheGeometryTexturesTheirIndicesName)
{
    constexpr int32_t kDiffuse = LayerKind::FirstChannel;
    FbxMesh* mesh = FbxMesh::MakeInContainer(scene, "");
    for (const char* name : {"T1", "T2", "T3"})
        reader->GeometryTextures().Append(FbxFileTexture::MakeInContainer(scene, name));
    const std::vector<std::vector<int32_t>> indices = {{0, 2}, {1}};
    for (const std::vector<int32_t>& layerIndices : indices)
    {
        LayerElementTexture* textures = LayerElementTexture::Create(mesh, "");
        ASSERT_NE(textures, nullptr);
        mesh->LayerAt(mesh->AddLayer())->AssignTextures(kDiffuse, textures);
        textures->IndexArray()->AssignValues(layerIndices.data(), int32_t(layerIndices.size()),
                                             TypeCode::Integer);
    }
    reader->FixOldTextureLayers(*mesh);
    // Each layer's textures run up to the highest texture its indices name.
    const std::vector<std::vector<std::string>> expected = {{"T1", "T2", "T3"}, {"T1", "T2"}};
    for (int32_t n = 0; n < 2; ++n)
    {
        SCOPED_TRACE(n);
        const LayerDataArray& direct = *mesh->LayerAt(n)->Textures(kDiffuse)->DirectArray();
        std::vector<std::string> names;
        for (int32_t i = 0; i < direct.Count(); ++i)
        {
            FbxObject* texture = nullptr;
            ASSERT_TRUE(direct.CopyAt(i, &texture, TypeCode::Reference));
            names.push_back(texture->ReadName());
        }
        EXPECT_EQ(names, expected[size_t(n)]);
    }
}

TEST_P(Fbx5ChannelsTest, AColourUserPropertyOfAnOlderFileHoldsItsColour)
{
    ASSERT_TRUE(ReadFile(5000,
                         [](auto& w)
                         {
                             BeginModel(w, "Cube");
                             Field(w, "Type", "Null");
                             w.Begin("UserProperty");
                             Field(w, "Name", "Tint");
                             Field(w, "Type", "Color");
                             w.Begin("Value").Double(1).Double(0).Double(0).End();
                             w.End();
                             w.End();
                         }))
        << status.MessageText();
    const PropertyRef tint = Node("Cube")->LookupProperty("Tint (Color)", true);
    ASSERT_TRUE(tint.Exists());
    // A colour without alpha holds the three components of the opaque colour written.
    EXPECT_EQ(tint.BaseTypeCode(), TypeCode::Double3);
    const double3 colour = tint.ValueAsDouble3();
    EXPECT_EQ(colour.v[0], 1.0);
    EXPECT_EQ(colour.v[1], 0.0);
    EXPECT_EQ(colour.v[2], 0.0);
}
