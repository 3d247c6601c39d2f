/*
 * Builds engine node trees from FBX scenes made in the ConverterTest fixture with BuildScene, then
 * checks them: the root's kind and components, child order, names and ids, each FBX node's link to
 * its engine node, shared models, cull modes, transforms after the Y/Z exchange, settings files
 * that fail to load, and a very deep chain. Saved writes a built tree to memory through SaveScene,
 * so the opening of its output can be matched. Build sets only the root kind and leaves every
 * other option at its default.
 */
#include "ConverterFixture.h"

#include "converter/FbxImporterException.h"
#include "converter/NodeTransform.h"
#include "converter/SceneBuilder.h"
#include "converter/UrhoNodeLink.h"
#include "engine/DebugRenderer.h"
#include "engine/Octree.h"
#include "engine/Scene.h"
#include "engine/StaticModel.h"
#include "engine/VectorBuffer.h"
#include "engine/Zone.h"
#include "geometry/FbxSurfaceLambert.h"
#include "geometry/NodeMaterials.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"

#include <string>

using namespace kit;
using namespace Urho3D;
using converter_test::ConverterTest;

namespace
{

std::string Saved(Node* root, bool binary = false)
{
    // SaveScene writes into this buffer, given as outputStream, rather than to a file; its bytes
    // come back as the string.
    VectorBuffer buffer;
    ConversionOptions options;
    options.outputStream = &buffer;
    options.binaryOutput = binary;
    SaveScene(root, options);
    return std::string(buffer.GetBuffer().begin(), buffer.GetBuffer().end());
}

void ExpectNear(const AffineMatrix& actual, const AffineMatrix& expected)
{
    // All sixteen elements are compared to within 1e-12, and each mismatch names its row and
    // column.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.Element(i, j), expected.Element(i, j), 1e-12) << i << "," << j;
}

AffineMatrix Rows(const Vec4d& x, const Vec4d& y, const Vec4d& z)
{
    // Only rows 0 to 2 are set; row 3 stays as a default-constructed AffineMatrix has it.
    AffineMatrix m;
    m.SetRowVector(0, x);
    m.SetRowVector(1, y);
    m.SetRowVector(2, z);
    return m;
}

} // namespace

class SceneBuilderTest : public ConverterTest
{
protected:
    SharedPtr<Node> Build(int rootKind = 0)
    {
        ConversionOptions options;
        // Root kind 0 gives a Scene root with its components; kind 1 gives a plain Node with none.
        options.rootKind = rootKind;
        return BuildScene(scene, options);
    }
};

TEST_F(SceneBuilderTest, SceneRootHasOctreeDebugRendererAndZone)
{
    // The alpha given is 0.1, but the zone is expected to have alpha 1, so only the red, green and
    // blue of the ambient colour carry over.
    scene->GlobalSettingsOf()->WriteAmbientColor(Color4d(0.25, 0.5, 0.75, 0.1));
    const SharedPtr<Node> root = Build();
    ASSERT_TRUE(root->IsInstanceOf<Scene>());
    const Vector<SharedPtr<Component>>& components = root->GetComponents();
    // Exactly three components. Octree must come first and DebugRenderer second; the Zone is found
    // by type.
    ASSERT_EQ(components.size(), 3u);
    EXPECT_TRUE(components[0]->IsInstanceOf<Octree>());
    EXPECT_TRUE(components[1]->IsInstanceOf<DebugRenderer>());
    const Zone* zone = root->GetComponent<Zone>();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetBoundingBox(), BoundingBox(-1000000.0f, 1000000.0f));
    EXPECT_EQ(zone->GetAmbientColor(), Color(0.25f, 0.5f, 0.75f, 1.0f));
    // Fog starts at the zone's 1e6 bound and ends one unit past it.
    EXPECT_EQ(zone->GetFogStart(), 1000000.0f);
    EXPECT_EQ(zone->GetFogEnd(), 1000001.0f);

    const std::string xml = Saved(root);
    // rfind with position 0 matches only at the start, so this checks the output opens with the
    // scene root's id of 1. A plain root opens with id 0 instead.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>\n<node id=\"1\">\n", 0), 0u) << xml;
    EXPECT_NE(xml.find("\t<component type=\"Octree\" id=\"1\" />\n"), std::string::npos);
}

TEST_F(SceneBuilderTest, RootKindOneIsAPlainNode)
{
    AddNode("child");
    const SharedPtr<Node> root = Build(1);
    EXPECT_FALSE(root->IsInstanceOf<Scene>());
    EXPECT_TRUE(root->GetComponents().empty());
    EXPECT_EQ(root->GetNumChildren(), 1u);
    EXPECT_EQ(Saved(root).rfind("<?xml version=\"1.0\"?>\n<node id=\"0\">\n", 0), 0u);
}

