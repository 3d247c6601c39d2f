// Meshes, surfaces, skins and shapes of 5.x files in both layouts, and the checks of the sizes
// and indices the files give.
#include "Fbx5ReadFixture.h"

#include "foundation/KitStatus.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/LayerElement.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"
#include "geometry/NodeMaterials.h"
#include "objects/ObjectCast.h"
#include "scene/FbxNode.h"

#include <climits>
#include <string>

using namespace kit;
using namespace kit_test;

using Fbx5GeometryTest = Fbx5ReadTest;
// Instantiates the parameterised tests over the parameters FBX5_ENCODINGS gives, so every TEST_P
// below runs once per parameter.
FBX5_ENCODINGS(Fbx5GeometryTest);

namespace
{

// The first texture channel, where the diffuse UVs and textures are read and checked.
constexpr int32_t kDiffuse = LayerKind::FirstChannel;

// Four points of a square and the polygons of the indices.
template <class Writer> void Square(Writer& w, const std::vector<int32_t>& indices)
{
    // Points 0 to 3 are (0,0,0), (1,0,0), (1,1,0) and (0,1,0). A negative index n closes a polygon
    // at point -n - 1, so {0, 1, 2, -4} is one quad.
    Doubles(w, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    Ints(w, "PolygonVertexIndex", indices);
}

// A 5.8 file (layout by "Definitions") whose one model "Mesh" holds what body writes.
template <class Body> auto NewMesh(Body body)
{
    // The writer is a generic lambda parameter, so the same body serves the writer of each
    // encoding.
    return [body](auto& w)
    {
        WriteDefinitions(w, {"Model"});
        w.Begin("Objects");
        w.Begin("Model").String("Mesh", "Model").String("Mesh");
        body(w);
        w.End();
        w.End();
    };
}

// The older layout: the body goes straight into a model named Mesh, begun by BeginModel, with no
// Definitions block.
template <class Body> auto OldModel(Body body)
{
    return [body](auto& w)
    {
        BeginModel(w, "Mesh");
        body(w);
        w.End();
    };
}

// One Layer record that places the element of the given type and typed index into the given layer
// number.
template <class Writer>
void LayerEntry(Writer& w, int32_t layer, const char* type, int32_t typedIndex)
{
    w.Begin("Layer").Int(layer);
    w.Begin("LayerElement");
    Field(w, "Type", type);
    Field(w, "TypedIndex", typedIndex);
    w.End();
    w.End();
}

// An older geometry's material and texture of the name, told apart by colour and media.
template <class Writer> void OldMaterial(Writer& w, const char* name, double red)
{
    w.Begin("Material").String(std::string("Material::") + name);
    Doubles(w, "Diffuse", {red, 0, 1 - red});
    w.End();
}

template <class Writer> void OldTexture(Writer& w, const char* name)
{
    w.Begin("Texture").String(std::string("Texture::") + name);
    // The Media field names a Video object of the same name as the texture.
    Field(w, "Media", (std::string("Video::") + name).c_str());
    w.End();
}

std::vector<int32_t> IntsOf(const LayerDataArray& array)
{
    // The vector starts at zeros and is filled entry by entry, each copied as an integer.
    std::vector<int32_t> values(size_t(array.Count()));
    for (int32_t i = 0; i < array.Count(); ++i)
        array.CopyAt(i, &values[size_t(i)], TypeCode::Integer);
    return values;
}

// What the scene gives a polygon of the node's mesh: its material's name and the name of the
// texture on the material's diffuse colour ("" for none).
std::pair<std::string, std::string> LookOfPolygon(FbxNode& node, int32_t polygon)
{
    const MeshLayer* layer = node.MeshAttribute()->LayerAt(0);
    const LayerElementMaterial* element = layer ? layer->Materials() : nullptr;
    if (!element)
        return {};
    const std::vector<int32_t> indices = IntsOf(*element->IndexArray());
    // An all-same element holds one index for every polygon, so entry 0 is used. Otherwise the
    // polygon number picks the entry, and a polygon past the indices gives an empty look.
    const size_t at = element->MappingMode() == LayerMappingMode::AllSame ? 0 : size_t(polygon);
    FbxSurfaceMaterial* material =
        at < indices.size() ? NodeMaterials::MaterialAt(&node, indices[at]) : nullptr;
    if (!material)
        return {};
    // Only the first source connected to DiffuseColor counts as the texture.
    const FbxObject* texture = material->LookupProperty("DiffuseColor", true).SourceObjectAt(0);
    return {material->ReadName(), texture ? texture->ReadName() : ""};
}

template <class Writer> void UVElement(Writer& w, double u)
{
    // UV element 0 with one UV for each of the four points, all with the same u. The tests tell
    // elements apart by the x of the first UV.
    w.Begin("LayerElementUV").Int(0);
    Field(w, "MappingInformationType", "ByVertice");
    Field(w, "ReferenceInformationType", "Direct");
    Doubles(w, "UV", {u, 0, u, 0, u, 0, u, 0});
    w.End();
}

} // namespace

TEST_P(Fbx5GeometryTest, NegativeIndicesCloseThePolygons)
{
    // {0, 1, -3, 2, 3, -1} reads as (0, 1, 2) and (2, 3, 0): -3 closes the first polygon at point
    // 2, and -1 closes the second at point 0.
    ASSERT_TRUE(ReadFile(5000, OldModel([](auto& w) { Square(w, {0, 1, -3, 2, 3, -1}); })));
    FbxMesh* mesh = Node("Mesh")->MeshAttribute();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->PolygonCount(), 2);
    EXPECT_EQ(mesh->PolygonVertexAt(0, 2), 2);
    EXPECT_EQ(mesh->PolygonVertexAt(1, 0), 2);
    EXPECT_EQ(mesh->PolygonVertexAt(1, 2), 0);
}

