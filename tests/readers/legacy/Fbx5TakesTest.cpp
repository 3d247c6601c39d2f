// Takes, poses and gobos of 5.x files: which takes become stacks, how their blocks find their
// objects, the take time offset, and the pose and gobo records beside the objects.
#include "Fbx5ReadFixture.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "foundation/TakeRecord.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"

using namespace kit;
using namespace kit_test;

using Fbx5TakesTest = Fbx5ReadTest;
// Instantiates the TEST_P cases of the Fbx5TakesTest alias for the parameters the macro supplies.
FBX5_ENCODINGS(Fbx5TakesTest);

namespace
{

// Ticks in one second, as used by these cases: a key at t seconds is expected at int64_t(t *
// kSecond) ticks.
constexpr int64_t kSecond = 46186158000;

// A "Takes" section with one take per entry, each animating the named model's translation on X
// with linear keys (seconds, value).
struct TakeText
{
    std::string name;
    std::string model;
    std::vector<std::pair<double, double>> keys;
};

template <class Writer> void WriteTakes(Writer& w, const std::vector<TakeText>& takes)
{
    w.Begin("Takes");
    for (const TakeText& take : takes)
    {
        w.Begin("Take").String(take.name);
        // Each take's local span runs from 0 to 10 seconds. The time offset case checks this span
        // after the shift.
        w.Begin("LocalTime").Long(0).Long(10 * kSecond).End();
        w.Begin("Model").String(take.model);
        w.Begin("Channel").String("Transform");
        w.Begin("Channel").String("T");
        // X has a default of 1.0 and the entry's keys. An entry with no keys writes the channel
        // with its default only.
        Channel(w, "X", 1.0, take.keys);
        w.End();
        w.End();
        w.End();
        w.End();
    }
    w.End();
}

// The objects section of a 5.8 file holding one null model of the name.
template <class Writer> void ObjectsWithNullModel(Writer& w, const std::string& name)
{
    WriteDefinitions(w, {"Model"});
    w.Begin("Objects");
    BeginObject(w, "Model", name);
    Field(w, "Type", "Null");
    w.End();
    w.End();
}

} // namespace

class Fbx5TakesRead : public Fbx5TakesTest
{
protected:
    // Reads with the take records left as the file gives them.
    template <class Fill> bool ReadTakes(int32_t version, Fill fill)
    {
        return ReadEdited(version, fill, [](auto&) {});
    }

    std::vector<FbxAnimStack*> Stacks()
    {
        KitArray<FbxAnimStack*> stacks;
        scene->CollectMembers(stacks);
        return {stacks.begin(), stacks.end()};
    }
    // The key times of every curve of the scene, in ticks.
    std::vector<int64_t> KeyTimes()
    {
        // Keys from all curves are flattened in collection order, so the size counts keys across
        // every curve. The order is only meaningful when the scene holds one curve.
        KitArray<FbxAnimCurve*> curves;
        scene->CollectMembers(curves);
        std::vector<int64_t> times;
        for (FbxAnimCurve* curve : curves)
            for (int k = 0; k < curve->KeyTotal(); ++k)
                times.push_back(curve->TimeOfKey(k).Ticks());
        return times;
    }
};

FBX5_ENCODINGS(Fbx5TakesRead);

TEST_P(Fbx5TakesRead, EachSelectedListedTakeBecomesAStackWithOneLayer)
{
    auto fill = [](auto& w)
    {
        NullModel(w, "Cube");
        WriteTakes(w, {{"Walk", "Model::Cube", {{0, 0}, {1, 1}}},
                       {"Run", "Model::Cube", {{0, 0}, {2, 1}}},
                       {"Idle", "Model::Cube", {}}});
    };
    // "Idle" is listed but not selected.
    ASSERT_TRUE(ReadEdited(5000, fill, [](auto& takes) { takes[2]->selectFlag = 0; }))
        << status.MessageText();
    const std::vector<FbxAnimStack*> stacks = Stacks();
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_STREQ(stacks[0]->ReadName(), "Walk");
    EXPECT_STREQ(stacks[1]->ReadName(), "Run");
    for (FbxAnimStack* stack : stacks)
    {
        ASSERT_EQ(stack->LayerCount(), 1);
        EXPECT_STREQ(stack->LayerAt(0)->ReadName(), "Layer0");
    }
    EXPECT_EQ(KeyTimes().size(), 4u);
}

