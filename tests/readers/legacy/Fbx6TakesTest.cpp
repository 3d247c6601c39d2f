// The takes of 6.x files: stacks and layers, the channel blocks on node, attribute and texture
// properties, the time offsets, time warps, thumbnails and the current take.
#include "Fbx6ReadFixture.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "animation/TimeWarpRegistry.h"
#include "foundation/KitStatus.h"
#include "foundation/TakeRecord.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxThumbnail.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/ObjectCast.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "support/SmallStack.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

// Tick count the tests treat as one second: 2 s becomes 2 * kSecond = 92372316000 ticks.
constexpr int64_t kSecond = 46186158000;

// std::function lets a generic lambda be passed; the type_identity_t parameters below keep Writer
// deduced from the writer argument alone.
template <class Writer> using Fill = std::function<void(Writer&)>;

// A channel body: a default value and, at the times given (seconds), linear keys of values 1,
// 2, ... in the array layout.
template <class Writer>
void KeyedBody(Writer& writer, const std::vector<double>& seconds,
               const std::type_identity_t<Fill<Writer>>& more = nullptr)
{
    // Every channel has a default, even when it has no keys.
    writer.Begin("Default").Double(0.5).End();
    if (!seconds.empty())
    {
        std::vector<int64_t> ticks;
        std::vector<float> values;
        for (double s : seconds)
        {
            // Seconds are turned into ticks through double, e.g. 1.0 gives 46186158000.
            ticks.push_back(int64_t(s * double(kSecond)));
            // The value is the key's position plus one, so keys read 1, 2, 3 in order.
            values.push_back(float(values.size() + 1));
        }
        writer.Begin("KeyVer").Int(4009).End();
        writer.Begin("KeyTime").LongArray(ticks).End();
        writer.Begin("KeyValueFloat").FloatArray(values).End();
        // One flag and one attribute block shared by all keys, whose ref count equals the key
        // count.
        writer.Begin("KeyAttrFlags").IntArray({0x4}).End();
        writer.Begin("KeyAttrDataFloat").FloatArray({0, 0, 0, 0}).End();
        writer.Begin("KeyAttrRefCount").IntArray({int32_t(seconds.size())}).End();
    }
    // Nested content (sub-channels, "LayerChannel", "TimeWarpID") goes after the keys, inside the
    // channel's block.
    if (more)
        more(writer);
}

template <class Writer>
void KeyedChannel(Writer& writer, const std::string& name, const std::vector<double>& seconds,
                  const std::type_identity_t<Fill<Writer>>& more = nullptr)
{
    // Opened here and closed after the body, so every nested write lands inside this channel.
    writer.Begin("Channel").String(name);
    KeyedBody(writer, seconds, more);
    writer.End();
}

// "T" inside "Transform" with its X channel keyed at the times given.
template <class Writer>
void TranslationChannel(Writer& writer, const std::vector<double>& seconds,
                        const std::type_identity_t<Fill<Writer>>& more = nullptr)
{
    // Y and Z carry only defaults; more writes inside "T", after its three sub-channels.
    writer.Begin("Channel").String("Transform");
    writer.Begin("Channel").String("T");
    KeyedChannel(writer, "X", seconds);
    KeyedChannel(writer, "Y", {});
    KeyedChannel(writer, "Z", {});
    if (more)
        more(writer);
    writer.End();
    writer.End();
}

// A take's block for the model: its X translation keyed at the times given (seconds).
template <class Writer>
void TranslatedModel(Writer& writer, const std::string& name, const std::vector<double>& seconds)
{
    writer.Begin("Model").String("Model::" + name);
    TranslationChannel(writer, seconds);
    writer.End();
}

// Only the name varies between takes; everything else a take holds comes from the body callback.
struct TakeSpec
{
    std::string name = "Walk";
};