TEST_P(Fbx5GeometryTest, PolygonsOutsideTheControlPointsAreDropped)
{
    // (0, 1, 2), (6), (1, 2), (0, 9, 1): the second and the last name points that do not exist.
    ASSERT_TRUE(ReadFile(5000, OldModel([](auto& w) { Square(w, {0, 1, -3, -7, 1, -3, 0, 9, -2}); })));
    FbxMesh* mesh = Node("Mesh")->MeshAttribute();
    ASSERT_NE(mesh, nullptr);
    // Only (0, 1, 2) and (1, 2) remain, so polygon 1 starts at point 1. The dropped polygons leave
    // InvalidParameter in the status while the read still succeeds.
    ASSERT_EQ(mesh->PolygonCount(), 2);
    EXPECT_EQ(mesh->PolygonVertexAt(1, 0), 1);
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
}

TEST_P(Fbx5GeometryTest, LayerRecordsPlaceElementsByTheirTypedIndex)
{
    ASSERT_TRUE(ReadFile(5800, NewMesh(
                                   [](auto& w)
                                   {
                                       Square(w, {0, 1, 2, -4});
                                       UVElement(w, 0.25);
                                       UVElement(w, 0.75);
                                       w.Begin("LayerElementTexture").Int(0);
                                       Field(w, "ReferenceInformationType", "Direct");
                                       Field(w, "TextureAlpha", 1.5);
                                       w.End();
                                       // UV element 1 (u 0.75) goes to layer 0 and element 0 (u
                                       // 0.25) goes to layer 1, which reverses their order in the
                                       // file.
                                       LayerEntry(w, 0, "LayerElementUV", 1);
                                       LayerEntry(w, 1, "LayerElementUV", 0);
                                       LayerEntry(w, 1, "LayerElementTexture", 0);
                                       // A layer that does not exist takes nothing.
                                       LayerEntry(w, -1, "LayerElementUV", 0);
                                       LayerEntry(w, 9, "LayerElementUV", 0);
                                   })))
        << status.MessageText();
    FbxMesh* mesh = Node("Mesh")->MeshAttribute();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->LayerCount(), 3);
    EXPECT_EQ(mesh->LayerAt(0)->UVs(kDiffuse)->DirectArray()->GetVector2At(0).x, 0.75);
    EXPECT_EQ(mesh->LayerAt(1)->UVs(kDiffuse)->DirectArray()->GetVector2At(0).x, 0.25);
    // Layer 2 exists but holds no diffuse UVs.
    EXPECT_EQ(mesh->LayerAt(2)->UVs(kDiffuse), nullptr);
    // The direct texture element is not kept: the layer gets an all-same one of its own.
    LayerElementTexture* textures = mesh->LayerAt(1)->Textures(kDiffuse);
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->MappingMode(), LayerMappingMode::AllSame);
    EXPECT_EQ(textures->ReferenceMode(), LayerReferenceMode::Direct);
}

