// Models of 6.x files with their attributes, the connections between them, and the passes after
// the read that fold producer cameras and the camera switcher into the scene's settings.
#include "Fbx6ReadFixture.h"

#include "foundation/KitStatus.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxDeformer.h"
#include "geometry/FbxLayeredTexture.h"
#include "geometry/FbxMesh.h"
#include "objects/ObjectCast.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraStereo.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxSkeleton.h"
#include "scene/LegacyCameraSettings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>

#include <string>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

// A "Model" record of the subtype; fill writes its fields and block.
template <class Writer, class Fill>
void WriteModel(Writer& writer, const std::string& name, const std::string& subType, Fill fill)
{
    // Every model is written as version 232; the version-and-shading test expects 231 to mark a
    // node as a legacy model, so 232 keeps these models non-legacy unless a test asks otherwise.
    BeginObject(writer, "Model", name, subType);
    writer.Begin("Version").Int(232).End();
    fill(writer);
    writer.End();
}

// Writes a bare "Null" model with only its version record, for tests that need a node and nothing
// on it.
template <class Writer> void WriteModel(Writer& writer, const std::string& name)
{
    WriteModel(writer, name, "Null", [](Writer&) {});
}

// A letter value: a char in binary files, a bare token in ASCII ones.
template <class Writer> Writer& Letter(Writer& writer, char letter)
{
    // With if constexpr only the matching branch is instantiated, so each writer type needs just
    // the call it has: Char for the binary writer, Token for any other writer.
    if constexpr (std::is_same_v<Writer, BinaryFbxWriter>)
        return writer.Char(letter);
    else
        return writer.Token(std::string(1, letter));
}

// The names come from the reader's model list in the order Sorted gives them; the case test
// expects "Cube" before "cube".
std::vector<std::string> ModelNames(Fbx6Reader& reader)
{
    std::vector<std::string> names;
    for (const ModelNameList::Entry& entry : reader.ModelsByName().Sorted())
        names.push_back(entry.name.ConstChars());
    return names;
}

// Copies the three components into a vector so EXPECT_EQ can compare them with a braced list and
// print both sides on failure.
std::vector<double> Vector(const PropertyRef& property)
{
    double3 value = property.ValueAsDouble3();
    return {value.v[0], value.v[1], value.v[2]};
}

} // namespace

using Fbx6ModelsTest = Fbx6ReadTest;
FBX6_ENCODINGS(Fbx6ModelsTest);

TEST_P(Fbx6ModelsTest, ModelNamesDifferingInCaseAreBothKept)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            // Only the "Model" definition is written; no connections are written, so nothing here
            // depends on parenting.
            WriteDefinitions(w, {"Model"});
            w.Begin("Objects");
            WriteModel(w, "Cube");
            WriteModel(w, "cube");
            w.End();
        }))
        << status.MessageText();
    // Both spellings survive in the reader's name list, so the model names are matched with case
    // kept.
    EXPECT_EQ(ModelNames(*reader), (std::vector<std::string>{"Cube", "cube"}));
    // The two records give two distinct objects rather than one found twice.
    EXPECT_NE(ObjectNamed("Model::Cube"), ObjectNamed("Model::cube"));
    // A lower-case lookup finds a node, so the second model reached the scene tree as well.
    EXPECT_NE(scene->FindNodeNamed("cube"), nullptr);
}

