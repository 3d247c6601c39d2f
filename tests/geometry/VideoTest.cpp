/*
 * Checks video objects: their defaults and enum labels, copying and resetting their settings, and
 * how file names pass between a file texture and the videos linked as sources of its root
 * property. Linking copies names one way or the other, and later stores on either side reach the
 * partner. A texture's first linked video is the one that receives the texture's names. The last
 * tests cover a chain of thousands of such partners run on a small stack, and the paths a video
 * gives to lights and binding tables.
 */
#include "MaterialFixture.h"

#include "objects/DataTypeRegistry.h"
#include "support/SmallStack.h"

#include <vector>

using namespace kit;

TEST_F(MaterialTest, NewVideoDefaults)
{
    FbxVideo* video = FbxVideo::MakeInManager(manager, "clip");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->FileName(), "");
    EXPECT_STREQ(video->RelativeFileName(), "");
    EXPECT_EQ(video->FrameRate(), 0.0);
    EXPECT_EQ(video->PlaySpeed(), 0.0);
    EXPECT_EQ(video->InterlaceMode(), 0);
    EXPECT_EQ(video->AccessMode(), 0);
    EXPECT_EQ(video->Offset(), TimeValue(0));
    EXPECT_FALSE(video->ImageSequence());
    EXPECT_FALSE(video->UseMipMap());
    EXPECT_TRUE(video->OriginalFormatFlag());
    EXPECT_STREQ(video->OriginalFileName(), "");
    EXPECT_FALSE(video->OriginalFileNameRecorded());
    EXPECT_EQ(video->PrefixedName(), "Video::clip");
    EXPECT_EQ(video->FileSubTypeName(), "Clip");

    KitStringList tags = video->KindTags();
    ASSERT_EQ(tags.Count(), 1);
    EXPECT_STREQ(tags.TextAt(0), "Clip");

    PropertyRef interlace = video->LookupProperty("InterlaceMode", true);
    ASSERT_EQ(interlace.EnumLabelCount(), 7);
    EXPECT_STREQ(interlace.EnumLabelAt(0), "None");
    EXPECT_STREQ(interlace.EnumLabelAt(6), "FullEvenOdd");
    PropertyRef access = video->LookupProperty("AccessMode", true);
    ASSERT_EQ(access.EnumLabelCount(), 3);
    EXPECT_STREQ(access.EnumLabelAt(2), "DiskAsync");
    EXPECT_STREQ(video->LookupProperty("Path", true).DataType().Name(), "XRefUrl");
    EXPECT_EQ(video->PropertyCount(), 15);
}

TEST_F(MaterialTest, VideoSettingsAndCopy)
{
    FbxVideo* video = FbxVideo::MakeInManager(manager, "clip");
    video->StoreFileName("/media/clip.avi");
    video->StoreRelativeFileName("clip.avi");
    video->StoreOriginalFileName("C:\\old\\clip.avi");
    video->MarkOriginalFileName();
    video->StoreUseMipMap(true);
    video->StoreOriginalFormatFlag(false);
    video->StoreStartFrame(3);
    video->StoreInterlaceMode(4);
    video->StoreOffset(TimeValue(100));

    FbxVideo* copy = FbxVideo::MakeInManager(manager, "copy");
    // Every stored setting, including the recorded original name and its flag, carries into the
    // copy.
    copy->CopyFrom(*video);
    EXPECT_EQ(copy->FileName(), "/media/clip.avi");
    EXPECT_STREQ(copy->RelativeFileName(), "clip.avi");
    EXPECT_STREQ(copy->OriginalFileName(), "C:\\old\\clip.avi");
    EXPECT_TRUE(copy->OriginalFileNameRecorded());
    EXPECT_TRUE(copy->UseMipMap());
    EXPECT_FALSE(copy->OriginalFormatFlag());
    EXPECT_EQ(copy->StartFrame(), 3);
    EXPECT_EQ(copy->InterlaceMode(), 4);
    EXPECT_EQ(copy->Offset(), TimeValue(100));

    // The original file name stays what the file recorded.
    copy->StoreFileName("/tmp/extracted/clip.avi");
    EXPECT_STREQ(copy->OriginalFileName(), "C:\\old\\clip.avi");
    // ResetSettings returns mipmap, original format, the original name and its flag to their
    // defaults, but keeps the relative file name.
    copy->ResetSettings();
    EXPECT_FALSE(copy->UseMipMap());
    EXPECT_TRUE(copy->OriginalFormatFlag());
    EXPECT_STREQ(copy->OriginalFileName(), "");
    EXPECT_FALSE(copy->OriginalFileNameRecorded());
    EXPECT_STREQ(copy->RelativeFileName(), "clip.avi");
}

