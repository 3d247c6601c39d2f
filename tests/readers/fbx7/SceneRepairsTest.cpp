// The repairs a scene gets after a 7.x read: producer cameras and the camera switcher, skeleton
// inherit types, switcher camera indices, older layered-texture alphas and light angles, and
// the producer cameras' positions.
#include "Fbx7ReadFixture.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "geometry/FbxLayeredTexture.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"

#include <functional>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;
using kit_test::Connect;

namespace
{

using Fill = std::function<void(BinaryFbxWriter&)>;

// Test fixture that builds binary 7.x files in memory and reads them into the scene it inherits.
// The free helpers below each write one object, and each test then checks the repaired objects
// through the scene, the settings and the lookup by id.
class SceneRepairsTest : public Fbx7SceneReadTest
{
protected:
    // Reads objects and connections written by the two fills into the scene.
    bool ReadScene(uint32_t version, const std::vector<std::string>& types, const Fill& objects,
                   const Fill& connections)
    {
        // The body is written as the definitions for the listed types, then an Objects block, then
        // a Connections block. Each block is opened and closed here, so the two fills write only
        // the records inside, and a fill that writes nothing leaves an empty block.
        return ReadBinary(version,
                          [&](BinaryFbxWriter& writer)
                          {
                              kit_test::WriteDefinitions(writer, types);
                              writer.Begin("Objects");
                              objects(writer);
                              writer.End();
                              writer.Begin("Connections");
                              connections(writer);
                              writer.End();
                          });
    }

    // The pointer is dereferenced without a check, so a test may call this only while the scene
    // holds camera settings. Tests set them before a read or inspect them after, to see what the
    // read's repairs left there.
    LegacyCameraSettings& Settings() { return *scene->CameraSettings(); }
};

// Copies the three components into a vector, so that EXPECT_EQ can compare them against a braced
// list such as {1, 2, 3} and print both sides on failure.
std::vector<double> Xyz(const double3& value)
{
    return {value.v[0], value.v[1], value.v[2]};
}

// A node whose block holds only the property records the fill writes.
void Model(BinaryFbxWriter& writer, int64_t id, const std::string& name, const std::string& subtype,
           const Fill& properties = nullptr, int version = 232)
{
    // Writes a Model object of class "Model" with the given subtype. Its Version defaults to 232,
    // and the inherit-type test passes 231 to get the older handling. DefaultAttributeIndex 0
    // always comes ahead of the fill's records, so a fill only adds properties.
    BeginObject(writer, "Model", id, name, "Model", subtype);
    writer.Begin("Version").Int(version).End();
    writer.Begin("Properties70");
    BeginP(writer, "DefaultAttributeIndex", "int", "Integer", "").Int(0).End();
    if (properties)
        properties(writer);
    writer.End();
    writer.End();
}

// A node attribute whose block the fill writes.
void Attribute(BinaryFbxWriter& writer, int64_t id, const std::string& name,
               const std::string& subtype, const Fill& fill = nullptr)
{
    // TypeFlags repeats the subtype string. The fill writes after it and before the End that
    // closes the object, so it can add records such as Position or a Properties70 block.
    BeginObject(writer, "NodeAttribute", id, name, "NodeAttribute", subtype);
    writer.Begin("TypeFlags").String(subtype).End();
    if (fill)
        fill(writer);
    writer.End();
}

void Properties(BinaryFbxWriter& writer, const Fill& fill)
{
    // Wraps the fill in one Properties70 block. An empty fill gives an empty block, as the stack,
    // layer and curve-node objects use.
    writer.Begin("Properties70");
    fill(writer);
    writer.End();
}

// An integer curve with one key per value, a second apart.
void IntegerCurve(BinaryFbxWriter& writer, int64_t id, const std::vector<float>& values)
{
    BeginObject(writer, "AnimationCurve", id, "", "AnimCurve", "");
    writer.Begin("Default").Double(0).End();
    writer.Begin("KeyVer").Int(4009).End();
    // Key i sits at i seconds: for the values {1, 2, 3} the times are 0, TicksPerSecond and 2 *
    // TicksPerSecond.
    std::vector<int64_t> times;
    for (size_t i = 0; i < values.size(); ++i)
        times.push_back(int64_t(i) * TimeValue::TicksPerSecond);
    writer.Begin("KeyTime").LongArray(times).End();
    writer.Begin("KeyValueFloat").FloatArray(values).End();
    // A single attribute entry whose reference count is the key count, so all keys share one set
    // of flags and the four attribute floats.
    writer.Begin("KeyAttrFlags").IntArray({0x2}).End();
    writer.Begin("KeyAttrDataFloat").FloatArray({0, 0, 0, 0}).End();
    writer.Begin("KeyAttrRefCount").IntArray({int32_t(values.size())}).End();
    writer.End();
}

} // namespace