TEST_P(Fbx6ModelsTest, ProducerCamerasFoldIntoTheSceneSettings)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Model"});
            w.Begin("Objects");
            // Each camera carries the same data twice: a "Position" field of (1, 2, 3) and a
            // "Position" property of (9, 9, 9), so the test can tell which one each camera keeps.
            for (const char* name : {"Producer Perspective", "Producer Top", "Kept Camera"})
                WriteModel(w, name, "Camera",
                           [](auto& m)
                           {
                               // This field is what a producer camera keeps; any other camera's
                               // property overrides it.
                               m.Begin("Position").Double(1).Double(2).Double(3).End();
                               // The block's value does not win over a producer camera's field.
                               m.Begin("Properties60");
                               BeginProperty(m, "Position", "Vector", nullptr, "N")
                                   .Double(9)
                                   .Double(9)
                                   .Double(9)
                                   .End();
                               m.End();
                           });
            w.End();
        }))
        << status.MessageText();
    // The two producer cameras are folded into the camera settings, so neither a "Model::" object
    // nor a scene node remains under their names.
    for (const char* name : {"Producer Perspective", "Producer Top"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(ObjectNamed((std::string("Model::") + name).c_str()), nullptr);
        EXPECT_EQ(scene->FindNodeNamed(name), nullptr);
    }
    // Only the ordinary camera is left in the reader's model list.
    EXPECT_EQ(ModelNames(*reader), std::vector<std::string>{"Kept Camera"});
    LegacyCameraSettings* settings = scene->CameraSettings();
    ASSERT_NE(settings, nullptr);
    // The top producer camera is reached through the settings' kTop slot, not by name.
    auto* top = static_cast<FbxCamera*>(settings->ProducerCameraOf(LegacyCameraSettings::kTop));
    ASSERT_NE(top, nullptr);
    // The field's (1, 2, 3) wins over the property's (9, 9, 9) for the producer camera.
    EXPECT_EQ(Vector(top->position), (std::vector<double>{1, 2, 3}));
    // Any other camera keeps what its block says.
    FbxNode* kept = scene->FindNodeNamed("Kept Camera");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->CameraAttribute(), nullptr);
    // For the kept camera the property's (9, 9, 9) wins instead.
    EXPECT_EQ(Vector(kept->CameraAttribute()->position), (std::vector<double>{9, 9, 9}));
}

TEST_P(Fbx6ModelsTest, AReplacedSwitchersNodeLeavesEveryNameMap)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Model"});
            w.Begin("Objects");
            // Both switchers carry the same records, so only the survivor's identity tells them
            // apart.
            for (const char* name : {"First Switcher", "Second Switcher"})
                WriteModel(w, name, "CameraSwitcher",
                           [](auto& m)
                           {
                               // Read back as the switcher's default camera index, 2.
                               m.Begin("CameraId").Int(2).End();
                               // Full names are written; the switcher is expected to keep them
                               // without the "Model::" prefix, e.g. "Model::Right" becomes
                               // "Right".
                               m.Begin("CameraIndexName")
                                   .String("Model::Left")
                                   .String("Model::Right")
                                   .End();
                           });
            w.End();
        }))
        << status.MessageText();
    // The first switcher is gone from the object map and from the reader's model list, not just
    // replaced in the settings.
    EXPECT_EQ(ObjectNamed("Model::First Switcher"), nullptr);
    EXPECT_EQ(ModelNames(*reader), std::vector<std::string>{"Second Switcher"});
    FbxNode* second = scene->FindNodeNamed("Second Switcher");
    ASSERT_NE(second, nullptr);
    FbxCameraSwitcher* switcher = second->CameraSwitcherAttribute();
    ASSERT_NE(switcher, nullptr);
    // The settings point at the very attribute of the surviving node.
    EXPECT_EQ(scene->CameraSettings()->CameraSwitcher(), switcher);
    EXPECT_EQ(switcher->DefaultCameraIndexOf(), 2);
    ASSERT_EQ(switcher->CameraNameCount(), 2);
    EXPECT_STREQ(switcher->CameraNameAt(1), "Right");
}

