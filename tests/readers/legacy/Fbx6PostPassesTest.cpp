// The passes after a 6.x read: shape weights kept as properties named after the shape become the
// channel's "DeformPercent" with their curves, subdivisions find their level meshes, trimmed
// surfaces their regions, layered textures the alphas of their layers, the camera switcher's
// indices name the scene's cameras, and objects of nested documents lose the document prefix.
#include "Fbx6ReadFixture.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxBoundary.h"
#include "geometry/FbxDeformer.h"
#include "geometry/FbxLayeredTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSubDiv.h"
#include "geometry/FbxTrimNurbsSurface.h"
#include "objects/ObjectCast.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxNode.h"

#include <cstring>
#include <string>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

// One second in the units of "KeyTime" and "LocalTime", which are written as multiples of it.
constexpr int64_t kSecond = 46186158000;

// Unlike the fixture's Connect, this one always writes the kind "OO".
template <class Writer>
void Connect(Writer& writer, const std::string& source, const std::string& destination)
{
    writer.Begin("Connect").String("OO").String(source).String(destination).End();
}

// A channel with its default value and linear keys of the values at 0, 1, 2 ... seconds.
template <class Writer>
void KeyedChannel(Writer& writer, const std::string& name, double defaultValue,
                  const std::vector<float>& values)
{
    // Keys fall on whole seconds in order: values {10, 60} give keys at 0 and 1 second.
    std::vector<int64_t> ticks;
    for (size_t i = 0; i < values.size(); ++i)
        ticks.push_back(int64_t(i) * kSecond);
    writer.Begin("Channel").String(name);
    writer.Begin("Default").Double(defaultValue).End();
    writer.Begin("KeyVer").Int(4009).End();
    writer.Begin("KeyTime").LongArray(ticks).End();
    writer.Begin("KeyValueFloat").FloatArray(values).End();
    writer.Begin("KeyAttrFlags").IntArray({0x4}).End();
    writer.Begin("KeyAttrDataFloat").FloatArray({0, 0, 0, 0}).End();
    // A single attribute entry with a reference count of every key, so one set of flags and data
    // serves all keys.
    writer.Begin("KeyAttrRefCount").IntArray({int32_t(values.size())}).End();
    writer.End();
}

// "Takes" with the one take "Walk" in which the model's channel is keyed.
template <class Writer>
void TakeAnimating(Writer& writer, const std::string& model, const std::string& channel,
                   double defaultValue, const std::vector<float>& values)
{
    // The current take and the only take are both "Walk", which is the stack name the tests look
    // up afterwards.
    writer.Begin("Takes");
    writer.Begin("Current").String("Walk").End();
    writer.Begin("Take").String("Walk");
    // Four seconds, which covers the keys of the short value lists used here.
    writer.Begin("LocalTime").Long(0).Long(4 * kSecond).End();
    writer.Begin("ReferenceTime").Long(0).Long(4 * kSecond).End();
    // The take refers to the model by its full "Model::" name.
    writer.Begin("Model").String("Model::" + model);
    KeyedChannel(writer, channel, defaultValue, values);
    writer.End();
    writer.End();
    writer.End();
}

template <class Writer> void WriteTriangle(Writer& writer)
{
    writer.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    writer.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
}

template <class Writer> void WriteModel(Writer& writer, const std::string& name)
{
    BeginObject(writer, "Model", name, "Null").Begin("Version").Int(232).End().End();
}

} // namespace

class Fbx6PostPassesTest : public Fbx6ReadTest
{
protected:
    // A fresh scene to read into, for each case of a table.
    void FreshScene()
    {
        status.Reset();
        scene = FbxScene::MakeInManager(manager, "scene");
        document = scene;
    }
};

FBX6_ENCODINGS(Fbx6PostPassesTest);