TEST_P(Fbx5TakesRead, ATakeReadUnderAnotherImportNameFailsTheRead)
{
    EXPECT_FALSE(ReadEdited(
        5000,
        [](auto& w)
        {
            NullModel(w, "Cube");
            WriteTakes(w, {{"Walk", "Model::Cube", {{0, 0}, {1, 1}}}});
        },
        [](auto& takes) { takes[0]->importName = "Other"; }));
    ASSERT_EQ(Stacks().size(), 1u);
    EXPECT_STREQ(Stacks()[0]->ReadName(), "Walk");
}

TEST_P(Fbx5TakesRead, ModelBlocksFindTheirObjectByTheNameAfterTheFirstPrefix)
{
    // Older files key their nodes by the bare name: Model::Cube finds Cube.
    ASSERT_TRUE(ReadTakes(5000,
                          [](auto& w)
                          {
                              NullModel(w, "Cube");
                              WriteTakes(w, {{"Walk", "Model::Cube", {{0, 0}, {1, 1}}}});
                          }))
        << status.MessageText();
    EXPECT_EQ(KeyTimes().size(), 2u);
    // Newer files key them by the full name: Model::Cube is found by Model::Model::Cube only.
    for (const auto& entry : {std::pair{"Model::Cube", 0u}, std::pair{"Model::Model::Cube", 2u}})
    {
        const char* block = entry.first;
        const unsigned keys = entry.second;
        SCOPED_TRACE(block);
        ASSERT_TRUE(ReadTakes(5800,
                              [&](auto& w)
                              {
                                  ObjectsWithNullModel(w, "Cube");
                                  WriteTakes(w, {{"Walk", block, {{0, 0}, {1, 1}}}});
                              }))
            << status.MessageText();
        EXPECT_EQ(KeyTimes().size(), keys);
    }
}

TEST_P(Fbx5TakesRead, TheTimeOffsetMovesTheKeysAndTheLocalSpan)
{
    struct Case
    {
        int32_t mode;
        int64_t offset;
        std::vector<std::pair<double, double>> keys;
        int64_t shift;
    } cases[] = {{1, 0, {{2, 0}, {5, 1}}, 0},
                 {1, kSecond, {{2, 0}, {5, 1}}, kSecond},
                 {0, 0, {{2, 0}, {5, 1}}, -2 * kSecond},
                 // Without keys there is no earliest key to move: nothing moves.
                 {0, 0, {}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shift);
        ASSERT_TRUE(ReadEdited(
            5000,
            [&](auto& w)
            {
                NullModel(w, "Cube");
                WriteTakes(w, {{"Walk", "Model::Cube", c.keys}});
            },
            [&](auto& takes)
            {
                takes[0]->secondFlag = c.mode;
                takes[0]->offset = c.offset;
            }))
            << status.MessageText();
        std::vector<int64_t> expected;
        for (const auto& key : c.keys)
            expected.push_back(int64_t(key.first * double(kSecond)) + c.shift);
        EXPECT_EQ(KeyTimes(), expected);
        const TakeRecord* take = scene->FindTakeRecord("Walk");
        ASSERT_NE(take, nullptr);
        EXPECT_EQ(take->localSpan.start.Ticks(), c.shift);
        EXPECT_EQ(take->localSpan.stop.Ticks(), 10 * kSecond + c.shift);
    }
}

