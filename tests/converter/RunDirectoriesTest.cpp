#include "converter/RunDirectories.h"
#include "converter/FbxImporterException.h"

#include <gtest/gtest.h>

TEST(RunDirectories, FollowTheOutputName)
{
    const struct
    {
        const char* output;
        const char* scene;
        const char* resource;
        const char* relative;
    } cases[] = {
        {"scene.xml", ".", "./scene_Data", "scene_Data"},
        {"out/level.xml", "out", "out/level_Data", "level_Data"},
        {"out/level.final.xml", "out", "out/level.final_Data", "level.final_Data"},
        {"a\\b\\c.xml", "a/b", "a/b/c_Data", "c_Data"},
        {"/abs/dir/x.xml", "/abs/dir", "/abs/dir/x_Data", "x_Data"},
        // An output in the root keeps "/" as its directory: resources go beside it.
        {"/x.xml", "/", "/x_Data", "x_Data"},
    };
    for (const auto& c : cases)
    {
        ConversionOptions options;
        options.outputName = c.output;
        const RunDirectories directories = ResolveRunDirectories(options);
        EXPECT_EQ(directories.scene, c.scene) << c.output;
        EXPECT_EQ(directories.resource, c.resource) << c.output;
        EXPECT_EQ(directories.relativeResource, c.relative) << c.output;
    }
}

TEST(RunDirectories, AGivenResourceDirectoryMustLieBelowTheScene)
{
    ConversionOptions options;
    options.outputName = "out/level.xml";
    options.resourceDirectory = "out/assets/level";
    EXPECT_EQ(ResolveRunDirectories(options).relativeResource, "assets/level");

    options.resourceDirectory = "outside/level";
    try
    {
        ResolveRunDirectories(options);
        FAIL() << "no exception";
    }
    catch (const FbxImporterException& error)
    {
        EXPECT_EQ(error.Message(),
                  "Resource directory should be subdirectory of the scene directory.");
    }
}

TEST(JoinPath, AddsOneSlash)
{
    EXPECT_EQ(JoinPath("out", "a.mdl"), "out/a.mdl");
    EXPECT_EQ(JoinPath("/", "a.mdl"), "/a.mdl");
    EXPECT_EQ(JoinPath(".", "a_Data"), "./a_Data");
}
