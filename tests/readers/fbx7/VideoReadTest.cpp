/*
 * Checks how a video object's names and embedded content are read from a binary 7400 file.
 * VideoReadTest::ReadVideo writes one Video of id 40 with a Path property, a Filename record, a
 * RelativeFilename and optional Content, reads it, and returns the object. MediaFolder names
 * scene.fbm inside the scratch folder, which is where extracted files are expected. The tests
 * cover several cases: names kept when nothing is embedded, extraction and the renamed file names,
 * hostile names that must stay inside the media folder, extraction turned off, a missing file
 * found beside the FBX file, and a real ASCII fixture whose video and texture share the extracted
 * name.
 */
#include "Fbx7ReadFixture.h"

#include "geometry/FbxFileTexture.h"
#include "geometry/FbxVideo.h"
#include "fileio/MediaRecords.h"
#include "support/FileContents.h"

#include <filesystem>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;
using kit_test::FileContents;

namespace
{

class VideoReadTest : public Fbx7ReadTest
{
protected:
    // Reads one video of id 40 with the "Path" property, "RelativeFilename" and, when not
    // empty, the embedded content.
    FbxVideo* ReadVideo(const std::string& filePath, const std::string& relative,
                        const std::string& content = "")
    {
        bool read = ReadBinary(7400, [&](BinaryFbxWriter& writer) {
            kit_test::WriteDefinitions(writer, {"Video"});
            writer.Begin("Objects");
            BeginObject(writer, "Video", 40, "clip", "Video", "Clip");
            writer.Begin("Type").String("Clip").End();
            writer.Begin("Properties70");
            BeginP(writer, "Path", "KString", "XRefUrl", "").String(filePath).End();
            writer.End();
            writer.Begin("UseMipMap").Int(1).End();
            // Filename is written so that it can be shown to lose: every test expects FileName to
            // come from the Path property, never from this record.
            writer.Begin("Filename").String("/ignored/other.png").End();
            writer.Begin("RelativeFilename").String(relative).End();
            if (!content.empty())
                writer.Begin("Content").Raw(content).End();
            writer.End();
            writer.End();
        });
        EXPECT_TRUE(read) << status.MessageText();
        return ObjectAs<FbxVideo>(ObjectById(40));
    }

    // The folder where extraction is expected: scene.fbm inside the fixture's scratch folder.
    std::string MediaFolder() const { return folder / "scene.fbm"; }
};

} // namespace

TEST_F(VideoReadTest, TheVideoKeepsItsNamesAndRecordsTheFirstOne)
{
    FbxVideo* video = ReadVideo("C:/art/clouds.png", "art\\clouds.png");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(std::string(video->FileName()), "C:/art/clouds.png");
    EXPECT_STREQ(video->RelativeFileName(), "art\\clouds.png");
    EXPECT_STREQ(video->OriginalFileName(), "C:/art/clouds.png");
    EXPECT_TRUE(video->OriginalFileNameRecorded());
    EXPECT_TRUE(video->UseMipMap());
    // Nothing was embedded, so reading must not create the media folder at all.
    EXPECT_FALSE(std::filesystem::exists(MediaFolder()));
}

TEST_F(VideoReadTest, EmbeddedContentIsWrittenToTheMediaFolder)
{
    FbxVideo* video = ReadVideo("C:\\art\\clouds.png", "art\\clouds.png", "PNG-BYTES");
    ASSERT_NE(video, nullptr);
    std::string extracted = MediaFolder() + "/clouds.png";
    EXPECT_EQ(FileContents(extracted), "PNG-BYTES");
    EXPECT_EQ(std::string(video->FileName()), extracted);
    // The relative name switches to the extracted copy, relative to the scratch folder.
    // OriginalFileName keeps the Path exactly as written, backslashes included.
    EXPECT_STREQ(video->RelativeFileName(), "scene.fbm/clouds.png");
    EXPECT_STREQ(video->OriginalFileName(), "C:\\art\\clouds.png");
}