TEST_P(Fbx6PostPassesTest, AShapeWeightPropertyBecomesTheChannelsDeformPercent)
{
    const struct
    {
        const char* label;
        bool onMesh; // the weight is the mesh's own property, else its node's
        bool animated;
        int shapes; // of the name the property has
    } kCases[] = {
        {"on the node", false, true, 1},
        {"on the mesh", true, true, 1},
        {"without curves", false, false, 1},
        // The first channel takes the weight; the second finds no property left.
        {"two shapes of one name", false, true, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        FreshScene();
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Model"});
                w.Begin("Objects");
                BeginObject(w, "Model", "Face", "Mesh");
                w.Begin("Version").Int(232).End();
                WriteTriangle(w);
                // Each shape has the name "Smile", the same name as the weight property written
                // below.
                for (int i = 0; i < c.shapes; ++i)
                {
                    w.Begin("Shape").String("Smile");
                    w.Begin("Indexes").IntArray({0}).End();
                    w.Begin("Vertices").DoubleArray({0, 0, 1}).End();
                    w.End();
                }
                w.Begin("Properties60");
                // "N": the property of the model's attribute, the mesh.
                BeginProperty(w, "Smile", "double", nullptr, c.onMesh ? "AN" : "A")
                    .Double(25)
                    .End();
                w.End();
                w.End();
                w.End();
                w.Begin("Connections");
                // The model hangs below the scene, so the node can be found by name.
                Connect(w, "Model::Face", "Model::Scene");
                w.End();
                if (c.animated)
                    TakeAnimating(w, "Face", "Smile", 25, {10, 60});
            }))
            << status.MessageText();
        FbxNode* node = scene->FindNodeNamed("Face");
        ASSERT_NE(node, nullptr);
        auto* mesh = ObjectCast<FbxMesh>(node->NodeAttributeAt(0));
        ASSERT_NE(mesh, nullptr);
        auto* blendShape =
            ObjectCast<FbxBlendShape>(mesh->DeformerOfTypeAt(0, kBlendShapeDeformer));
        ASSERT_NE(blendShape, nullptr);
        ASSERT_EQ(blendShape->ChannelCount(), c.shapes);
        FbxBlendShapeChannel* channel = blendShape->ChannelAt(0);
        // The property's value of 25 becomes the first channel's weight.
        EXPECT_EQ(channel->deformPercent.ValueAsDouble(), 25.0);
        FbxBlendShapeChannel* second = c.shapes > 1 ? blendShape->ChannelAt(1) : nullptr;
        if (second)
        {
            // A second channel of the same name finds no weight left and stays at 0.
            EXPECT_EQ(second->deformPercent.ValueAsDouble(), 0.0);
        }
        // The property is removed from both the node and the mesh once its value has moved.
        EXPECT_FALSE(node->LookupProperty("Smile", true).Exists());
        EXPECT_FALSE(mesh->LookupProperty("Smile", true).Exists());
        // No curve node named after the shape remains in the scene, so the old one is moved onto
        // the channel rather than copied.
        EXPECT_EQ(scene->MemberOfNamed(FbxAnimCurveNode::ClassId, "Smile"), nullptr);
        auto* stack =
            static_cast<FbxAnimStack*>(scene->MemberOfNamed(FbxAnimStack::ClassId, "Walk"));
        ASSERT_EQ(stack != nullptr, c.animated);
        if (!stack)
            continue;
        FbxAnimCurveNode* moved =
            PropertyAnimation::CurveNodeInLayer(channel->deformPercent, stack->LayerAt(0), false);
        ASSERT_NE(moved, nullptr);
        if (second)
        {
            // The second channel receives no animation.
            EXPECT_EQ(PropertyAnimation::CurveNodeInLayer(second->deformPercent, stack->LayerAt(0),
                                                          false),
                      nullptr);
        }
        FbxAnimCurve* curve = moved->CurveOnChannelProperty(0, 0);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyTotal(), 2);
        // The key values move with the curve, e.g. the second key keeps 60.
        EXPECT_EQ(curve->ValueOfKey(1), 60.0f);
        // The curve node's value is 25, the same as the property's value and the take's default.
        EXPECT_EQ(moved->ChannelValueAt(0, -1.0f), 25.0f);
    }
}