// A file with two null models "A" and "B" (and whatever objects adds), the takes listed in the
// header part of "Takes" and each take's blocks as body writes them.
template <class Writer>
void WriteScene(Writer& w, const std::vector<TakeSpec>& takes,
                const std::type_identity_t<std::function<void(Writer&, const TakeSpec&)>>& body,
                const std::type_identity_t<Fill<Writer>>& objects = nullptr,
                const std::type_identity_t<Fill<Writer>>& connections = nullptr)
{
    WriteDefinitions(
        w, {"Model", "Texture", "ObjectMetaData", "SceneInfo", "AnimationStack", "AnimationLayer"});
    w.Begin("Objects");
    // A and B exist in every scene and connect to the scene root, so take blocks may target them.
    for (const char* name : {"A", "B"})
    {
        BeginObject(w, "Model", name, "Null");
        w.Begin("Version").Int(232).End();
        w.End();
    }
    if (objects)
        objects(w);
    w.End();
    w.Begin("Connections");
    for (const char* name : {"A", "B"})
        w.Begin("Connect")
            .String("OO")
            .String(std::string("Model::") + name)
            .String("Model::Scene")
            .End();
    if (connections)
        connections(w);
    w.End();
    w.Begin("Takes");
    // The first take is the current one; an empty list writes an empty name.
    w.Begin("Current").String(takes.empty() ? "" : takes[0].name).End();
    for (const TakeSpec& take : takes)
    {
        w.Begin("Take").String(take.name);
        // Both spans run from 0 to 4 s; the offset test measures its shifted local span from
        // these.
        w.Begin("LocalTime").Long(0).Long(4 * kSecond).End();
        w.Begin("ReferenceTime").Long(0).Long(4 * kSecond).End();
        body(w, take);
        w.End();
    }
    w.End();
}

FbxAnimCurve* FirstCurve(FbxObject* object, const char* property, FbxAnimLayer* layer, int channel)
{
    // The property is looked up by path, and the curve node is found in that layer without being
    // created (false), so a missing animation gives null instead of a new empty node.
    const PropertyRef found = object->FindPropertyByPath(property, true);
    FbxAnimCurveNode* node = PropertyAnimation::CurveNodeInLayer(found, layer, false);
    // Curve 0 of the given channel; null when the property has no curve node in the layer.
    return node ? node->CurveOnChannelProperty(channel, 0) : nullptr;
}

} // namespace

class Fbx6TakesTest : public Fbx6ReadTest
{
protected:
    FbxAnimStack* Stack(const char* name)
    {
        // Looked up by class and name, so the static_cast only ever sees a stack or null.
        return static_cast<FbxAnimStack*>(scene->MemberOfNamed(FbxAnimStack::ClassId, name));
    }
    FbxNode* Node(const char* name) { return scene->FindNodeNamed(name); }
    // A file of WriteScene's in the test's encoding; the fills take either writer.
    template <class... Fills>
    std::string SceneFile(const std::vector<TakeSpec>& takes, const Fills&... fills)
    {
        // File writes in the test's encoding; the generic lambda lets WriteScene deduce that
        // writer type.
        return File([&](auto& w) { WriteScene(w, takes, fills...); });
    }
    template <class... Fills>
    bool ReadScene(const std::vector<TakeSpec>& takes, const Fills&... fills)
    {
        return Read(SceneFile(takes, fills...));
    }
    // The read with the first take's import offset set as an application sets it.
    bool ReadWithOffset(const std::string& bytes, int32_t mode, int64_t offset)
    {
        // Take records exist only after LoadReadOptions, so the edit has to sit between it and
        // ReadInto; false if the file lists no take.
        if (!Open(bytes) || !reader->LoadReadOptions(true) || reader->TakeInfos()->IsEmpty())
            return false;
        TakeRecord* take = (*reader->TakeInfos())[0];
        // mode goes to secondFlag and offset to offset on the first take's record, the fields the
        // offset cases vary.
        take->secondFlag = mode;
        take->offset = offset;
        return reader->ReadInto(document);
    }
};

FBX6_ENCODINGS(Fbx6TakesTest);

