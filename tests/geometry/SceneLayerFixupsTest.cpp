/*
 * Exercises the layer fixup passes that rewrite a mesh's texture and material layer elements
 * against the node that shows the mesh. The fixture builds a scene holding one mesh with one layer
 * and one node that shows it. Helpers connect Phong materials to a node, link file textures to the
 * fixture node, and put a texture or material element on layer 0 with a chosen reference mode.
 * Each test fills an element's arrays, runs one pass of SceneLayerFixups, then reads the arrays
 * back through Indices and Direct to check the rewritten values and reference mode.
 */
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"
#include "geometry/NodeMaterials.h"
#include "geometry/SceneLayerFixups.h"
#include "objects/DataTypeRegistry.h"
#include "objects/ObjectManagerFixture.h"
#include "scene/FbxScene.h"

#include <vector>

using namespace kit;

namespace
{

class SceneLayerFixupsTest : public ObjectManagerTest
{
protected:
    // The base SetUp runs first because it provides the manager. The scene is asserted before
    // anything is made in it.
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        scene = FbxScene::MakeInManager(manager, "");
        ASSERT_NE(scene, nullptr);
        mesh = FbxMesh::MakeInContainer(scene, "mesh");
        // Layer 0 must exist before TextureElement and MaterialElement assign elements through
        // LayerAt(0).
        mesh->AddLayer();
        node = NodeShowing(mesh, "node");
    }
    // Makes a node under the scene's root node with the geometry as its attribute. Calling it
    // twice with one mesh gives two nodes that share that mesh.
    FbxNode* NodeShowing(FbxMesh* geometry, const char* name)
    {
        FbxNode* shower = FbxNode::MakeInContainer(scene, name);
        scene->RootNodeOf()->AttachChild(shower);
        shower->ConnectNodeAttribute(geometry);
        return shower;
    }
    // Materials take the next index in the owner's material list, so call order sets their
    // indices: the third call is MaterialAt(owner, 2).
    FbxSurfaceMaterial* Material(FbxNode* owner, const char* name)
    {
        FbxSurfacePhong* material = FbxSurfacePhong::MakeInContainer(scene, name);
        NodeMaterials::ConnectMaterial(owner, material);
        return material;
    }
    // Links to the fixture node whatever the caller later does, so a texture's index for the
    // passes is its position among these calls.
    FbxTexture* Texture(const char* name)
    {
        FbxFileTexture* texture = FbxFileTexture::MakeInContainer(scene, name);
        node->RootProperty().LinkSourceObject(texture, 0);
        return texture;
    }
    // Clears the index array before appending, so a second call replaces the old indices instead
    // of adding to them.
    static void SetIndices(LayerElement* element, std::initializer_list<int32_t> values)
    {
        element->IndexArray()->DropAll();
        for (int32_t value : values)
            element->IndexArray()->Append(&value, TypeCode::Integer);
    }
    // Sizes the result from Count first, so an empty index array gives an empty vector.
    static std::vector<int32_t> Indices(const LayerElement* element)
    {
        std::vector<int32_t> values(size_t(element->IndexArray()->Count()));
        for (size_t i = 0; i < values.size(); ++i)
            element->IndexArray()->CopyAt(int32_t(i), &values[i], TypeCode::Integer);
        return values;
    }
    static std::vector<FbxObject*> Direct(const LayerElement* element)
    {
        std::vector<FbxObject*> values(size_t(element->DirectArray()->Count()));
        for (size_t i = 0; i < values.size(); ++i)
            element->DirectArray()->CopyAt(int32_t(i), &values[i], TypeCode::Reference);
        return values;
    }
    // The element is created on the mesh, assigned to one channel of layer 0, and only then given
    // its reference mode.
    LayerElementTexture* TextureElement(int32_t channelKind, LayerReferenceMode mode)
    {
        LayerElementTexture* element = LayerElementTexture::Create(mesh, "");
        mesh->LayerAt(0)->AssignTextures(channelKind, element);
        element->SetReferenceMode(mode);
        return element;
    }
    LayerElementMaterial* MaterialElement(LayerReferenceMode mode)
    {
        LayerElementMaterial* element = LayerElementMaterial::Create(mesh, "");
        mesh->LayerAt(0)->AssignMaterials(element);
        element->SetReferenceMode(mode);
        return element;
    }

    // Null until SetUp fills them; every helper except the static ones relies on them.
    FbxScene* scene = nullptr;
    FbxMesh* mesh = nullptr;
    FbxNode* node = nullptr;
};

} // namespace

