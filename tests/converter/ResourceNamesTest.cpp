#include "converter/ResourceNames.h"

#include <gtest/gtest.h>

TEST(SanitizeName, ReplacesTheFileNameAndResourceListCharacters)
{
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"a/b:c.d", "a_b_c_d"},
        {"\\/:*?\"<>|;.", "___________"},
        {"Door;open", "Door_open"},
        {"Mat 01-\xC3\xA9", "Mat 01-\xC3\xA9"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeName(c.name), c.expected) << c.name;
}

TEST(ResourceNameSet, CountsUpInTheFilePartOnly)
{
    ResourceNameSet names;
    const struct
    {
        const char* candidate;
        const char* expected;
    } cases[] = {
        {"scene_Data/Models/Box.mdl", "scene_Data/Models/Box.mdl"},
        {"scene_Data/Models/Box.mdl", "scene_Data/Models/Box_1.mdl"},
        {"scene_Data/Models/Box.mdl", "scene_Data/Models/Box_2.mdl"},
        // A name made unique earlier is taken like any other.
        {"scene_Data/Models/Box_1.mdl", "scene_Data/Models/Box_1_1.mdl"},
        // Every dot of the file part, none of the directory part.
        {"level.final_Data/Textures/a.b.png", "level.final_Data/Textures/a.b.png"},
        {"level.final_Data/Textures/a.b.png", "level.final_Data/Textures/a_1.b_1.png"},
        // A file part without a dot still changes, so the search ends.
        {"level_Data/Textures/wood", "level_Data/Textures/wood"},
        {"level_Data/Textures/wood", "level_Data/Textures/wood_1"},
        // Case and bytes count: these are different names.
        {"scene_Data/Models/box.mdl", "scene_Data/Models/box.mdl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.MakeUnique(c.candidate), c.expected) << c.candidate;
}

TEST(ResourceNameSet, ManyNodesOfOneNameGetConsecutiveCounters)
{
    ResourceNameSet names;
    for (int i = 0; i < 1000; ++i)
        names.MakeUnique("d/Box.mdl");
    EXPECT_TRUE(names.Contains("d/Box_999.mdl"));
    EXPECT_EQ(names.MakeUnique("d/Box_1000.mdl"), "d/Box_1000.mdl");
    EXPECT_EQ(names.MakeUnique("d/Box.mdl"), "d/Box_1001.mdl");
}

TEST(Utf8Prefix, CutsBeforeACharacterNotInsideIt)
{
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
    EXPECT_EQ(Utf8Prefix("a\xC3\xA9", 2), "a");
    EXPECT_EQ(Utf8Prefix("a\xC3\xA9", 3), "a\xC3\xA9");
    EXPECT_EQ(Utf8Prefix("\xF0\x9F\x98\x80z", 3), "");
    EXPECT_EQ(Utf8Prefix("abc", 0), "");
}
