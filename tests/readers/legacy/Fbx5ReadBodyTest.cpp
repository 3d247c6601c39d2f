// The main read of 5.x files: the hierarchy of older files from their "Children" lists, producer
// cameras folded into the scene's settings, equal textures merged, the cycle check and the
// passes over lights and the camera switcher.
#include "Fbx5ReadFixture.h"

#include "geometry/FbxMesh.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/NodeMaterials.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/KeyAttr.h"
#include "animation/PropertyAnimation.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxFileTexture.h"
#include "objects/DataTypeRegistry.h"
#include "readers/legacy/LegacyScenePasses.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/LegacyCameraSettings.h"

using namespace kit;
using namespace kit_test;

using Fbx5ReadBodyTest = Fbx5ReadTest;
// Runs every TEST_P of this suite once for each encoding the fixture lists, so each body below is
// read from both a binary and an ASCII file.
FBX5_ENCODINGS(Fbx5ReadBodyTest);

namespace
{

// An old-layout model with its children's names.
template <class Writer>
void OldModel(Writer& w, const std::string& name, const std::vector<std::string>& children)
{
    BeginModel(w, name);
    Field(w, "Type", "Null");
    // A model without children writes no "Children" block at all, not an empty one; C and D below
    // take this path.
    if (!children.empty())
    {
        w.Begin("Children");
        // Each child is written with the "Model" prefix, the same way BeginModel writes the
        // model's own name, so a list entry names a model exactly as its record does.
        for (const std::string& child : children)
            w.String(child, "Model");
        w.End();
    }
    w.End();
}

// A new-layout object record of the type with its block.
template <class Writer, class Body>
void Object(Writer& w, const std::string& type, const std::string& name,
            const std::string& subType, Body body)
{
    // The name is written with the type as its prefix, so a model "Cube" is the "Model::Cube" that
    // the connection lists below refer to. The sub-type follows as a plain string and may be
    // empty.
    w.Begin(type).String(name, type).String(subType);
    body(w);
    w.End();
}

// Writes one "Connect" record per link, with the link's strings in order. The tests give a kind
// ("OO"), then the linked object, then the object it hangs under, so {"OO", "Model::B",
// "Model::A"} puts B under A.
template <class Writer>
void Connections(Writer& w, const std::vector<std::vector<std::string>>& links)
{
    w.Begin("Connections");
    for (const auto& link : links)
    {
        w.Begin("Connect");
        for (const std::string& value : link)
            w.String(value);
        w.End();
    }
    w.End();
}

} // namespace

TEST_P(Fbx5ReadBodyTest, OlderFilesBuildTheirHierarchyFromChildrenLists)
{
    // Version 5500 is below 5800, so the old layout is read and the hierarchy comes only from the
    // "Children" lists.
    ASSERT_TRUE(ReadFile(5500,
                         [](auto& w)
                         {
                             // "Missing" names no model. The test expects the read to succeed
                             // anyway, with B still placed under A.
                             OldModel(w, "A", {"B", "Missing"});
                             OldModel(w, "B", {"C"});
                             OldModel(w, "C", {});
                             // D appears in no list, so it is expected under the scene's root, as
                             // A is.
                             OldModel(w, "D", {});
                         }))
        << status.MessageText();
    FbxNode* root = scene->RootNodeOf();
    ASSERT_NE(Node("A"), nullptr);
    EXPECT_EQ(Node("A")->ParentNode(), root);
    EXPECT_EQ(Node("B")->ParentNode(), Node("A"));
    EXPECT_EQ(Node("C")->ParentNode(), Node("B"));
    EXPECT_EQ(Node("D")->ParentNode(), root);
}

TEST_P(Fbx5ReadBodyTest, ChildrenListsThatWouldMakeANodeItsOwnAncestorAreRefused)
{
    // Each list is untrusted: E and F name each other, G names itself.
    ASSERT_TRUE(ReadFile(5500,
                         [](auto& w)
                         {
                             OldModel(w, "E", {"F"});
                             OldModel(w, "F", {"E"});
                             OldModel(w, "G", {"G"});
                         }))
        << status.MessageText();
    FbxNode* e = Node("E");
    FbxNode* f = Node("F");
    ASSERT_TRUE(e && f && Node("G"));
    // The later link of the loop is refused: E stays F's parent and hangs under the root.
    EXPECT_EQ(f->ParentNode(), e);
    EXPECT_EQ(e->ParentNode(), scene->RootNodeOf());
    // G's list, which names G itself, is refused the same way, so G is left under the root.
    EXPECT_EQ(Node("G")->ParentNode(), scene->RootNodeOf());
}