// Node 1 has no parent connection, so the read removes it and hands its camera to the settings.
// Node 3 sits under the root, so it stays an ordinary node and the settings' top camera is not
// taken from it.
TEST_F(SceneRepairsTest, ParentlessProducerCamerasMoveIntoTheSettings)
{
    ASSERT_TRUE(ReadScene(
        7400, {"Model", "NodeAttribute"},
        [](BinaryFbxWriter& writer)
        {
            Model(writer, 1, "Producer Perspective", "Camera");
            Attribute(writer, 2, "", "Camera",
                      [](BinaryFbxWriter& w)
                      { w.Begin("Position").Double(1).Double(2).Double(3).End(); });
            // Under the root node it is an ordinary camera.
            Model(writer, 3, "Producer Top", "Camera");
            Attribute(writer, 4, "", "Camera",
                      [](BinaryFbxWriter& w)
                      { w.Begin("Position").Double(7).Double(8).Double(9).End(); });
            Model(writer, 5, "Camera Switcher", "CameraSwitcher");
            Attribute(writer, 6, "", "CameraSwitcher");
        },
        [](BinaryFbxWriter& writer)
        {
            // Each connection names the child first and the parent second. Id 0 is the root, and
            // node 1 is never connected to it, which leaves it parentless.
            Connect(writer, "OO", 2, 1);
            Connect(writer, "OO", 3, 0);
            Connect(writer, "OO", 4, 3);
            Connect(writer, "OO", 6, 5);
        }))
        << status.MessageText();

    // After the read, neither the id nor the name finds node 1.
    EXPECT_EQ(ObjectById(1), nullptr);
    EXPECT_EQ(scene->FindNodeNamed("Producer Perspective"), nullptr);
    // The perspective camera keeps attribute 2's Position of 1, 2, 3 from the file.
    FbxNodeAttribute* perspective = Settings().ProducerCameraOf(LegacyCameraSettings::kPerspective);
    EXPECT_EQ(Xyz(perspective->FindPropertyByPath("Position", true).ValueAsDouble3()),
              (std::vector<double>{1, 2, 3}));

    EXPECT_EQ(scene->FindNodeNamed("Producer Top"), ObjectById(3));
    FbxNodeAttribute* top = Settings().ProducerCameraOf(LegacyCameraSettings::kTop);
    // The top camera shows 0, 10000, 0 rather than attribute 4's 7, 8, 9, because node 3 under the
    // root kept its own attribute.
    EXPECT_EQ(Xyz(top->FindPropertyByPath("Position", true).ValueAsDouble3()),
              (std::vector<double>{0, 10000, 0}));

    // The settings hold the switcher attribute (6), not its node (5).
    EXPECT_EQ(Settings().CameraSwitcher(), ObjectById(6));
    // A producer camera node's translation is its camera's position from now on.
    FbxNode* perspectiveNode = perspective->OwnerNodeAt(0);
    ASSERT_NE(perspectiveNode, nullptr);
    EXPECT_TRUE(
        perspectiveNode->lclTranslation.SameAs(perspective->FindPropertyByPath("Position", true)));
    EXPECT_EQ(Xyz(perspectiveNode->lclTranslation.ValueAsDouble3()),
              (std::vector<double>{1, 2, 3}));
}

TEST_F(SceneRepairsTest, ALaterSwitcherNodeReplacesTheEarlierOneWhereverItsOwnerStands)
{
    // Switcher 11 is linked to node 12 ("Z", late in the name order) before node 10 ("A"), so
    // taking switcher 21 of node 20 destroys node 12 before the walk reaches it.
    ASSERT_TRUE(ReadScene(
        7400, {"Model", "NodeAttribute"},
        [](BinaryFbxWriter& writer)
        {
            Model(writer, 10, "A", "CameraSwitcher");
            Attribute(writer, 11, "", "CameraSwitcher");
            Model(writer, 12, "Z", "CameraSwitcher");
            Model(writer, 20, "B", "CameraSwitcher");
            Attribute(writer, 21, "", "CameraSwitcher");
        },
        [](BinaryFbxWriter& writer)
        {
            Connect(writer, "OO", 11, 12);
            Connect(writer, "OO", 11, 10);
            Connect(writer, "OO", 21, 20);
        }))
        << status.MessageText();
    // Switcher 21 is read last and is the one the settings keep. Node 12, owner of the earlier
    // switcher, is gone both by id and by name.
    EXPECT_EQ(Settings().CameraSwitcher(), ObjectById(21));
    EXPECT_EQ(ObjectById(12), nullptr);
    EXPECT_EQ(scene->FindNodeNamed("Z"), nullptr);

    // A second read into the scene drops the members, the switcher's node among them.
    ASSERT_TRUE(ReadScene(
        7400, {"Model"}, [](BinaryFbxWriter& w) { Model(w, 1, "n", "Null"); },
        [](BinaryFbxWriter&) {}))
        << status.MessageText();
    // After the second read the settings hold no switcher at all.
    EXPECT_EQ(Settings().CameraSwitcher(), nullptr);
}

