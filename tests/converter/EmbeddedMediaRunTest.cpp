// Runs of the program on sound files whose embedded media cannot all be written (names that
// name no file, no room on the disk, no folder to put them in): those files are skipped, the
// textures that use them are reported missing, and the conversion ends well. Runs of one input
// side by side share its media; stopped and killed runs leave none behind for long. Runs are
// held at a point by the test builds' hook (KESTROVA_TEST_STOP), never by timing.
#include "FolderStock.h"
#include "OutputScenes.h"
#include "ProgramProcess.h"
#include "ProgramRunFixture.h"

#include "fileio/FieldFileFixture.h"
#include "support/BinaryFbxWriter.h"
#include "support/EmbeddedFiles.h"
#include "support/FileSizeLimit.h"
#include "support/SampleScene.h"
#include "support/StrictXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using converter_test::ProgramEnd;
using converter_test::ProgramProcess;
using converter_test::ProgramStart;
using converter_test::ReadWhole;
using converter_test::StockOf;
using converter_test::TexturedCube;
using converter_test::WriteTexturedCubes;
using kit_test::EmbeddedFile;
namespace fs = std::filesystem;

namespace
{

// One cube per texture name (relative to the input's folder), each with a material of its own
// whose diffuse colour has that texture, and the files embedded in the "Embedding" section.
std::string CubesWithEmbeddedMedia(const std::vector<std::string>& textures,
                                   const std::vector<EmbeddedFile>& embedded)
{
    std::vector<TexturedCube> cubes;
    for (std::size_t i = 0; i < textures.size(); ++i)
        cubes.push_back({"Cube" + std::to_string(i), "Stone" + std::to_string(i), textures[i]});
    kit_test::BinaryFbxWriter file;
    file.HeaderExtension(7400);
    file.Identity(kit_test::kFileId, kit_test::kCreationTime);
    WriteTexturedCubes(file, cubes);
    kit_test::WriteEmbedding(file, embedded);
    return file.Finish();
}

std::string NotFound(const std::string& path)
{
    return "Can't find texture: '" + path + "'\n";
}

class EmbeddedMediaRunTest : public converter_test::ProgramRunFixture
{
protected:
    void SetUp() override
    {
        fs::create_directories(work / "in");
        fs::create_directories(work / "out");
    }
    // Converts in/scene.fbx into out/level.xml with the given environment settings.
    ProgramEnd ConvertScene(const std::vector<std::string>& settings = {})
    {
        return Run({"in/scene.fbx", "out/level.xml"}, settings);
    }
    // Starts converting in/scene.fbx into out/<name>.xml, held where it reaches the point when
    // one is named.
    std::unique_ptr<ProgramProcess> StartScene(const std::string& name, const std::string& point,
                                               const std::vector<std::string>& settings = {})
    {
        captures.push_back(std::make_unique<ScratchFolder>());
        ProgramStart start;
        start.holdAt = point;
        start.settings = settings;
        return std::make_unique<ProgramProcess>(
            std::vector<std::string>{"in/scene.fbx", "out/" + name + ".xml"}, work.Path(),
            captures.back()->Path(), start);
    }
    // The names in the folder that start with the prefix, sorted; none for no folder.
    static std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix)
    {
        std::vector<std::string> names;
        if (!fs::is_directory(folder))
            return names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::unique_ptr<ScratchFolder>> captures;
    // The names in the input's media folder, sorted.
    std::vector<std::string> MediaFolderListing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work / "in/scene.fbm"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Whether the output is complete: the scene names every cube's material, which is there.
    void ExpectOutputOf(std::size_t cubes) const
    {
        const std::string scene = ReadWhole(work / "out/level.xml");
        for (std::size_t i = 0; i < cubes; ++i)
        {
            const std::string material = "level_Data/Materials/Stone" + std::to_string(i) + ".xml";
            EXPECT_NE(scene.find(material), std::string::npos) << material;
            EXPECT_TRUE(fs::is_regular_file(work / ("out/" + material))) << material;
        }
    }
};

} // namespace

TEST_F(EmbeddedMediaRunTest, EmbeddedFilesWhoseNamesNameNoFileAreSkipped)
{
    const std::string longName = std::string(NAME_MAX + 1, 'n') + ".png";
    work.Write("in/scene.fbx",
               CubesWithEmbeddedMedia({"scene.fbm/wood.png", "scene.fbm/" + longName},
                                      {{"", "x"},
                                       {".", "x"},
                                       {"..", "x"},
                                       {"/", "x"},
                                       {"a/", "x"},
                                       {longName, "x"},
                                       {"wood.png", "wood image"}}));
    const auto before = StockOf(work.Path(), "out");

    const ProgramEnd run = ConvertScene();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, NotFound("in/scene.fbm/" + longName));
    ExpectOutputOf(2);
    EXPECT_EQ(ReadWhole(work / "out/level_Data/Textures/wood.png"), "wood image");
    EXPECT_EQ(MediaFolderListing(), std::vector<std::string>{"wood.png"});
    auto after = StockOf(work.Path(), "out");
    after.erase("in/scene.fbm");
    after.erase("in/scene.fbm/wood.png");
    EXPECT_EQ(after, before);
}

