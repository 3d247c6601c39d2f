// Small scenes written by the fixture writers and converted in process: the vertex elements of
// the models, the colours and culling of the materials, and which material each geometry shows.
#include "ModelFile.h"

#include "converter/ConversionDriver.h"
#include "converter/RunGlobals.h"
#include "engine/GraphicsDefs.h"
#include "engine/Model.h"
#include "engine/StaticModel.h"
#include "engine/VertexBuffer.h"
#include "foundation/ScratchFolder.h"
#include "readers/legacy/Fbx5ReadFixture.h"
#include "support/AsciiFbxWriter.h"
#include "support/SampleScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace Urho3D;
using kit_test::AsciiFbxWriter;
namespace sample = kit_test::sample_scene;

namespace
{

// A material of the shading model with colour (three values) and factor (one value)
// properties.
struct MaterialSpec
{
    std::string name;
    std::string shadingModel;
    // Each value list becomes one property: three values are written as a "Color", any other count
    // as a "Number" (see Scene7).
    std::vector<std::pair<std::string, std::vector<double>>> properties;
};

// A node below the root (or below the node of the parent index) with its scaling, showing a
// mesh of two triangles with normals and UVs when it has materials or asks for the mesh.
struct NodeSpec
{
    std::string name;
    // Index into the node list of the parent node; a negative value connects the node to the scene
    // root, object 0.
    int parent;
    // Becomes the third row of the transform handed to sample::Model; the first two rows are
    // always zero.
    double scaling[3];
    std::vector<int> materials;
    // When true the node is written as a "Mesh" model and connected to the one shared geometry;
    // otherwise it is a "Null" model.
    bool mesh;
};

// A 7.4 scene of the nodes: every mesh node shows one mesh of two triangles (normals and UVs
// per corner) whose material element has the mapping and indices given.
std::string Scene7(const std::vector<MaterialSpec>& materials, const std::vector<NodeSpec>& nodes,
                   const std::string& mapping = "AllSame",
                   const std::vector<int32_t>& materialIndices = {0})
{
    AsciiFbxWriter file("7.4.0");
    file.HeaderExtension(7400);
    file.Begin("Definitions");
    // Each type is declared with a count of 1, whatever the number of nodes or materials.
    for (const char* type : {"Model", "Geometry", "Material"})
        file.Begin("ObjectType").String(type).Begin("Count").Int(1).End().End();
    file.End();
    file.Begin("Objects");
    // Geometry id 10, material ids 100 + m and node ids 1000 + n stay apart as long as there are
    // fewer than 900 materials.
    constexpr int64_t kMesh = 10;
    sample::BeginObject(file, "Geometry", kMesh, "Quad", "Geometry", "Mesh");
    file.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}).End();
    // A negative index closes a polygon and holds the complement of the corner: -3 is ~2 and -4 is
    // ~3, so the triangles are 0,1,2 and 0,2,3.
    file.Begin("PolygonVertexIndex").IntArray({0, 1, -3, 0, 2, -4}).End();
    sample::BeginElement(file, "LayerElementNormal", 102, "ByPolygonVertex", "Direct");
    // Six normals for six polygon corners, as ByPolygonVertex requires; every one points along +Z.
    file.Begin("Normals").DoubleArray({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}).End();
    file.End();
    sample::BeginElement(file, "LayerElementUV", 101, "ByPolygonVertex", "Direct");
    file.Begin("UV").DoubleArray({0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1}).End();
    file.End();
    // With the defaults "AllSame" and {0}, every polygon takes the first material connected to its
    // node; a test below shows index 1 naming the second one.
    sample::BeginElement(file, "LayerElementMaterial", 101, mapping, "IndexToDirect");
    file.Begin("Materials").IntArray(materialIndices).End();
    file.End();
    file.Begin("Layer").Int(0);
    file.Begin("Version").Int(100).End();
    sample::LayerEntry(file, "LayerElementNormal");
    sample::LayerEntry(file, "LayerElementUV");
    sample::LayerEntry(file, "LayerElementMaterial");
    file.End();
    file.End();
    for (std::size_t m = 0; m < materials.size(); ++m)
    {
        // Material m gets id 100 + m, so NodeSpec::materials uses these same list positions.
        sample::BeginObject(file, "Material", 100 + int64_t(m), materials[m].name, "Material", "");
        file.Begin("ShadingModel").String(materials[m].shadingModel).End();
        file.Begin("Properties70");
        for (const auto& [name, values] : materials[m].properties)
        {
            sample::P(file, name, values.size() == 3 ? "Color" : "Number", "", "A");
            for (double value : values)
                file.Double(value);
            file.End();
        }
        file.End();
        file.End();
    }
    for (std::size_t n = 0; n < nodes.size(); ++n)
    {
        const double transform[3][3] = {
            {0, 0, 0}, {0, 0, 0}, {nodes[n].scaling[0], nodes[n].scaling[1], nodes[n].scaling[2]}};
        sample::Model(file, 1000 + int64_t(n), nodes[n].name, nodes[n].mesh ? "Mesh" : "Null",
                      transform);
    }
    file.End();
    file.Begin("Connections");
    for (std::size_t n = 0; n < nodes.size(); ++n)
    {
        const int64_t id = 1000 + int64_t(n);
        // Parent ids follow from list positions: parent 0 connects to id 1000.
        sample::Connect(file, "OO", id, nodes[n].parent < 0 ? 0 : 1000 + nodes[n].parent);
        if (nodes[n].mesh)
            sample::Connect(file, "OO", kMesh, id);
        for (int m : nodes[n].materials)
            sample::Connect(file, "OO", 100 + m, id);
    }
    file.End();
    return file.Text();
}