TEST_F(SceneRepairsTest, OlderTopJointsInheritTheirParentsScaling)
{
    // Both cases write the same InheritType record and differ only in the model's Version, so the
    // expected inherit type turns on 231 against 232 alone.
    const struct
    {
        int version;
        int32_t inherit;
    } cases[] = {{231, kInheritRSrs}, {232, kInheritRrs}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(ReadScene(
            7400, {"Model", "NodeAttribute"},
            [&](BinaryFbxWriter& writer)
            {
                Model(
                    writer, 1, "joint", "LimbNode",
                    [](BinaryFbxWriter& w)
                    { BeginP(w, "InheritType", "enum", "", "").Int(2).End(); },
                    c.version);
                Attribute(writer, 2, "", "LimbNode");
            },
            [](BinaryFbxWriter& writer)
            {
                // Node 1 hangs directly under the root, which makes the joint a top joint.
                Connect(writer, "OO", 1, 0);
                Connect(writer, "OO", 2, 1);
            }))
            << status.MessageText();
        EXPECT_EQ(ObjectAs<FbxNode>(ObjectById(1))->InheritTypeOf(), c.inherit);
    }
}

// The switcher lists Cam2 then Cam1, while the scene holds Cam1 then Cam2, so each index is
// remapped. Value 1 (Cam2 in the file's list) becomes 2, value 2 (Cam1) becomes 1, and 3, which
// has no entry in the list, stays 3.
TEST_F(SceneRepairsTest, SwitcherIndicesFollowTheScenesCameras)
{
    ASSERT_TRUE(ReadScene(
        7400,
        {"Model", "NodeAttribute", "AnimationStack", "AnimationLayer", "AnimationCurveNode",
         "AnimationCurve"},
        [](BinaryFbxWriter& writer)
        {
            Attribute(writer, 20, "Cam1", "Camera");
            Attribute(writer, 21, "Cam2", "Camera");
            Model(writer, 30, "Camera Switcher", "CameraSwitcher");
            // The first name carries a "Model::" prefix and still has to match the scene's Cam2.
            Attribute(writer, 31, "", "CameraSwitcher",
                      [](BinaryFbxWriter& w)
                      { w.Begin("CameraIndexName").String("Model::Cam2").String("Cam1").End(); });
            BeginObject(writer, "AnimationStack", 40, "Take", "AnimStack", "");
            Properties(writer, [](BinaryFbxWriter&) {});
            writer.End();
            BeginObject(writer, "AnimationLayer", 41, "Base", "AnimLayer", "");
            Properties(writer, [](BinaryFbxWriter&) {});
            writer.End();
            BeginObject(writer, "AnimationCurveNode", 42, "Camera Index", "AnimCurveNode", "");
            Properties(writer, [](BinaryFbxWriter& w)
                       { BeginP(w, "d|Camera Index", "Integer", "", "A").Int(1).End(); });
            writer.End();
            IntegerCurve(writer, 43, {1, 2, 3});
        },
        [](BinaryFbxWriter& writer)
        {
            Connect(writer, "OO", 31, 30);
            Connect(writer, "OO", 41, 40);
            Connect(writer, "OO", 42, 41);
            // "OP" links an object to a named property. Curve node 42 drives the switcher's Camera
            // Index, and curve 43 drives the node's d|Camera Index channel.
            Connect(writer, "OP", 42, 31, "Camera Index");
            Connect(writer, "OP", 43, 42, "d|Camera Index");
        }))
        << status.MessageText();
    auto* node = ObjectAs<FbxAnimCurveNode>(ObjectById(42));
    ASSERT_NE(node, nullptr);
    // The channel's stored value of 1 maps to 2, just as the keys are mapped.
    EXPECT_EQ(node->ChannelValueAt(0, -1), 2.0f);
    FbxAnimCurve* curve = node->CurveOnChannelProperty(0, 0);
    ASSERT_NE(curve, nullptr);
    // The remapping keeps the three keys and changes only their values.
    ASSERT_EQ(curve->KeyTotal(), 3);
    EXPECT_EQ(curve->ValueOfKey(0), 2.0f);
    EXPECT_EQ(curve->ValueOfKey(1), 1.0f);
    EXPECT_EQ(curve->ValueOfKey(2), 3.0f);
}