TEST_P(Fbx6TakesTest, SelectedTakesBecomeStacksWithTheirChannelsOnTheLocalTransform)
{
    ASSERT_TRUE(ReadScene({{"Walk"}},
                          [](auto& w, const TakeSpec&)
                          {
                              w.Begin("Model").String("Model::A");
                              TranslationChannel(w, {0, 1});
                              // Outside "Transform", "T" names a property of that name.
                              KeyedChannel(w, "T", {0, 1});
                              w.End();
                          }))
        << status.MessageText();
    FbxAnimStack* stack = Stack("Walk");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->LayerCount(), 1);
    FbxAnimLayer* layer = stack->LayerAt(0);
    EXPECT_STREQ(layer->ReadName(), "Layer0");
    // X was keyed at 0 and 1 s, so two keys, the second of value 2.
    FbxAnimCurve* x = FirstCurve(Node("A"), "Lcl Translation", layer, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->KeyTotal(), 2);
    EXPECT_EQ(x->ValueOfKey(1), 2.0f);
    // No key on Y: no curve, the default written on the channel.
    EXPECT_EQ(FirstCurve(Node("A"), "Lcl Translation", layer, 1), nullptr);
    // A null model has no "T" property, so the channel outside "Transform" finds nothing and
    // creates nothing.
    EXPECT_EQ(Node("A")->FindPropertyByPath("T", true).Exists(), false);
    EXPECT_NE(scene->FindTakeRecord("Walk"), nullptr);
}

TEST_P(Fbx6TakesTest, UnmatchedOrUnselectedTakesMakeNoStackAndAnExistingStackIsReused)
{
    // Made before the read with the take's name, to show the read clears the scene before it fills
    // it.
    FbxAnimStack* existing = FbxAnimStack::MakeInContainer(scene, "Walk");
    ASSERT_NE(existing, nullptr);
    ASSERT_TRUE(Open(SceneFile({{"Walk"}, {"Run"}, {"Jog"}},
                               [](auto& w, const TakeSpec&) {
                                   TranslatedModel(w, "A", {0, 1});
                               })));
    ASSERT_TRUE(reader->LoadReadOptions(true));
    ASSERT_EQ(reader->TakeInfos()->Count(), 3);
    (*reader->TakeInfos())[1]->selectFlag = 0;
    // No record matches "Jog" any more.
    (*reader->TakeInfos())[2]->name = "Sprint";
    // The read empties the scene first: the stack made before goes with it. A stack that the
    // read finds is the one it fills, so the two takes of one name fill one stack.
    ASSERT_TRUE(reader->ReadInto(document)) << status.MessageText();
    // Every stack in the scene is counted, so a duplicate Walk stack or a stray Run stack would
    // raise the count.
    int stacks = 0;
    for (int i = 0; i < scene->RootProperty().SourceObjectCount(); ++i)
        stacks += scene->RootProperty().SourceObjectAt(i)->RuntimeClassIsA(FbxAnimStack::ClassId);
    EXPECT_EQ(stacks, 1);
    EXPECT_NE(Stack("Walk"), nullptr);
    EXPECT_EQ(Stack("Run"), nullptr);
    EXPECT_EQ(Stack("Jog"), nullptr);
    EXPECT_EQ(Stack("Sprint"), nullptr);
}

TEST_P(Fbx6TakesTest, TakesAreReadOnlyWhenAnimationIsImported)
{
    const std::string bytes = SceneFile({{"Walk"}},
                                        [](auto& w, const TakeSpec&) {
                                            TranslatedModel(w, "A", {0, 1});
                                        });
    for (bool animation : {false, true})
    {
        SCOPED_TRACE(animation);
        // Same bytes read twice; only this setting changes between the reads.
        settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Animation", animation);
        ASSERT_TRUE(Read(bytes)) << status.MessageText();
        EXPECT_EQ(Stack("Walk") != nullptr, animation);
    }
}