TEST_F(SceneBuilderTest, NodesComeDepthFirstWithTheirNames)
{
    FbxNode* a = AddNode("a");
    FbxNode* a1 = AddNode("a1", a);
    AddNode("a1x", a1);
    AddNode("same", a);
    FbxNode* b = AddNode("same");
    const SharedPtr<Node> root = Build();

    // The "same" under a and the top-level "same" stay two separate nodes. The top level holds
    // only a and the second "same".
    ASSERT_EQ(root->GetNumChildren(), 2u);
    Node* engineA = root->GetChild(0u);
    EXPECT_EQ(engineA->GetName(), "a");
    EXPECT_EQ(engineA->GetChild(0u)->GetName(), "a1");
    EXPECT_EQ(engineA->GetChild(0u)->GetChild(0u)->GetName(), "a1x");
    EXPECT_EQ(engineA->GetChild(1u)->GetName(), "same");
    EXPECT_EQ(root->GetChild(1u)->GetName(), "same");
    // Ids in walk order: the scene is 1.
    EXPECT_EQ(engineA->GetID(), 2u);
    // Walk order gives scene 1, a 2, a1 3, a1x 4, a's "same" 5 and the top-level "same" 6.
    EXPECT_EQ(engineA->GetChild(0u)->GetChild(0u)->GetID(), 4u);
    EXPECT_EQ(root->GetChild(1u)->GetID(), 6u);
    // Every FBX node finds its engine node.
    EXPECT_EQ(UrhoNodeOf(scene->RootNodeOf()), root.Get());
    EXPECT_EQ(UrhoNodeOf(b), root->GetChild(1u));
    // A null FBX node maps to no engine node.
    EXPECT_EQ(UrhoNodeOf(nullptr), nullptr);
}

TEST_F(SceneBuilderTest, MeshNodesShowTheirModel)
{
    FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    mesh->castsShadows.AssignAsBool(true);
    FbxNode* first = AddNode("first");
    first->ConnectNodeAttribute(mesh);
    AddNode("second")->ConnectNodeAttribute(mesh);
    const SharedPtr<Node> root = Build();

    const StaticModel* one = root->GetChild(0u)->GetComponent<StaticModel>();
    const StaticModel* two = root->GetChild(1u)->GetComponent<StaticModel>();
    ASSERT_TRUE(one && two);
    // One mesh on two nodes becomes one shared model, named after the first node that holds it:
    // scene_Data/Models/first.mdl.
    EXPECT_EQ(one->GetModel(), two->GetModel());
    EXPECT_EQ(one->GetModel()->GetName(), "scene_Data/Models/first.mdl");
    EXPECT_TRUE(one->GetCastShadows());
}

TEST_F(SceneBuilderTest, NodesMirroredInTheWorldCullTheOtherFaces)
{
    FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::MakeInContainer(scene, "m");
    // The cull mode follows the sign of the scale product down the chain. One negative component
    // gives CULL_CW, two cancel back to CULL_CCW. For example, unmirrored's -1 in y times
    // mirrored's -1 in x gives CCW.
    const struct
    {
        const char* name;
        const char* parent;
        double3 scale;
        CullMode cull;
    } cases[] = {
        {"mirrored", nullptr, {{-1, 1, 1}}, CULL_CW},
        // Mirrored by its parent alone, and by a grandparent.
        {"child", "mirrored", {{1, 1, 1}}, CULL_CW},
        {"grandchild", "child", {{1, 1, 1}}, CULL_CW},
        // Mirrored again: turned back.
        {"unmirrored", "mirrored", {{1, -1, 1}}, CULL_CCW},
        {"plain", nullptr, {{1, 1, 1}}, CULL_CCW},
        {"plainChild", "plain", {{1, 1, -1}}, CULL_CW},
    };
    for (const auto& c : cases)
    {
        // Parents are found by name, so each case must come after its parent in the table.
        FbxNode* node = AddNode(c.name, c.parent ? scene->FindNodeNamed(c.parent) : nullptr);
        node->lclScaling.AssignAsDouble3(c.scale);
        node->ConnectNodeAttribute(mesh);
        NodeMaterials::ConnectMaterial(node, lambert);
    }
    const SharedPtr<Node> root = Build();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Node* node = root->GetChild(c.name, true);
        ASSERT_TRUE(node);
        // The cull mode is read from the material in the model's slot 0, which comes from the
        // lambert connected to the node.
        const auto* material =
            static_cast<const Material*>(node->GetComponent<StaticModel>()->GetMaterial(0));
        ASSERT_TRUE(material);
        EXPECT_EQ(material->GetCullMode(), c.cull);
        EXPECT_EQ(material->GetShadowCullMode(), c.cull);
    }
}

TEST_F(SceneBuilderTest, NodeTransformComesFromTheStaticValues)
{
    FbxNode* node = AddNode("mirrored");
    node->lclTranslation.AssignAsDouble3(double3{{1, 2, 3}});
    // A single negative component, -2 in x, mirrors the node.
    node->lclScaling.AssignAsDouble3(double3{{-2, 1, 1}});
    const SharedPtr<Node> root = Build();
    const Node* converted = root->GetChild(0u);
    // Y and Z exchanged.
    EXPECT_EQ(converted->GetPosition(), Vector3(1, 3, 2));
    // A mirrored matrix gives three negative scale components.
    const Vector3 scale = converted->GetScale();
    EXPECT_LT(scale.x_, 0.0f);
    EXPECT_LT(scale.y_, 0.0f);
    EXPECT_LT(scale.z_, 0.0f);
}