TEST_P(Fbx5ReadBodyTest, AProducerCameraNodeIsFoldedIntoTheScenesProducerCamera)
{
    // Version 5800 with a "Definitions" block selects the new layout, where models sit in
    // "Objects" and are linked by "Connections".
    ASSERT_TRUE(ReadFile(5800,
                         [](auto& w)
                         {
                             WriteDefinitions(w, {"Model"});
                             w.Begin("Objects");
                             // The model is named "Producer Perspective" with the "Camera"
                             // sub-type. The test expects it to become no node and to feed the
                             // scene's perspective producer camera instead.
                             Object(w, "Model", "Producer Perspective", "Camera",
                                    [](auto& m)
                                    {
                                        Field(m, "Type", "Camera");
                                        m.Begin("Position").Double(1).Double(2).Double(3).End();
                                    });
                             Object(w, "Model", "Cube", "", [](auto& m) { Field(m, "Type", "Null"); });
                             w.End();
                             // This link hangs the producer camera under Cube. Because no node is
                             // made for the camera, Cube is expected to have no child afterwards.
                             Connections(w, {{"OO", "Model::Producer Perspective", "Model::Cube"}});
                         }))
        << status.MessageText();
    EXPECT_EQ(Node("Producer Perspective"), nullptr);
    ASSERT_NE(Node("Cube"), nullptr);
    EXPECT_EQ(Node("Cube")->CountChildren(), 0);
    auto* camera = static_cast<FbxCamera*>(
        scene->CameraSettings()->ProducerCameraOf(LegacyCameraSettings::kPerspective));
    // The z value 3 of the written Position (1, 2, 3) shows that the camera took its values from
    // the folded model.
    EXPECT_EQ(camera->position.ValueAsDouble3().v[2], 3.0);
}

TEST_P(Fbx5ReadBodyTest, EqualTexturesAreMergedOntoTheEarlierOne)
{
    ASSERT_TRUE(ReadFile(5800,
                         [](auto& w)
                         {
                             WriteDefinitions(w, {"Texture"});
                             w.Begin("Objects");
                             // The two textures differ only in their names and point at the same
                             // file, so apart from their names they are equal.
                             for (const char* name : {"T1", "T2"})
                                 Object(w, "Texture", name, "",
                                        [&](auto& t)
                                        {
                                            Field(t, "TextureName", (std::string("Texture::") + name).c_str());
                                            Field(t, "FileName", "/tmp/same.png");
                                        });
                             w.End();
                         }))
        << status.MessageText();
    // Exactly one texture survives, and it keeps the name of the one written first, T1.
    ASSERT_EQ(scene->CountTextures(), 1);
    EXPECT_STREQ(scene->TextureAt(0)->ReadName(), "T1");
}