TEST_P(Fbx6TakesTest, LayerNodesAddNumberedLayers)
{
    ASSERT_TRUE(ReadScene(
        {{"Walk"}},
        [](auto& w, const TakeSpec&)
        {
            w.Begin("Model").String("Model::A");
            KeyedChannel(
                w, "Visibility", {0, 1},
                [](auto& w)
                {
                    // Each layer's channel holds the next one.
                    w.Begin("LayerChannel");
                    KeyedBody(
                        w, {0, 2},
                        [](auto& w)
                        {
                            // The ID inside a layer channel's body is the layer number; layers 1
                            // and 2 are appended after Layer0.
                            w.Begin("LayerID").Int(1).End();
                            w.Begin("LayerChannel");
                            KeyedBody(w, {0, 3}, [](auto& w) { w.Begin("LayerID").Int(2).End(); });
                            w.End();
                        });
                    w.End();
                });
            w.End();
        }))
        << status.MessageText();
    FbxAnimStack* stack = Stack("Walk");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->LayerCount(), 3);
    for (int b = 1; b <= 2; ++b)
    {
        SCOPED_TRACE(b);
        EXPECT_EQ(std::string(stack->LayerAt(b)->ReadName()), "Layer" + std::to_string(b));
        FbxAnimCurve* layered = FirstCurve(Node("A"), "Visibility", stack->LayerAt(b), 0);
        ASSERT_NE(layered, nullptr);
        // Layer 1 is keyed at 0 and 2 s, layer 2 at 0 and 3 s, so key 1 sits at (b + 1) s.
        EXPECT_EQ(layered->TimeOfKey(1).Ticks(), (b + 1) * kSecond);
    }
}

TEST_P(Fbx6TakesTest, TimeOffsetsMoveKeysAndTheLocalSpan)
{
    constexpr int64_t kMax = TimeValue::InfiniteTicks;
    // Mode 1 adds the offset: 2 s with 1 s gives 3 s, span 1 to 5 s. Mode 0 shifts by offset minus
    // the earliest key: 0 - 2 s puts A's first key at 0 and the span at -2 to 2 s. In the last row
    // that shift, -kMax - 2 s, is held at -kMax, so A's key lands at 2 s - kMax.
    const struct
    {
        int32_t mode;
        int64_t offset;
        int64_t firstKey;
        int64_t localStart;
        int64_t localStop;
    } cases[] = {
        {1, 0, 2 * kSecond, 0, 4 * kSecond},
        {1, kSecond, 3 * kSecond, kSecond, 5 * kSecond},
        // Mode 0: the earliest key of the stack's nodes (2 s) goes to the offset.
        {0, 0, 0, -2 * kSecond, 2 * kSecond},
        // Shifts beyond the time range stop at its ends.
        {1, kMax, kMax, kMax, kMax},
        {0, -kMax, 2 * kSecond - kMax, -kMax, 4 * kSecond - kMax},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.offset));
        // A fresh scene and reader for each case, so each case's stack starts new.
        TearDown();
        SetUp();
        ASSERT_TRUE(ReadWithOffset(SceneFile({{"Walk"}},
                                             [](auto& w, const TakeSpec&)
                                             {
                                                 TranslatedModel(w, "A", {2, 4});
                                                 // B starts at 3 s, so A's 2 s is the earliest key
                                                 // that mode 0 moves.
                                                 TranslatedModel(w, "B", {3, 4});
                                             }),
                                   c.mode, c.offset))
            << status.MessageText();
        FbxAnimStack* stack = Stack("Walk");
        ASSERT_NE(stack, nullptr);
        FbxAnimCurve* x = FirstCurve(Node("A"), "Lcl Translation", stack->LayerAt(0), 0);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->TimeOfKey(0).Ticks(), c.firstKey);
        EXPECT_EQ(stack->LocalSpan().start.Ticks(), c.localStart);
        EXPECT_EQ(stack->LocalSpan().stop.Ticks(), c.localStop);
    }
}

TEST_P(Fbx6TakesTest, AnOffsetWithoutAnimatedKeysShiftsNothing)
{
    // With no keys, mode 0 has no earliest key, and the span stays 0 to 4 s.
    ASSERT_TRUE(ReadWithOffset(SceneFile({{"Walk"}}, [](auto&, const TakeSpec&) {}), 0, 0))
        << status.MessageText();
    FbxAnimStack* stack = Stack("Walk");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->LocalSpan().start.Ticks(), 0);
    EXPECT_EQ(stack->LocalSpan().stop.Ticks(), 4 * kSecond);
}

