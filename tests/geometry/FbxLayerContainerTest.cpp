/*
 * Exercises the layer container side of geometry: it adds layers, finds layers by element kind,
 * puts textures and materials into layers, clears and copies layers, and binds material elements
 * when a node links the geometry. Each test gets a fresh manager and fresh objects from the
 * GeometryTest fixture, so no state carries over between tests. Three local helpers read a
 * reference out of a layer data array, fill an array with integers, and make a material element in
 * a new first layer. Several checks depend on call order, such as which node links the geometry
 * first and whether a read lock is held across a relink.
 */
#include "geometry/FbxLayerContainer.h"
#include "geometry/GeometryFixture.h"
#include "objects/FbxDocument.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;
using kit_test::GeometryTest;

namespace
{

// Copies the entry at index with the Reference type code into a local pointer. The pointer starts
// null, so a failed copy gives null rather than an unset value, and tests can compare the result
// directly with an expected object.
FbxObject* ReferenceAt(const LayerDataArray& array, int32_t index)
{
    FbxObject* object = nullptr;
    array.CopyAt(index, &object, TypeCode::Reference);
    return object;
}

void SetInts(LayerDataArray& array, const std::vector<int32_t>& values)
{
    // Inside a void helper, ASSERT_TRUE ends only this helper on failure, not the calling test.
    // The count is narrowed to int32_t because AssignValues takes that type.
    ASSERT_TRUE(array.AssignValues(values.data(), int32_t(values.size()), TypeCode::Integer));
}

// A material element in a new first layer of the geometry; null when either cannot be made.
LayerElementMaterial* MaterialElementInFirstLayer(FbxGeometryBase& geometry)
{
    // AddLayer returns the new layer's index. Only index 0 shows the geometry had no layers, so
    // the element ends up in the layer the caller finds at LayerAt(0).
    if (geometry.AddLayer() != 0)
        return nullptr;
    LayerElementMaterial* element = LayerElementMaterial::Create(&geometry, "");
    // The element is made with the geometry as its owner and then assigned as layer 0's materials.
    // It starts empty, and a later node link fills it.
    geometry.LayerAt(0)->AssignMaterials(element);
    return element;
}

} // namespace

TEST_F(GeometryTest, ContainerIsANodeAttributeWithoutFileType)
{
    // The class must be found by name, derive from node attribute and report an empty file type
    // name.
    const ClassRef found = manager->FindClassByName("FbxLayerContainer");
    ASSERT_FALSE(found.IsNull());
    EXPECT_TRUE(found.IsA(FbxNodeAttribute::ClassId));
    EXPECT_STREQ(ClassInfo::FileTypeName(found, false), "");
    // A bare container has no layers, so LayerAt answers null for index 0 and for a negative index
    // alike.
    FbxLayerContainer* container = FbxLayerContainer::MakeInManager(manager, "layers");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->AttributeKind(), kUnknownAttribute);
    EXPECT_EQ(container->LayerCount(), 0);
    EXPECT_EQ(container->LayerAt(0), nullptr);
    EXPECT_EQ(container->LayerAt(-1), nullptr);
}

TEST_F(GeometryTest, LayerQueriesByKind)
{
    FbxGeometryBase* geometry = Geometry();
    // Layer indices are handed out in order: the i-th AddLayer on an empty geometry returns i.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(geometry->AddLayer(), i);
    geometry->LayerAt(0)->CreateElementOfKind(LayerKind::Normal, false);
    geometry->LayerAt(2)->CreateElementOfKind(LayerKind::Normal, false);
    // Layer 2 also gets a kind 16 element with the flag true. The counts below show the flag
    // selects a separate set: kind 16 counts only with true, and Normal only with false.
    geometry->LayerAt(2)->CreateElementOfKind(16, true);

    // Normal elements sit in layers 0 and 2. Ordinal 1 is therefore LayerAt(2), and ordinal 2 does
    // not exist and gives -1. Layer 2 maps back to ordinal 1, while layer 1, which has no Normal
    // element, gives -1.
    EXPECT_EQ(geometry->NthLayerOfKind(1, LayerKind::Normal, false), geometry->LayerAt(2));
    EXPECT_EQ(geometry->NthLayerIndexOfKind(2, LayerKind::Normal, false), -1);
    EXPECT_EQ(geometry->LayerOrdinalOfKind(2, LayerKind::Normal, false), 1);
    EXPECT_EQ(geometry->LayerOrdinalOfKind(1, LayerKind::Normal, false), -1);
    EXPECT_EQ(geometry->LayerCountOfKind(LayerKind::Normal, false), 2);
    EXPECT_EQ(geometry->LayerCountOfKind(LayerKind::Normal, true), 0);
    EXPECT_EQ(geometry->LayerCountOfKind(16, true), 1);
    EXPECT_EQ(geometry->LayerCountOfKind(16, false), 0);
}