TEST_P(Fbx6PostPassesTest, SubdivisionsTakeTheirLevelsFromTheNodesFurtherAttributes)
{
    const struct
    {
        int levels;
        int meshes;     // attributes of the node after the subdivision
        int finalLevel; // -1: no final mesh
    } kCases[] = {
        {2, 1, -1},
        {3, 3, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.meshes);
        FreshScene();
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Model", "Geometry"});
                w.Begin("Objects");
                // A subtype without attribute of its own: the geometries linked are all it has.
                BeginObject(w, "Model", "Smooth", "SubDiv").Begin("Version").Int(232).End().End();
                // The subdivision geometry shares the model's name; its level count comes from
                // "LevelCount".
                BeginObject(w, "Geometry", "Smooth", "Subdiv")
                    .Begin("LevelCount")
                    .Int(c.levels)
                    .End()
                    .End();
                for (int i = 0; i < c.meshes; ++i)
                {
                    BeginObject(w, "Geometry", "Level" + std::to_string(i), "Mesh");
                    WriteTriangle(w);
                    w.End();
                }
                w.End();
                w.Begin("Connections");
                Connect(w, "Model::Smooth", "Model::Scene");
                // The subdivision is linked before the meshes, so the meshes follow it among the
                // node's geometries.
                Connect(w, "Geometry::Smooth", "Model::Smooth");
                for (int i = 0; i < c.meshes; ++i)
                    Connect(w, "Geometry::Level" + std::to_string(i), "Model::Smooth");
                w.End();
            }))
            << status.MessageText();
        auto* subdivision = ObjectCast<FbxSubDiv>(ObjectNamed("Geometry::Smooth"));
        ASSERT_NE(subdivision, nullptr);
        ASSERT_EQ(subdivision->LevelCount(), c.levels);
        EXPECT_EQ(subdivision->BaseMesh(), ObjectNamed("Geometry::Level0"));
        EXPECT_NE(subdivision->BaseMesh(), nullptr);
        // Level 0 is the base mesh checked above; every level other than the final one is expected
        // to hold no mesh.
        for (int level = 1; level < c.levels; ++level)
        {
            SCOPED_TRACE(level);
            FbxObject* expected =
                level == c.finalLevel
                    ? ObjectNamed(("Geometry::Level" + std::to_string(c.meshes - 1)).c_str())
                    : nullptr;
            EXPECT_EQ(subdivision->LevelMesh(level), expected);
        }
    }
}

TEST_P(Fbx6PostPassesTest, TrimmedSurfacesRebuildTheirRegions)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Geometry"});
            w.Begin("Objects");
            BeginObject(w, "Geometry", "Trim", "TrimNurbsSurface")
                .Begin("Version")
                .Int(100)
                .End()
                .End();
            // The first boundary is said to be inner; the third begins a second region.
            const bool outer[] = {false, false, true};
            // Three boundaries, B0 to B2, all linked to "Trim" in that order.
            for (int i = 0; i < 3; ++i)
            {
                BeginObject(w, "Geometry", "B" + std::to_string(i), "Boundary");
                w.Begin("Properties60");
                // The bool is written as an integer 0 or 1.
                BeginProperty(w, "OuterBoundary", "bool", nullptr, "").Int(outer[i]).End();
                w.End();
                w.End();
            }
            w.End();
            w.Begin("Connections");
            for (int i = 0; i < 3; ++i)
                Connect(w, "Geometry::B" + std::to_string(i), "Geometry::Trim");
            w.End();
        }))
        << status.MessageText();
    auto* surface = ObjectCast<FbxTrimNurbsSurface>(ObjectNamed("Geometry::Trim"));
    ASSERT_NE(surface, nullptr);
    // The two outer flags written true start regions, B0 forced as the first, which gives two
    // regions.
    ASSERT_EQ(surface->RegionCount(), 2);
    // The first region's end is 1 and the second's is 2, the last boundary's index.
    EXPECT_EQ(surface->RegionEnd(0), 1);
    EXPECT_EQ(surface->RegionEnd(1), 2);
    // B0 reads as outer although it was written as inner.
    EXPECT_TRUE(surface->BoundaryAt(0)->outerBoundary.ValueAsBool());
}