// The disk fills up under the media folder (a limit on the size of the files the program may
// write stands in for it): the file that does not fit is skipped, its texture reported missing,
// and the media folder the run made and left empty is removed.
TEST_F(EmbeddedMediaRunTest, AnEmbeddedFileThatFindsNoRoomIsSkipped)
{
    work.Write("in/scene.fbx", CubesWithEmbeddedMedia({"scene.fbm/large.png"},
                                                      {{"large.png", std::string(1 << 20, 'b')}}));
    const auto before = StockOf(work.Path(), "out");

    ProgramEnd run;
    {
        const kit_test::FileSizeLimit limit(256 << 10);
        ASSERT_TRUE(limit.IsSet());
        run = ConvertScene();
    }
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, NotFound("in/scene.fbm/large.png"));
    ExpectOutputOf(1);
    EXPECT_EQ(StockOf(work.Path(), "out"), before);
}

// No media folder can be made beside the input (a file stands in its place) nor in the
// temporary folder (it is missing): the embedded file is skipped, its texture reported missing.
TEST_F(EmbeddedMediaRunTest, WithoutAnyMediaFolderEmbeddedFilesAreSkipped)
{
    work.Write("in/scene.fbm", "not a folder");
    work.Write("in/scene.fbx",
               CubesWithEmbeddedMedia({"scene.fbm/wood.png"}, {{"wood.png", "wood image"}}));
    const auto before = StockOf(work.Path(), "out");

    const ProgramEnd run = ConvertScene({"TMPDIR=" + work / "missing"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, NotFound("in/scene.fbm/wood.png"));
    ExpectOutputOf(1);
    EXPECT_EQ(StockOf(work.Path(), "out"), before);
}

// A mesh whose material layer names material 0 while its node has none: the reader drops the
// layer with a warning and goes on. The warning fails no later step: the scene converts the
// same with an "Embedding" section (whose file no texture uses) or a video carrying its content.
TEST_F(EmbeddedMediaRunTest, AWarningTheReaderRepairsFailsNoFileWithEmbeddedMedia)
{
    using namespace kit_test::sample_scene;
    enum class Media
    {
        None,
        EmbeddingSection,
        VideoContent,
    };
    const auto sceneWith = [](Media media)
    {
        kit_test::BinaryFbxWriter file;
        file.HeaderExtension(7400);
        file.Identity(kit_test::kFileId, kit_test::kCreationTime);
        file.Begin("Definitions");
        for (const char* type : {"Model", "Geometry", "Video"})
            file.Begin("ObjectType").String(type).Begin("Count").Int(1).End().End();
        file.End();
        file.Begin("Objects");
        CubeMesh(file);
        Model(file, 1000, "g", "Mesh", {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
        if (media == Media::VideoContent)
        {
            BeginObject(file, "Video", 1001, "Clip", "Video", "Clip");
            file.Begin("Type").String("Clip").End();
            file.Begin("Properties70");
            P(file, "Path", "KString", "XRefUrl", "").String("clip.png").End();
            file.End();
            file.Begin("RelativeFilename").String("clip.png").End();
            file.Begin("Content").Raw("clip image").End();
            file.End();
        }
        file.End();
        file.Begin("Connections");
        Connect(file, "OO", 1000, 0);
        Connect(file, "OO", kCubeMesh, 1000);
        file.End();
        if (media == Media::EmbeddingSection)
            kit_test::WriteEmbedding(file, {{"unused.png", "unused image"}});
        return file.Finish();
    };

    std::string plainScene;
    for (const Media media : {Media::None, Media::EmbeddingSection, Media::VideoContent})
    {
        work.Write("in/scene.fbx", sceneWith(media));
        const ProgramEnd run = ConvertScene();
        ASSERT_EQ(run.exitCode, 0) << int(media) << ": " << run.err;
        EXPECT_EQ(run.out, "");
        const std::string scene = ReadWhole(work / "out/level.xml");
        ASSERT_TRUE(kit_test::ReadStrictXml(scene)) << int(media);
        EXPECT_NE(scene.find("\"Model;level_Data/Models/g.mdl\""), std::string::npos);
        EXPECT_TRUE(fs::is_regular_file(work / "out/level_Data/Models/g.mdl"));
        if (media == Media::None)
            plainScene = scene;
        EXPECT_EQ(scene, plainScene) << int(media);
    }
    EXPECT_EQ(ReadWhole(work / "in/scene.fbm/unused.png"), "unused image");
    EXPECT_EQ(ReadWhole(work / "in/scene.fbm/clip.png"), "clip image");
}

namespace
{

// Where a run puts the media it writes: beside the input, or, where a file stands in the way of
// that folder, in a private folder of its own in $TMPDIR.
struct MediaPlace
{
    bool besideInput;
    const char* what;
};
constexpr MediaPlace kMediaPlaces[] = {{true, "beside the input"}, {false, "in $TMPDIR"}};

// Runs of a scene with one embedded image, held at a point, with $TMPDIR in the work folder.
class HeldMediaRunTest : public EmbeddedMediaRunTest
{
protected:
    void SetUp() override
    {
#ifndef KESTROVA_TEST_HOOKS
        GTEST_SKIP() << "the program of this build cannot be held at a point";
#endif
        EmbeddedMediaRunTest::SetUp();
        fs::create_directories(work / "tmp");
        work.Write("in/scene.fbx",
                   CubesWithEmbeddedMedia({"scene.fbm/wood.png"}, {{"wood.png", "wood image"}}));
    }
    std::unique_ptr<ProgramProcess> StartLevel(const std::string& point)
    {
        return StartScene("level", point, {"TMPDIR=" + work / "tmp"});
    }
    // Makes the runs put their media at the place.
    void UseMediaPlace(const MediaPlace& place)
    {
        fs::remove_all(work / "in/scene.fbm");
        if (!place.besideInput)
            work.Write("in/scene.fbm", "not a folder");
    }
    // The temporary media files beside the input and the private folders in $TMPDIR.
    std::size_t MediaLeftovers() const
    {
        return NamesIn(work / "in/scene.fbm", ".kestrova-").size() +
               NamesIn(work / "tmp", "kestrova-").size();
    }
};

} // namespace

// Two runs of one input to two outputs at once (two targets of one build) write the same
// embedded file into its media folder: neither fails nor copies a file of the other's, whether
// the other writes it after this run found it or while this one writes its own.
TEST_F(HeldMediaRunTest, RunsOfOneInputSideBySideShareItsMedia)
{
    for (const char* point : {"built", "media"})
    {
        SCOPED_TRACE(point);
        const auto slow = StartScene("slow", point);
        ASSERT_TRUE(slow->WaitUntilStopped());
        const ProgramEnd fast = Run({"in/scene.fbx", "out/fast.xml"});
        EXPECT_EQ(fast.exitCode, 0) << fast.err;
        slow->Resume();
        const ProgramEnd& end = slow->Finish();
        EXPECT_EQ(end.exitCode, 0) << end.err;
        EXPECT_EQ(end.err, "");
        EXPECT_EQ(ReadWhole(work / "out/slow_Data/Textures/wood.png"), "wood image");
        EXPECT_EQ(ReadWhole(work / "out/fast_Data/Textures/wood.png"), "wood image");
        EXPECT_EQ(MediaFolderListing(), std::vector<std::string>{"wood.png"});
    }
}

// Ctrl-C, SIGTERM or a closed terminal while an embedded file is written: the stop removes the
// file's temporary name from the input's media folder, or the run's private folder from
// $TMPDIR, as it removes the staging folder.
TEST_F(HeldMediaRunTest, AStoppedRunLeavesNoMediaBehind)
{
    for (const MediaPlace& place : kMediaPlaces)
    {
        UseMediaPlace(place);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        {
            SCOPED_TRACE(std::string(place.what) + " " + std::to_string(signal));
            const auto run = StartLevel("media");
            ASSERT_TRUE(run->WaitUntilStopped());
            EXPECT_EQ(MediaLeftovers(), 1u);
            run->Signal(signal);
            run->Signal(SIGCONT);
            const ProgramEnd& end = run->Finish();
            EXPECT_EQ(end.signal, signal) << end.err;
            EXPECT_EQ(MediaLeftovers(), 0u);
            EXPECT_FALSE(fs::exists(work / "out/level.xml"));
        }
    }
}

// Runs killed outright leave the media they were writing behind: a later run removes those of
// runs that no longer live, and never those of a living one (here held by the test).
TEST_F(HeldMediaRunTest, MediaOfKilledRunsGoWithALaterRun)
{
    for (const MediaPlace& place : kMediaPlaces)
    {
        SCOPED_TRACE(place.what);
        UseMediaPlace(place);
        const std::string live = place.besideInput ? work / "in/scene.fbm/.kestrova-4194304-0.part"
                                                   : work / "tmp/kestrova-media-Live01";
        if (place.besideInput)
        {
            fs::create_directories(work / "in/scene.fbm");
            work.Write("in/scene.fbm/.kestrova-4194304-0.part", "written by a living run");
        }
        else
            fs::create_directories(live);
        const int held = open(live.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX), 0);

        // Each run removes what the one killed before it left.
        for (int i = 0; i < 3; ++i)
        {
            const auto run = StartLevel("media");
            ASSERT_TRUE(run->WaitUntilStopped());
            run->Signal(SIGKILL);
            EXPECT_EQ(run->Finish().signal, SIGKILL);
            EXPECT_EQ(MediaLeftovers(), 2u);
        }

        const ProgramEnd clean = StartLevel("")->Finish();
        EXPECT_EQ(clean.exitCode, 0) << clean.err;
        EXPECT_EQ(MediaLeftovers(), 1u);
        EXPECT_TRUE(fs::exists(live));
        close(held);
    }
}