TEST_F(GeometryTest, AddTextureToLayerMakesLayersAndElementOnce)
{
    FbxGeometryBase* geometry = Geometry();
    FbxObject* texture = Texture("wood");
    // Adding to layer 2 of an empty geometry makes layers 0 to 2 on demand, then a channel 14
    // texture element in layer 2. The return value 0 is the texture's index in that element.
    EXPECT_EQ(geometry->AddTextureToLayer(texture, 2, 14), 0);
    EXPECT_EQ(geometry->LayerCount(), 3);
    LayerElementTexture* element = geometry->LayerAt(2)->Textures(14);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->ReferenceCount(), 1);
    EXPECT_STREQ(element->DataType().Name(), "Diffuse");
    // Adding the same texture again returns its existing index 0 and leaves one direct entry, so
    // duplicates are never appended.
    EXPECT_EQ(geometry->AddTextureToLayer(texture, 2, 14), 0);
    EXPECT_EQ(element->DirectArray()->Count(), 1);
    EXPECT_EQ(geometry->TextureCountInLayer(2, 14), 1);
    EXPECT_EQ(geometry->TextureInLayer(0, 2, 14), texture);
    EXPECT_EQ(geometry->TextureInLayer(1, 2, 14), nullptr);
    // Name lookup is case-sensitive: "Wood" does not match the texture named wood.
    EXPECT_EQ(geometry->IndexOfTextureByName("wood", 2, 14), 0);
    EXPECT_EQ(geometry->IndexOfTextureByName("Wood", 2, 14), -1);
    // A negative layer gives -1. So does channel 13 on layer 0, even though that layer now exists.
    EXPECT_EQ(geometry->AddTextureToLayer(texture, -1, 14), -1);
    EXPECT_EQ(geometry->AddTextureToLayer(texture, 0, 13), -1);
}

// A layer index from a file cannot make the container append layers without end.
TEST_F(GeometryTest, LayersOnDemandAreBounded)
{
    FbxGeometryBase* geometry = Geometry();
    // Both requests, one near INT32_MAX and one at 2^30, fail with -1 and leave no layers at all.
    // The bound is therefore checked before any layer is appended.
    EXPECT_EQ(geometry->AddTextureToLayer(Texture("t"), INT32_MAX - 1, 14), -1);
    EXPECT_EQ(geometry->AddMaterialToLayer(Material("m"), 1 << 30, nullptr, true), -1);
    EXPECT_EQ(geometry->LayerCount(), 0);
    // The highest index allowed is kMaxLayerCount - 1. Adding there succeeds and makes exactly
    // kMaxLayerCount layers.
    EXPECT_EQ(geometry->AddTextureToLayer(Texture("u"), FbxLayerContainer::kMaxLayerCount - 1, 14),
              0);
    EXPECT_EQ(geometry->LayerCount(), FbxLayerContainer::kMaxLayerCount);
}

TEST_F(GeometryTest, TextureCountInIndexModeCountsDistinctNodeTextures)
{
    FbxNode* node = Node();
    FbxGeometryBase* geometry = Geometry();
    // The geometry is linked to the node first, then the textures a to e, in that order.
    node->RootProperty().LinkSourceObject(geometry, 0);
    for (const char* name : {"a", "b", "c", "d", "e"})
        node->RootProperty().LinkSourceObject(Texture(name), 0);
    ASSERT_EQ(geometry->AddLayer(), 0);
    auto* element =
        static_cast<LayerElementTexture*>(geometry->LayerAt(0)->CreateElementOfKind(14, false));
    // In Index mode the element's index array names the node's textures by position.
    element->SetReferenceMode(LayerReferenceMode::Index);
    // The indices 0, 2, 2, 0 name two distinct textures, a and c, so the count is 2 although the
    // array holds 4 entries.
    SetInts(*element->IndexArray(), {0, 2, 2, 0});
    EXPECT_EQ(geometry->TextureCountInLayer(0, 14), 2);
    // Index 3 answers d, the node's fourth texture, even though 3 is not in the index array.
    EXPECT_STREQ(geometry->TextureInLayer(3, 0, 14)->ReadName(), "d");
    // Channel 15 has no element and layer 4 does not exist. Both count 0 rather than failing.
    EXPECT_EQ(geometry->TextureCountInLayer(0, 15), 0);
    EXPECT_EQ(geometry->TextureCountInLayer(4, 14), 0);
}