TEST_P(Fbx5GeometryTest, TextureAlphaIsClampedToTheUnitRange)
{
    // 1.5 must clamp to 1, and -0.2 must clamp to 0.
    for (double alpha : {1.5, -0.2})
    {
        SCOPED_TRACE(alpha);
        // The read fails on a loop of parents, so that the fix-ups, which move layer textures
        // onto materials, leave the element as read.
        EXPECT_FALSE(ReadFile(5800,
                              [&](auto& w)
                              {
                                  WriteDefinitions(w, {"Model"});
                                  w.Begin("Objects");
                                  w.Begin("Model").String("Mesh", "Model").String("Mesh");
                                  Square(w, {0, 1, 2, -4});
                                  w.Begin("LayerElementTexture").Int(0);
                                  Field(w, "MappingInformationType", "AllSame");
                                  Field(w, "ReferenceInformationType", "IndexToDirect");
                                  Field(w, "TextureAlpha", alpha);
                                  Ints(w, "TextureId", {0});
                                  w.End();
                                  LayerEntry(w, 0, "LayerElementTexture", 0);
                                  w.End();
                                  w.Begin("Model").String("Other", "Model").String("Null");
                                  Field(w, "Type", "Null");
                                  w.End();
                                  w.End();
                                  w.Begin("Connections");
                                  // Mesh is first parented to the scene; the last two connections
                                  // then make Mesh and Other each other's parent.
                                  for (auto [from, to] : {std::pair{"Model::Mesh", "Model::Scene"},
                                                          std::pair{"Model::Other", "Model::Mesh"},
                                                          std::pair{"Model::Mesh", "Model::Other"}})
                                      w.Begin("Connect").String("OO").String(from).String(to).End();
                                  w.End();
                              }));
        LayerElementTexture* textures =
            Node("Mesh")->MeshAttribute()->LayerAt(0)->Textures(kDiffuse);
        ASSERT_NE(textures, nullptr);
        // Expected 1.0 for 1.5 and 0.0 for -0.2.
        EXPECT_EQ(textures->Alpha(), alpha > 1 ? 1.0 : 0.0);
    }
}

TEST_P(Fbx5GeometryTest, AnElementIndexOutsideItsValuesDropsTheElement)
{
    ASSERT_TRUE(ReadFile(5800, NewMesh(
                                   [](auto& w)
                                   {
                                       Square(w, {0, 1, 2, -4});
                                       w.Begin("LayerElementUV").Int(0);
                                       Field(w, "MappingInformationType", "ByPolygonVertex");
                                       Field(w, "ReferenceInformationType", "IndexToDirect");
                                       Doubles(w, "UV", {0, 0, 1, 1});
                                       // Two UVs are given, so only indices 0 and 1 are valid. The
                                       // last index, 7, is outside them, so the whole UV element
                                       // is dropped and InvalidParameter is set.
                                       Ints(w, "UVIndex", {0, 1, 1, 2 + 5});
                                       w.End();
                                       LayerEntry(w, 0, "LayerElementUV", 0);
                                   })));
    EXPECT_EQ(Node("Mesh")->MeshAttribute()->LayerAt(0)->UVs(kDiffuse), nullptr);
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
}

TEST_P(Fbx5GeometryTest, OldPolygonGroupsNeedOneValuePerPolygon)
{
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Square(w, {0, 1, -3, 2, 3, -1});
                                       // One group value for two polygons is too few: no group
                                       // element is kept, and each polygon reads group 0.
                                       Ints(w, "PolygonGroup", {5});
                                   })));
    FbxMesh* mesh = Node("Mesh")->MeshAttribute();
    EXPECT_EQ(mesh->GroupOfPolygon(0), 0);
    EXPECT_EQ(mesh->GroupOfPolygon(1), 0);
    EXPECT_EQ(mesh->LayerAt(0) ? mesh->LayerAt(0)->PolygonGroups() : nullptr, nullptr);
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Square(w, {0, 1, -3, 2, 3, -1});
                                       // Two values for two polygons are kept, so polygon 1 reads
                                       // 6.
                                       Ints(w, "PolygonGroup", {5, 6});
                                   })));
    mesh = Node("Mesh")->MeshAttribute();
    EXPECT_EQ(mesh->GroupOfPolygon(1), 6);
}

TEST_P(Fbx5GeometryTest, OldVertexColoursWithoutIndicesAreDirectPerControlPoint)
{
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Square(w, {0, 1, 2, -4});
                                       w.Begin("VertexColorInfo");
                                       Field(w, "MappingInformationType", "ByVertice");
                                       // 16 doubles that are read as 4 colours, one per control
                                       // point, as the DirectArray count below shows.
                                       Doubles(w, "Colors", std::vector<double>(16, 0.5));
                                       w.End();
                                   })));
    LayerElementVertexColor* colours = Node("Mesh")->MeshAttribute()->LayerAt(0)->VertexColors();
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->MappingMode(), LayerMappingMode::ByVertice);
    EXPECT_EQ(colours->ReferenceMode(), LayerReferenceMode::Direct);
    EXPECT_EQ(colours->DirectArray()->Count(), 4);
}