TEST_F(MaterialTest, LinkingAVideoGivesTheTextureItsNames)
{
    FbxVideo* video = FbxVideo::MakeInManager(manager, "Video::wood");
    ASSERT_TRUE(video->StoreFileName("D:/maps/wood.png"));
    ASSERT_TRUE(video->StoreRelativeFileName("maps/wood.png"));
    FbxFileTexture* texture = FbxFileTexture::MakeInManager(manager, "wood");
    // Linking a video that has names copies both names into the texture, and the texture's media
    // name becomes the video's object name.
    ASSERT_TRUE(texture->RootProperty().LinkSourceObject(video, 0));
    EXPECT_STREQ(texture->FileName(), "D:/maps/wood.png");
    EXPECT_STREQ(texture->RelativeFileName(), "maps/wood.png");
    EXPECT_STREQ(texture->MediaName(), "Video::wood");
}

TEST_F(MaterialTest, AVideoWithoutNamesLeavesTheTextureNames)
{
    FbxFileTexture* texture = FbxFileTexture::MakeInManager(manager, "wood");
    texture->StoreFileName("D:/maps/wood.png");
    texture->StoreRelativeFileName("maps/wood.png");
    FbxVideo* video = FbxVideo::MakeInManager(manager, "clip");
    ASSERT_TRUE(texture->RootProperty().LinkSourceObject(video, 0));
    // The texture's names went the other way, to its (first) video.
    EXPECT_STREQ(texture->FileName(), "D:/maps/wood.png");
    EXPECT_STREQ(texture->MediaName(), "clip");
    // A video refuses empty and null names with false, as the texture does.
    EXPECT_FALSE(video->StoreRelativeFileName(""));
    EXPECT_FALSE(video->StoreFileName(nullptr));
}

TEST_F(MaterialTest, NamesStayInStepBothWays)
{
    FbxFileTexture* texture = FbxFileTexture::MakeInManager(manager, "t");
    FbxVideo* video = FbxVideo::MakeInManager(manager, "v");
    // Once linked, a name stored on either side is copied to the other.
    texture->RootProperty().LinkSourceObject(video, 0);

    ASSERT_TRUE(texture->StoreFileName("a.png"));
    EXPECT_EQ(video->FileName(), "a.png");
    ASSERT_TRUE(texture->StoreRelativeFileName("rel/a.png"));
    EXPECT_STREQ(video->RelativeFileName(), "rel/a.png");

    ASSERT_TRUE(video->StoreFileName("b.png"));
    EXPECT_STREQ(texture->FileName(), "b.png");
    ASSERT_TRUE(video->StoreRelativeFileName("rel/b.png"));
    EXPECT_STREQ(texture->RelativeFileName(), "rel/b.png");
}

TEST_F(MaterialTest, StoringTheCurrentPathLeavesTheTexture)
{
    FbxFileTexture* texture = FbxFileTexture::MakeInManager(manager, "t");
    FbxVideo* first = FbxVideo::MakeInManager(manager, "first");
    FbxVideo* second = FbxVideo::MakeInManager(manager, "second");
    second->StoreFileName("a.png");
    texture->RootProperty().LinkSourceObject(first, 0);
    texture->RootProperty().LinkSourceObject(second, 0);
    EXPECT_STREQ(texture->FileName(), "a.png");
    // A video linked behind another hands its name on to the texture's first video.
    EXPECT_EQ(first->FileName(), "a.png");
    // A name stored on the texture goes to its first video only.
    texture->StoreFileName("t.png");
    EXPECT_EQ(first->FileName(), "t.png");
    EXPECT_EQ(second->FileName(), "a.png");
    // The second video's present name is accepted and goes nowhere; a new one reaches the
    // texture.
    EXPECT_TRUE(second->StoreFileName("a.png"));
    EXPECT_STREQ(texture->FileName(), "t.png");
    EXPECT_TRUE(second->StoreFileName("b.png"));
    EXPECT_STREQ(texture->FileName(), "b.png");
    EXPECT_EQ(first->FileName(), "b.png");
}