TEST_F(SceneLayerFixupsTest, TextureIndicesPointIntoTheDirectArray)
{
    FbxTexture* t0 = Texture("t0");
    Texture("t1");
    FbxTexture* t2 = Texture("t2");
    LayerElementTexture* diffuse = TextureElement(LayerKind::FirstChannel, LayerReferenceMode::Index);
    // The node has three textures, so valid indices are 0 to 2; -1, 7 and -5 are out of range or
    // negative.
    SetIndices(diffuse, {2, 0, 2, -1, 7, -5});

    SceneLayerFixups::RebuildTextureLayerArrays(scene);

    // Slots follow first use: index 2 (t2) is met first and takes slot 0, index 0 (t0) takes slot
    // 1, and the second 2 reuses slot 0. So the indices become {0, 1, 0}, and the three bad values
    // all become -1.
    EXPECT_EQ(Direct(diffuse), (std::vector<FbxObject*>{t2, t0}));
    EXPECT_EQ(Indices(diffuse), (std::vector<int32_t>{0, 1, 0, -1, -1, -1}));
    EXPECT_EQ(diffuse->ReferenceMode(), LayerReferenceMode::IndexToDirect);
}

TEST_F(SceneLayerFixupsTest, DirectTexturesAreFilledOnTheDiffuseChannelOnly)
{
    FbxTexture* t0 = Texture("t0");
    FbxTexture* t1 = Texture("t1");
    // The direct array starts with one entry, so node texture 0 (t0) is passed over and only t1 is
    // appended.
    LayerElementTexture* diffuse = TextureElement(LayerKind::FirstChannel, LayerReferenceMode::Direct);
    diffuse->DirectArray()->Append(&t1, TypeCode::Reference);
    // A Direct element on another channel is left empty by the pass.
    LayerElementTexture* emissive =
        TextureElement(LayerKind::FirstChannel + 2, LayerReferenceMode::Direct);

    SceneLayerFixups::RebuildTextureLayerArrays(scene);

    // The entry already there stays; the node's textures follow from the array's length on.
    EXPECT_EQ(Direct(diffuse), (std::vector<FbxObject*>{t1, t1}));
    EXPECT_TRUE(Direct(emissive).empty());
    (void)t0;
}

TEST_F(SceneLayerFixupsTest, MaterialPassesDifferByReferenceMode)
{
    FbxSurfaceMaterial* m0 = Material(node, "m0");
    Material(node, "m1");
    FbxSurfaceMaterial* m2 = Material(node, "m2");
    LayerElementMaterial* element = MaterialElement(LayerReferenceMode::IndexToDirect);
    SetIndices(element, {2, 7, -1, -5, 0});

    // The Fbx6 pass leaves IndexToDirect indices as they are, out-of-range ones included.
    SceneLayerFixups::RebuildMaterialLayerArraysFbx6(scene);
    EXPECT_EQ(Indices(element), (std::vector<int32_t>{2, 7, -1, -5, 0}));

    SceneLayerFixups::RebuildMaterialLayerArrays(scene);
    // With three materials, 7 and -5 fall outside 0..2 and become -1, while 2, -1 and 0 stay. The
    // material order on the node is unchanged.
    EXPECT_EQ(Indices(element), (std::vector<int32_t>{2, -1, -1, -1, 0}));
    EXPECT_EQ(element->ReferenceMode(), LayerReferenceMode::IndexToDirect);
    EXPECT_EQ(NodeMaterials::MaterialAt(node, 2), m2);

    element->SetReferenceMode(LayerReferenceMode::Index);
    SetIndices(element, {0, 3});
    SceneLayerFixups::RebuildMaterialLayerArraysFbx6(scene);
    // In Index mode the Fbx6 pass maps 3, which is past the three materials, to -1, keeps 0, and
    // switches the mode to IndexToDirect.
    EXPECT_EQ(Indices(element), (std::vector<int32_t>{0, -1}));
    EXPECT_EQ(element->ReferenceMode(), LayerReferenceMode::IndexToDirect);
    EXPECT_EQ(NodeMaterials::MaterialAt(node, 0), m0);
}