TEST_P(Fbx5GeometryTest, LayerTextureIdsAndUVIdsStayWithinTheirLists)
{
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Square(w, {0, 1, 2, -4});
                                       w.Begin("Texture").String("Texture::T");
                                       w.End();
                                       w.Begin("GeometryLayer");
                                       w.Begin("LayerTextureInfo");
                                       Field(w, "TextureMode", 6);
                                       // The geometry has one texture, so INT_MAX names none of
                                       // them.
                                       Ints(w, "TextureId", {INT_MAX});
                                       Field(w, "UVMode", 4);
                                       // UVCount claims a million UVs while the record holds one
                                       // pair; the direct array keeps only the one given.
                                       Field(w, "UVCount", 1000000);
                                       Doubles(w, "UV", {0.5, 0.5});
                                       // Ids -1 and 7 fall outside the single UV; the checks below
                                       // find them read as 0.
                                       Ints(w, "UVId", {-1, 0, 7, 0});
                                       w.End();
                                       w.End();
                                   })))
        << status.MessageText();
    FbxMesh* mesh = Node("Mesh")->MeshAttribute();
    // The GeometryLayer block ends up in layer 1, which is the layer checked below.
    ASSERT_GE(mesh->LayerCount(), 2);
    MeshLayer* layer = mesh->LayerAt(1);
    // The texture id names no geometry texture: nothing is appended for it, and the element
    // left with an index outside its values is dropped.
    EXPECT_EQ(layer->Textures(kDiffuse), nullptr);
    LayerElementUV* uvs = layer->UVs(kDiffuse);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->DirectArray()->Count(), 1);
    int32_t index = -1;
    uvs->IndexArray()->CopyAt(0, &index, TypeCode::Integer);
    EXPECT_EQ(index, 0);
    uvs->IndexArray()->CopyAt(2, &index, TypeCode::Integer);
    EXPECT_EQ(index, 0);
}

TEST_P(Fbx5GeometryTest, NurbsFormsOrdersAndWeights)
{
    struct Case
    {
        int32_t version;
        std::vector<std::string> form;
        int32_t u;
        int32_t v;
        double w;
        int32_t code;
        const char* report;
    } cases[] = {
        {100, {"Open", "Closed"}, 2, 0, 0.00001, 1, "Weight must be greater than 0 (invalid data)"},
        {200, {"Open", "Closed"}, 2, 1, 0.00001, 1, "Weight must be greater than 0 (invalid data)"},
        {200, {}, 0, 0, 0.00001, 1, "Weight must be greater than 0 (invalid data)"},
        {200, {"Open", "Spiral"}, 2, 0, 1.0, 3, "Type of nurb unknown"}};
    // Each case reads a 2 × 2 surface of order 2 whose last point has weight w. The first three
    // cases fail on the tiny weight with code 1, and the last fails on the unknown Spiral form
    // with code 3. In every case ReadFile still returns true and the weight is kept as written.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(ReadFile(5000, OldModel(
                                       [&](auto& w)
                                       {
                                           Field(w, "Type", "Nurb");
                                           Field(w, "NurbVersion", c.version);
                                           w.Begin("NurbOrder").Int(2).Int(2).End();
                                           if (!c.form.empty())
                                               w.Begin("Form").String(c.form[0]).String(c.form[1]).End();
                                           w.Begin("Dimensions").Int(2).Int(2).End();
                                           Doubles(w, "Points", {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1,
                                                                 1, 1, 0, c.w});
                                       })));
        FbxNurbs* nurbs = Node("Mesh")->NurbsAttribute();
        ASSERT_NE(nurbs, nullptr);
        // With version 100 the Closed V form still gives VType 0, while version 200 gives 1; with
        // no Form record both types are 0.
        EXPECT_EQ(nurbs->UType(), c.u);
        EXPECT_EQ(nurbs->VType(), c.v);
        EXPECT_EQ(nurbs->ControlPointArray()[3].w, c.w);
        // Each row's read of the surface fails, and says why.
        EXPECT_EQ(status.Code(), c.code);
        EXPECT_STREQ(status.MessageText(), c.report);
        // Reset so that the next case starts with a clean status.
        status.Reset();
    }
}