TEST_P(Fbx5TakesTest, PosesTakeAsManyNodesAsTheyHoldAndTheNodesTheSceneKnows)
{
    struct Case
    {
        const char* type;
        int32_t count;
        int entries;
        bool local;
    } cases[] = {{"BindPose", 2, 2, false}, {"BindPose", 3, 2, false},
                 {"BindPose", 1, 1, false}, {"RestPose", 2, 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + std::to_string(c.count));
        ASSERT_TRUE(ReadFile(5000,
                             [&](auto& w)
                             {
                                 NullModel(w, "A");
                                 NullModel(w, "B");
                                 w.Begin("SceneGenericPersistence");
                                 w.Begin("Pose").String("Pose::P");
                                 Field(w, "Type", c.type);
                                 Field(w, "NbPoseNodes", c.count);
                                 for (const char* node : {"A", "B", "Unknown"})
                                 {
                                     w.Begin("PoseNode");
                                     Field(w, "Node", node);
                                     Field(w, "Local", 1);
                                     w.End();
                                 }
                                 w.End();
                                 w.End();
                             }))
            << status.MessageText();
        KitArray<FbxPose*> poses;
        scene->CollectMembers(poses);
        ASSERT_EQ(poses.Count(), 1);
        FbxPose& pose = *poses[0];
        EXPECT_EQ(pose.IsBindPose(), std::string(c.type) == "BindPose");
        // "Unknown" names no node: it is left out.
        ASSERT_EQ(pose.EntryCount(), c.entries);
        for (int i = 0; i < pose.EntryCount(); ++i)
        {
            EXPECT_EQ(pose.IsLocalMatrixAt(i), c.local);
            // No "Matrix": the identity.
            EXPECT_EQ(pose.MatrixAt(i), Matrix4d());
        }
        EXPECT_STREQ(pose.NodeAt(0)->ReadName(), "A");
    }
}

TEST_P(Fbx5TakesTest, GobosGiveTheirLightsTheirPathAndDrawComponents)
{
    ASSERT_TRUE(ReadFile(5000,
                         [](auto& w)
                         {
                             BeginModel(w, "Lamp");
                             Field(w, "Type", "Light");
                             w.End();
                             NullModel(w, "Box");
                             w.Begin("GoboManager");
                             w.Begin("Gobo");
                             Field(w, "GoboName", "Gobo::Stars");
                             Field(w, "GoboPath", "/gobos/stars.png");
                             // The three DrawComponent values, 1, 0 and 1, map in order to ground
                             // projection, volumetric light and front-facing volumetric light.
                             w.Begin("DrawComponent").Int(1).Int(0).Int(1).End();
                             w.End();
                             // Only the first link joins a light to a known gobo. Box is a null
                             // model with no light, and Gobo::Missing is never defined. The read
                             // still succeeds, and the lamp ends up with Stars' path.
                             for (auto [light, gobo] :
                                  {std::pair{"Model::Lamp", "Gobo::Stars"},
                                   std::pair{"Model::Box", "Gobo::Stars"},
                                   std::pair{"Model::Lamp", "Gobo::Missing"}})
                                 w.Begin("LightGobo").String(light).String(gobo).End();
                             w.End();
                         }))
        << status.MessageText();
    FbxLight* light = Node("Lamp")->LightAttribute();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->fileName.ValueAsString(), "/gobos/stars.png");
    EXPECT_TRUE(light->drawGroundProjection.ValueAsBool());
    EXPECT_FALSE(light->drawVolumetricLight.ValueAsBool());
    EXPECT_TRUE(light->drawFrontFacingVolumetricLight.ValueAsBool());
}

TEST_P(Fbx5TakesRead, ChannelKeysStayOnTheirChannelAndDefaultsGiveTheValues)
{
    ASSERT_TRUE(ReadTakes(5000,
                          [](auto& w)
                          {
                              NullModel(w, "Cube");
                              w.Begin("Takes");
                              w.Begin("Take").String("Walk");
                              w.Begin("Model").String("Model::Cube");
                              w.Begin("Channel").String("Transform");
                              w.Begin("Channel").String("T");
                              // Only X has keys, so translation has one curve on channel 0 and
                              // none on Y or Z. Their defaults 2 and 3 become the values.
                              Channel(w, "X", 1.0, {{0, 1}, {1, 4}});
                              Channel(w, "Y", 2.0);
                              Channel(w, "Z", 3.0);
                              w.End();
                              w.End();
                              // Visibility has no keys but still gets a curve node, with no curve
                              // on its channel.
                              Channel(w, "Visibility", 0.5);
                              w.End();
                              w.End();
                              w.End();
                          }))
        << status.MessageText();
    FbxNode* node = Node("Cube");
    ASSERT_NE(node, nullptr);
    ExpectChannelDefaults(*node);
    FbxAnimLayer* layer = Stacks().at(0)->LayerAt(0);
    FbxAnimCurveNode* moves = PropertyAnimation::CurveNodeInLayer(node->lclTranslation, layer, false);
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(moves->CountCurvesOnChannel(0, nullptr), 1);
    EXPECT_EQ(moves->CountCurvesOnChannel(1, nullptr), 0);
    EXPECT_EQ(moves->CountCurvesOnChannel(2, nullptr), 0);
    // A take's channel has its curve node, keys or not.
    FbxAnimCurveNode* shows = PropertyAnimation::CurveNodeInLayer(node->visibility, layer, false);
    ASSERT_NE(shows, nullptr);
    EXPECT_EQ(shows->CountCurvesOnChannel(0, nullptr), 0);
}

