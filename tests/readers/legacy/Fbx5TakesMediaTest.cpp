// Takes, media, videos and poses of 5.x files, beyond the common paths: takes that find no
// record, the camera switcher's block, object blocks of objects that cannot be animated, take
// files that are not regular files, thumbnails carried by takes, the layer merge left off, the
// media block of newer files, videos without a file, and pose counts above the records given.
#include "Fbx5ReadFixture.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "fileio/FieldFile.h"
#include "foundation/TakeRecord.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxProceduralTexture.h"
#include "geometry/FbxThumbnail.h"
#include "geometry/FbxVideo.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/ObjectCast.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"
#include "scene/LegacyCameraSettings.h"

#include <filesystem>

using namespace kit;
using namespace kit_test;

namespace
{

using Keys = std::vector<std::pair<double, double>>;

// A "Model" block of a take moving the model's translation on X by the keys.
template <class Writer> void TranslationBlock(Writer& w, const std::string& model, const Keys& keys)
{
    // The three Ends close the two "Channel" blocks and the "Model" block, innermost first, so the
    // writer ends at the level it started on and the next take or block can follow directly.
    w.Begin("Model").String(model);
    w.Begin("Channel").String("Transform");
    w.Begin("Channel").String("T");
    Channel(w, "X", 0.0, keys);
    w.End();
    w.End();
    w.End();
}

// A 5.8 file (its layout decided by "Definitions") whose "Objects" hold what objects writes.
template <class Objects> auto NewLayout(const std::vector<std::string>& types, Objects objects)
{
    // The lambda copies types and objects, so it stays valid after NewLayout returns. Callers
    // invoke it at once as NewLayout(...)(w), inside their own fill.
    return [types, objects](auto& w)
    {
        // "Definitions" is written before "Objects", so it precedes the objects at the same level.
        WriteDefinitions(w, types);
        w.Begin("Objects");
        objects(w);
        w.End();
    };
}

} // namespace

// Helpers that look at the scene after a read. Stacks lists the animation stacks, KeyCount follows
// the first stack's first layer down to a curve's keys, and OpenLevel writes a side file into the
// test folder and opens it.
class Fbx5TakesMediaTest : public Fbx5ReadTest
{
protected:
    // The stacks are copied in the order CollectMembers gives them, so the cases can index them
    // and compare counts.
    std::vector<FbxAnimStack*> Stacks()
    {
        KitArray<FbxAnimStack*> stacks;
        scene->CollectMembers(stacks);
        return {stacks.begin(), stacks.end()};
    }
    // The keys of the property's first curve on the channel in the first stack's layer; -1
    // without a curve node there.
    int KeyCount(const PropertyRef& property, int channel = 0)
    {
        // A missing stack or layer also gives -1, the same as a missing curve node. A -1 therefore
        // means only that no curve node could be reached.
        const std::vector<FbxAnimStack*> stacks = Stacks();
        if (stacks.empty() || stacks[0]->LayerCount() == 0)
            return -1;
        FbxAnimCurveNode* curveNode =
            PropertyAnimation::CurveNodeInLayer(property, stacks[0]->LayerAt(0), false);
        if (!curveNode)
            return -1;
        const FbxAnimCurve* curve = curveNode->CurveOnChannelProperty(channel, 0);
        // 0 means the curve node exists but holds no curve on that channel; -1 means there is no
        // curve node at all.
        return curve ? curve->KeyTotal() : 0;
    }
    // A file whose top level holds what fill writes, open at that level.
    template <class Fill> std::unique_ptr<FieldFile> OpenLevel(const char* name, Fill fill)
    {
        // The side file is a version 5000 file written by name into the test folder. A failed open
        // is recorded as a failure, but the file is still returned, so the caller's later read
        // fails visibly.
        auto file = std::make_unique<FieldFile>(&status, false);
        const std::string written = folder.Write(name, File(5000, fill));
        EXPECT_TRUE(file->OpenPath(written.c_str(), nullptr, false, true, nullptr));
        return file;
    }
};

// Instantiates the TEST_P cases below for the parameters the macro supplies.
FBX5_ENCODINGS(Fbx5TakesMediaTest);

TEST_P(Fbx5TakesMediaTest, ATakeThatMatchesNoTakeRecordMakesNoStack)
{
    // The take is written as "Walk", but the edit renames its take record to "Run". The take block
    // therefore matches no record, no stack is made, and KeyCount gives -1 because Stacks is
    // empty.
    ASSERT_TRUE(ReadEdited(
        5000,
        [](auto& w)
        {
            NullModel(w, "Cube");
            w.Begin("Takes");
            w.Begin("Take").String("Walk");
            TranslationBlock(w, "Model::Cube", {{0, 0}, {1, 1}});
            w.End();
            w.End();
        },
        [](auto& takes) { takes[0]->name = "Run"; }))
        << status.MessageText();
    EXPECT_TRUE(Stacks().empty());
    EXPECT_EQ(KeyCount(Node("Cube")->lclTranslation), -1);
}