TEST_P(Fbx5GeometryTest, SurfaceSizesAreBoundedByTheValuesGiven)
{
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Field(w, "Type", "Nurb");
                                       w.Begin("NurbOrder").Int(4).Int(4).End();
                                       // 100000 × 100000 would be ten billion points against the
                                       // one point written, so the surface gets no control points
                                       // at all.
                                       w.Begin("Dimensions").Int(100000).Int(100000).End();
                                       Doubles(w, "Points", {0, 0, 0, 1});
                                   })));
    FbxNurbs* nurbs = Node("Mesh")->NurbsAttribute();
    ASSERT_NE(nurbs, nullptr);
    EXPECT_EQ(nurbs->ControlPointCount(), 0);
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Field(w, "Type", "Patch");
                                       w.Begin("PatchType").String("bspline").String("BEZIER").End();
                                       // The same sizes on a patch with no points written also
                                       // give no control points.
                                       w.Begin("Dimensions").Int(100000).Int(100000).End();
                                   })));
    FbxPatch* patch = Node("Mesh")->PatchAttribute();
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->ControlPointCount(), 0);
}

TEST_P(Fbx5GeometryTest, PatchTypesAreNamedInAnyCase)
{
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Field(w, "Type", "Patch");
                                       // The two type names are recognised in lower case and in
                                       // upper case alike.
                                       w.Begin("PatchType").String("bspline").String("BEZIER").End();
                                       w.Begin("Dimensions").Int(2).Int(2).End();
                                       // 12 doubles: four points of three components each, so no
                                       // weight is written.
                                       Doubles(w, "Points", std::vector<double>(12, 1.0));
                                   })));
    FbxPatch* patch = Node("Mesh")->PatchAttribute();
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->ControlPointCount(), 4);
    EXPECT_EQ(patch->UType(), 3);
    EXPECT_EQ(patch->VType(), 0);
}

TEST_P(Fbx5GeometryTest, AnOldPatchGetsOneMaterialForAll)
{
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Field(w, "Type", "Patch");
                                       w.Begin("Dimensions").Int(2).Int(2).End();
                                       Doubles(w, "Points", std::vector<double>(12, 1.0));
                                       w.Begin("Material").String("Material::Red");
                                       w.Begin("Diffuse").Double(1).Double(0).Double(0).End();
                                       w.End();
                                   })))
        << status.MessageText();
    FbxPatch* patch = Node("Mesh")->PatchAttribute();
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(patch->LayerCount(), 1);
    LayerElementMaterial* materials = patch->LayerAt(0)->Materials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->MappingMode(), LayerMappingMode::AllSame);
    // Read direct; the scene's material conversion then makes it index the node's materials.
    EXPECT_EQ(materials->ReferenceMode(), LayerReferenceMode::IndexToDirect);
    // With no weight written, the point's weight reads 1.0.
    EXPECT_EQ(patch->ControlPointArray()[0].w, 1.0);
}

TEST_P(Fbx5GeometryTest, LinksMakeOneSkinOfClustersWithTheirTransforms)
{
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Square(w, {0, 1, 2, -4});
                                       w.Begin("Link").String("Model::Bone");
                                       Field(w, "Mode", "additive");
                                       // Three indices and three weights; index 99 lies beyond the
                                       // square's four points.
                                       Ints(w, "Indexes", {0, 3, 99});
                                       Doubles(w, "Weights", {0.5, 0.25, 1});
                                       // A 4 × 4 matrix whose last row holds the translation (5,
                                       // 6, 7), read back below through its y of 6.
                                       Doubles(w, "Transform", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                                                5, 6, 7, 1});
                                       w.End();
                                       w.Begin("Link").String("Model::Other");
                                       Field(w, "Mode", "Normalize");
                                       // The second link has weights but no indices, so it ends
                                       // with no weighted index.
                                       Doubles(w, "Weights", {0.5});
                                       w.End();
                                   })))
        << status.MessageText();
    FbxMesh* mesh = Node("Mesh")->MeshAttribute();
    ASSERT_EQ(mesh->DeformerCountOfType(kSkinDeformer), 1);
    auto* skin = ObjectCast<FbxSkin>(mesh->DeformerOfTypeAt(0, kSkinDeformer));
    ASSERT_EQ(skin->ClusterCount(), 2);
    FbxCluster* first = skin->ClusterAt(0);
    EXPECT_EQ(first->LinkBlendMode(), 1);
    EXPECT_EQ(first->LinkNodeName(), "Bone");
    // The index outside the control points goes with its weight.
    ASSERT_EQ(first->WeightedIndexCount(), 2);
    EXPECT_EQ(first->WeightValues()[1], 0.25);
    EXPECT_EQ(first->ReadTransform().Translation().y, 6.0);
    // No TransformLink was written, so the link transform stays the identity.
    EXPECT_TRUE(first->ReadTransformLink().IsIdentityWithin(1e-12));
    FbxCluster* second = skin->ClusterAt(1);
    EXPECT_EQ(second->LinkBlendMode(), 0);
    EXPECT_EQ(second->WeightedIndexCount(), 0);
}