TEST_P(Fbx6ModelsTest, ConnectionsLinkByFullNames)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Model", "Deformer"});
            w.Begin("Objects");
            WriteModel(w, "Parent");
            WriteModel(w, "Child");
            // A model of subtype "Unknown" is read as a node with no attribute, which is what the
            // "Twist" connection below relies on.
            WriteModel(w, "Bare", "Unknown", [](auto&) {});
            for (const char* name : {"Bend", "Twist"})
                BeginObject(w, "Deformer", name, "Bender").Begin("Version").Int(100).End().End();
            w.End();
            w.Begin("Connections");
            // "Model::Scene" as destination stands for the root node, as the parent check below
            // shows.
            Connect(w, "OO", "Model::Parent", "Model::Scene");
            // A node keeps the parent read last.
            Connect(w, "OO", "Model::Child", "Model::Bare");
            // The same link is written twice; the single child counted on "Parent" shows the
            // duplicate adds nothing.
            Connect(w, "OO", "Model::Child", "Model::Parent");
            Connect(w, "OO", "Model::Child", "Model::Parent");
            // A deformer goes to the node's attribute; a node without one drops it.
            Connect(w, "OO", "Deformer::Bend", "Model::Child");
            Connect(w, "OO", "Deformer::Twist", "Model::Bare");
            // Kinds of three letters or one are none.
            Connect(w, "OOO", "Model::Bare", "Model::Child");
            Connect(w, "O", "Model::Bare", "Model::Child");
            // An unknown source is passed over without failing the read.
            Connect(w, "OO", "Model::Nowhere", "Model::Child");
            w.End();
        }))
        << status.MessageText();
    FbxNode* parent = scene->FindNodeNamed("Parent");
    FbxNode* child = scene->FindNodeNamed("Child");
    ASSERT_TRUE(parent && child);
    // Connected to "Model::Scene", "Parent" hangs directly below the root node.
    EXPECT_EQ(parent->ParentNode(), scene->RootNodeOf());
    // "Child" was linked to "Bare" first and then to "Parent"; the later link wins.
    EXPECT_EQ(child->ParentNode(), parent);
    EXPECT_EQ(parent->CountChildren(), 1);
    EXPECT_EQ(child->CountChildren(), 0);
    // "Bare" loses the child it was linked to first.
    EXPECT_EQ(ObjectCast<FbxNode>(ObjectNamed("Model::Bare"))->CountChildren(), 0);
    FbxObject* bend = ObjectNamed("Deformer::Bend");
    FbxObject* twist = ObjectNamed("Deformer::Twist");
    ASSERT_TRUE(bend && twist);
    // "Bend" is a source of the mesh-less node's first attribute, not of the node itself.
    EXPECT_TRUE(child->NodeAttributeAt(0)->RootProperty().HasSourceObject(bend));
    EXPECT_FALSE(child->RootProperty().HasSourceObject(bend));
    // "Twist" found no attribute on "Bare", so its only destination is the document it was read
    // into.
    EXPECT_EQ(twist->RootProperty().DestinationObjectCount(), 1) << "only its document";
}

TEST_P(Fbx6ModelsTest, CyclesFailTheReadUnlessTheCheckIsRelaxed)
{
    // A hangs below the scene, B below A, and A below B, which closes a loop A to B to A.
    auto fill = [](auto& w)
    {
        WriteDefinitions(w, {"Model"});
        w.Begin("Objects");
        WriteModel(w, "A");
        WriteModel(w, "B");
        w.End();
        w.Begin("Connections");
        Connect(w, "OO", "Model::A", "Model::Scene");
        Connect(w, "OO", "Model::B", "Model::A");
        Connect(w, "OO", "Model::A", "Model::B");
        w.End();
    };
    for (bool relaxed : {false, true})
    {
        SCOPED_TRACE(relaxed);
        // Each pass starts from a cleared status and a new scene, so the second read neither
        // inherits the first pass's error nor the objects it left behind; document must be pointed
        // at the new scene too.
        status.Reset();
        scene = FbxScene::MakeInManager(manager, "scene");
        document = scene;
        // This option is what decides whether the loop fails the read.
        settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", relaxed);
        // The read returns true only when the check is relaxed.
        EXPECT_EQ(ReadFile(fill), relaxed);
        if (!relaxed)
        {
            EXPECT_STREQ(status.MessageText(), "Cycle(s) detected in the scene graph");
        }
    }
}