TEST_P(Fbx6PostPassesTest, LayeredTexturesTakeTheirLayersAlphasFromTheTextures)
{
    // An alpha outside 0 to 1 is refused: that layer keeps the full alpha it started with.
    const std::vector<double> textureAlphas = {1, 0.5, 1.5};
    // Expected per layer: 1 and 0.5 pass through, 1.5 is refused and leaves 1.
    const std::vector<double> layerAlphas = {1, 0.5, 1};
    ASSERT_TRUE(ReadFile(
        [&](auto& w)
        {
            WriteDefinitions(w, {"Texture", "LayeredTexture"});
            w.Begin("Objects");
            for (size_t i = 0; i < textureAlphas.size(); ++i)
            {
                BeginObject(w, "Texture", "T" + std::to_string(i), "");
                // Each texture record carries this type string ahead of its properties.
                w.Begin("Type").String("TextureVideoClip").End();
                w.Begin("Properties60");
                BeginProperty(w, "Texture alpha", "double", nullptr, "A")
                    .Double(textureAlphas[i])
                    .End();
                w.End();
                w.End();
            }
            BeginObject(w, "LayeredTexture", "Stack", "").Begin("Version").Int(100).End().End();
            w.End();
            w.Begin("Connections");
            for (size_t i = 0; i < textureAlphas.size(); ++i)
                Connect(w, "Texture::T" + std::to_string(i), "LayeredTexture::Stack");
            w.End();
        }))
        << status.MessageText();
    auto* layered = ObjectCast<FbxLayeredTexture>(ObjectNamed("LayeredTexture::Stack"));
    ASSERT_NE(layered, nullptr);
    ASSERT_EQ(layered->LayerEntryCount(), int(layerAlphas.size()));
    for (int i = 0; i < layered->LayerEntryCount(); ++i)
    {
        // A sentinel outside the valid range, so a value that was never written can't pass as 1.
        double alpha = -1;
        EXPECT_TRUE(layered->LayerAlpha(i, alpha));
        EXPECT_EQ(alpha, layerAlphas[size_t(i)]) << i;
    }
}

TEST_P(Fbx6PostPassesTest, SwitcherIndicesComeToNameTheScenesCameras)
{
    // Of the switcher's two names only the second names a camera of the scene.
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Model"});
            w.Begin("Objects");
            for (const char* name : {"Left", "Middle", "Right"})
                BeginObject(w, "Model", name, "Camera").Begin("Version").Int(232).End().End();
            BeginObject(w, "Model", "Camera Switcher", "CameraSwitcher");
            w.Begin("Version").Int(232).End();
            w.Begin("CameraIndexName").String("Model::Nobody").String("Model::Right").End();
            w.End();
            w.End();
            w.Begin("Connections");
            // All four models hang below the scene, so the three cameras are members of it.
            for (const char* name : {"Left", "Middle", "Right", "Camera Switcher"})
                Connect(w, std::string("Model::") + name, "Model::Scene");
            w.End();
            // The index is animated with keys 1 and 2 and a default of 2; in the file these are
            // 1-based positions in the switcher's names.
            TakeAnimating(w, "Camera Switcher", "Camera Index", 2, {1, 2});
        }))
        << status.MessageText();
    KitArray<FbxCamera*> cameras;
    scene->CollectMembers(cameras);
    float right = 0;
    // Finds the 1-based position of the "Right" camera among the scene's cameras.
    for (int i = 0; i < cameras.Count(); ++i)
        if (FbxNode* owner = cameras[i]->OwnerNodeAt(0);
            owner && std::string(owner->ReadName()) == "Right")
            right = float(i + 1);
    // At position 2 a remapped and an untouched index would look the same, so the check needs a
    // position above 2.
    ASSERT_GT(right, 2.0f) << "a position the file's index 2 cannot already be";

    FbxNode* node = scene->FindNodeNamed("Camera Switcher");
    ASSERT_NE(node, nullptr);
    FbxCameraSwitcher* switcher = node->CameraSwitcherAttribute();
    ASSERT_NE(switcher, nullptr);
    auto* stack = static_cast<FbxAnimStack*>(scene->MemberOfNamed(FbxAnimStack::ClassId, "Walk"));
    ASSERT_NE(stack, nullptr);
    FbxAnimCurveNode* indices =
        PropertyAnimation::CurveNodeInLayer(switcher->cameraIndex, stack->LayerAt(0), false);
    ASSERT_NE(indices, nullptr);
    // The default of 2 points at the second name, "Model::Right", and so becomes Right's position
    // among the scene's cameras.
    EXPECT_EQ(indices->ChannelValueAt(0, 0.0f), right);
    FbxAnimCurve* curve = indices->CurveOnChannelProperty(0, 0);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyTotal(), 2);
    // Key 0 stays 1, since "Model::Nobody" names no camera of the scene.
    EXPECT_EQ(curve->ValueOfKey(0), 1.0f) << "the first name names no camera";
    // Key 1, the name "Model::Right", becomes Right's position.
    EXPECT_EQ(curve->ValueOfKey(1), right);
}