TEST_P(Fbx5TakesRead, AnUnkeyedChannelHoldsItsDefaultAtEveryTime)
{
    // The rotation turns while the translation and the scaling hold the defaults they were given,
    // in both layouts.
    auto takes = [](auto& w, const char* block)
    {
        w.Begin("Takes");
        w.Begin("Take").String("Walk");
        w.Begin("Model").String(block);
        w.Begin("Channel").String("Transform");
        w.Begin("Channel").String("T");
        // The translation default is chosen to lose digits as a float. That is why the expected
        // value is the literal rounded through float.
        Channel(w, "X", 0.860116004943848);
        Channel(w, "Y", 2.0);
        Channel(w, "Z", 3.0);
        w.End();
        w.Begin("Channel").String("R");
        Channel(w, "X", 0.0, {{0, 0}, {1, 90}});
        Channel(w, "Y", 0.0);
        Channel(w, "Z", 0.0);
        w.End();
        w.Begin("Channel").String("S");
        for (const char* axis : {"X", "Y", "Z"})
            Channel(w, axis, 2.0);
        w.End();
        w.End();
        w.End();
        w.End();
        w.End();
    };
    for (const int32_t version : {5000, 5800})
    {
        SCOPED_TRACE(version);
        // Each version reads into a fresh scene, so the 5800 read cannot find the Cube left by the
        // 5000 read.
        scene = FbxScene::MakeInManager(manager, "scene");
        ASSERT_TRUE(ReadTakes(version,
                              [&](auto& w)
                              {
                                  if (version == 5000)
                                  {
                                      NullModel(w, "Cube");
                                      takes(w, "Model::Cube");
                                      return;
                                  }
                                  ObjectsWithNullModel(w, "Cube");
                                  // The newer layout keys nodes by full name, so its block needs
                                  // the doubled prefix to reach the Cube.
                                  takes(w, "Model::Model::Cube");
                              }))
            << status.MessageText();
        FbxNode* node = scene->FindNodeNamed("Cube");
        ASSERT_NE(node, nullptr);
        const auto three = [](const double3& value)
        { return std::vector<double>(value.v, value.v + 3); };
        // Defaults are stored as floats.
        const std::vector<double> defaults{double(0.860116004943848f), 2.0, 3.0};
        EXPECT_EQ(three(node->lclTranslation.ValueAsDouble3()), defaults);
        // Times before, between, at and past the rotation keys. Translation and scaling stay at
        // their defaults at each of them, because they have no keys.
        for (double seconds : {0.0, 0.5, 1.0, 3.0})
        {
            SCOPED_TRACE(seconds);
            const TimeValue time(int64_t(seconds * double(kSecond)));
            const auto evaluated = [&](const PropertyRef& property)
            { return three(PropertyAnimation::EvaluatedAsDouble3(property, time, true)); };
            EXPECT_EQ(evaluated(node->lclTranslation), defaults);
            EXPECT_EQ(evaluated(node->lclScaling), (std::vector<double>{2.0, 2.0, 2.0}));
        }
        // The rotation's X reaches its second key's value, 90, at one second, which shows the
        // keyed channel does move.
        EXPECT_EQ(PropertyAnimation::EvaluatedAsDouble3(node->lclRotation, TimeValue(kSecond), true)
                      .v[0],
                  90.0);
    }
}
