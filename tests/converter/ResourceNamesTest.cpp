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

// Names are written into the scene and the materials: what XML cannot carry is replaced there
// and in the file name alike.
TEST(SanitizeName, ReplacesWhatXmlCannotCarry)
{
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"a\x01"
         "b\x1b[2J",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD[2J"},
        {"Door\nopen\tnow", "Door\nopen\tnow"},
        {"bad\xFF\xC3.x", "bad\xEF\xBF\xBD\xEF\xBF\xBD_x"},
        {"\xEF\xBF\xBF", "\xEF\xBF\xBD"},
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

// An empty name would give a hidden file (Models/.mdl): it takes its first variant instead.
TEST(ResourceNameSet, HiddenFilePartsTakeTheirFirstVariant)
{
    ResourceNameSet names;
    const struct
    {
        const char* candidate;
        const char* companion;
        const char* expected;
    } cases[] = {
        {"scene_Data/Models/.mdl", nullptr, "scene_Data/Models/_1.mdl"},
        {"scene_Data/Models/.mdl", nullptr, "scene_Data/Models/_2.mdl"},
        {"scene_Data/Models/_1.mdl", nullptr, "scene_Data/Models/_1_1.mdl"},
        {"scene_Data/Textures/.hidden.png", ".xml", "scene_Data/Textures/_1.hidden_1.png"},
        // Dots in the directory part are no concern.
        {".out_Data/Models/Box.mdl", nullptr, ".out_Data/Models/Box.mdl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.MakeUnique(c.candidate, c.companion), c.expected) << c.candidate;
    EXPECT_TRUE(names.Contains("scene_Data/Textures/_1.hidden_1.xml"));
    EXPECT_FALSE(names.Contains("scene_Data/Models/.mdl"));
}

// A copied image keeps its file's name; what XML cannot carry in it is replaced as the scene
// would write it, the directory part (the run's own folder) stays as it is.
TEST(ResourceNameSet, FilePartsKeepOnlyWhatXmlCarries)
{
    ResourceNameSet names;
    EXPECT_EQ(names.MakeUnique("out\x01_Data/Textures/a\x1b[2J\xFF.png", ".xml"),
              "out\x01_Data/Textures/a\xEF\xBF\xBD[2J\xEF\xBF\xBD.png");
    EXPECT_EQ(names.MakeUnique("out\x01_Data/Textures/a\x1b[2J\xFE.png", ".xml"),
              "out\x01_Data/Textures/a\xEF\xBF\xBD[2J\xEF\xBF\xBD_1.png");
    EXPECT_TRUE(names.Contains("out\x01_Data/Textures/a\xEF\xBF\xBD[2J\xEF\xBF\xBD.xml"));
    // The replacement counts toward the length bound: the name is cut after it, before a
    // character.
    const std::string controls(200, '\x02');
    std::string replaced;
    for (int i = 0; i < 83; ++i)
        replaced += "\xEF\xBF\xBD";
    EXPECT_EQ(names.MakeUnique("T/" + controls + ".png"), "T/" + replaced + ".png");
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

// File parts over 255 bytes are cut before a character, keeping the counter and the extension.
TEST(ResourceNameSet, NamesAreCutToFitTheFileSystem)
{
    std::string cjk;
    for (int i = 0; i < 84; ++i)
        cjk += "\xE4\xB8\x80";
    const std::string cut83 = cjk.substr(0, 249);
    const std::string longDirectory = std::string(300, 'd') + "/";
    ResourceNameSet names;
    const struct
    {
        std::string candidate;
        std::string expected;
    } cases[] = {
        {"M/" + std::string(300, 'a') + ".mdl", "M/" + std::string(251, 'a') + ".mdl"},
        {"M/" + std::string(300, 'a') + ".mdl", "M/" + std::string(249, 'a') + "_1.mdl"},
        {"M/" + std::string(251, 'a') + ".mdl", "M/" + std::string(249, 'a') + "_2.mdl"},
        {"M/" + cjk + ".mdl", "M/" + cut83 + ".mdl"},
        {"M/" + cjk + "x.mdl", "M/" + cut83 + "_1.mdl"},
        {"M/" + cjk + ".mdl", "M/" + cut83 + "_2.mdl"},
        // Only the file part counts.
        {longDirectory + "Box.mdl", longDirectory + "Box.mdl"},
        // Inner dots get their counters before the cut.
        {"T/" + std::string(251, 'a') + ".b.png", "T/" + std::string(251, 'a') + ".png"},
        {"T/" + std::string(251, 'a') + ".b.png", "T/" + std::string(249, 'a') + "_1.png"},
        {"T/a.b." + std::string(250, 'c') + ".png", "T/a.b." + std::string(247, 'c') + ".png"},
        {"T/a.b." + std::string(250, 'c') + ".png",
         "T/a_1.b_1." + std::string(241, 'c') + "_1.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.MakeUnique(c.candidate), c.expected) << c.candidate;
    // Any number of dots: every variant fits and differs.
    std::string dots = "T/";
    for (int i = 0; i < 120; ++i)
        dots += "a.";
    dots += "png";
    for (int n = 0; n < 20; ++n)
    {
        const Urho3D::String name = names.MakeUnique(dots);
        EXPECT_LE(name.size() - 2, 255u) << n;
        EXPECT_EQ(name.substr(name.size() - 4), ".png");
    }
    const Urho3D::String twentieth = names.MakeUnique(dots);
    EXPECT_EQ(twentieth.substr(twentieth.size() - 7), "_20.png");
}

// A name and its companion (a texture and its parameter file) are held together.
TEST(ResourceNameSet, CompanionNamesAreHeldWithTheirNames)
{
    ResourceNameSet names;
    const struct
    {
        std::string candidate;
        const char* companion;
        std::string expected;
    } cases[] = {
        {"T/Spot_Shape.png", ".xml", "T/Spot_Shape.png"},
        {"T/Spot_Shape.jpg", ".xml", "T/Spot_Shape_1.jpg"},
        {"T/Spot_Shape_1.png", ".xml", "T/Spot_Shape_1_1.png"},
        {"T/Spot_Shape.png", ".xml", "T/Spot_Shape_2.png"},
        {"T/Spot_Shape.xml", nullptr, "T/Spot_Shape_3.xml"},
        {"T/Spot_Shape_1.xml", nullptr, "T/Spot_Shape_1_2.xml"},
        {"T/wood", ".xml", "T/wood"},
        {"T/wood.png", ".xml", "T/wood_1.png"},
        // The companion is cut to fit as well.
        {"T/" + std::string(252, 'w') + ".jp", ".xml", "T/" + std::string(251, 'w') + ".jp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.MakeUnique(c.candidate, c.companion), c.expected) << c.candidate;
    EXPECT_TRUE(names.Contains("T/Spot_Shape.xml"));
    EXPECT_TRUE(names.Contains("T/Spot_Shape_2.xml"));
    EXPECT_TRUE(names.Contains("T/wood.xml"));
    EXPECT_TRUE(names.Contains("T/" + std::string(251, 'w') + ".xml"));
}

TEST(Utf8Prefix, CutsBeforeACharacterNotInsideIt)
{
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
    EXPECT_EQ(Utf8Prefix("a\xC3\xA9", 2), "a");
    EXPECT_EQ(Utf8Prefix("a\xC3\xA9", 3), "a\xC3\xA9");
    EXPECT_EQ(Utf8Prefix("\xF0\x9F\x98\x80z", 3), "");
    EXPECT_EQ(Utf8Prefix("abc", 0), "");
}