TEST_F(GeometryTest, MaterialsAddedPerLayer)
{
    FbxGeometryBase* geometry = Geometry();
    FbxObject* red = Material("red");
    FbxObject* blue = Material("blue");
    // With the flag true, the material goes into layer 0's own element, which is made on demand.
    // The return value is the material's index in the direct array.
    EXPECT_EQ(geometry->AddMaterialToLayer(red, 0, nullptr, true), 0);
    LayerElementMaterial* element = geometry->LayerAt(0)->Materials();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Owner(), geometry); // listed, so cleared with the layers
    // Adding red a second time returns -1, whereas a repeated texture gives back its existing
    // index.
    EXPECT_EQ(geometry->AddMaterialToLayer(red, 0, nullptr, true), -1);
    // The mapping is set to AllSame first. The next check shows that adding a second material
    // switches it to ByPolygon.
    element->SetMappingMode(LayerMappingMode::AllSame);
    EXPECT_EQ(geometry->AddMaterialToLayer(blue, 0, nullptr, true), 1);
    EXPECT_EQ(element->MappingMode(), LayerMappingMode::ByPolygon);
    EXPECT_EQ(ReferenceAt(*element->DirectArray(), 1), blue);

    // Without the flag the material goes to the node; no node, no material.
    EXPECT_EQ(geometry->AddMaterialToLayer(red, 0, nullptr, false), -1);
    FbxNode* node = Node();
    // With a node and the flag false, the material is added to the node. Indices there start at 0,
    // apart from the layer element's two entries.
    EXPECT_EQ(geometry->AddMaterialToLayer(red, 0, node, false), 0);
    EXPECT_EQ(geometry->AddMaterialToLayer(blue, 0, node, false), 1);
    EXPECT_EQ(geometry->MaterialCount(node), 2);
    // A null node counts no materials rather than failing. Material name lookup is case-sensitive
    // too.
    EXPECT_EQ(geometry->MaterialCount(nullptr), 0);
    EXPECT_EQ(geometry->IndexOfMaterialNamed("blue", node), 1);
    EXPECT_EQ(geometry->IndexOfMaterialNamed("Blue", node), -1);
    EXPECT_EQ(geometry->MaterialAt(0, node), red);
}

TEST_F(GeometryTest, MaterialsToIndexToDirect)
{
    FbxGeometryBase* geometry = Geometry();
    for (const char* name : {"a", "b", "c"})
        geometry->AddMaterialToLayer(Material(name), 0, nullptr, true);
    // The conversion sets IndexToDirect and writes one index per direct entry. The three materials
    // a, b and c therefore give entry 2 the value 2.
    ASSERT_TRUE(geometry->MaterialsToIndexToDirect(0));
    LayerElementMaterial* element = geometry->LayerAt(0)->Materials();
    EXPECT_EQ(element->ReferenceMode(), LayerReferenceMode::IndexToDirect);
    ASSERT_EQ(element->IndexArray()->Count(), 3);
    int32_t last = -1;
    element->IndexArray()->CopyAt(2, &last, TypeCode::Integer);
    EXPECT_EQ(last, 2);
    // A second conversion of layer 0 returns false, as does a conversion of layer 1, which does
    // not exist.
    EXPECT_FALSE(geometry->MaterialsToIndexToDirect(0));
    EXPECT_FALSE(geometry->MaterialsToIndexToDirect(1));
}

// Clearing the layers destroys every listed element, also a texture element held by two
// channels; LeakSanitizer checks that nothing stays behind.
TEST_F(GeometryTest, ClearLayersDestroysSharedElements)
{
    FbxGeometryBase* geometry = Geometry();
    ASSERT_EQ(geometry->AddLayer(), 0);
    ASSERT_EQ(geometry->AddLayer(), 1);
    // This one element serves channel 14 of layer 0 and channel 15 of layer 1. Like the single
    // element, it is made with the geometry as owner.
    LayerElementTexture* shared = LayerElementTexture::Create(geometry, "");
    geometry->LayerAt(0)->AssignTextures(14, shared);
    geometry->LayerAt(1)->AssignTextures(15, shared);
    LayerElementTexture* single = LayerElementTexture::Create(geometry, "");
    geometry->LayerAt(1)->AssignTextures(16, single);
    // The material element made on demand is the third listed element.
    geometry->AddMaterialToLayer(Material("m"), 1, nullptr, true);
    // One holder let go earlier: the element stays listed until the layers go.
    geometry->LayerAt(0)->ClearElements();
    // Clearing layer 0 drops one holder of the shared element, but the shared element, the single
    // element and the material element all stay listed: three in all.
    EXPECT_EQ(geometry->ElementCount(), 3);

    // ClearLayers removes both layers and destroys all three listed elements.
    geometry->ClearLayers();
    EXPECT_EQ(geometry->LayerCount(), 0);
    EXPECT_EQ(geometry->ElementCount(), 0);
}