TEST_P(Fbx5GeometryTest, ShapesMoveTheirIndexedPointsOfACopyOfTheBase)
{
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       // 30 zeros: ten control points at the origin.
                                       Doubles(w, "Vertices", std::vector<double>(30, 0.0));
                                       Ints(w, "PolygonVertexIndex", {0, 1, -3});
                                       w.Begin("Shape").String("Shape::Smile");
                                       // Points 4 and 9 get (0,0,1) and (0,0,2), while every other
                                       // point keeps the base value.
                                       Ints(w, "Indexes", {4, 9});
                                       Doubles(w, "Vertices", {0, 0, 1, 0, 0, 2});
                                       w.End();
                                       // A shape with no records still makes a channel, whose
                                       // target has no points.
                                       w.Begin("Shape").String("Shape::Empty").End();
                                   })))
        << status.MessageText();
    FbxMesh* mesh = Node("Mesh")->MeshAttribute();
    ASSERT_EQ(mesh->DeformerCountOfType(kBlendShapeDeformer), 1);
    auto* blend = ObjectCast<FbxBlendShape>(mesh->DeformerOfTypeAt(0, kBlendShapeDeformer));
    ASSERT_EQ(blend->ChannelCount(), 2);
    FbxShape* smile = blend->ChannelAt(0)->TargetAt(0);
    ASSERT_EQ(smile->ControlPointCount(), 10);
    EXPECT_EQ(smile->ControlPointArray()[4].z, 1.0);
    EXPECT_EQ(smile->ControlPointArray()[9].z, 2.0);
    EXPECT_EQ(smile->ControlPointArray()[5].z, 0.0);
    EXPECT_EQ(blend->ChannelAt(1)->TargetAt(0)->ControlPointCount(), 0);
}