TEST_F(SceneBuilderTest, CamerasAndLightsTurnBeforeTheAxisChange)
{
    FbxNode* aimed = AddNode("aimed");
    aimed->ConnectNodeAttribute(FbxCamera::MakeInContainer(scene, "c1"));
    aimed->ConnectLookAtTargetNode(AddNode("target"));
    FbxNode* free = AddNode("free");
    free->ConnectNodeAttribute(FbxCamera::MakeInContainer(scene, "c2"));
    FbxNode* lamp = AddNode("lamp");
    lamp->ConnectNodeAttribute(FbxLight::MakeInContainer(scene, "l"));
    FbxNode* plain = AddNode("plain");

    const struct
    {
        FbxNode* node;
        AffineMatrix rotation;
    } cases[] = {
        {aimed, Rows({1, 0, 0}, {0, 0, -1}, {0, 1, 0})},
        {free, Rows({0, 0, 1}, {1, 0, 0}, {0, 1, 0})},
        {lamp, Rows({-1, 0, 0}, {0, -1, 0}, {0, 0, 1})},
        {plain, AffineMatrix()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node->ReadName());
        // Each expected rotation is passed through EngineAxesOf, so the turn is applied before the
        // axis change.
        ExpectNear(NodeTransformAt(c.node, TimeValue::Infinite()), EngineAxesOf(c.rotation));
    }
}

TEST(EngineAxes, ExchangeYAndZ)
{
    double elements[16];
    // Element i holds i, so the output shows where each element moved.
    for (int i = 0; i < 16; ++i)
        elements[i] = i;
    const AffineMatrix swapped = EngineAxesOf(AffineMatrix(elements));
    // Reading these as four rows of four: positions 1 and 2 swap within each row, and rows 1 and 2
    // swap. Row 1, which was 4 5 6 7, becomes 8 10 9 11.
    const double expected[16] = {0, 2, 1, 3, 8, 10, 9, 11, 4, 6, 5, 7, 12, 14, 13, 15};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(swapped.Data()[i], expected[i]) << i;
}

TEST_F(SceneBuilderTest, GeometricTransformPlacesTheModel)
{
    FbxNode* node = AddNode("n");
    node->WriteGeometricTranslation(kSourcePivotSet, {1, 2, 3});
    node->WriteGeometricScaling(kSourcePivotSet, {2, 2, 2});
    // Translation (1,2,3), no rotation and scale 2 form the expected matrix. A node with no
    // geometric values gives the default matrix.
    ExpectNear(GeometricTransformOf(node), AffineMatrix({1, 2, 3}, {}, {2, 2, 2}));
    ExpectNear(GeometricTransformOf(AddNode("m")), AffineMatrix());
}

TEST_F(SceneBuilderTest, ASettingsFileThatDoesNotLoadStopsTheBuild)
{
    // The missing closing bracket keeps the file from loading. A file that does not exist gets the
    // same message.
    folder.Write("broken.xml", "<settings");
    for (const std::string& name : {folder / "missing.xml", folder / "broken.xml"})
    {
        ConversionOptions options;
        options.settingsName = name;
        try
        {
            BuildScene(scene, options);
            FAIL() << "no exception for " << name;
        }
        catch (const FbxImporterException& error)
        {
            EXPECT_EQ(error.Message(), "Can't load settings file");
        }
    }
    // Not read at all without the use-settings flag.
    ConversionOptions options;
    options.settingsName = folder / "missing.xml";
    // With useSettings off, the file is never read, so even a missing one throws nothing.
    options.useSettings = false;
    EXPECT_NO_THROW(BuildScene(scene, options));
}

// A suite of its own: the chain takes a while to build under the sanitizers.
class DeepNodeChain : public SceneBuilderTest
{
};

TEST_F(DeepNodeChain, ConvertsWithoutRecursion)
{
    // The chain is 100000 nodes deep below a plain root (root kind 1).
    constexpr int kDepth = 100000;
    FbxNode* parent = scene->RootNodeOf();
    for (int i = 0; i < kDepth; ++i)
        parent = AddNode("n", parent);
    const SharedPtr<Node> root = Build(1);
    const Node* deepest = UrhoNodeOf(parent);
    ASSERT_NE(deepest, nullptr);
    int depth = 0;
    // Parent steps are counted from the deepest node up to the root. A count of exactly kDepth
    // shows every link of the chain was converted and joined.
    for (const Node* node = deepest; node != root; node = node->GetParent())
        ++depth;
    EXPECT_EQ(depth, kDepth);
    // Binary: the XML form of such a chain indents each level one tab deeper.
    EXPECT_FALSE(Saved(root, true).empty());
}