TEST_P(Fbx5TakesMediaTest, TheCameraSwitchersBlockAnimatesTheSwitchersNode)
{
    // version picks the layout, block is the name written in the take, and animated says whether
    // the switcher's node gets the take's two keys.
    struct Case
    {
        int32_t version;
        const char* block;
        bool animated;
    } cases[] = {{5800, "Model::Camera Switcher", true},
                 {5800, "Model::Model::Camera Switcher", true},
                 // An older file's node of that name carries no switcher: the block is skipped.
                 {5000, "Model::Camera Switcher", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.block);
        ASSERT_TRUE(ReadEdited(
            c.version,
            [&](auto& w)
            {
                // In 5800 the model has type "CameraSwitcher", so the scene's camera settings hold
                // a switcher. Both the single and the doubled "Model::" prefix reach that
                // switcher's node.
                if (c.version >= 5800)
                    NewLayout({"Model"},
                              [](auto& o)
                              {
                                  BeginObject(o, "Model", "Camera Switcher", "CameraSwitcher");
                                  Field(o, "Type", "CameraSwitcher");
                                  o.End();
                              })(w);
                else
                    NullModel(w, "Camera Switcher");
                w.Begin("Takes");
                w.Begin("Take").String("Walk");
                TranslationBlock(w, c.block, {{0, 0}, {1, 1}});
                w.End();
                w.End();
            },
            [](auto&) {}))
            << status.MessageText();
        FbxNode* node = nullptr;
        if (c.animated)
        {
            FbxNodeAttribute* switcher = scene->CameraSettings()->CameraSwitcher();
            ASSERT_NE(switcher, nullptr);
            // The node is reached through the switcher attribute's first owner, not by its name,
            // so this checks that the block went to the switcher's own node.
            node = switcher->OwnerNodeAt(0);
        }
        else
            node = Node("Camera Switcher");
        ASSERT_NE(node, nullptr);
        // Two keys from the block's {0,0} and {1,1}. A skipped block leaves no curve node, so the
        // result is -1.
        EXPECT_EQ(KeyCount(node->lclTranslation), c.animated ? 2 : -1);
    }
}

TEST_P(Fbx5TakesMediaTest, ATextureBlockAnimatesFileTexturesOnly)
{
    // A 5.x read makes file textures only: the scene gets a texture of another kind after the
    // read, and the blocks come from a file of their own, as an external take's do.
    ASSERT_TRUE(Read(File(5000, [](auto&) {}))) << status.MessageText();
    // Both textures are made after the read, so this file texture and this procedural texture
    // exist only as members of the scene the take is read into.
    FbxFileTexture* file = FbxFileTexture::MakeInContainer(scene, "File");
    FbxProceduralTexture* plain = FbxProceduralTexture::MakeInContainer(scene, "Plain");
    FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(scene, "Layer0");
    // The stack gets its layer before the blocks are read, because KeyCount looks only at layer 0
    // of the first stack.
    FbxAnimStack::MakeInContainer(scene, "Walk")->JoinMember(layer);
    TakeRecord take;
    take.name = "Walk";
    take.importName = "Walk";
    std::unique_ptr<FieldFile> blocks =
        OpenLevel("blocks.tak",
                  [](auto& w)
                  {
                      for (const char* name : {"Texture::File", "Texture::Plain"})
                      {
                          w.Begin("Texture").String(name);
                          // The alpha channel has a default of 0.25 and keys 0.25 then 1. The file
                          // texture takes the default as its value, while the procedural one keeps
                          // 1.0 and gets no curve node.
                          Channel(w, "Texture alpha", 0.25, {{0, 0.25}, {1, 1}});
                          w.End();
                      }
                  });
    EXPECT_TRUE(reader->ReadTakeModelChannels(*blocks, *scene, take));
    const PropertyRef fileAlpha = file->LookupProperty("Texture alpha", true);
    const PropertyRef plainAlpha = plain->LookupProperty("Texture alpha", true);
    EXPECT_EQ(fileAlpha.ValueAsDouble(), 0.25);
    EXPECT_EQ(KeyCount(fileAlpha), 2);
    EXPECT_EQ(plainAlpha.ValueAsDouble(), 1.0);
    EXPECT_EQ(KeyCount(plainAlpha), -1);
}