TEST_F(SceneRepairsTest, TheSwitcherBlockFillsTheSwitcherTheSettingsHold)
{
    // Kept outside the scene's members, so that emptying the scene leaves it in place.
    FbxCameraSwitcher* switcher = FbxCameraSwitcher::MakeInManager(manager, "");
    FbxNode* node = FbxNode::MakeInManager(manager, "Camera Switcher");
    ASSERT_TRUE(switcher && node);
    node->ReplaceNodeAttribute(switcher);
    // The settings point at this switcher before the read. "Old" is placed in its name list so the
    // result shows whether the read replaced the list.
    Settings().WriteCameraSwitcher(switcher);
    switcher->AppendCameraName("Old");
    ASSERT_TRUE(
        ReadBinary(7400,
                   [](BinaryFbxWriter& writer)
                   {
                       // A top-level Switcher block with no Objects or Connections. CameraId 2
                       // becomes cameraIndex, and "Model::CamA" comes back as "CamA".
                       writer.Begin("Switcher");
                       writer.Begin("CameraId").Int(2).End();
                       writer.Begin("CameraIndexName").String("Model::CamA").String("CamB").End();
                       writer.End();
                   }))
        << status.MessageText();
    // The read fills the switcher already in the settings instead of installing another.
    EXPECT_EQ(Settings().CameraSwitcher(), switcher);
    EXPECT_EQ(switcher->cameraIndex.ValueAsInteger(), 2);
    // Exactly two names remain, so "Old" did not survive the read.
    ASSERT_EQ(switcher->CameraNameCount(), 2);
    EXPECT_STREQ(switcher->CameraNameAt(0), "CamA");
    EXPECT_STREQ(switcher->CameraNameAt(1), "CamB");
}