TEST_P(Fbx6TakesTest, ChannelsReachAttributesTexturesAndSurviveEmptyWarps)
{
    ASSERT_TRUE(ReadScene(
        {{"Walk"}},
        [](auto& w, const TakeSpec&)
        {
            // An empty "TimeWarps" block must not stop the blocks after it.
            w.Begin("TimeWarps").End();
            w.Begin("Model").String("Model::Cam");
            // The camera node has no "FieldOfView"; the curve is found on its camera attribute.
            KeyedChannel(w, "FieldOfView", {0, 1});
            w.End();
            w.Begin("Texture").String("Texture::Wood");
            // The texture's "Translation" holds only the sub-channel X, which takes the keys.
            KeyedChannel(w, "Translation", {}, [](auto& w) { KeyedChannel(w, "X", {0, 1}); });
            w.End();
        },
        [](auto& w)
        {
            BeginObject(w, "Model", "Cam", "Camera");
            w.Begin("Version").Int(232).End();
            w.End();
            BeginObject(w, "Texture", "Wood", "");
            w.Begin("Type").String("TextureVideoClip").End();
            w.End();
        }))
        << status.MessageText();
    FbxAnimStack* stack = Stack("Walk");
    ASSERT_NE(stack, nullptr);
    FbxNode* cam = Node("Cam");
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->CameraAttribute(), nullptr);
    EXPECT_NE(FirstCurve(cam->CameraAttribute(), "FieldOfView", stack->LayerAt(0), 0), nullptr);
    FbxObject* texture = ObjectNamed("Texture::Wood");
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(FirstCurve(texture, "Translation", stack->LayerAt(0), 0), nullptr);
}

TEST_P(Fbx6TakesTest, AnUnknownCurrentTakeNameLeavesTheActiveStackName)
{
    ASSERT_TRUE(Open(SceneFile({{"Walk"}}, [](auto&, const TakeSpec&) {})));
    ASSERT_TRUE(reader->LoadReadOptions(true));
    // Set after LoadReadOptions, when the reader has filled its options; no take is named "Nope".
    settings->WriteText("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "Nope");
    ASSERT_TRUE(reader->ReadInto(document)) << status.MessageText();
    EXPECT_NE(scene->ActiveAnimStackNameProperty().ValueAsString(), KitString("Nope"));
}

TEST_P(Fbx6TakesTest, ATakeFillsTheStackOfItsNameThatTheObjectsGave)
{
    ASSERT_TRUE(ReadScene(
        {{"Walk"}},
        [](auto& w, const TakeSpec&) {
            TranslatedModel(w, "A", {0, 1});
        },
        [](auto& w)
        {
            // A stack and layer from the objects part; the take fills these instead of making
            // "Layer0".
            BeginObject(w, "AnimationStack", "Walk").Begin("Version").Int(100).End().End();
            BeginObject(w, "AnimationLayer", "Base").Begin("Version").Int(100).End().End();
        },
        [](auto& w)
        {
            w.Begin("Connect")
                .String("OO")
                .String("AnimationLayer::Base")
                .String("AnimationStack::Walk")
                .End();
        }))
        << status.MessageText();
    // One stack: the take reused the object's stack instead of adding a second of the same name.
    EXPECT_EQ(scene->CountMembersOf(FbxAnimStack::ClassId), 1);
    FbxAnimStack* stack = Stack("Walk");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack, ObjectNamed("AnimationStack::Walk"));
    ASSERT_EQ(stack->LayerCount(), 1);
    EXPECT_STREQ(stack->LayerAt(0)->ReadName(), "Base");
    EXPECT_NE(FirstCurve(Node("A"), "Lcl Translation", stack->LayerAt(0), 0), nullptr);
}

TEST_P(Fbx6TakesTest, OutsideATransformTNamesAPropertyOfThatName)
{
    ASSERT_TRUE(ReadScene(
        {{"Walk"}},
        [](auto& w, const TakeSpec&)
        {
            w.Begin("Model").String("Model::Tee");
            KeyedChannel(w, "T", {0, 1});
            w.End();
        },
        [](auto& w)
        {
            BeginObject(w, "Model", "Tee", "Null");
            w.Begin("Version").Int(232).End();
            w.Begin("Properties60");
            // A custom "T" property, so the channel named "T" outside "Transform" has a target.
            BeginProperty(w, "T", "Number", nullptr, "AU").Double(0).End();
            w.End();
            w.End();
        }))
        << status.MessageText();
    FbxAnimStack* stack = Stack("Walk");
    ASSERT_NE(stack, nullptr);
    FbxAnimCurve* t = FirstCurve(Node("Tee"), "T", stack->LayerAt(0), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->KeyTotal(), 2);
    // The "T" keys go to the property of that name, not to the translation.
    EXPECT_EQ(FirstCurve(Node("Tee"), "Lcl Translation", stack->LayerAt(0), 0), nullptr);
}