TEST_F(VideoReadTest, EmbeddedContentNeverLeavesTheMediaFolder)
{
    ScratchFolder outside;
    const std::string hostile[] = {
        "../../escape.png",
        outside / "escape.png",
        "C:\\..\\..\\escape.png",
    };
    // Each name tries a different way out: parent steps, an absolute path in another folder, and a
    // drive path with parent steps. Every one must land as escape.png inside the media folder. The
    // folder is removed after each name, so the next check starts empty.
    for (const std::string& name : hostile)
    {
        SCOPED_TRACE(name);
        FbxVideo* video = ReadVideo(name, name, "BYTES");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(FileContents(MediaFolder() + "/escape.png"), "BYTES");
        EXPECT_FALSE(std::filesystem::exists(outside / "escape.png"));
        EXPECT_FALSE(std::filesystem::exists(folder / "escape.png"));
        EXPECT_FALSE(std::filesystem::exists(folder / "../escape.png"));
        std::filesystem::remove_all(MediaFolder());
    }
    // A name without a file part extracts nothing and keeps the names as read.
    FbxVideo* video = ReadVideo("..", "..", "BYTES");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(std::string(video->FileName()), "..");
    EXPECT_TRUE(!std::filesystem::exists(MediaFolder()) ||
                std::filesystem::is_empty(MediaFolder()));
}

TEST_F(VideoReadTest, WithoutExtractionContentIsLeftInTheFile)
{
    // Extraction is switched off before the read, so the Content record is not written to disk and
    // FileName keeps the Path.
    importer->IOSettingsOf()->WriteBool(kExtractEmbeddedDataOption, false);
    FbxVideo* video = ReadVideo("C:/art/clouds.png", "clouds.png", "PNG-BYTES");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(std::string(video->FileName()), "C:/art/clouds.png");
    EXPECT_FALSE(std::filesystem::exists(MediaFolder()));
}

TEST_F(VideoReadTest, AMissingFileIsFoundBesideTheFbxFile)
{
    folder.Write("clouds.png", "png");
    // The Path names no existing file, so the file written beside the FBX file under the relative
    // name is taken instead; OriginalFileName still records the Path.
    FbxVideo* video = ReadVideo("/nowhere/clouds.png", "clouds.png");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(std::string(video->FileName()), folder / "clouds.png");
    EXPECT_STREQ(video->OriginalFileName(), "/nowhere/clouds.png");

    // Without a relative name there is nothing to look for: the FBX file's folder is no image.
    video = ReadVideo("/nowhere/clouds.png", "");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(std::string(video->FileName()), "/nowhere/clouds.png");
}

TEST_F(VideoReadTest, EmbeddedMediaOfARealFileReachVideoAndTexture)
{
    // A copy in the scratch folder: the media folder goes beside it, never beside the fixture.
    const std::string fixtures = KESTROVA_FIXTURES;
    ASSERT_TRUE(Read(FileContents(fixtures + "/synthetic_embedded_base64_7700_ascii.fbx")))
        << status.MessageText();
    FbxVideo* video = nullptr;
    FbxFileTexture* texture = nullptr;
    const PropertyRef& root = document->RootProperty();
    // Keeps the first video and the first file texture found among the document root's sources;
    // any later ones are ignored.
    for (int i = 0; i < root.SourceObjectCount(); ++i)
    {
        FbxObject* object = root.SourceObjectAt(i);
        video = video ? video : ObjectAs<FbxVideo>(object);
        texture = texture ? texture : ObjectAs<FbxFileTexture>(object);
    }
    ASSERT_NE(video, nullptr);
    ASSERT_NE(texture, nullptr);
    std::string extracted = MediaFolder() + "/tiny_clouds.png";
    // The extracted bytes must match the copy of the image kept beside the fixture file.
    EXPECT_EQ(FileContents(extracted), FileContents(fixtures + "/tiny_clouds.png"));
    EXPECT_EQ(std::string(video->FileName()), extracted);
    EXPECT_STREQ(video->OriginalFileName(), "D:/Dev/clean/ufbx/data/textures/tiny_clouds.png");
    // The link from the video hands the extracted names to the texture.
    EXPECT_EQ(std::string(texture->FileName()), extracted);
    EXPECT_STREQ(texture->RelativeFileName(), "scene.fbm/tiny_clouds.png");
}