TEST_P(Fbx5GeometryTest, OldUVBlocksGiveTheDiffuseUVsTheirMappingValuesAndIndices)
{
    struct Case
    {
        const char* label;
        bool inBlock; // inside "GeometryUVInfo", else in the model itself
        const char* mapping;
        const char* uvRecord;
        std::vector<double> uvs;
        const char* indexRecord;
        std::vector<int32_t> indices;
        LayerMappingMode expectedMapping;
        LayerReferenceMode expectedReference;
        int32_t expectedUVs;
        std::vector<int32_t> expectedIndices;
    };
    // Eight values: four UV pairs, the first being (0.1, 0.2).
    const std::vector<double> four = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    const Case cases[] = {
        // One UV per control point, whatever the record holds.
        {"by point", true, "ByVertice", "TextureUV", four, nullptr, {},
         LayerMappingMode::ByVertice, LayerReferenceMode::Direct, 4, {}},
        {"by corner", true, "ByPolygon", "TexturePUV", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6},
         "TextureUVVerticeIndex", {2, 1, 0, 1}, LayerMappingMode::ByPolygonVertex,
         LayerReferenceMode::IndexToDirect, 3, {2, 1, 0, 1}},
        // Without indices each corner takes the UV of its own position.
        {"by corner, no indices", true, "ByPolygon", "TextureUV", four, nullptr, {},
         LayerMappingMode::ByPolygonVertex, LayerReferenceMode::IndexToDirect, 4, {0, 1, 2, 3}},
        {"in the model", false, "ByPolygon", "TextureUV", {0.1, 0.2, 0.3, 0.4},
         "TextureVertexIndex", {1, 0, 1, 0}, LayerMappingMode::ByPolygonVertex,
         LayerReferenceMode::IndexToDirect, 2, {1, 0, 1, 0}},
        // Any other mapping is one for all, sized by the control points (missing UVs zero).
        {"other", true, "Planar", "TextureUV", {0.1, 0.2}, nullptr, {},
         LayerMappingMode::AllSame, LayerReferenceMode::Direct, 4, {}},
    };
    // The same with or without a texture in the geometry: the UVs belong to the mesh.
    for (const Case& c : cases)
        for (bool textured : {true, false})
        {
            SCOPED_TRACE(std::string(c.label) + (textured ? ", textured" : ", untextured"));
            ASSERT_TRUE(ReadFile(5000, OldModel(
                                           [&](auto& w)
                                           {
                                               Square(w, {0, 1, 2, -4});
                                               if (textured)
                                                   OldTexture(w, "Wood");
                                               // When inBlock is false, the same fields are written
                                               // straight into the model.
                                               if (c.inBlock)
                                                   w.Begin("GeometryUVInfo");
                                               Field(w, "MappingInformationType", c.mapping);
                                               Doubles(w, c.uvRecord, c.uvs);
                                               if (c.indexRecord)
                                                   Ints(w, c.indexRecord, c.indices);
                                               if (c.inBlock)
                                                   w.End();
                                           })))
                << status.MessageText();
            FbxMesh* mesh = Node("Mesh")->MeshAttribute();
            ASSERT_NE(mesh, nullptr);
            ASSERT_GE(mesh->LayerCount(), 1);
            LayerElementUV* uvs = mesh->LayerAt(0)->UVs(kDiffuse);
            ASSERT_NE(uvs, nullptr);
            EXPECT_EQ(uvs->MappingMode(), c.expectedMapping);
            EXPECT_EQ(uvs->ReferenceMode(), c.expectedReference);
            ASSERT_EQ(uvs->DirectArray()->Count(), c.expectedUVs);
            // Every case's first UV is (0.1, 0.2), whatever record held it.
            EXPECT_EQ(uvs->DirectArray()->GetVector2At(0).x, 0.1);
            EXPECT_EQ(uvs->DirectArray()->GetVector2At(0).y, 0.2);
            // Only the Planar case gives two values, so its fourth UV is padded with 0; the other
            // cases check that the second UV's u is 0.3.
            if (c.uvs.size() == 2)
                EXPECT_EQ(uvs->DirectArray()->GetVector2At(3).x, 0.0);
            else
                EXPECT_EQ(uvs->DirectArray()->GetVector2At(1).x, 0.3);
            // The index array must match exactly; an empty expectation means the element holds no
            // indices.
            EXPECT_EQ(IntsOf(*uvs->IndexArray()), c.expectedIndices);
        }
    // Without a texture, a block without UVs makes no UV layer.
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Square(w, {0, 1, 2, -4});
                                       w.Begin("GeometryUVInfo");
                                       Field(w, "MappingInformationType", "ByPolygon");
                                       Ints(w, "TextureVertexIndex", {0, 0, 0, 0});
                                       w.End();
                                   })));
    FbxMesh* mesh = Node("Mesh")->MeshAttribute();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->LayerCount() == 0 || mesh->LayerAt(0)->UVs(kDiffuse) == nullptr);
}

TEST_P(Fbx5GeometryTest, OldUVsWhoseIndicesDoNotFitTheirValuesAreDropped)
{
    const struct
    {
        const char* label;
        std::vector<double> uvs;
        std::vector<int32_t> indices;
    } cases[] = {
        {"index past the UVs", {0, 0, 1, 1}, {0, 1, 2, 1}},
        {"negative index", {0, 0, 1, 1}, {0, 1, -2, 1}},
        {"fewer indices than corners", {0, 0, 1, 1}, {0, 1}},
        {"no UVs for the indices", {}, {0, 0, 0, 0}},
        // Without indices each corner takes its own position: three UVs for four corners.
        {"fewer UVs than corners", {0, 0, 1, 0, 1, 1}, {}},
    };
    for (const auto& c : cases)
        for (bool textured : {true, false})
        {
            SCOPED_TRACE(std::string(c.label) + (textured ? ", textured" : ", untextured"));
            // Reset so that the InvalidParameter checked below comes from this case alone.
            status.Reset();
            ASSERT_TRUE(ReadFile(5000, OldModel(
                                           [&](auto& w)
                                           {
                                               Square(w, {0, 1, 2, -4});
                                               if (textured)
                                                   OldTexture(w, "Wood");
                                               w.Begin("GeometryUVInfo");
                                               Field(w, "MappingInformationType", "ByPolygon");
                                               Doubles(w, "TextureUV", c.uvs);
                                               if (!c.indices.empty())
                                                   Ints(w, "TextureVertexIndex", c.indices);
                                               w.End();
                                           })));
            FbxMesh* mesh = Node("Mesh")->MeshAttribute();
            ASSERT_NE(mesh, nullptr);
            // Whether or not a texture is present, a UV set whose indices do not fit its values
            // leaves no diffuse UVs.
            EXPECT_TRUE(mesh->LayerCount() == 0 || mesh->LayerAt(0)->UVs(kDiffuse) == nullptr);
            EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
        }
}