TEST_P(Fbx6ModelsTest, VersionAndShadingOfAModel)
{
    // Each case is a model version, an optional shading letter and what the node should report:
    // version 231 marks a legacy model, letter 'F' gives shading mode 2, 'U' gives 5, and no
    // record leaves mode 0.
    const struct
    {
        int32_t version;
        char shading; // 0: no "Shading" record
        bool legacy;
        int32_t shadingMode;
    } kCases[] = {{231, 'F', true, 2}, {232, 0, false, 0}, {232, 'U', false, 5}};
    for (const auto& c : kCases)
    {
        // Version and letter are packed into one traced number, e.g. 232 and 'U' give 232085.
        SCOPED_TRACE(c.version * 1000 + c.shading);
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Model"});
                w.Begin("Objects");
                BeginObject(w, "Model", "Thing", "Null");
                w.Begin("Version").Int(c.version).End();
                // The "Shading" record is left out entirely when the letter is 0, the case that
                // expects mode 0.
                if (c.shading)
                    Letter(w.Begin("Shading"), c.shading).End();
                // The first End closes the model, the second the "Objects" section.
                w.End();
                w.End();
            }))
            << status.MessageText();
        FbxNode* node = scene->FindNodeNamed("Thing");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->IsLegacyModel(), c.legacy);
        EXPECT_EQ(node->ShadingModeOf(), c.shadingMode);
    }
}

TEST_P(Fbx6ModelsTest, ModelsNamingOneAttributeShareIt)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Model"});
            w.Begin("Objects");
            // Both lights name the same attribute but ask for different intensities, 42 and 7.
            for (const auto& model : {std::pair{"First", 42.0}, std::pair{"Second", 7.0}})
                WriteModel(w, model.first, "Light",
                           [&](auto& m)
                           {
                               m.Begin("NodeAttributeName").String("NodeAttribute::Lamp").End();
                               // The second model's attribute records are not its own.
                               m.Begin("Properties60");
                               BeginProperty(m, "Intensity", "Number", nullptr, "AN")
                                   .Double(model.second)
                                   .End();
                               m.End();
                           });
            w.End();
        }))
        << status.MessageText();
    FbxNode* first = scene->FindNodeNamed("First");
    FbxNode* second = scene->FindNodeNamed("Second");
    ASSERT_TRUE(first && second);
    FbxLight* light = first->LightAttribute();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(second->LightAttribute(), light);
    EXPECT_EQ(ObjectNamed("NodeAttribute::Lamp"), light);
    // The shared light keeps the first model's intensity, 42, so the second model's properties are
    // not applied to it.
    EXPECT_EQ(light->intensity.ValueAsDouble(), 42.0);
}

TEST_P(Fbx6ModelsTest, ABareLimbNodeSizeIsInHundredths)
{
    const struct
    {
        bool inProperties;
        double size;
    } kCases[] = {{false, 50.0}, {true, 0.5}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.inProperties);
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Model"});
                w.Begin("Objects");
                WriteModel(w, "Bone", "LimbNode",
                           [&](auto& m)
                           {
                               // The same 0.5 is written in either place, so only the place
                               // decides the resulting size.
                               if (c.inProperties)
                                   m.Begin("Properties").Begin("Size").Double(0.5).End().End();
                               else
                                   m.Begin("Size").Double(0.5).End();
                           });
                w.End();
            }))
            << status.MessageText();
        // SkeletonAttribute is called on the found node without a null check, so a missing "Bone"
        // node crashes this test rather than failing it.
        FbxSkeleton* skeleton = scene->FindNodeNamed("Bone")->SkeletonAttribute();
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->size.ValueAsDouble(), c.size);
    }
}