class ConvertedSurfacesTest : public ::testing::Test
{
protected:
    // Convert keeps the run's objects alive, so each test releases them here.
    void TearDown() override { ReleaseRunGlobals(); }

    // Converts the file, keeping the run's objects for the checks.
    void Convert(const std::string& text, const std::string& name = "scene.fbx")
    {
        folder.Write(name, text);
        ConversionOptions options;
        options.inputName = folder / name;
        options.outputName = folder / "scene.xml";
        // Keeps the scene root and the written models for the checks; a test that converts more
        // than once calls ReleaseRunGlobals between runs.
        options.keepRunAtEnd = true;
        RunConversion(options);
    }

    static const Model* ModelOf(const StaticModel* shown)
    {
        return static_cast<const Model*>(shown->GetModel());
    }
    static const StaticModel* ShownBy(const char* node)
    {
        // The second argument makes the search recursive, so nodes below other nodes are found.
        const Node* found = Globals().sceneRoot->GetChild(node, true);
        return found ? found->GetComponent<StaticModel>() : nullptr;
    }
    // The first UV of every vertex of the node's written model, sorted; empty without UVs.
    std::vector<std::pair<float, float>> UVsOf(const char* node) const
    {
        const StaticModel* shown = ShownBy(node);
        if (!shown || !ModelOf(shown))
            return {};
        std::vector<std::pair<float, float>> uvs =
            converter_test::ReadModelFile(folder / ModelOf(shown)->GetName()).uvs;
        std::sort(uvs.begin(), uvs.end());
        return uvs;
    }
    static const Material* MaterialOf(const char* node, unsigned geometry = 0)
    {
        const StaticModel* model = ShownBy(node);
        return model ? static_cast<const Material*>(model->GetMaterial(geometry)) : nullptr;
    }

    ScratchFolder folder;
};

} // namespace

TEST_F(ConvertedSurfacesTest, ModelsKeepNormalsAndUVsWithoutAMaterial)
{
    // One mesh node with no material connected.
    Convert(Scene7({}, {{"Bare", -1, {1, 1, 1}, {}, true}}));
    const StaticModel* shown = ShownBy("Bare");
    ASSERT_TRUE(shown && ModelOf(shown));
    EXPECT_EQ(ModelOf(shown)->GetVertexBuffers()[0]->GetElementMask(),
              unsigned(MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1));
}

