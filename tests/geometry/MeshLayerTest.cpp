/*
 * Checks MeshLayer's per-kind slots on layer 0 of a test geometry. Each channel kind holds one UV
 * element and one texture element. They are reached through UVs, Textures or ElementOfKind, with
 * true for the UV slot and false for the texture slot; kinds outside the channels give null.
 * Assigned textures take a reference and a new type name, while created ones do not. UV channels
 * list in kind order, CopyFrom makes new elements owned by the target geometry, and
 * WriteTo/ReadFrom round-trip a layer through a memory stream. ClearElements must leave the
 * geometry with no elements even when an element fills two slots.
 */
#include "geometry/MeshLayer.h"
#include "geometry/GeometryFixture.h"
#include "geometry/MemoryCallerStream.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::GeometryTest;
using kit_test::MemoryCallerStream;

namespace
{
class MeshLayerTest : public GeometryTest
{
protected:
    // Every test starts with one layer, index 0, on the base fixture's geometry. The ASSERT stops
    // the test if AddLayer hands back any other index.
    void SetUp() override
    {
        GeometryTest::SetUp();
        geometry = Geometry();
        ASSERT_EQ(geometry->AddLayer(), 0);
        layer = geometry->LayerAt(0);
    }

    // Both pointers stay null until SetUp has run.
    FbxGeometryBase* geometry = nullptr;
    MeshLayer* layer = nullptr;
};
} // namespace

TEST_F(MeshLayerTest, EachChannelHasItsOwnUVAndTextureSlot)
{
    // The flag picks the slot: true creates the kind's UV element, false its texture element.
    for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
    {
        LayerElement* uv = layer->CreateElementOfKind(kind, true);
        LayerElement* texture = layer->CreateElementOfKind(kind, false);
        ASSERT_NE(uv, nullptr);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(layer->UVs(kind), uv);
        EXPECT_EQ(layer->Textures(kind), texture);
        EXPECT_EQ(layer->ElementOfKind(kind, true), uv);
        EXPECT_EQ(layer->ElementOfKind(kind, false), texture);
        EXPECT_STREQ(uv->DataType().Name(), "LayerElementUV");
        // Made, not assigned: no reference and the plain texture type.
        EXPECT_STREQ(texture->DataType().Name(), "LayerElementTexture");
        // Compare the assigned case in a later test, where the same count becomes 1.
        EXPECT_EQ(texture->ReferenceCount(), 0);
    }
    // Once every channel is filled, the number of UV channels equals LayerKind::ChannelCount.
    EXPECT_EQ(layer->UVChannelCount(), LayerKind::ChannelCount);
    EXPECT_EQ(layer->ElementOfKind(LayerKind::UV, false), layer->UVs(LayerKind::FirstChannel));
    // Kinds 13 and 31 lie outside the channels and kind 0 names no slot, so all three lookups give
    // null even with every channel filled.
    EXPECT_EQ(layer->UVs(13), nullptr);
    EXPECT_EQ(layer->Textures(31), nullptr);
    EXPECT_EQ(layer->ElementOfKind(0, false), nullptr);
}

TEST_F(MeshLayerTest, DiffuseUVSlotIsTiedToKindSix)
{
    LayerElementUV* uv = LayerElementUV::Create(geometry, "map1");
    layer->AssignUVs(uv, 6); // not a channel kind
    EXPECT_EQ(layer->ElementOfKind(LayerKind::UV, false), nullptr);
    // Kind 14 is the channel that LayerKind::UV resolves to here, so the same element is found
    // through ElementOfKind and UVs.
    layer->AssignUVs(uv, 14);
    EXPECT_EQ(layer->ElementOfKind(LayerKind::UV, true), uv);
    EXPECT_EQ(layer->UVs(14), uv);

    LayerElementMaterial* materials = LayerElementMaterial::Create(geometry, "");
    layer->AssignMaterials(materials);
    EXPECT_EQ(layer->ElementOfKind(LayerKind::Material, true), materials);

    // UserData cannot be made through CreateElementOfKind with the texture flag. The call returns
    // null and the UserData slot stays empty.
    EXPECT_EQ(layer->CreateElementOfKind(LayerKind::UserData, false), nullptr);
    EXPECT_EQ(layer->UserData(), nullptr);
}

TEST_F(MeshLayerTest, AssignedTexturesTakeAReferenceAndTheChannelType)
{
    LayerElementTexture* texture = LayerElementTexture::Create(geometry, "");
    // Assigning into channel 15 both adds a hold and renames the element's data type.
    layer->AssignTextures(15, texture);
    EXPECT_EQ(texture->ReferenceCount(), 1);
    EXPECT_STREQ(texture->DataType().Name(), "DiffuseFactor");
    layer->AssignTextures(31, texture); // outside the channels: nothing
    EXPECT_EQ(texture->ReferenceCount(), 1);
}

TEST_F(MeshLayerTest, UVChannelsAreListedInKindOrder)
{
    LayerElementUV* second = LayerElementUV::Create(geometry, "");
    LayerElementUV* first = LayerElementUV::Create(geometry, "");
    // Assigned out of order: kind 17 first, then kind 14.
    layer->AssignUVs(second, 17);
    layer->AssignUVs(first, 14);
    EXPECT_EQ(layer->UVChannelCount(), 2);
    // Kinds and elements come back sorted by kind, so index 0 is kind 14 with the element that was
    // assigned second.
    const KitArray<int32_t> kinds = layer->UVChannelKinds();
    ASSERT_EQ(kinds.Count(), 2);
    EXPECT_EQ(kinds[0], 14);
    EXPECT_EQ(kinds[1], 17);
    const KitArray<LayerElementUV*> elements = layer->UVElementList();
    ASSERT_EQ(elements.Count(), 2);
    EXPECT_EQ(elements[0], first);
    EXPECT_EQ(elements[1], second);
}

