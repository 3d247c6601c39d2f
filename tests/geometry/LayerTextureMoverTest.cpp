/*
 * Tests LayerTextureMover, which moves textures held in mesh layer elements onto surface materials
 * connected to the node, through the scene-wide LayerTexturesToMaterials, the per-node ConvertNode
 * and the static and member polygon material lookups. Each test gets a fresh scene from the
 * fixture and builds nodes, triangle meshes, Lambert materials and layer elements with the
 * helpers. It then runs a mover once and checks the node's materials, the DiffuseColor source,
 * layered texture stacks, UV set names and which objects the manager still holds.
 */
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxLayeredTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSurfaceLambert.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/LayerTextureMover.h"
#include "geometry/MaterialLinks.h"
#include "geometry/MeshLayer.h"
#include "geometry/NodeMaterials.h"
#include "objects/ObjectManagerFixture.h"
#include "scene/FbxScene.h"

#include <ostream>
#include <string>
#include <vector>

using namespace kit;

namespace
{

// Channel numbers passed to the layer texture and UV accessors; diffuse is the channel that UVs of
// the other two are expected to gather onto.
constexpr int32_t kDiffuse = LayerKind::FirstChannel;
constexpr int32_t kNormalMap = LayerKind::FirstChannel + 9;
constexpr int32_t kBump = LayerKind::FirstChannel + 10;

// Fixture state is one scene per test, made in SetUp; every helper below adds objects to that
// scene or to a mesh's layers.
class LayerTextureMoverTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        // Objects are made in the fixture's manager, which Alive later scans to see whether the
        // mover destroyed something.
        scene = FbxScene::MakeInManager(manager, "");
        ASSERT_NE(scene, nullptr);
    }
    // A node showing a mesh of the given number of triangles, with one layer.
    FbxNode* NodeWithMesh(const char* name, int polygons)
    {
        FbxMesh* mesh = FbxMesh::MakeInContainer(scene, name);
        for (int p = 0; p < polygons; ++p)
        {
            mesh->StartPolygon(-1, -1, -1, false);
            // Every triangle uses control points 0, 1 and 2, since the tests only depend on the
            // polygon count.
            for (int corner = 0; corner < 3; ++corner)
                mesh->AppendPolygonCorner(corner, -1);
            mesh->FinishPolygon();
        }
        // Layer 0 must exist before the helpers assign material, texture or UV elements to it.
        mesh->AddLayer();
        FbxNode* node = FbxNode::MakeInContainer(scene, name);
        scene->RootNodeOf()->AttachChild(node);
        node->ConnectNodeAttribute(mesh);
        return node;
    }
    static FbxMesh* MeshOf(FbxNode* node) { return node->MeshAttribute<FbxMesh>(); }
    // Grows the mesh until the layer exists, so Layer(node, 2) on a one-layer mesh adds layers 1
    // and 2 before returning layer 2.
    static MeshLayer* Layer(FbxNode* node, int32_t index)
    {
        FbxMesh* mesh = MeshOf(node);
        while (mesh->LayerCount() <= index)
            mesh->AddLayer();
        return mesh->LayerAt(index);
    }
    FbxSurfaceMaterial* Lambert(FbxNode* node, const char* name)
    {
        FbxSurfaceLambert* material = FbxSurfaceLambert::MakeInContainer(scene, name);
        NodeMaterials::ConnectMaterial(node, material);
        return material;
    }
    FbxTexture* Texture(const char* name)
    {
        return FbxFileTexture::MakeInContainer(scene, name);
    }
    // Replaces the element's index array rather than appending, so it can be called again on the
    // same element.
    static void Ints(LayerElement* element, std::initializer_list<int32_t> values)
    {
        element->IndexArray()->DropAll();
        for (int32_t value : values)
            element->IndexArray()->Append(&value, TypeCode::Integer);
    }
    // Reads the index array back entry by entry as integers, so tests can compare it as a vector.
    static std::vector<int32_t> IntsOf(const LayerElement* element)
    {
        std::vector<int32_t> values(size_t(element->IndexArray()->Count()));
        for (size_t i = 0; i < values.size(); ++i)
            element->IndexArray()->CopyAt(int32_t(i), &values[i], TypeCode::Integer);
        return values;
    }
    // Material indices point into the node's materials in connection order: the first Lambert
    // connected is 0, the next is 1. Tests may override the IndexToDirect mode afterwards.
    static LayerElementMaterial* Materials(FbxNode* node, int32_t layer,
                                           LayerMappingMode mapping,
                                           std::initializer_list<int32_t> indices)
    {
        LayerElementMaterial* element = LayerElementMaterial::Create(MeshOf(node), "");
        Layer(node, layer)->AssignMaterials(element);
        element->SetMappingMode(mapping);
        element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
        Ints(element, indices);
        return element;
    }
    // The direct array holds the texture pointers, stored as references, and the indices pick from
    // it. The blend mode becomes that layer's mode in any stack the mover builds.
    static LayerElementTexture* Textures(FbxNode* node, int32_t layer, int32_t kind,
                                         LayerMappingMode mapping,
                                         std::initializer_list<FbxTexture*> textures,
                                         std::initializer_list<int32_t> indices,
                                         int32_t blendMode = 0)
    {
        LayerElementTexture* element = LayerElementTexture::Create(MeshOf(node), "");
        Layer(node, layer)->AssignTextures(kind, element);
        element->SetMappingMode(mapping);
        element->SetBlendMode(blendMode);
        for (FbxTexture* texture : textures)
            element->DirectArray()->Append(&texture, TypeCode::Reference);
        Ints(element, indices);
        return element;
    }
    // UVs go on the given channel of the layer; an empty name is one the mover is expected to fill
    // in.
    static LayerElementUV* UVs(FbxNode* node, int32_t layer, int32_t kind, const char* name)
    {
        LayerElementUV* element = LayerElementUV::Create(MeshOf(node), name);
        Layer(node, layer)->AssignUVs(element, kind);
        return element;
    }
    // The first source of DiffuseColor is where a moved texture or layered texture is expected to
    // end up.
    static FbxObject* DiffuseSource(const FbxSurfaceMaterial* material)
    {
        return material->LookupProperty("DiffuseColor", true).SourceObjectAt(0);
    }
    // Linear scan of the manager's objects; false means the object was destroyed.
    bool Alive(const FbxObject* object) const
    {
        for (int i = 0; i < manager->ObjectCount(); ++i)
            if (manager->ObjectAt(i) == object)
                return true;
        return false;
    }
    // A layered texture's name, layers and blend modes, compared in one step (empty for
    // anything else).
    struct Stack
    {
        std::string name;
        std::vector<const FbxObject*> layers;
        std::vector<int> modes;

        bool operator==(const Stack& other) const
        {
            return name == other.name && layers == other.layers && modes == other.modes;
        }
        // Lets gtest print a Stack readably when an equality check fails.
        friend void PrintTo(const Stack& stack, std::ostream* out)
        {
            *out << '"' << stack.name << "\" with " << stack.layers.size() << " layers, modes";
            for (int mode : stack.modes)
                *out << ' ' << mode;
        }
    };
    // Null sources and anything that is not a layered texture give an empty Stack, which compares
    // unequal to any expected stack with a name.
    static Stack StackOf(const FbxObject* source)
    {
        Stack stack;
        if (!source || !source->ClassOf().IsA(FbxLayeredTexture::ClassId))
            return stack;
        const auto* layered = static_cast<const FbxLayeredTexture*>(source);
        stack.name = layered->ReadName();
        for (int i = 0; i < TextureSourceCount(layered); ++i)
        {
            // Stays -1 if LayerBlendMode leaves it unset, so a missing mode shows up in the
            // comparison.
            int mode = -1;
            layered->LayerBlendMode(i, mode);
            stack.layers.push_back(TextureSourceAt(layered, i));
            stack.modes.push_back(mode);
        }
        return stack;
    }
    // The texture's UVSet property as text, matched against the UV element's name after
    // conversion.
    static std::string UVSetOf(const FbxTexture* texture)
    {
        return texture->LookupProperty("UVSet", true).ValueAsString().ConstChars();
    }

    // Null until SetUp runs.
    FbxScene* scene = nullptr;
};

} // namespace