// An older model keeps the UVs its geometry holds though no texture is linked to it.
TEST_F(ConvertedSurfacesTest, AnOlderModelKeepsItsUVsWithoutATexture)
{
    // Each encoding converts into the same scratch folder, so the run's objects are released at
    // the end of every pass.
    for (kit_test::Encoding encoding : {kit_test::Encoding::Binary, kit_test::Encoding::Ascii})
    {
        SCOPED_TRACE(kit_test::EncodingName(encoding));
        Convert(kit_test::Fbx5File(
            encoding, 5000,
            [](auto& w)
            {
                kit_test::BeginModel(w, "Square");
                kit_test::Doubles(w, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
                // One quad: -4 is ~3, closing the polygon after corner 3.
                kit_test::Ints(w, "PolygonVertexIndex", {0, 1, 2, -4});
                w.Begin("GeometryUVInfo");
                kit_test::Field(w, "MappingInformationType", "ByPolygon");
                kit_test::Doubles(w, "TextureUV", {0.25, 0.5, 0.75, 0.5, 0.75, 1, 0.25, 1});
                // The UV indices run backwards, so the corners take the UVs in reverse order; the
                // sort in UVsOf makes the check blind to that order.
                kit_test::Ints(w, "TextureVertexIndex", {3, 2, 1, 0});
                w.End();
                w.End();
            }));
        const StaticModel* shown = ShownBy("Square");
        ASSERT_TRUE(shown && ModelOf(shown));
        EXPECT_TRUE(ModelOf(shown)->GetVertexBuffers()[0]->GetElementMask() & MASK_TEXCOORD1);
        // V turns upside down in the engine.
        const std::vector<std::pair<float, float>> expected = {
            {0.25f, 0.0f}, {0.25f, 0.5f}, {0.75f, 0.0f}, {0.75f, 0.5f}};
        // Each V becomes 1 - V: 0.5 stays 0.5 and 1 becomes 0, so (0.75, 1) turns into (0.75, 0).
        EXPECT_EQ(UVsOf("Square"), expected);
        ReleaseRunGlobals();
    }
}

// Older files whose boxes hold UVs and no texture: the models keep them.
TEST_F(ConvertedSurfacesTest, OlderFilesWithoutTexturesKeepTheirUVs)
{
    // Every fixture holds a node named Box01.
    for (const char* name : {"cube_5000_binary.fbx", "skin_anim_5000_binary.fbx",
                             "cube_anim_5800_ascii.fbx", "cube_texture_5800_binary.fbx"})
    {
        SCOPED_TRACE(name);
        std::ifstream fixture(std::string(KESTROVA_FIXTURES) + "/" + name, std::ios::binary);
        // The whole fixture is read in binary and written under its own name, so a binary file
        // passes through unchanged.
        Convert(std::string(std::istreambuf_iterator<char>(fixture), {}), name);
        const StaticModel* shown = ShownBy("Box01");
        ASSERT_TRUE(shown && ModelOf(shown));
        EXPECT_EQ(ModelOf(shown)->GetVertexBuffers()[0]->GetElementMask(),
                  unsigned(MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1));
        ReleaseRunGlobals();
    }
}

TEST_F(ConvertedSurfacesTest, ColoursTakeTheirFactorsWhateverTheShadingModel)
{
    const std::vector<MaterialSpec> materials = {
        {"Matte",
         "lambert",
         {{"DiffuseColor", {0.8, 0.8, 0.8}},
          {"DiffuseFactor", {0.8}},
          {"EmissiveColor", {0.8, 0.8, 0.8}},
          {"EmissiveFactor", {0}}}},
        {"Shiny",
         "phong",
         {{"DiffuseColor", {1, 0.5, 0}},
          {"DiffuseFactor", {0.5}},
          {"EmissiveColor", {0.2, 0.2, 0.2}},
          {"EmissiveFactor", {0.5}}}},
        {"Physical", "unknown", {{"DiffuseColor", {0.2, 0.4, 0.6}}}},
        {"Empty", "unknown", {}},
    };
    // Each node shows the material at its own list position.
    Convert(Scene7(materials, {{"Matte", -1, {1, 1, 1}, {0}, true},
                               {"Shiny", -1, {1, 1, 1}, {1}, true},
                               {"Physical", -1, {1, 1, 1}, {2}, true},
                               {"Empty", -1, {1, 1, 1}, {3}, true}}));
    const struct
    {
        const char* node;
        Vector4 diffuse;
        Vector3 emissive;
    } cases[] = {
        {"Matte", Vector4(0.8f * 0.8f, 0.8f * 0.8f, 0.8f * 0.8f, 1), Vector3(0, 0, 0)},
        {"Shiny", Vector4(0.5f, 0.25f, 0, 1), Vector3(0.1f, 0.1f, 0.1f)},
        {"Physical", Vector4(0.2f, 0.4f, 0.6f, 1), Vector3(0, 0, 0)},
        {"Empty", Vector4(1, 1, 1, 1), Vector3(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node);
        const Material* material = MaterialOf(c.node);
        ASSERT_TRUE(material);
        EXPECT_EQ(material->GetShaderParameter("MatDiffColor"), Variant(c.diffuse));
        EXPECT_EQ(material->GetShaderParameter("MatEmissiveColor"), Variant(c.emissive));
        EXPECT_EQ(material->GetShaderParameter("MatSelfIlluminationFactor"), Variant(0.0f));
        // No texture is linked to any of these materials, so all four take the untextured
        // technique.
        EXPECT_EQ(material->GetTechnique(0)->GetName(), "Techniques/NoTexture.xml");
    }
}

TEST_F(ConvertedSurfacesTest, AWholeMeshMaterialIsTheOneItsIndexNames)
{
    // Both materials are connected to Box and the whole-mesh index is 1, so the second one, Right,
    // is expected.
    Convert(Scene7({{"Left", "lambert", {}}, {"Right", "lambert", {}}},
                   {{"Box", -1, {1, 1, 1}, {0, 1}, true}}, "AllSame", {1}));
    const StaticModel* shown = ShownBy("Box");
    ASSERT_TRUE(shown);
    ASSERT_EQ(ModelOf(shown)->GetNumGeometries(), 1u);
    ASSERT_TRUE(MaterialOf("Box"));
    // The name is the data folder of the run's output followed by Materials and the material's
    // name.
    EXPECT_EQ(MaterialOf("Box")->GetName(), "scene_Data/Materials/Right.xml");
}

TEST_F(ConvertedSurfacesTest, ANodeMirroredByItsParentCullsTheOtherFaces)
{
    // Pivot mirrors in X; Cube inherits that one negative scale, while Twice adds its own negative
    // Z, and the two mirrorings cancel.
    Convert(Scene7({{"Paint", "lambert", {}}}, {{"Pivot", -1, {-1, 1, 1}, {}, false},
                                                {"Cube", 0, {1, 1, 1}, {0}, true},
                                                {"Twice", 0, {1, 1, -1}, {0}, true}}));
    ASSERT_TRUE(MaterialOf("Cube") && MaterialOf("Twice"));
    // One mirroring reverses the winding, so the other faces are culled.
    EXPECT_EQ(MaterialOf("Cube")->GetCullMode(), CULL_CW);
    EXPECT_EQ(MaterialOf("Twice")->GetCullMode(), CULL_CCW);
}

TEST_F(ConvertedSurfacesTest, EveryMaterialOfAnOlderModelKeepsItsIndex)
{
    // Seven materials written inside the model's geometry, the first, third and fifth equal,
    // and a triangle on each index.
    AsciiFbxWriter file("5.0.0");
    file.HeaderExtension(5000);
    file.Begin("Model").String("Model::Mesh");
    std::vector<double> points;
    std::vector<int32_t> corners;
    std::vector<int32_t> indices;
    // Triangle t has its own three points, moved t along X, and takes material index t.
    for (int32_t t = 0; t < 7; ++t)
    {
        points.insert(points.end(), {double(t), 0, 0, double(t) + 1, 0, 0, double(t), 1, 0});
        // For t = 1 the corners are 3, 4 and ~5 = -6, which closes the triangle.
        corners.insert(corners.end(), {3 * t, 3 * t + 1, ~(3 * t + 2)});
        indices.push_back(t);
    }
    file.Begin("Vertices");
    for (double value : points)
        file.Double(value);
    file.End();
    file.Begin("PolygonVertexIndex");
    for (int32_t value : corners)
        file.Int(value);
    file.End();
    // M0, M2 and M4 are all red; the loop below still expects each of the seven geometries to name
    // its own material.
    const double colours[7][3] = {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1},
                                  {1, 0, 0}, {1, 1, 1}, {0, 0, 0}};
    for (int m = 0; m < 7; ++m)
    {
        file.Begin("Material").String("Material::M" + std::to_string(m));
        file.Begin("Diffuse")
            .Double(colours[m][0])
            .Double(colours[m][1])
            .Double(colours[m][2])
            .End();
        file.End();
    }
    // Material indices are given per polygon, one for each of the seven triangles.
    file.Begin("MaterialAssignation").String("ByPolygon").End();
    file.Begin("Materials");
    for (int32_t value : indices)
        file.Int(value);
    file.End();
    file.End();
    Convert(file.Text());

    const StaticModel* shown = ShownBy("Mesh");
    ASSERT_TRUE(shown);
    // Seven geometries, one per distinct index, even where materials are equal.
    ASSERT_EQ(ModelOf(shown)->GetNumGeometries(), 7u);
    for (unsigned g = 0; g < 7; ++g)
    {
        const auto* material = static_cast<const Material*>(shown->GetMaterial(g));
        ASSERT_TRUE(material) << g;
        EXPECT_EQ(material->GetName(), "scene_Data/Materials/M" + std::to_string(g) + ".xml");
    }
}