TEST_P(Fbx6TakesTest, AModelBlockNamingAnObjectThatIsNoNodeIsSkipped)
{
    ASSERT_TRUE(ReadScene(
        {{"Walk"}},
        [](auto& w, const TakeSpec&)
        {
            // A take block naming an object that is not a node: it is skipped without stopping the
            // take.
            w.Begin("Model").String("ObjectMetaData::Meta");
            KeyedChannel(w, "Weight", {0, 1});
            w.End();
            TranslatedModel(w, "A", {0, 1});
        },
        [](auto& w)
        {
            BeginObject(w, "ObjectMetaData", "Meta");
            w.Begin("Properties60");
            BeginProperty(w, "Weight", "Number", nullptr, "AU").Double(0).End();
            w.End();
            w.End();
        }))
        << status.MessageText();
    FbxAnimStack* stack = Stack("Walk");
    ASSERT_NE(stack, nullptr);
    FbxObject* meta = ObjectNamed("ObjectMetaData::Meta");
    ASSERT_NE(meta, nullptr);
    ASSERT_TRUE(meta->FindPropertyByPath("Weight", true).Exists());
    EXPECT_EQ(FirstCurve(meta, "Weight", stack->LayerAt(0), 0), nullptr);
    // The model block after the skipped one is still read.
    EXPECT_NE(FirstCurve(Node("A"), "Lcl Translation", stack->LayerAt(0), 0), nullptr);
}

TEST_P(Fbx6TakesTest, TheSceneInformationKeepsTheFirstTakesThumbnail)
{
    ASSERT_TRUE(ReadScene(
        {{"Walk"}, {"Run"}},
        [](auto& w, const TakeSpec& take)
        {
            w.Begin("Thumbnail");
            w.Begin("Format").Int(0).End();
            w.Begin("Size").Int(64).End();
            w.Begin("ImageEncoding").Int(0).End();
            // The image byte tells the takes apart: 1 for Walk, 2 for Run.
            w.Begin("ImageData").Int(take.name == "Walk" ? 1 : 2).End();
            w.End();
        },
        [](auto& w)
        {
            BeginObject(w, "SceneInfo", "GlobalInfo", "UserData");
            w.Begin("Type").String("UserData").End();
            w.Begin("MetaData").Begin("Title").String("Pictured").End().End();
            w.End();
        }))
        << status.MessageText();
    ASSERT_NE(scene->InfoObject(), nullptr);
    EXPECT_EQ(scene->InfoObject()->title, "Pictured");
    auto* thumbnail = ObjectCast<FbxThumbnail>(scene->InfoObject()->ThumbnailObject());
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_NE(thumbnail->ImageBytes(), nullptr);
    // Byte 1 shows the first take's thumbnail was kept, not replaced by the second.
    EXPECT_EQ(thumbnail->ImageBytes()[0], 1);
}

TEST_P(Fbx6TakesTest, TimeWarpsLinkTheirChannelsAndLeaveNothingInstalled)
{
    ASSERT_TRUE(ReadScene(
        {{"Walk"}},
        [](auto& w, const TakeSpec&)
        {
            w.Begin("TimeWarps");
            w.Begin("Version").Int(100).End();
            // Warp 7; the model's "TimeWarpID" 7 links the translation channel to it.
            w.Begin("TW").Int(7);
            KeyedChannel(w, "Warp", {0, 2});
            w.End();
            w.End();
            w.Begin("Model").String("Model::A");
            TranslationChannel(w, {0, 1}, [](auto& w) { w.Begin("TimeWarpID").Int(7).End(); });
            w.End();
        }))
        << status.MessageText();
    // The read leaves no time warp registry behind.
    EXPECT_EQ(TimeWarpRegistry(), nullptr);
    FbxAnimStack* stack = Stack("Walk");
    ASSERT_NE(stack, nullptr);
    FbxAnimCurveNode* translation =
        PropertyAnimation::CurveNodeInLayer(Node("A")->lclTranslation, stack->LayerAt(0), false);
    ASSERT_NE(translation, nullptr);
    FbxObject* warp = nullptr;
    // The last curve among the curve node's sources is taken as the warp; the test then checks its
    // name and its two keys.
    for (int i = 0; i < translation->RootProperty().SourceObjectCount(); ++i)
        if (auto* curve = ObjectCast<FbxAnimCurve>(translation->RootProperty().SourceObjectAt(i)))
            warp = curve;
    ASSERT_NE(warp, nullptr);
    EXPECT_STREQ(warp->ReadName(), "Warp");
    EXPECT_EQ(static_cast<FbxAnimCurve*>(warp)->KeyTotal(), 2);
}