// One material, one texture on diffuse for every polygon: the simplest move.
TEST_F(LayerTextureMoverTest, ATextureMovesOntoAClonedMaterial)
{
    FbxNode* node = NodeWithMesh("box", 2);
    FbxSurfaceMaterial* old = Lambert(node, "wood");
    FbxTexture* texture = Texture("grain");
    Materials(node, 0, LayerMappingMode::AllSame, {0});
    LayerElementUV* uv = UVs(node, 0, kDiffuse, "");
    Textures(node, 0, kDiffuse, LayerMappingMode::AllSame, {texture}, {0});

    LayerTextureMover mover(manager, nullptr);
    EXPECT_TRUE(mover.LayerTexturesToMaterials(scene));

    ASSERT_EQ(NodeMaterials::CountMaterials(node), 1);
    FbxSurfaceMaterial* material = NodeMaterials::MaterialAt(node, 0);
    // The mover builds a new material rather than editing the old one, yet keeps its name and
    // class.
    EXPECT_NE(material, old);
    EXPECT_STREQ(material->ReadName(), "wood");
    EXPECT_TRUE(material->ClassOf().IsA(FbxSurfaceLambert::ClassId));
    EXPECT_EQ(DiffuseSource(material), texture);
    // An empty UV name is given a numbered name, and the texture is pointed at that same set.
    EXPECT_STREQ(uv->Name().ConstChars(), "UVSet0");
    EXPECT_EQ(UVSetOf(texture), "UVSet0");
    // After the move the texture lives only on the material: the layer element is gone and the
    // node has no texture sources.
    EXPECT_EQ(Layer(node, 0)->Textures(kDiffuse), nullptr);
    EXPECT_EQ(TextureSourceCount(node), 0);
    EXPECT_FALSE(Alive(old));
}