TEST_P(Fbx6PostPassesTest, ObjectsOfNestedDocumentsLoseTheDocumentPrefix)
{
    auto fill = [](auto& w)
    {
        WriteDefinitions(w, {"Document", "Model"});
        w.Begin("Objects");
        // "Lib::Sub" is a document nested in "Lib" by the first connection below.
        for (const char* name : {"Lib", "Lib::Sub"})
            BeginObject(w, "Document", name, "").Begin("Version").Int(100).End().End();
        for (const char* name :
             {"Lib::Cube", "Lib::Sub::Leaf", "Lib::Kept", "Other::Stone", "Lib::"})
            WriteModel(w, name);
        w.End();
        w.Begin("Connections");
        Connect(w, "Document::Lib::Sub", "Document::Lib");
        for (const char* name : {"Lib::Cube", "Other::Stone", "Lib::"})
            Connect(w, std::string("Model::") + name, "Document::Lib");
        Connect(w, "Model::Lib::Sub::Leaf", "Document::Lib::Sub");
        w.End();
    };
    const struct
    {
        const char* fullName;
        const char* name;
    } kExpected[] = {
        // The nested document's full name was its objects' prefix, then it lost its own.
        {"Model::Lib::Sub::Leaf", "Leaf"},
        {"Document::Lib::Sub", "Sub"},
        {"Model::Lib::Cube", "Cube"},
        {"Model::Lib::", ""},
        // Another document's prefix stays, and so does the outer document's objects' name.
        {"Model::Other::Stone", "Other::Stone"},
        {"Model::Lib::Kept", "Lib::Kept"},
        {"Document::Lib", "Lib"},
    };
    // The same file is read both into a scene and into a plain document, with the same expected
    // names.
    for (bool intoScene : {true, false})
    {
        SCOPED_TRACE(intoScene ? "scene" : "document");
        FreshScene();
        if (!intoScene)
            document = FbxDocument::MakeInManager(manager, "document");
        ASSERT_TRUE(ReadFile(fill)) << status.MessageText();
        for (const auto& expected : kExpected)
        {
            FbxObject* object = ObjectNamed(expected.fullName);
            ASSERT_NE(object, nullptr) << expected.fullName;
            // The name and the original name both drop the prefix.
            EXPECT_STREQ(object->ReadName(), expected.name) << expected.fullName;
            EXPECT_STREQ(object->OriginalName(), expected.name) << expected.fullName;
        }
    }
}

TEST_P(Fbx6PostPassesTest, DocumentsLinkedInALoopEndTheWalk)
{
    // Each link takes a document into the other, out of the scene: the loop hangs below no
    // document that was read, and its objects keep their names.
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Document", "Model"});
            w.Begin("Objects");
            for (const char* name : {"A", "B"})
                BeginObject(w, "Document", name, "").Begin("Version").Int(100).End().End();
            // Each model has its document's name as its prefix.
            for (const char* name : {"A::Thing", "B::Thing"})
                WriteModel(w, name);
            w.End();
            w.Begin("Connections");
            Connect(w, "Document::A", "Document::B");
            Connect(w, "Document::B", "Document::A");
            Connect(w, "Model::A::Thing", "Document::A");
            Connect(w, "Model::B::Thing", "Document::B");
            w.End();
        }))
        << status.MessageText();
    FbxObject* a = ObjectNamed("Document::A");
    ASSERT_NE(a, nullptr);
    // The later link wins, so "A" ends inside "B".
    EXPECT_EQ(a->DirectDocument(), ObjectNamed("Document::B"));
    for (const char* fullName : {"Model::A::Thing", "Model::B::Thing"})
    {
        FbxObject* object = ObjectNamed(fullName);
        ASSERT_NE(object, nullptr) << fullName;
        // Adding the length of "Model::" to the pointer skips the class prefix, so the expected
        // name is "A::Thing" or "B::Thing" with the document prefix still in place.
        EXPECT_STREQ(object->ReadName(), fullName + std::strlen("Model::")) << fullName;
    }
}