TEST_F(SceneRepairsTest, LayerAlphasOfFilesBeforeSevenTwoComeFromTheirTextures)
{
    // At 7100 the layers take the textures' Texture alpha values of 0.25 and 0.5; at 7200 both
    // stay at 1.0.
    const struct
    {
        uint32_t version;
        double first;
        double second;
    } cases[] = {{7100, 0.25, 0.5}, {7200, 1.0, 1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(ReadScene(
            c.version, {"LayeredTexture", "Texture"},
            [](BinaryFbxWriter& writer)
            {
                BeginObject(writer, "LayeredTexture", 30, "layers", "LayeredTexture", "");
                // The two blend modes give the layered texture two layers.
                writer.Begin("BlendModes").Int(0).Int(0).End();
                writer.End();
                for (int64_t id : {31, 32})
                {
                    BeginObject(writer, "Texture", id, "t" + std::to_string(id), "Texture", "");
                    Properties(writer,
                               [id](BinaryFbxWriter& w) {
                                   BeginP(w, "Texture alpha", "Number", "", "A")
                                       .Double(id == 31 ? 0.25 : 0.5)
                                       .End();
                               });
                    writer.End();
                }
            },
            [](BinaryFbxWriter& writer)
            {
                // Texture 31 is connected first, so it becomes layer 0 and supplies 0.25 in the
                // 7100 case.
                Connect(writer, "OO", 31, 30);
                Connect(writer, "OO", 32, 30);
            }))
            << status.MessageText();
        auto* layered = ObjectAs<FbxLayeredTexture>(ObjectById(30));
        ASSERT_NE(layered, nullptr);
        double first = 0;
        double second = 0;
        ASSERT_TRUE(layered->LayerAlpha(0, first));
        ASSERT_TRUE(layered->LayerAlpha(1, second));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST_F(SceneRepairsTest, OlderLightAnglesFillTheAnglesTheLightLeftUnset)
{
    // Expected at 7300, where HotSpot 30 and Cone angle 50 are written but the inner and outer
    // angles stay at these values.
    const double innerDefault = 0.0;
    const double outerDefault = 45.0;
    // At 7200 without InnerAngle, the inner angle takes HotSpot 30 and the outer takes Cone angle
    // 50. When the file writes an InnerAngle of 10 it is kept, while the outer angle still takes
    // 50.
    const struct
    {
        uint32_t version;
        bool ownInner;
        double inner;
        double outer;
    } cases[] = {
        {7200, false, 30, 50},
        {7200, true, 10, 50},
        {7300, false, innerDefault, outerDefault},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.ownInner);
        ASSERT_TRUE(ReadScene(
            c.version, {"NodeAttribute"},
            [&](BinaryFbxWriter& writer)
            {
                Attribute(
                    writer, 1, "spot", "Light",
                    [&](BinaryFbxWriter& w)
                    {
                        Properties(
                            w,
                            [&](BinaryFbxWriter& p)
                            {
                                BeginP(p, "HotSpot", "Number", "", "A").Double(30).End();
                                BeginP(p, "Cone angle", "Number", "", "A").Double(50).End();
                                // InnerAngle is written only in the ownInner case, after the two
                                // older properties.
                                if (c.ownInner)
                                    BeginP(p, "InnerAngle", "Number", "", "A").Double(10).End();
                            });
                    });
            },
            [](BinaryFbxWriter&) {}))
            << status.MessageText();
        auto* light = ObjectAs<FbxLight>(ObjectById(1));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->innerAngle.ValueAsDouble(), c.inner);
        EXPECT_EQ(light->outerAngle.ValueAsDouble(), c.outer);
    }
}

TEST_F(SceneRepairsTest, APlainDocumentGetsNoRepairs)
{
    // The read targets a plain document instead of the scene, so this 7200 file's HotSpot 30 never
    // reaches innerAngle, which stays 0.
    document = FbxDocument::MakeInManager(manager, "plain");
    ASSERT_TRUE(ReadScene(
        7200, {"NodeAttribute"},
        [](BinaryFbxWriter& writer)
        {
            Attribute(writer, 1, "spot", "Light",
                      [](BinaryFbxWriter& w)
                      {
                          Properties(w, [](BinaryFbxWriter& p)
                                     { BeginP(p, "HotSpot", "Number", "", "A").Double(30).End(); });
                      });
        },
        [](BinaryFbxWriter&) {}))
        << status.MessageText();
    EXPECT_EQ(ObjectAs<FbxLight>(ObjectById(1))->innerAngle.ValueAsDouble(), 0.0);
}

TEST_F(SceneRepairsTest, CurveNodesOfATakeFileTakeTheKindOfThePropertyTheyDrive)
{
    // With a Takes block, curve node 2, which drives only Lcl Rotation, gets kRotationValue;
    // without one it stays kOtherValue. Node 3 stays kOtherValue in both passes.
    for (bool takes : {true, false})
    {
        SCOPED_TRACE(takes);
        // Open and ReadInto are used instead of ReadBinary, so that LoadReadOptions can run
        // between them.
        ASSERT_TRUE(Open(kit_test::BinaryFile(
            7400,
            [&](BinaryFbxWriter& writer)
            {
                kit_test::WriteDefinitions(writer, {"Model", "AnimationCurveNode"});
                writer.Begin("Objects");
                // Node 1 sits under the root, and both curve nodes drive its transform properties.
                Model(writer, 1, "n", "Null");
                for (int64_t id : {2, 3})
                {
                    BeginObject(writer, "AnimationCurveNode", id, "X", "AnimCurveNode", "");
                    Properties(writer, [](BinaryFbxWriter&) {});
                    writer.End();
                }
                writer.End();
                writer.Begin("Connections");
                Connect(writer, "OO", 1, 0);
                Connect(writer, "OP", 2, 1, "Lcl Rotation");
                // Driving two properties, a node keeps its kind.
                Connect(writer, "OP", 3, 1, "Lcl Translation");
                Connect(writer, "OP", 3, 1, "Lcl Scaling");
                writer.End();
                // When present, the Takes block holds one take, named T, written after
                // Connections.
                if (takes)
                    writer.Begin("Takes").Begin("Take").String("T").End().End();
            })));
        // The take list comes with the read options.
        ASSERT_TRUE(reader->LoadReadOptions(true));
        ASSERT_TRUE(reader->ReadInto(document)) << status.MessageText();
        auto* driving = ObjectAs<FbxAnimCurveNode>(ObjectById(2));
        auto* shared = ObjectAs<FbxAnimCurveNode>(ObjectById(3));
        ASSERT_TRUE(driving && shared);
        EXPECT_EQ(driving->Kind(),
                  takes ? FbxAnimCurveNode::kRotationValue : FbxAnimCurveNode::kOtherValue);
        EXPECT_EQ(shared->Kind(), FbxAnimCurveNode::kOtherValue);
    }
}