TEST_P(Fbx6ModelsTest, LightFieldsAreReadFromLightTypeVersion202On)
{
    const struct
    {
        int32_t version;
        bool read;
    } kCases[] = {{201, false}, {202, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Model"});
                w.Begin("Objects");
                WriteModel(w, "Lamp", "Light",
                           [&](auto& m)
                           {
                               // Written first, so the version is known before the fields it
                               // governs.
                               m.Begin("LightTypeVersion").Int(c.version).End();
                               m.Begin("Intensity").Double(42).End();
                               // "LightType" is expected to read as 2 in both cases, so the
                               // version gates "Intensity" but not this field.
                               m.Begin("LightType").Int(2).End();
                           });
                w.End();
            }))
            << status.MessageText();
        FbxLight* light = scene->FindNodeNamed("Lamp")->LightAttribute();
        ASSERT_NE(light, nullptr);
        // For version 201 this only checks that the intensity is not 42; the value it keeps
        // instead is left unchecked.
        EXPECT_EQ(light->intensity.ValueAsDouble() == 42.0, c.read);
        EXPECT_EQ(light->lightType.ValueAsInteger(), 2);
    }
}

// Older exporters write the render size as "AspectW" and "AspectH": the camera's size, unless
// the block gives it under the current names too.
TEST_P(Fbx6ModelsTest, OlderAspectNamesGiveTheCamerasRenderSize)
{
    const struct
    {
        bool currentNames;
        double width;
        double height;
    } kCases[] = {{false, 1920, 1080}, {true, 640, 480}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.currentNames);
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Model"});
                w.Begin("Objects");
                WriteModel(w, "Eye", "Camera",
                           [&](auto& m)
                           {
                               m.Begin("Properties60");
                               // The old names are always written, so the second case checks
                               // precedence rather than absence.
                               BeginProperty(m, "AspectW", "double", nullptr, "").Double(1920).End();
                               BeginProperty(m, "AspectH", "double", nullptr, "").Double(1080).End();
                               if (c.currentNames)
                               {
                                   BeginProperty(m, "AspectWidth", "double", nullptr, "")
                                       .Double(640)
                                       .End();
                                   BeginProperty(m, "AspectHeight", "double", nullptr, "")
                                       .Double(480)
                                       .End();
                               }
                               m.End();
                           });
                w.End();
            }))
            << status.MessageText();
        FbxCamera* camera = scene->FindNodeNamed("Eye")->CameraAttribute();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->aspectWidth.ValueAsDouble(), c.width);
        EXPECT_EQ(camera->aspectHeight.ValueAsDouble(), c.height);
    }
}

TEST_P(Fbx6ModelsTest, LayerBlendModesOutsideTheKnownOnesBecomeNormal)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"LayeredTexture"});
            w.Begin("Objects");
            BeginObject(w, "LayeredTexture", "Stack", "");
            w.Begin("Version").Int(100).End();
            // Four layers with modes 31, -1, 30 and 0; the expected modes are 5, 5, 30 and 0, so
            // 31 and -1 are out of range and become 5, while 30 and 0 are kept.
            w.Begin("BlendModes").Int(31).Int(-1).Int(30).Int(0).End();
            w.End();
            w.End();
        }))
        << status.MessageText();
    auto* texture = ObjectCast<FbxLayeredTexture>(ObjectNamed("LayeredTexture::Stack"));
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->LayerEntryCount(), 4);
    // Listed in layer order, matching the four modes written above.
    const int kExpected[] = {5, 5, 30, 0};
    for (int i = 0; i < 4; ++i)
    {
        // A sentinel outside every valid mode, so a call that returns true without writing the
        // mode would still fail.
        int mode = -2;
        double alpha = 0;
        EXPECT_TRUE(texture->LayerBlendMode(i, mode));
        EXPECT_TRUE(texture->LayerAlpha(i, alpha));
        EXPECT_EQ(mode, kExpected[i]) << i;
        // No alphas were written, so each layer keeps an alpha of 1.
        EXPECT_EQ(alpha, 1.0) << i;
    }
}