TEST_P(Fbx5GeometryTest, OldAssignationsGiveEachPolygonItsMaterialAndTexture)
{
    using Look = std::pair<std::string, std::string>;
    struct Case
    {
        bool linkedMaterials;
        const char* assignation;
        std::vector<int32_t> materials;
        const char* textureMode; // null: none written
        std::vector<int32_t> textures;
        Look first;
        Look second;
    };
    // Indices follow the written order of the records: material 0 is Red and 1 is Blue, texture 0
    // is Wood and 1 is Stone. For example, materials {1, 0} and textures {1, 0} give Blue with
    // Stone to polygon 0.
    const Case cases[] = {
        {true, "ByPolygon", {1, 0}, "ByPolygon", {1, 0}, {"Blue", "Stone"}, {"Red", "Wood"}},
        {true, "AllSame", {1}, nullptr, {1}, {"Blue", "Stone"}, {"Blue", "Stone"}},
        {true, "ByPolygon", {0, 1}, "AllSame", {1}, {"Red", "Stone"}, {"Blue", "Stone"}},
        // Without linked materials the node gets a material of its own for its textures.
        {false, "ByPolygon", {0, 1}, "ByPolygon", {1, 1}, {"MeshMat", "Stone"}, {"MeshMat", "Stone"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.materials) + c.assignation);
        ASSERT_TRUE(ReadFile(5000, OldModel(
                                       [&](auto& w)
                                       {
                                           // Two triangles, (0, 1, 2) and (2, 3, 0), one for each
                                           // entry of the per-polygon lists.
                                           Square(w, {0, 1, -3, 2, 3, -1});
                                           if (c.linkedMaterials)
                                           {
                                               OldMaterial(w, "Red", 1.0);
                                               OldMaterial(w, "Blue", 0.0);
                                           }
                                           OldTexture(w, "Wood");
                                           OldTexture(w, "Stone");
                                           Field(w, "MaterialAssignation", c.assignation);
                                           // With no TextureMode written, the single texture id
                                           // serves both polygons.
                                           if (c.textureMode)
                                               Field(w, "TextureMode", c.textureMode);
                                           Ints(w, "Materials", c.materials);
                                           Ints(w, "TextureId", c.textures);
                                       })))
            << status.MessageText();
        FbxNode* node = Node("Mesh");
        ASSERT_NE(node, nullptr);
        // Compares the material name and the diffuse texture name that each polygon ends up with.
        EXPECT_EQ(LookOfPolygon(*node, 0), c.first);
        EXPECT_EQ(LookOfPolygon(*node, 1), c.second);
    }
    // Without linked materials the indices name nothing: the element goes.
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Square(w, {0, 1, -3, 2, 3, -1});
                                       Field(w, "MaterialAssignation", "ByPolygon");
                                       Ints(w, "Materials", {0, 1});
                                   })));
    FbxMesh* mesh = Node("Mesh")->MeshAttribute();
    ASSERT_NE(mesh, nullptr);
    ASSERT_GE(mesh->LayerCount(), 1);
    EXPECT_EQ(mesh->LayerAt(0)->Materials(), nullptr);

    // By control point: one index per point.
    ASSERT_TRUE(ReadFile(5000, OldModel(
                                   [](auto& w)
                                   {
                                       Square(w, {0, 1, -3, 2, 3, -1});
                                       OldMaterial(w, "Red", 1.0);
                                       OldMaterial(w, "Blue", 0.0);
                                       Field(w, "MaterialAssignation", "ByVertice");
                                       // Four indices, one for each of the square's four points,
                                       // kept in the order written.
                                       Ints(w, "Materials", {0, 1, 1, 0});
                                   })));
    const LayerElementMaterial* byPoint = Node("Mesh")->MeshAttribute()->LayerAt(0)->Materials();
    ASSERT_NE(byPoint, nullptr);
    EXPECT_EQ(byPoint->MappingMode(), LayerMappingMode::ByVertice);
    // By point, the element indexes the node's materials instead of holding them directly.
    EXPECT_EQ(byPoint->ReferenceMode(), LayerReferenceMode::IndexToDirect);
    EXPECT_EQ(IntsOf(*byPoint->IndexArray()), (std::vector<int32_t>{0, 1, 1, 0}));
}