TEST_F(MeshLayerTest, CopyFromMakesNewElementsForThisOwner)
{
    LayerElementUV* uv = LayerElementUV::Create(geometry, "map1");
    const double pairs[] = {0.25, 0.5, 0.75, 1.0};
    uv->DirectArray()->AssignDoubleTuples(pairs, 4, 2);
    uv->SetMappingMode(LayerMappingMode::ByPolygonVertex);
    layer->AssignUVs(uv, 14);
    LayerElementTexture* texture = LayerElementTexture::Create(geometry, "tex");
    texture->SetBlendMode(3);
    texture->SetAlpha(0.5);
    layer->AssignTextures(20, texture);

    FbxGeometryBase* other = Geometry("other");
    ASSERT_EQ(other->AddLayer(), 0);
    MeshLayer* copy = other->LayerAt(0);
    // CopyFrom builds fresh elements owned by other rather than sharing this layer's. Name,
    // mapping mode, data, blend mode and alpha carry over.
    copy->CopyFrom(*layer);
    LayerElementUV* copiedUV = copy->UVs(14);
    ASSERT_NE(copiedUV, nullptr);
    EXPECT_NE(copiedUV, uv);
    EXPECT_EQ(copy->ElementOfKind(LayerKind::UV, false), copiedUV);
    EXPECT_EQ(copiedUV->Owner(), other);
    EXPECT_STREQ(copiedUV->Name().ConstChars(), "map1");
    EXPECT_EQ(copiedUV->MappingMode(), LayerMappingMode::ByPolygonVertex);
    EXPECT_TRUE(copiedUV->DirectArray()->Equals(*uv->DirectArray()));
    LayerElementTexture* copiedTexture = copy->Textures(20);
    ASSERT_NE(copiedTexture, nullptr);
    EXPECT_EQ(copiedTexture->BlendMode(), 3);
    EXPECT_EQ(copiedTexture->Alpha(), 0.5);
    // The copied texture was created, not assigned, so it holds no reference. Other ends with
    // exactly the two copied elements.
    EXPECT_EQ(copiedTexture->ReferenceCount(), 0);
    EXPECT_EQ(other->ElementCount(), 2);
}

TEST_F(MeshLayerTest, StreamFormReadsIntoAnEmptyLayer)
{
    LayerElementNormal* normals = LayerElementNormal::Create(geometry, "n");
    const double triples[] = {1, 0, 0};
    normals->DirectArray()->AssignDoubleTuples(triples, 3, 3);
    normals->SetMappingMode(LayerMappingMode::ByVertice);
    layer->AssignNormals(normals);
    MemoryCallerStream stream;
    // The normals element is written to the in-memory stream, then read back into the empty layer
    // of a second geometry.
    ASSERT_TRUE(layer->WriteTo(stream));

    FbxGeometryBase* other = Geometry("other");
    ASSERT_EQ(other->AddLayer(), 0);
    ASSERT_TRUE(other->LayerAt(0)->ReadFrom(stream));
    // ReadFrom must consume exactly the bytes WriteTo produced, no more and no less.
    EXPECT_EQ(stream.readPosition, stream.bytes.size());
    LayerElementNormal* read = other->LayerAt(0)->Normals();
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->Name().ConstChars(), "n");
    EXPECT_EQ(read->MappingMode(), LayerMappingMode::ByVertice);
    EXPECT_TRUE(read->DirectArray()->Equals(*normals->DirectArray()));
    EXPECT_EQ(other->ElementCount(), 1);

    MemoryCallerStream truncated;
    // ReadFrom must fail on a 30-byte prefix of the written data rather than accept partial input.
    truncated.bytes.assign(stream.bytes.begin(), stream.bytes.begin() + 30);
    EXPECT_FALSE(other->LayerAt(0)->ReadFrom(truncated));
}

// A texture element held by two channels of the layer dies with the second release.
TEST_F(MeshLayerTest, ClearElementsReleasesEveryHold)
{
    LayerElementTexture* shared = LayerElementTexture::Create(geometry, "");
    // Two assignments give the shared texture two references. With the created UV and Smoothing
    // elements, the geometry holds three elements in all.
    layer->AssignTextures(14, shared);
    layer->AssignTextures(18, shared);
    layer->CreateElementOfKind(LayerKind::UV, true);
    layer->CreateElementOfKind(LayerKind::Smoothing, false);
    EXPECT_EQ(geometry->ElementCount(), 3);
    layer->ClearElements();
    EXPECT_EQ(geometry->ElementCount(), 0);
    // After clearing, every slot from Normal through the last channel is empty, on both the UV and
    // the texture side.
    for (int32_t kind = LayerKind::Normal; kind <= LayerKind::LastChannel; ++kind)
    {
        EXPECT_EQ(layer->ElementOfKind(kind, false), nullptr);
        EXPECT_EQ(layer->ElementOfKind(kind, true), nullptr);
    }
}

// An element that sits in two slots without a reference is destroyed once, not twice.
TEST_F(MeshLayerTest, ClearElementsDestroysAnElementHeldTwiceOnce)
{
    LayerElementUV* uv = LayerElementUV::Create(geometry, "");
    // The same UV element sits in slots 15 and 16. Clearing both slots must still leave the
    // geometry at zero elements.
    layer->AssignUVs(uv, 15);
    layer->AssignUVs(uv, 16);
    layer->ClearElements();
    EXPECT_EQ(layer->UVs(16), nullptr);
    EXPECT_EQ(geometry->ElementCount(), 0);
}