TEST_F(GeometryTest, LinkingToANodeBindsMaterialElements)
{
    FbxGeometryBase* geometry = Geometry();
    LayerElementMaterial* element = MaterialElementInFirstLayer(*geometry);
    ASSERT_NE(element, nullptr);
    FbxNode* node = Node();
    FbxObject* stone = Material("stone");
    // The material is linked to the node before the geometry is, so the element has nothing to
    // bind yet.
    node->RootProperty().LinkSourceObject(stone, 0);
    EXPECT_EQ(element->DirectArray()->Count(), 0); // no node yet

    // Linking the geometry binds the element's buffer to the geometry at node index 0 and fills
    // the direct array from that node's materials.
    node->RootProperty().LinkSourceObject(geometry, 0);
    EXPECT_EQ(element->Buffer()->Owner(), geometry);
    EXPECT_EQ(element->Buffer()->NodeIndex(), 0);
    ASSERT_EQ(element->DirectArray()->Count(), 1);
    EXPECT_EQ(ReferenceAt(*element->DirectArray(), 0), stone);
}

// While a reader holds the empty array, the materials it showed for the newest node cannot be
// dropped again: they stay, though the element is bound to the first node, which has none.
TEST_F(GeometryTest, AReadLockKeepsTheNewestNodesMaterialsShown)
{
    FbxGeometryBase* geometry = Geometry();
    LayerElementMaterial* element = MaterialElementInFirstLayer(*geometry);
    ASSERT_NE(element, nullptr);
    FbxNode* first = Node();
    FbxNode* second = Node();
    FbxObject* wood = Material("wood");
    // Only the second node has a material. The first node links the geometry first, so the element
    // binds to it and shows none.
    second->RootProperty().LinkSourceObject(wood, 0);
    first->RootProperty().LinkSourceObject(geometry, 0);
    LayerDataArray& materials = *element->DirectArray();
    // LockRead returns the reader count, 1 here.
    ASSERT_EQ(materials.LockRead(), 1);
    ASSERT_EQ(materials.Count(), 0);

    // The relink falls between LockRead and UnlockRead, and the checks run after the unlock.
    second->RootProperty().LinkSourceObject(geometry, 0);
    materials.UnlockRead();
    EXPECT_EQ(element->Buffer()->NodeIndex(), 0);
    ASSERT_EQ(materials.Count(), 1);
    EXPECT_EQ(ReferenceAt(materials, 0), wood);
}

TEST_F(GeometryTest, CopyLayersReplacesTheLayers)
{
    FbxGeometryBase* source = Geometry("source");
    ASSERT_EQ(source->AddLayer(), 0);
    ASSERT_EQ(source->AddLayer(), 1);
    source->LayerAt(1)->CreateElementOfKind(LayerKind::Smoothing, false);
    FbxGeometryBase* copy = Geometry("copy");
    ASSERT_EQ(copy->AddLayer(), 0);
    copy->LayerAt(0)->CreateElementOfKind(LayerKind::Normal, false);
    // CopyLayers replaces the copy's one layer: the Normal element is gone, layer 1 gets a
    // Smoothing element of its own rather than the source's, and only that one element is listed.
    copy->CopyLayers(*source);
    EXPECT_EQ(copy->LayerCount(), 2);
    EXPECT_EQ(copy->LayerAt(0)->Normals(), nullptr);
    ASSERT_NE(copy->LayerAt(1)->Smoothing(), nullptr);
    EXPECT_NE(copy->LayerAt(1)->Smoothing(), source->LayerAt(1)->Smoothing());
    EXPECT_EQ(copy->ElementCount(), 1);
}

TEST_F(GeometryTest, JoiningADocumentTakesTheLayersTextures)
{
    FbxGeometryBase* geometry = Geometry();
    FbxObject* texture = Texture("bark");
    // The texture goes into layer 0, channel 20, before the geometry joins any document.
    geometry->AddTextureToLayer(texture, 0, 20);
    FbxDocument* document = FbxDocument::MakeInManager(manager, "document");
    // Attaching the geometry also moves the texture held by its layers into the same document.
    geometry->AttachToDocument(document);
    EXPECT_EQ(geometry->DirectDocument(), document);
    EXPECT_EQ(texture->DirectDocument(), document);

    // A container already in a document stays there.
    FbxDocument* other = FbxDocument::MakeInManager(manager, "other");
    geometry->AttachToDocument(other);
    EXPECT_EQ(geometry->DirectDocument(), document);
}