// A texture whose first video shows another texture first, and so on: a file can make such a
// chain as long as it likes. A name stored at one end reaches the other without nesting calls
// per link: the store runs on a thread whose stack holds far fewer frames than the chain has
// links.
TEST_F(MaterialTest, NamesTravelALongChainOfPartners)
{
    constexpr int kLength = 3000;
    std::vector<FbxFileTexture*> textures;
    std::vector<FbxVideo*> videos;
    // There are kLength + 1 textures and kLength videos, so each video sits between two textures.
    for (int i = 0; i <= kLength; ++i)
        textures.push_back(FbxFileTexture::MakeInManager(manager, "t"));
    for (int i = 0; i < kLength; ++i)
        videos.push_back(FbxVideo::MakeInManager(manager, "v"));
    // Video i shows texture i + 1 first and is the first video of texture i.
    for (int i = kLength - 1; i >= 0; --i)
    {
        // Within each step, texture i + 1 is linked before texture i, which makes texture i + 1
        // the one that video i shows first.
        ASSERT_TRUE(textures[i + 1]->RootProperty().LinkSourceObject(videos[i], 0));
        ASSERT_TRUE(textures[i]->RootProperty().LinkSourceObject(videos[i], 0));
    }
    bool stored = false;
    // The store runs inside RunOnSmallStack, and the captured flag carries its result out for the
    // check below.
    RunOnSmallStack([&] { stored = textures[0]->StoreFileName("far.png"); });
    EXPECT_TRUE(stored);
    // The name must reach both the last video and the last texture of the chain.
    EXPECT_EQ(videos[kLength - 1]->FileName(), "far.png");
    EXPECT_STREQ(textures[kLength]->FileName(), "far.png");
}

TEST_F(MaterialTest, VideoPassesItsPathToLightsAndBindingTables)
{
    const DataTypeRef& text = DataTypeRegistry::FindByName("KString");
    FbxObject* light = manager->CreateObject(ClassNamed("FbxLight"), "light");
    // The light class has its own "FileName"; a run-time stand-in gets one here.
    PropertyRef fileName = PropertyRef::CreateOnObject(light, text, "FileName", "", true);
    FbxObject* table = manager->CreateObject(ClassNamed("FbxBindingTable"), "table");
    PropertyRef absolute = PropertyRef::CreateOnObject(table, text, "DescAbsoluteURL", "", false);
    PropertyRef relative = PropertyRef::CreateOnObject(table, text, "DescRelativeURL", "", false);
    FbxObject* plain = manager->CreateObject(FbxObject::ClassId, "plain");
    PropertyRef plainUrl = PropertyRef::CreateOnObject(plain, text, "DescAbsoluteURL", "", false);

    FbxVideo* video = FbxVideo::MakeInManager(manager, "v");
    video->StoreFileName("/maps/gobo.png");
    video->StoreRelativeFileName("gobo.png");
    ASSERT_TRUE(light->RootProperty().LinkSourceObject(video, 0));
    // Linking the video to the light's root property fills the light's FileName.
    EXPECT_EQ(fileName.ValueAsString(), "/maps/gobo.png");
    ASSERT_TRUE(absolute.LinkSourceObject(video, 0));
    // Linking the video to the table's absolute URL property fills both the absolute and the
    // relative URL. The same property on a plain object stays empty, so the object's class decides
    // which names arrive.
    EXPECT_EQ(absolute.ValueAsString(), "/maps/gobo.png");
    EXPECT_EQ(relative.ValueAsString(), "gobo.png");
    ASSERT_TRUE(plainUrl.LinkSourceObject(video, 0));
    EXPECT_EQ(plainUrl.ValueAsString(), "");
}