TEST_P(Fbx5TakesMediaTest, TakeFilesAreOpenedOnlyWhenTheyAreRegularFiles)
{
    // The take file's comments and blocks win; a name that is a folder is passed over, and a
    // file of version 2000 or later keeps the take record's own.
    folder.Write("walk.tak", File(5000,
                                  [](auto& w)
                                  {
                                      Field(w, "Comments", "from the take file");
                                      TranslationBlock(w, "Model::Cube", {{0, 0}, {1, 1}});
                                  }));
    // "folder.tak" is created as a directory, so the name exists on disk but is not a regular
    // file.
    std::filesystem::create_directory(folder / "folder.tak");
    const struct
    {
        const char* takeFile;
        const char* comments;
        int keys;
    } kCases[] = {{"walk.tak", "from the take file", 2}, {"folder.tak", "Walk notes", 3}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.takeFile);
        ASSERT_TRUE(Open(File(5000,
                              [&](auto& w)
                              {
                                  NullModel(w, "Cube");
                                  w.Begin("Takes");
                                  w.Begin("Take").String("Walk");
                                  Field(w, "FileName", c.takeFile);
                                  Field(w, "Comments", "Walk notes");
                                  TranslationBlock(w, "Model::Cube", {{0, 0}, {1, 1}, {2, 2}});
                                  w.End();
                                  w.End();
                              })));
        // The take infos are checked after LoadReadOptions and before ReadInto, so the take file's
        // comments are already in place before the scene is read.
        ASSERT_TRUE(reader->LoadReadOptions(true));
        ASSERT_EQ(reader->TakeInfos()->Count(), 1);
        EXPECT_STREQ((*reader->TakeInfos())[0]->comments.ConstChars(), c.comments);
        EXPECT_TRUE(reader->ReadInto(scene)) << status.MessageText();
        EXPECT_EQ(KeyCount(Node("Cube")->lclTranslation), c.keys);
    }
}

TEST_P(Fbx5TakesMediaTest, TheSceneInformationTakesTheFirstTakesThumbnail)
{
    ASSERT_TRUE(ReadEdited(
        5000,
        [](auto& w)
        {
            NullModel(w, "Cube");
            w.Begin("SceneGenericPersistence");
            w.Begin("SceneInfo").String("GlobalInfo", "SceneInfo");
            Field(w, "Type", "UserData");
            w.End();
            w.End();
            w.Begin("Takes");
            // Two takes with thumbnail sizes 64 then 128. Both become stacks, but only the first
            // take's size, 64, reaches the scene information's thumbnail.
            for (auto [take, size] : {std::pair{"Walk", 64}, std::pair{"Run", 128}})
            {
                w.Begin("Take").String(take);
                w.Begin("Thumbnail");
                Field(w, "Size", size);
                w.End();
                TranslationBlock(w, "Model::Cube", {{0, 0}, {1, 1}});
                w.End();
            }
            w.End();
        },
        [](auto&) {}))
        << status.MessageText();
    ASSERT_EQ(Stacks().size(), 2u);
    FbxDocumentInfo* info = scene->InfoObject();
    ASSERT_NE(info, nullptr);
    // ObjectCast gives null if the info's thumbnail object is not an FbxThumbnail, and the
    // assertion then stops the case.
    auto* thumbnail = ObjectCast<FbxThumbnail>(info->ThumbnailObject());
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->ImageSizeCode(), 64);
}

TEST_P(Fbx5TakesMediaTest, WithoutTheLayerMergeTheKeysStayAsRead)
{
    // Turning this setting off keeps the keys exactly as written, with no rotation unrolling and
    // no key reduction.
    settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Merge_Layer_and_Timewarp", false);
    ASSERT_TRUE(ReadEdited(
        5000,
        [](auto& w)
        {
            NullModel(w, "Cube");
            w.Begin("Takes");
            w.Begin("Take").String("Walk");
            w.Begin("Model").String("Model::Cube");
            w.Begin("Channel").String("Transform");
            w.Begin("Channel").String("R");
            // A turn past 180 degrees that a rotation filter would unroll, and a constant run
            // that a key reducer would shorten.
            Channel(w, "X", 0.0, {{0, 170}, {1, -170}});
            Channel(w, "Y", 0.0, {{0, 5}, {1, 5}, {2, 5}});
            // Z is written with its default only and no keys.
            Channel(w, "Z", 0.0);
            w.End();
            w.End();
            w.End();
            w.End();
            w.End();
        },
        [](auto&) {}))
        << status.MessageText();
    const PropertyRef rotation = Node("Cube")->lclRotation;
    // X keeps both keys, 170 then -170, not unrolled to 190. Y keeps all three equal keys at 5.
    EXPECT_EQ(KeyCount(rotation, 0), 2);
    EXPECT_EQ(KeyCount(rotation, 1), 3);
    FbxAnimCurveNode* curveNode =
        PropertyAnimation::CurveNodeInLayer(rotation, Stacks().at(0)->LayerAt(0), false);
    ASSERT_NE(curveNode, nullptr);
    const FbxAnimCurve* x = curveNode->CurveOnChannelProperty(0, 0);
    // Key values are compared as floats; 170 and -170 are exact in float, so the equality is
    // strict.
    EXPECT_EQ(x->ValueOfKey(0), 170.0f);
    EXPECT_EQ(x->ValueOfKey(1), -170.0f);
}

