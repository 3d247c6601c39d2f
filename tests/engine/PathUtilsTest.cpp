/*
 * Checks the path helpers against a table: each input is split into directory, file name,
 * extension and parent, given a new extension, and tested for being absolute. Backslashes come
 * back as forward slashes and extensions are lowercased by default, while a drive-letter path does
 * not count as absolute. The checks after the table cover the case flags and trailing-slash
 * handling with surrounding spaces.
 */
#include "engine/PathUtils.h"

#include <gtest/gtest.h>

using namespace Urho3D;

TEST(PathUtilsTest, HelpersFollowTheEngineSplit)
{
    const struct
    {
        const char* path;
        const char* dir;
        const char* file;
        const char* ext;
        const char* fileAndExt;
        const char* parent;
        const char* withXml;
        bool absolute;
    } cases[] = {
        {"out/level.final.xml", "out/", "level.final", ".xml", "level.final.xml", "out/",
         "out/level.final.xml", false},
        {"scene.xml", "", "scene", ".xml", "scene.xml", "", "scene.xml", false},
        {"D:\\in\\Tex.PNG", "D:/in/", "Tex", ".png", "Tex.PNG", "D:/in/", "D:/in/Tex.xml", false},
        {"C:/tex/a.png", "C:/tex/", "a", ".png", "a.png", "C:/tex/", "C:/tex/a.xml", false},
        {"/abs/dir/", "/abs/dir/", "", "", "", "/abs/", "/abs/dir/.xml", true},
        {"/a.b/c", "/a.b/", "c", "", "c", "/a.b/", "/a.b/c.xml", true},
        {".hidden", "", "", ".hidden", ".hidden", "", ".xml", false},
        {"", "", "", "", "", "", ".xml", false},
    };
    for (const auto& c : cases)
    {
        // Labels each failure with its input so the failing table row can be found.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetPath(c.path), c.dir);
        EXPECT_EQ(GetFileName(c.path), c.file);
        EXPECT_EQ(GetExtension(c.path), c.ext);
        EXPECT_EQ(GetFileNameAndExtension(c.path), c.fileAndExt);
        EXPECT_EQ(GetParentPath(c.path), c.parent);
        EXPECT_EQ(ReplaceExtension(c.path, ".xml"), c.withXml);
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute);
    }
    EXPECT_EQ(GetExtension("a.PNG", false), ".PNG");
    EXPECT_EQ(GetFileNameAndExtension("a.PNG", true), "a.png");
    // Surrounding spaces are trimmed and backslashes become slashes before the trailing slash is
    // dropped.
    EXPECT_EQ(RemoveTrailingSlash(" out\\dir\\ "), "out/dir");
    EXPECT_EQ(RemoveTrailingSlash("out"), "out");
    EXPECT_EQ(AddTrailingSlash(" out\\dir "), "out/dir/");
    // An empty path gets no slash added.
    EXPECT_EQ(AddTrailingSlash(""), "");
}
