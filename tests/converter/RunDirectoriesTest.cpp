#include "converter/RunDirectories.h"
#include "converter/FbxImporterException.h"

#include "foundation/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

TEST(RunDirectories, FollowTheOutputName)
{
    const struct
    {
        const char* output;
        const char* scene;
        const char* resource;
        const char* relative;
        // Messages name output files after the output name's directory as written.
        const char* shown;
    } cases[] = {
        {"scene.xml", ".", "./scene_Data", "scene_Data", ""},
        {"out/level.xml", "out", "out/level_Data", "level_Data", "out/"},
        {"out/level.final.xml", "out", "out/level.final_Data", "level.final_Data", "out/"},
        {"out//level.xml", "out", "out/level_Data", "level_Data", "out//"},
        // The scene file is written to the name as it stands: "\\" and blanks are part of
        // its names, and so of the resource directory's.
        {"a\\b\\c.xml", ".", "./a\\b\\c_Data", "a\\b\\c_Data", ""},
        {"..\\victim.xml", ".", "./..\\victim_Data", "..\\victim_Data", ""},
        {" sub/x.xml ", " sub", " sub/x_Data", "x_Data", " sub/"},
        {".xml", ".", "./_Data", "_Data", ""},
        {"/abs/dir/x.xml", "/abs/dir", "/abs/dir/x_Data", "x_Data", "/abs/dir/"},
        // An output in the root keeps "/" as its directory: resources go beside it.
        {"/x.xml", "/", "/x_Data", "x_Data", "/"},
    };
    for (const auto& c : cases)
    {
        ConversionOptions options;
        options.outputName = c.output;
        const RunDirectories directories = ResolveRunDirectories(options);
        EXPECT_EQ(directories.scene, c.scene) << c.output;
        EXPECT_EQ(directories.resource, c.resource) << c.output;
        EXPECT_EQ(directories.relativeResource, c.relative) << c.output;
        EXPECT_EQ(directories.shownScene, c.shown) << c.output;
    }
}

namespace
{

// The message the options are refused with; empty when they are not.
std::string RefusalOf(const ConversionOptions& options)
{
    try
    {
        ResolveRunDirectories(options);
        return "";
    }
    catch (const FbxImporterException& error)
    {
        return error.Message();
    }
}

} // namespace

TEST(RunDirectories, OutputNamesThatNameNoFileAreRefused)
{
    for (const char* output : {"", "/", ".", "..", "outdir/", "out/.", "out/..", "a\\b/"})
    {
        ConversionOptions options;
        options.outputName = output;
        EXPECT_EQ(RefusalOf(options),
                  "Output name must be a file name: '" + options.outputName + "'");
    }
}

TEST(RunDirectories, AGivenResourceDirectoryMustLieBelowTheScene)
{
    ConversionOptions options;
    options.outputName = "out/level.xml";
    options.resourceDirectory = "out/assets/level";
    EXPECT_EQ(ResolveRunDirectories(options).relativeResource, "assets/level");

    // Nor the scene directory itself, which would be replaced as a whole.
    for (const char* resource : {"outside/level", "out/", "out"})
    {
        options.resourceDirectory = resource;
        EXPECT_EQ(RefusalOf(options),
                  "Resource directory should be subdirectory of the scene directory.");
    }
}

TEST(JoinPath, AddsOneSlash)
{
    EXPECT_EQ(JoinPath("out", "a.mdl"), "out/a.mdl");
    EXPECT_EQ(JoinPath("/", "a.mdl"), "/a.mdl");
    EXPECT_EQ(JoinPath(".", "a_Data"), "./a_Data");
}

// The base and the directories below it are made, never the base's parent: a base whose parent
// is gone stays gone.
TEST(MakeDirectoriesBelow, NeverMakesTheBasesParent)
{
    const ScratchFolder folder;
    EXPECT_TRUE(MakeDirectoriesBelow(folder / "new", "a_Data/Models"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "new/a_Data/Models"));
    EXPECT_TRUE(MakeDirectoriesBelow(folder / "new", "a_Data/Models"));

    errno = 0;
    EXPECT_FALSE(MakeDirectoriesBelow(folder / "gone/new", "a_Data/Models"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
    folder.Write("file", "");
    EXPECT_FALSE(MakeDirectoriesBelow(folder.Path(), "file/Models"));
    EXPECT_EQ(errno, ENOTDIR);
}