TEST_F(SceneLayerFixupsTest, GeometriesWithoutNodesAreSkippedByTheLayerPasses)
{
    FbxMesh* loose = FbxMesh::MakeInContainer(scene, "loose");
    loose->AddLayer();
    LayerElementTexture* element = LayerElementTexture::Create(loose, "");
    loose->LayerAt(0)->AssignTextures(LayerKind::FirstChannel, element);
    element->SetReferenceMode(LayerReferenceMode::Index);
    SetIndices(element, {0});
    // The texture goes to the fixture node, not the loose mesh, so the loose element has nothing
    // to refer to.
    Texture("t0");
    SceneLayerFixups::RebuildTextureLayerArrays(scene);
    // The loose mesh has no node, so its element keeps Index mode and its raw index.
    EXPECT_EQ(element->ReferenceMode(), LayerReferenceMode::Index);
    EXPECT_EQ(Indices(element), (std::vector<int32_t>{0}));
}

TEST_F(SceneLayerFixupsTest, AssetReferenceMaterialsGiveWayToOnePlainObject)
{
    // Two nodes share the mesh; the asset material is connected to both, and the plain one only to
    // the first.
    FbxNode* second = NodeShowing(mesh, "second");
    FbxSurfaceMaterial* asset = Material(node, "asset");
    NodeMaterials::ConnectMaterial(second, asset);
    FbxSurfaceMaterial* plain = Material(node, "plain");
    PropertyRef reference = PropertyRef::CreateOnObject(
        asset, DataTypeOf(StandardDataType::KString), "ADSKAssetReferenceID", "", false);
    reference.AssignAsString(KitString("asset-42"));
    LayerElementMaterial* element = MaterialElement(LayerReferenceMode::IndexToDirect);
    SetIndices(element, {0, 1});
    // Counted after all setup, so only objects the pass makes or destroys change the total.
    const int objectsBefore = manager->ObjectCount();

    SceneLayerFixups::ReplaceAssetReferenceMaterials(scene);

    EXPECT_EQ(NodeMaterials::CountMaterials(node), 1);
    EXPECT_EQ(NodeMaterials::MaterialAt(node, 0), plain);
    EXPECT_EQ(NodeMaterials::CountMaterials(second), 0);
    // The replacement is found under the material's name "asset", and both nodes link the same
    // object, which carries the reference string.
    FbxObject* replacement = node->RootProperty().SourceObjectNamed("asset", 0);
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(second->RootProperty().SourceObjectNamed("asset", 0), replacement);
    EXPECT_STREQ(replacement->LookupProperty("ADSKAssetReferenceID", true)
                     .ValueAsString()
                     .ConstChars(),
                 "asset-42");
    // One object made, one destroyed.
    EXPECT_EQ(manager->ObjectCount(), objectsBefore);
}

TEST_F(SceneLayerFixupsTest, GeometriesWithoutNodesLoseTheirMaterialElements)
{
    FbxMesh* loose = FbxMesh::MakeInContainer(scene, "loose");
    loose->AddLayer();
    loose->AddLayer();
    for (int32_t i = 0; i < 2; ++i)
        loose->LayerAt(i)->AssignMaterials(LayerElementMaterial::Create(loose, ""));
    // Each layer of a mesh that no node shows loses its material element, not just the first
    // layer.
    SceneLayerFixups::ReplaceAssetReferenceMaterials(scene);
    EXPECT_EQ(loose->LayerAt(0)->Materials(), nullptr);
    EXPECT_EQ(loose->LayerAt(1)->Materials(), nullptr);
}

// Replacing a material unlinks it from the node; the next one must not slip under its index.
TEST_F(SceneLayerFixupsTest, EveryAssetReferenceMaterialOfANodeIsReplaced)
{
    // Each material carries a reference property whose value is its own name. This lets the
    // replacements be found by name afterwards.
    for (const char* name : {"first", "second"})
    {
        FbxSurfaceMaterial* material = Material(node, name);
        PropertyRef::CreateOnObject(material, DataTypeOf(StandardDataType::KString),
                                    "ADSKAssetReferenceID", "", false)
            .AssignAsString(KitString(name));
    }
    LayerElementMaterial* element = MaterialElement(LayerReferenceMode::IndexToDirect);
    SetIndices(element, {0, 1});

    SceneLayerFixups::ReplaceAssetReferenceMaterials(scene);

    // Both materials leave the node, so the second is still handled after the first is unlinked
    // ahead of it.
    EXPECT_EQ(NodeMaterials::CountMaterials(node), 0);
    EXPECT_NE(node->RootProperty().SourceObjectNamed("first", 0), nullptr);
    EXPECT_NE(node->RootProperty().SourceObjectNamed("second", 0), nullptr);
}