namespace
{

// A channel block of nested "Transform" channels, deeper than any reader goes, written on one
// line in ASCII files so that the text does not grow with the square of the depth.
void NestedTransforms(BinaryFbxWriter& w, int depth)
{
    // Opens every level and then closes them all, so nothing but depth is written.
    for (int i = 0; i < depth; ++i)
        w.Begin("Channel").String("Transform");
    for (int i = 0; i < depth; ++i)
        w.End();
}

void NestedTransforms(AsciiFbxWriter& w, int depth)
{
    // All levels go on one line; a line per level would be indented by its depth.
    std::string line;
    for (int i = 0; i < depth; ++i)
        line += "Channel: \"Transform\" {";
    line.append(size_t(depth), '}');
    w.Line(line);
}

} // namespace

TEST_P(Fbx6TakesTest, NestedTransformsAreReadWithoutDeepRecursion)
{
    settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", true);
    const std::string bytes = SceneFile({{"Walk"}},
                                        [](auto& w, const TakeSpec&)
                                        {
                                            w.Begin("Model").String("Model::A");
                                            TranslationChannel(w, {0, 1});
                                            // 20000 nested "Transform" blocks after A's real
                                            // channel, inside the same model block.
                                            NestedTransforms(w, 20000);
                                            w.End();
                                            TranslatedModel(w, "B", {0, 1});
                                        });
    bool read = false;
    // The read runs on a 1 MiB stack and must finish without overflowing it.
    RunOnSmallStack([&] { read = Read(bytes); }, 1024 * 1024);
    ASSERT_TRUE(read) << status.MessageText();
    FbxAnimStack* stack = Stack("Walk");
    ASSERT_NE(stack, nullptr);
    // B's block after the deep nesting is read too, so the reader resumed past it.
    for (const char* node : {"A", "B"})
        EXPECT_NE(FirstCurve(Node(node), "Lcl Translation", stack->LayerAt(0), 0), nullptr) << node;
}

TEST(Fbx6TakesRealFile, TheAnimatedLightImportsWithItsStack)
{
    ScratchFolder folder;
    const std::string path = folder / "anim_light_6100_binary.fbx";
    // The fixture is copied into a scratch folder and imported from that copy.
    std::filesystem::copy_file(std::string(KESTROVA_FIXTURES) + "/anim_light_6100_binary.fbx",
                               path);
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
    importer->AttachIOSettings(FbxIOSettings::MakeInManager(manager, "IOSRoot"), false);
    FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
    ASSERT_TRUE(importer->PrepareFile(path.c_str(), -1, nullptr));
    ASSERT_TRUE(importer->RunImport(scene)) << importer->Status().MessageText();
    FbxNode* node = scene->FindNodeNamed("pointLight1");
    ASSERT_NE(node, nullptr);
    FbxLight* light = node->LightAttribute();
    ASSERT_NE(light, nullptr);
    // The file's one take becomes the one stack, "Take 001".
    ASSERT_EQ(scene->CountMembersOf(FbxAnimStack::ClassId), 1);
    auto* stack =
        static_cast<FbxAnimStack*>(scene->MemberOfNamed(FbxAnimStack::ClassId, "Take 001"));
    ASSERT_NE(stack, nullptr);
    // The node has no "Intensity": its light's is animated.
    FbxAnimCurve* intensity = FirstCurve(light, "Intensity", stack->LayerAt(0), 0);
    ASSERT_NE(intensity, nullptr);
    EXPECT_GT(intensity->KeyTotal(), 1);
    manager->DisposeManager();
}