TEST_F(LayerTextureMoverTest, LayersOnOneChannelStackIntoALayeredTexture)
{
    FbxNode* node = NodeWithMesh("box", 1);
    Lambert(node, "wood");
    FbxTexture* t0 = Texture("t0");
    FbxTexture* t1 = Texture("t1");
    FbxTexture* t2 = Texture("t2");
    Materials(node, 0, LayerMappingMode::AllSame, {0});
    // Three layers on the diffuse channel, with blend modes 1, 2 and 99, are expected to stack in
    // layer order.
    Textures(node, 0, kDiffuse, LayerMappingMode::AllSame, {t0}, {0}, 1);
    Textures(node, 1, kDiffuse, LayerMappingMode::AllSame, {t1}, {0}, 2);
    Textures(node, 2, kDiffuse, LayerMappingMode::AllSame, {t2}, {0}, 99);

    LayerTextureMover mover(manager, nullptr);
    EXPECT_TRUE(mover.LayerTexturesToMaterials(scene));

    // The third layer's mode 99 lies outside 0 .. 30 and becomes 5.
    EXPECT_EQ(StackOf(DiffuseSource(NodeMaterials::MaterialAt(node, 0))),
              (Stack{"NewLayeredTexture0", {t0, t1, t2}, {1, 2, 5}}));
}

// Two nodes sharing one material and one texture produce equal records, so they should end up
// sharing one new material.
TEST_F(LayerTextureMoverTest, EqualRecordsShareOneMaterial)
{
    FbxNode* a = NodeWithMesh("a", 1);
    FbxNode* b = NodeWithMesh("b", 1);
    FbxSurfaceMaterial* wood = Lambert(a, "wood");
    NodeMaterials::ConnectMaterial(b, wood);
    FbxTexture* texture = Texture("grain");
    for (FbxNode* node : {a, b})
    {
        Materials(node, 0, LayerMappingMode::AllSame, {0});
        Textures(node, 0, kDiffuse, LayerMappingMode::AllSame, {texture}, {0});
    }
    LayerTextureMover mover(manager, nullptr);
    EXPECT_TRUE(mover.LayerTexturesToMaterials(scene));
    ASSERT_NE(NodeMaterials::MaterialAt(a, 0), nullptr);
    EXPECT_EQ(NodeMaterials::MaterialAt(a, 0), NodeMaterials::MaterialAt(b, 0));
    EXPECT_FALSE(Alive(wood));
}