TEST_P(Fbx5ReadBodyTest, EqualMaterialsMergeOnlyAcrossGeometries)
{
    // "Mesh" lists seven materials, three of them equal, with a triangle on each index: each
    // index keeps its own material. "Other" lists two materials equal to those three: they
    // merge onto the first two of them, so every layer entry still names a material that lives.
    const auto mesh = [](auto& w, const char* name, const std::vector<std::string>& colours)
    {
        BeginModel(w, name);
        std::vector<double> points;
        std::vector<int32_t> corners;
        for (size_t t = 0; t < colours.size(); ++t)
        {
            // Triangle t gets three points of its own, at x = t and x = t + 1; for t = 2 they are
            // (2, 0, 0), (3, 0, 0) and (2, 1, 0).
            points.insert(points.end(), {double(t), 0, 0, double(t) + 1, 0, 0, double(t), 1, 0});
            const int32_t first = int32_t(3 * t);
            // The last corner is stored as its bitwise complement, which ends the polygon: for t =
            // 1 the corners are 3, 4 and ~5, which is -6.
            corners.insert(corners.end(), {first, first + 1, ~(first + 2)});
        }
        Doubles(w, "Vertices", points);
        Ints(w, "PolygonVertexIndex", corners);
        std::vector<int32_t> indices;
        for (size_t m = 0; m < colours.size(); ++m)
        {
            // Material m of a model is named after the model and the index, for example
            // "Material::Mesh3".
            w.Begin("Material").String(std::string("Material::") + name + std::to_string(m));
            // Each channel is 1 when the colour name contains that channel and 0 otherwise:
            // "white" gives (1, 1, 1), while "black" or any other name gives (0, 0, 0).
            const double red = colours[m] == "red" || colours[m] == "white";
            const double green = colours[m] == "green" || colours[m] == "white";
            const double blue = colours[m] == "blue" || colours[m] == "white";
            w.Begin("Diffuse").Double(red).Double(green).Double(blue).End();
            w.End();
            indices.push_back(int32_t(m));
        }
        // Materials are assigned by polygon and the index list is 0, 1, ..., so polygon m uses
        // material m.
        Field(w, "MaterialAssignation", "ByPolygon");
        Ints(w, "Materials", indices);
        w.End();
    };
    ASSERT_TRUE(
        ReadFile(5000,
                 [&](auto& w)
                 {
                     // Indices 0, 2 and 4 are all red, so three materials of this mesh are equal.
                     mesh(w, "Mesh", {"red", "green", "red", "blue", "red", "white", "black"});
                     mesh(w, "Other", {"red", "red"});
                 }))
        << status.MessageText();
    FbxNode* node = Node("Mesh");
    // All seven materials survive under their own names, Mesh0 to Mesh6, because equal materials
    // within one geometry are not merged.
    ASSERT_EQ(NodeMaterials::CountMaterials(node), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(NodeMaterials::MaterialAt(node, i)->ReadName(), "Mesh" + std::to_string(i));
    FbxMesh* geometry = node->GeometryAttribute<FbxMesh>();
    ASSERT_NE(geometry, nullptr);
    const LayerElement* element = geometry->MaterialElementAt(0);
    ASSERT_NE(element, nullptr);
    // The layer's index array still maps polygon i to material i, so no entry was redirected to an
    // equal material.
    for (int32_t i = 0; i < 7; ++i)
    {
        int32_t index = -1;
        element->IndexArray()->CopyAt(i, &index, TypeCode::Integer);
        EXPECT_EQ(index, i);
    }
    FbxNode* other = Node("Other");
    ASSERT_EQ(NodeMaterials::CountMaterials(other), 2);
    // Other's two red materials are replaced, in order, by Mesh0 and Mesh2, the first two red
    // materials of Mesh.
    EXPECT_EQ(NodeMaterials::MaterialAt(other, 0), NodeMaterials::MaterialAt(node, 0));
    EXPECT_EQ(NodeMaterials::MaterialAt(other, 1), NodeMaterials::MaterialAt(node, 2));
    KitArray<FbxSurfaceMaterial*> materials;
    scene->CollectMembers(materials);
    // Seven materials remain in the scene: Other's two were merged away and none was added.
    EXPECT_EQ(materials.Count(), 7);
}

TEST_P(Fbx5ReadBodyTest, MaterialsOfNewerFilesAreNeverMerged)
{
    // Linked by name: a merged one would leave its models without it.
    ASSERT_TRUE(ReadFile(5800,
                         [](auto& w)
                         {
                             WriteDefinitions(w, {"Model", "Material"});
                             w.Begin("Objects");
                             Object(w, "Model", "Mesh", "",
                                    [](auto& m) { Field(m, "Type", "Null"); });
                             // Both materials have the same shading model and no other field, so
                             // only their names tell them apart.
                             for (const char* name : {"A", "B"})
                                 Object(w, "Material", name, "",
                                        [](auto& m) { Field(m, "ShadingModel", "phong"); });
                             w.End();
                             Connections(w, {{"OO", "Model::Mesh", "Model::Scene"},
                                             {"OO", "Material::A", "Model::Mesh"},
                                             {"OO", "Material::B", "Model::Mesh"}});
                         }))
        << status.MessageText();
    FbxNode* node = Node("Mesh");
    ASSERT_NE(node, nullptr);
    // Both stay on the node in their written order, A then B.
    ASSERT_EQ(NodeMaterials::CountMaterials(node), 2);
    EXPECT_STREQ(NodeMaterials::MaterialAt(node, 0)->ReadName(), "A");
    EXPECT_STREQ(NodeMaterials::MaterialAt(node, 1)->ReadName(), "B");
}

TEST_P(Fbx5ReadBodyTest, ACycleFailsTheReadUnlessTheRelaxedCheckIsAsked)
{
    auto cycle = [](auto& w)
    {
        WriteDefinitions(w, {"Model"});
        w.Begin("Objects");
        for (const char* name : {"A", "B"})
            Object(w, "Model", name, "", [](auto& m) { Field(m, "Type", "Null"); });
        w.End();
        // The last two links put B under A and A under B, which forms a loop.
        Connections(w, {{"OO", "Model::A", "Model::Scene"},
                        {"OO", "Model::B", "Model::A"},
                        {"OO", "Model::A", "Model::B"}});
    };
    // Under the default check, the loop fails the whole read with a malformed-scene status.
    EXPECT_FALSE(ReadFile(5800, cycle));
    EXPECT_EQ(status.Code(), KitStatus::MalformedScene);
    // Once the relaxed check is set in the import settings, the same file reads.
    settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", true);
    // The status is cleared so that the first read's failure code cannot show in the message of
    // the second read.
    status.Reset();
    EXPECT_TRUE(ReadFile(5800, cycle)) << status.MessageText();
}

TEST(Fbx5ScenePasses, OlderLightAngleNamesBecomeTheInnerAndOuterAngles)
{
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxScene* scene = FbxScene::MakeInManager(manager, "");
    FbxNode* node = FbxNode::MakeInManager(manager, "Lamp");
    FbxLight* light = FbxLight::MakeInManager(manager, "");
    scene->RootNodeOf()->AttachChild(node);
    node->ReplaceNodeAttribute(light);
    // The older names "HotSpot" and "Cone angle" are added as plain number properties, the way an
    // older file would carry them.
    PropertyRef::CreateOnObject(light, DataTypeOf(StandardDataType::Number), "HotSpot", "", false)
        .AssignAsDouble(30.0);
    PropertyRef::CreateOnObject(light, DataTypeOf(StandardDataType::Number), "Cone angle", "",
                                false)
        .AssignAsDouble(50.0);
    // The pass is expected to copy HotSpot into the inner angle and Cone angle into the outer
    // angle.
    CopyOlderLightAngles(*scene);
    EXPECT_EQ(light->innerAngle.ValueAsDouble(), 30.0);
    EXPECT_EQ(light->outerAngle.ValueAsDouble(), 50.0);
    manager->DisposeManager();
}

TEST(Fbx5ScenePasses, CameraSwitcherIndicesComeToIndexTheScenesCameras)
{
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxScene* scene = FbxScene::MakeInManager(manager, "");
    for (const char* name : {"A", "B"})
    {
        FbxNode* node = FbxNode::MakeInManager(manager, name);
        scene->RootNodeOf()->AttachChild(node);
        node->ReplaceNodeAttribute(FbxCamera::MakeInManager(manager, ""));
    }
    FbxNode* owner = FbxNode::MakeInManager(manager, "Switcher");
    auto* switcher = FbxCameraSwitcher::MakeInManager(manager, "");
    scene->RootNodeOf()->AttachChild(owner);
    owner->ReplaceNodeAttribute(switcher);
    // The switcher is registered in the scene's camera settings before the pass runs.
    scene->CameraSettings()->WriteCameraSwitcher(switcher);
    // The names are listed out of scene order, B before A, and "Nobody" matches no camera node.
    switcher->AppendCameraName("B");
    switcher->AppendCameraName("A");
    switcher->AppendCameraName("Nobody");
    auto* stack = FbxAnimStack::MakeInContainer(scene, "Take");
    auto* layer = FbxAnimLayer::MakeInContainer(scene, "Layer0");
    stack->JoinMember(layer);
    FbxAnimCurveNode* node = PropertyAnimation::CurveNodeInLayer(switcher->cameraIndex, layer, true);
    ASSERT_NE(node, nullptr);
    // The curve goes on channel 0 of the node, under the node's own name.
    FbxAnimCurve* curve = node->NewCurveOnChannel(node->ReadName(), 0);
    ASSERT_NE(curve, nullptr);
    // Keys at times 0 to 3 carry the values 1 to 4: one for each listed name, counted from 1, and
    // one past the end of the list.
    for (int i = 0; i < 4; ++i)
        curve->SetWholeKey(curve->AddDefaultKeyAt(TimeValue(i), nullptr), TimeValue(i),
                           float(i + 1), KeyAttrSettings());
    // The pass rewrites each key value from a position in the switcher's name list to the position
    // of that camera in the scene, both counted from 1.
    RemapCameraSwitcherIndices(*scene);
    // Name 1 is B, the scene's second camera, and name 2 is A, its first; "Nobody" and 4
    // name no camera.
    EXPECT_EQ(curve->ValueOfKey(0), 2.0f);
    EXPECT_EQ(curve->ValueOfKey(1), 1.0f);
    EXPECT_EQ(curve->ValueOfKey(2), 3.0f);
    EXPECT_EQ(curve->ValueOfKey(3), 4.0f);
    manager->DisposeManager();
}