TEST_P(Fbx6ModelsTest, ShapesNamedWithADotGiveOneBlendShapeWithAChannelEach)
{
    const struct
    {
        std::vector<std::string> shapes;
        std::string blendShape;
        std::vector<std::string> channels;
    } kCases[] = {
        {{"Shape::Head.Smile", "Shape::Head.Frown"}, "Head", {"Smile", "Frown"}},
        {{"Shape::Blink", "Shape::Head.Frown"}, "", {"Blink", "Frown"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.shapes[0]);
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Model"});
                w.Begin("Objects");
                WriteModel(w, "Face", "Mesh",
                           [&](auto& m)
                           {
                               // A single triangle; -3 is the complement of index 2 and closes the
                               // polygon.
                               m.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
                               m.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
                               for (const std::string& shape : c.shapes)
                               {
                                   m.Begin("Shape").String(shape);
                                   // Each shape moves only vertex 2, so one shape is one target
                                   // with one vertex.
                                   m.Begin("Indexes").IntArray({2}).End();
                                   m.Begin("Vertices").DoubleArray({0, 0, 1}).End();
                                   m.End();
                               }
                           });
                w.End();
            }))
            << status.MessageText();
        FbxMesh* mesh = scene->FindNodeNamed("Face")->MeshAttribute();
        ASSERT_NE(mesh, nullptr);
        // Both shapes go into one blend shape deformer, never one deformer per shape.
        ASSERT_EQ(mesh->DeformerCountOfType(kBlendShapeDeformer), 1);
        auto* blend = ObjectCast<FbxBlendShape>(mesh->DeformerOfTypeAt(0, kBlendShapeDeformer));
        ASSERT_NE(blend, nullptr);
        EXPECT_EQ(blend->ReadName(), c.blendShape);
        std::vector<std::string> channels;
        for (int32_t i = 0; i < blend->ChannelCount(); ++i)
            channels.push_back(blend->ChannelAt(i)->ReadName());
        EXPECT_EQ(channels, c.channels);
        ASSERT_EQ(blend->ChannelAt(0)->TargetCount(), 1);
        // The single target of a channel sits at the full weight of 100.
        EXPECT_EQ(blend->ChannelAt(0)->FullWeights()[0], 100.0);
    }
}

TEST_P(Fbx6ModelsTest, BinaryFilesExtractTheStereoCamerasPrecomputedFile)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Model"});
            w.Begin("Objects");
            WriteModel(w, "Rig", "CameraStereo",
                       [](auto& m)
                       {
                           m.Begin("Properties60");
                           // The stored full path and the relative name; only the relative name is
                           // checked, and it is also the file name looked for below.
                           BeginProperty(m, "PrecompFileName", "KString", nullptr, "N")
                               .String("C:/rigs/stereo.bin")
                               .End();
                           BeginProperty(m, "RelativePrecompFileName", "KString", nullptr, "N")
                               .String("stereo.bin")
                               .End();
                           m.End();
                           // Raw bytes are only meaningful to the binary writer; the ASCII case
                           // expects nothing to be extracted.
                           m.Begin("PrecompFileContent").Raw("abc").End();
                       });
            w.End();
        }))
        << status.MessageText();
    auto* stereo = ObjectCast<FbxCameraStereo>(scene->FindNodeNamed("Rig")->DefaultNodeAttribute());
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->relativePrecompFileName.ValueAsString(), KitString("stereo.bin"));
    std::vector<std::string> extracted;
    // The extracted file may land in any subfolder of the test folder, so the whole tree is
    // searched for files named "stereo.bin", and each one is read whole.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        if (entry.path().filename() == "stereo.bin")
        {
            std::ifstream in(entry.path(), std::ios::binary);
            extracted.emplace_back(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
        }
    // ASCII files keep no such content.
    EXPECT_EQ(extracted, GetParam() == Encoding::Binary ? std::vector<std::string>{"abc"}
                                                        : std::vector<std::string>{});
}