// No material element at all: the mover must create one on layer 0 and a Phong named after the
// node plus "Mat".
TEST_F(LayerTextureMoverTest, ANodeWithoutMaterialsGetsAPhong)
{
    FbxNode* node = NodeWithMesh("crate", 1);
    FbxTexture* texture = Texture("planks");
    Textures(node, 0, kDiffuse, LayerMappingMode::AllSame, {texture}, {0});

    LayerTextureMover mover(manager, nullptr);
    EXPECT_TRUE(mover.LayerTexturesToMaterials(scene));

    const LayerElementMaterial* element = Layer(node, 0)->Materials();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->MappingMode(), LayerMappingMode::AllSame);
    EXPECT_EQ(element->ReferenceMode(), LayerReferenceMode::IndexToDirect);
    EXPECT_EQ(IntsOf(element), (std::vector<int32_t>{0}));
    ASSERT_EQ(NodeMaterials::CountMaterials(node), 1);
    const FbxSurfaceMaterial* material = NodeMaterials::MaterialAt(node, 0);
    EXPECT_STREQ(material->ReadName(), "crateMat");
    EXPECT_TRUE(material->ClassOf().IsA(FbxSurfacePhong::ClassId));
    EXPECT_EQ(DiffuseSource(material), texture);
}

// Each case is a material layout ConvertNode must refuse: a reference mode other than
// IndexToDirect, or materials on a layer other than the textures'.
TEST_F(LayerTextureMoverTest, LayoutsThatCannotBeMovedAreRefused)
{
    struct Case
    {
        const char* what;
        LayerReferenceMode reference;
        int32_t materialLayer;
    };
    const Case cases[] = {
        {"direct materials", LayerReferenceMode::Direct, 0},
        {"index materials", LayerReferenceMode::Index, 0},
        {"materials on layer 1", LayerReferenceMode::IndexToDirect, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FbxNode* node = NodeWithMesh(c.what, 1);
        FbxSurfaceMaterial* old = Lambert(node, "wood");
        // Overrides the IndexToDirect mode that Materials set.
        Materials(node, c.materialLayer, LayerMappingMode::AllSame, {0})
            ->SetReferenceMode(c.reference);
        LayerElementTexture* textures =
            Textures(node, 0, kDiffuse, LayerMappingMode::AllSame, {Texture("t")}, {0});
        LayerTextureMover mover(manager, nullptr);
        // A refused node must keep its texture element and its old material untouched.
        EXPECT_FALSE(mover.ConvertNode(node));
        EXPECT_EQ(Layer(node, 0)->Textures(kDiffuse), textures);
        EXPECT_EQ(NodeMaterials::MaterialAt(node, 0), old);
    }
}

TEST_F(LayerTextureMoverTest, ShortPerPolygonTextureIndicesAreFilledWithMinusOne)
{
    FbxNode* node = NodeWithMesh("box", 3);
    Lambert(node, "wood");
    Materials(node, 0, LayerMappingMode::ByPolygon, {0, 0, 0});
    FbxTexture* texture = Texture("t");
    // Only one texture index for three polygons, so polygons 1 and 2 read as having no texture.
    Textures(node, 0, kDiffuse, LayerMappingMode::ByPolygon, {texture}, {0});
    LayerTextureMover mover(manager, nullptr);
    EXPECT_TRUE(mover.ConvertNode(node));
    // Polygons 1 and 2 show no texture: their record differs from polygon 0's, and the first
    // record met keeps material index 0.
    ASSERT_EQ(NodeMaterials::CountMaterials(node), 1);
    EXPECT_EQ(DiffuseSource(NodeMaterials::MaterialAt(node, 0)), texture);
    // Material indices are left as they were, since all three polygons still map to material 0.
    EXPECT_EQ(IntsOf(Layer(node, 0)->Materials()), (std::vector<int32_t>{0, 0, 0}));
}

// Indices past the end of a table: material index 5 with one material, then texture index 3 with
// one texture.
TEST_F(LayerTextureMoverTest, EntriesOutsideTheTablesAreRefused)
{
    FbxNode* node = NodeWithMesh("box", 2);
    Lambert(node, "wood");
    Materials(node, 0, LayerMappingMode::ByPolygon, {0, 5});
    Textures(node, 0, kDiffuse, LayerMappingMode::ByPolygon, {Texture("t")}, {0, 0});
    LayerTextureMover mover(manager, nullptr);
    EXPECT_FALSE(mover.ConvertNode(node));

    FbxNode* other = NodeWithMesh("other", 2);
    Lambert(other, "wood");
    Materials(other, 0, LayerMappingMode::ByPolygon, {0, 0});
    Textures(other, 0, kDiffuse, LayerMappingMode::ByPolygon, {Texture("t")}, {0, 3});
    // The same mover is reused after a refusal and must refuse again.
    EXPECT_FALSE(mover.ConvertNode(other));
}

// Two records of one mesh carry the same material index: the first one met wins, in every run.
TEST_F(LayerTextureMoverTest, TheFirstRecordOfAnIndexWinsInEveryRun)
{
    // Two runs on fresh nodes and movers check that the winner does not change between runs.
    for (int run = 0; run < 2; ++run)
    {
        FbxNode* node = NodeWithMesh(run == 0 ? "first" : "second", 4);
        Lambert(node, "wood");
        FbxTexture* textures[4] = {Texture("t0"), Texture("t1"), Texture("t2"), Texture("t3")};
        Materials(node, 0, LayerMappingMode::ByPolygon, {0, 0, 0, 0});
        Textures(node, 0, kDiffuse, LayerMappingMode::ByPolygon,
                 {textures[2], textures[0], textures[3], textures[1]}, {0, 1, 2, 3});
        LayerTextureMover mover(manager, nullptr);
        EXPECT_TRUE(mover.ConvertNode(node));
        ASSERT_EQ(NodeMaterials::CountMaterials(node), 1);
        EXPECT_EQ(DiffuseSource(NodeMaterials::MaterialAt(node, 0)), textures[2]);
    }
}

// Empty UV names are numbered in the order met, across channels and then layers, while a named set
// keeps its name and takes no number.
TEST_F(LayerTextureMoverTest, UVSetsAreNamedAcrossLayersAndGatherOnTheDiffuseChannel)
{
    FbxNode* node = NodeWithMesh("box", 1);
    Lambert(node, "wood");
    Materials(node, 0, LayerMappingMode::AllSame, {0});
    LayerElementUV* diffuse = UVs(node, 0, kDiffuse, "");
    LayerElementUV* normal = UVs(node, 0, kNormalMap, "normals");
    LayerElementUV* bump = UVs(node, 0, kBump, "");
    LayerElementUV* second = UVs(node, 1, kDiffuse, "");
    Textures(node, 0, kDiffuse, LayerMappingMode::AllSame, {Texture("t")}, {0});

    LayerTextureMover mover(manager, nullptr);
    EXPECT_TRUE(mover.ConvertNode(node));

    EXPECT_STREQ(diffuse->Name().ConstChars(), "UVSet0");
    EXPECT_STREQ(normal->Name().ConstChars(), "normals");
    // Bump is UVSet1, not UVSet2, because the named normal-map set in between used no number.
    EXPECT_STREQ(bump->Name().ConstChars(), "UVSet1");
    EXPECT_STREQ(second->Name().ConstChars(), "UVSet2");
    FbxMesh* mesh = MeshOf(node);
    // The normal-map and bump UVs move onto the diffuse channel of two new layers, 2 and 3, after
    // the existing layers 0 and 1.
    ASSERT_EQ(mesh->LayerCount(), 4);
    EXPECT_EQ(mesh->LayerAt(0)->UVs(kDiffuse), diffuse);
    EXPECT_EQ(mesh->LayerAt(0)->UVs(kNormalMap), nullptr);
    EXPECT_EQ(mesh->LayerAt(0)->UVs(kBump), nullptr);
    EXPECT_EQ(mesh->LayerAt(2)->UVs(kDiffuse), normal);
    EXPECT_EQ(mesh->LayerAt(3)->UVs(kDiffuse), bump);
}

TEST_F(LayerTextureMoverTest, APolygonsMaterialFollowsTheReferenceMode)
{
    // Lambert connection order makes first index 0 and second index 1.
    FbxNode* node = NodeWithMesh("mesh", 3);
    FbxSurfaceMaterial* first = Lambert(node, "first");
    FbxSurfaceMaterial* second = Lambert(node, "second");
    LayerTextureMover mover(manager, nullptr);
    // Without a material element the index is -1 and there is no material.
    EXPECT_EQ(LayerTextureMover::PolygonMaterialIndex(0, Layer(node, 0), node), -1);
    EXPECT_EQ(mover.PolygonMaterial(0, Layer(node, 0), node), nullptr);

    LayerElementMaterial* element =
        Materials(node, 0, LayerMappingMode::ByPolygon, {1, -1, 0});
    const struct
    {
        LayerReferenceMode mode;
        int32_t polygon;
        int32_t index;
        FbxSurfaceMaterial* material; // null: the default material where the index is -1
    } cases[] = {
        {LayerReferenceMode::IndexToDirect, 0, 1, second},
        {LayerReferenceMode::IndexToDirect, 1, -1, nullptr},
        {LayerReferenceMode::IndexToDirect, 2, 0, first},
        {LayerReferenceMode::IndexToDirect, 5, -1, nullptr},
        {LayerReferenceMode::Direct, 1, 1, second},
        {LayerReferenceMode::Index, 0, -1, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " polygon " << c.polygon);
        element->SetReferenceMode(c.mode);
        EXPECT_EQ(LayerTextureMover::PolygonMaterialIndex(c.polygon, Layer(node, 0), node),
                  c.index);
        FbxSurfaceMaterial* material = mover.PolygonMaterial(c.polygon, Layer(node, 0), node);
        // Index -1 under IndexToDirect gives a material named DefaultMaterial; under the other
        // modes it gives null.
        if (c.material)
            EXPECT_EQ(material, c.material);
        else if (c.mode == LayerReferenceMode::IndexToDirect)
            EXPECT_STREQ(material->ReadName(), "DefaultMaterial");
        else
            EXPECT_EQ(material, nullptr);
    }
    // A null layer or a null node gives -1 rather than failing.
    EXPECT_EQ(LayerTextureMover::PolygonMaterialIndex(0, nullptr, node), -1);
    EXPECT_EQ(LayerTextureMover::PolygonMaterialIndex(0, Layer(node, 0), nullptr), -1);
}

// Layered textures that came from the file are the file's: a layer merged onto one stacks it
// under a new layered texture, and one equal to a texture already in use stays in its place.
TEST_F(LayerTextureMoverTest, LayeredTexturesOfTheFileAreNeitherExtendedNorDropped)
{
    FbxTexture* t0 = Texture("t0");
    FbxTexture* t1 = Texture("t1");
    FbxTexture* t2 = Texture("t2");
    // Builds a layered texture as the file would, linking each texture as a source of its root
    // property.
    auto fileStack = [&](const char* name, std::initializer_list<FbxTexture*> layers)
    {
        FbxLayeredTexture* stack = FbxLayeredTexture::MakeInContainer(scene, name);
        for (FbxTexture* layer : layers)
            stack->RootProperty().LinkSourceObject(layer, 0);
        return stack;
    };
    FbxLayeredTexture* first = fileStack("Stack1", {t0, t1});
    FbxLayeredTexture* same = fileStack("Stack2", {t0, t1}); // equal to the first
    FbxLayeredTexture* under = fileStack("Under", {t0});
    FbxNode* a = NodeWithMesh("a", 1);
    FbxNode* b = NodeWithMesh("b", 1);
    FbxNode* c = NodeWithMesh("c", 1);
    for (FbxNode* node : {a, b, c})
    {
        Lambert(node, "wood");
        Materials(node, 0, LayerMappingMode::AllSame, {0});
    }
    Textures(a, 0, kDiffuse, LayerMappingMode::AllSame, {first}, {0});
    Textures(b, 0, kDiffuse, LayerMappingMode::AllSame, {same}, {0});
    // Node c's stack from the file gets blend mode 3, and t2 on layer 1 blend mode 4, so merging
    // must wrap both under a new layered texture.
    Textures(c, 0, kDiffuse, LayerMappingMode::AllSame, {under}, {0}, 3);
    Textures(c, 1, kDiffuse, LayerMappingMode::AllSame, {t2}, {0}, 4);

    LayerTextureMover mover(manager, nullptr);
    EXPECT_TRUE(mover.LayerTexturesToMaterials(scene));

    EXPECT_EQ(DiffuseSource(NodeMaterials::MaterialAt(a, 0)), first);
    EXPECT_EQ(TextureSourceCount(under), 1);
    EXPECT_EQ(TextureSourceAt(under, 0), t0);
    // The equal stack is neither destroyed nor swapped for the first one, and keeps both its
    // layers.
    ASSERT_TRUE(Alive(same));
    EXPECT_EQ(DiffuseSource(NodeMaterials::MaterialAt(b, 0)), same);
    EXPECT_EQ(TextureSourceCount(same), 2);
    // The file's stack appears as one layer of the new stack instead of being extended with t2.
    EXPECT_EQ(StackOf(DiffuseSource(NodeMaterials::MaterialAt(c, 0))),
              (Stack{"NewLayeredTexture0", {under, t2}, {3, 4}}));
}

// Polygons with the same layers on a channel share one layered texture, made once: the counter
// in the names counts stacks, not polygons.
TEST_F(LayerTextureMoverTest, AStackIsMadeOncePerCombinationOfLayers)
{
    FbxNode* node = NodeWithMesh("box", 6);
    Lambert(node, "wood");
    Lambert(node, "stone");
    FbxTexture* t0 = Texture("t0");
    FbxTexture* t1 = Texture("t1");
    FbxTexture* t2 = Texture("t2");
    // Polygons 0–2 use material 0 and t0, polygons 3–5 use material 1 and t1, and every polygon
    // has t2 on layer 1, giving two distinct combinations.
    Materials(node, 0, LayerMappingMode::ByPolygon, {0, 0, 0, 1, 1, 1});
    Textures(node, 0, kDiffuse, LayerMappingMode::ByPolygon, {t0, t1}, {0, 0, 0, 1, 1, 1});
    Textures(node, 1, kDiffuse, LayerMappingMode::AllSame, {t2}, {0});

    LayerTextureMover mover(manager, nullptr);
    EXPECT_TRUE(mover.ConvertNode(node));

    ASSERT_EQ(NodeMaterials::CountMaterials(node), 2);
    // Default blend mode 0 for both layers; the two combinations are numbered 0 and 1 in the order
    // met.
    EXPECT_EQ(StackOf(DiffuseSource(NodeMaterials::MaterialAt(node, 0))),
              (Stack{"NewLayeredTexture0", {t0, t2}, {0, 0}}));
    EXPECT_EQ(StackOf(DiffuseSource(NodeMaterials::MaterialAt(node, 1))),
              (Stack{"NewLayeredTexture1", {t1, t2}, {0, 0}}));
    // Each combination already had its own material, so the per-polygon material indices come out
    // unchanged.
    EXPECT_EQ(IntsOf(Layer(node, 0)->Materials()), (std::vector<int32_t>{0, 0, 0, 1, 1, 1}));
}