TEST_P(Fbx5TakesMediaTest, TheMediaBlockIsReadOnlyInTheOlderLayout)
{
    ASSERT_TRUE(ReadFile(5800,
                         [](auto& w)
                         {
                             NewLayout({"Texture"},
                                       [](auto& o)
                                       {
                                           // Texture A names its own file and points its "Media"
                                           // at Video::Wood. The video in the "Media" block names
                                           // a different file.
                                           BeginObject(o, "Texture", "A");
                                           Field(o, "FileName", "/textures/own.png");
                                           Field(o, "Media", "Video::Wood");
                                           o.End();
                                       })(w);
                             w.Begin("Media");
                             w.Begin("Video");
                             w.Begin("Video").String("Video::Wood");
                             Field(w, "Type", "Clip");
                             Field(w, "Filename", "/nowhere/clip.png");
                             w.End();
                             w.End();
                             w.End();
                         }))
        << status.MessageText();
    auto* texture = ObjectCast<FbxFileTexture>(scene->MemberOfNamed(FbxFileTexture::ClassId, "A"));
    ASSERT_NE(texture, nullptr);
    // The media name keeps only "Wood", without the "Video::" prefix. The texture's file name
    // stays its own, so the newer file's "Media" block did not replace it.
    EXPECT_STREQ(texture->MediaName(), "Wood");
    EXPECT_STREQ(texture->FileName(), "/textures/own.png");
}

TEST_P(Fbx5TakesMediaTest, ANewerVideoWithoutFileNameOrContentIsNotRead)
{
    // A read leaves the cursor at the file's top level: the records written there are read as
    // the video's own.
    struct Case
    {
        const char* label;
        bool named;
    } cases[] = {{"a file name in the property block", true},
                 {"only a \"Filename\" record", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(ReadFile(5800,
                             [&](auto& w)
                             {
                                 // These records sit at the file's top level and not inside any
                                 // video block. ReadVideo is called on a video made after the
                                 // read, so it reads them from there.
                                 WriteDefinitions(w, {"Video"});
                                 Field(w, "Filename", "/somewhere/clip.avi");
                                 // Only this case writes a "Properties" block with a "Path". It is
                                 // the case expected to make ReadVideo succeed and fill the file
                                 // name; a lone "Filename" record leaves it empty.
                                 if (c.named)
                                 {
                                     w.Begin("Properties");
                                     Field(w, "Version", 100);
                                     Field(w, "Path", "/somewhere/clip.avi");
                                     w.End();
                                 }
                             }))
            << status.MessageText();
        FbxVideo* video = FbxVideo::MakeInContainer(scene, "Clip");
        EXPECT_EQ(reader->ReadVideo(*video), c.named);
        EXPECT_EQ(video->FileName().IsEmptyText(), !c.named);
    }
}

TEST_P(Fbx5TakesMediaTest, APoseReadsNoMoreNodesThanItsRecords)
{
    ASSERT_TRUE(ReadFile(5000,
                         [](auto& w)
                         {
                             NullModel(w, "A");
                             NullModel(w, "B");
                             w.Begin("SceneGenericPersistence");
                             w.Begin("Pose").String("Pose::P");
                             Field(w, "Type", "BindPose");
                             // The pose claims 3 nodes, but only two "PoseNode" records follow.
                             // The read stops at the records given, leaving 2 entries with B
                             // second.
                             Field(w, "NbPoseNodes", 3);
                             for (const char* node : {"A", "B"})
                             {
                                 w.Begin("PoseNode");
                                 Field(w, "Node", node);
                                 w.End();
                             }
                             w.End();
                             w.End();
                         }))
        << status.MessageText();
    KitArray<FbxPose*> poses;
    scene->CollectMembers(poses);
    ASSERT_EQ(poses.Count(), 1);
    ASSERT_EQ(poses[0]->EntryCount(), 2);
    EXPECT_STREQ(poses[0]->NodeAt(1)->ReadName(), "B");
}
